// One counter station pressing Next until a press takes nothing; prints the key of every ticket it took.
// Usage: counterworker HOME SETTINGS COUNTER terminal|console "yyyy-MM-dd HH:mm"
#include "core/clock.h"
#include "core/station.h"
#include "counter/callengine.h"
#include "counter/counterrow.h"

#include <QCoreApplication>
#include <QSet>
#include <QTextStream>

#include <cstdio>

using namespace parlowen;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6)
        return 2;
    Station station(args.at(1), args.at(2));
    station.setClock(std::make_unique<FixedClock>(FixedClock::parse(args.at(5))));
    station.readPathFile();
    if (!station.openConnection())
        return 4;
    CallEngine engine(station, args.at(4) == QLatin1String("console") ? CallEngine::Selection::ServiceOrder
                                                                      : CallEngine::Selection::Priority);
    auto counter = CounterRow::byName(*station.db(), args.at(3));
    if (!counter || !counter->has_value())
        return 3;
    (*counter)->actAs(station, engine);

    QTextStream out(stdout);
    QSet<QString> taken;
    for (;;) {
        if (!engine.next())
            return 4;
        // A press that took nothing leaves one of this counter's earlier tickets current.
        const QString current = engine.currentTicket();
        if (current.isEmpty() || taken.contains(current))
            break;
        taken.insert(current);
        out << current << Qt::endl;
    }
    return 0;
}
