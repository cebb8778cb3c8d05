// One station removing an administrator account, as the user list's "&Delete" does.
// Usage: accountremover HOME SETTINGS KEY; prints "removed" or "kept".
#include "core/station.h"
#include "shell/useraccounts.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace parlowen;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    Station station(args.at(1), args.at(2));
    station.readPathFile();
    if (!station.openConnection())
        return 4;
    auto removed = UserAccounts(*station.db()).remove(args.at(3).toLongLong());
    if (!removed)
        return 4;
    QTextStream(stdout) << (*removed ? "removed" : "kept") << Qt::endl;
    return 0;
}
