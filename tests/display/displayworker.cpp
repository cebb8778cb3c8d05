// A display station without a window: its call feed and token board, taking calls until the file STOP
// exists. Prints the key of every call it took, one a line.
// Usage: displayworker HOME SETTINGS "yyyy-MM-dd HH:mm" STOP
#include "core/clock.h"
#include "core/station.h"
#include "core/callfeed.h"
#include "display/calltaker.h"
#include "display/tokenboard.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <QTimer>

using namespace parlowen;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    Station station(args.at(1), args.at(2));
    FixedClock clock(FixedClock::parse(args.at(3)));
    station.readPathFile();
    CallFeed feed(station.connection(), CallFeed::Mode::Instant);
    if (!feed.start())
        return 4;
    CallTaker taker(clock, CounterFilter());
    TokenBoard board(12, 2);
    QTextStream out(stdout);
    bool taking = false;
    auto take = [&]() {
        const auto db = feed.database();
        if (taking || !db)
            return;
        taking = true;
        const auto taken = taker.takeWaiting(*db, 1000);
        for (const CallEntry& call : taken.calls) {
            board.arrive(call);
            out << call.key << Qt::endl;
        }
        taking = false;
    };
    QObject::connect(&feed, &CallFeed::callsMayWait, &app, take);
    QObject::connect(&feed, &CallFeed::reconnected, &app, take);
    QTextStream(stderr) << "ready" << Qt::endl;
    take();
    QTimer stop;
    QObject::connect(&stop, &QTimer::timeout, &app, [&]() {
        if (QFile::exists(args.at(4))) {
            take();
            QCoreApplication::quit();
        }
    });
    stop.start(50);
    return QCoreApplication::exec();
}
