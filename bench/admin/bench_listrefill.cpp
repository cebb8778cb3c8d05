// How long a catalogue list takes to refill (it refills at every activation of its window), for a
// growing number of entries, on the embedded database. Usage: bench_listrefill [rows...]
#include "admin/ui/frmcntlst.h"
#include "admin/ui/frmdeptlst.h"
#include "core/schema.h"
#include "core/station.h"
#include "core/ui/gridview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

using namespace parlowen;

namespace {

// Builds one list window on the station, shows it and drains the pending events, so the fill done
// while the window appears is not timed; then times `repeats` refills in a row and returns their
// mean in milliseconds. For example, 10 refills taking 25 ms in all give 2.5. `repeats` must be
// above zero or the mean divides by zero.
template <typename List> double millisecondsPerRefill(Station& station, int repeats) {
    List list(station, nullptr);
    list.show();
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < repeats; ++i)
        list.refill();
    // nsecsElapsed is in nanoseconds: dividing by 1e6 gives milliseconds, and dividing again by
    // repeats gives the mean per refill.
    return static_cast<double>(timer.nsecsElapsed()) / 1e6 / repeats;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QList<int> sizes;
    // Each argument is one list size. An argument that is not a number converts to 0 through
    // toInt.
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    // With no arguments the three default sizes are measured.
    if (sizes.isEmpty())
        sizes = {100, 1000, 5000};

    std::printf("%8s %14s %14s\n", "entries", "depts ms", "counters ms");
    for (const int size : sizes) {
        // Each size gets fresh temporary folders, so no rows from an earlier size remain. Both
        // folders are removed when this iteration ends.
        QTemporaryDir home;
        QTemporaryDir settings;
        QFile path(home.filePath(QStringLiteral("path.txt")));
        if (!path.open(QIODevice::WriteOnly))
            return 1;
        // The path file that readPathFile reads on the next lines. It points the station at a
        // database file inside the temporary home.
        path.write("sqlite;;;;queue.db\n");
        path.close();
        Station station(home.path(), settings.path());
        station.readPathFile();
        // The installer's step first: only it creates a database.
        auto created = Database::open(station.connection(), 10, true);
        if (!created || !Schema::upgrade(**created))
            return 1;
        created->reset();
        if (!station.openConnection())
            return 1;
        const Database& db = *station.db();
        // All rows of one size are written in one transaction. The first insert that fails ends
        // the fill, and its error is printed below.
        const Status filled = db.transaction([&]() -> Status {
            // One department and one service come first. The loop then adds size−1 more
            // departments and size−1 counters, all on that one service. Size 1000 thus gives 1000
            // departments and 999 counters.
            const auto dept = db.insert(QStringLiteral("tblDept"), QStringLiteral("deptAuto"),
                                        {{QStringLiteral("deptName"), QStringLiteral("Dept")},
                                         {QStringLiteral("deptDesc"), QStringLiteral("Walk-In")},
                                         {QStringLiteral("active"), 1}});
            const auto service = db.insert(QStringLiteral("tblService"), QStringLiteral("servAuto"),
                                           {{QStringLiteral("deptAuto"), *dept},
                                            {QStringLiteral("servName"), QStringLiteral("Service")},
                                            {QStringLiteral("active"), 1},
                                            {QStringLiteral("startno"), 1},
                                            {QStringLiteral("endno"), 999}});
            for (int i = 1; i < size; ++i) {
                const auto d = db.insert(QStringLiteral("tblDept"), QStringLiteral("deptAuto"),
                                         {{QStringLiteral("deptName"), QStringLiteral("Dept %1").arg(i)},
                                          {QStringLiteral("deptDesc"), QStringLiteral("Walk-In")},
                                          {QStringLiteral("active"), 1}});
                const auto c = db.insert(QStringLiteral("tblCounter"), QStringLiteral("cntAuto"),
                                         {{QStringLiteral("servAuto"), *service},
                                          {QStringLiteral("contName"), QStringLiteral("Counter %1").arg(i)},
                                          {QStringLiteral("active"), 1}});
                // Reports the error of whichever insert failed, the department's first.
                if (!d || !c)
                    return Status::failure(d ? c.error() : d.error());
            }
            return {};
        });
        if (!filled) {
            std::fprintf(stderr, "%s\n", qPrintable(filled.error()));
            return 1;
        }
        // Sizes of 5000 or more are refilled 3 times instead of 10, to keep the run short.
        const int repeats = size >= 5000 ? 3 : 10;
        // C++ leaves the evaluation order of function arguments unspecified, so the two lists may
        // be timed in either order. Each call builds its own window.
        std::printf("%8d %14.2f %14.2f\n", size, millisecondsPerRefill<frmDeptLst>(station, repeats),
                    millisecondsPerRefill<frmCntLst>(station, repeats));
    }
    return 0;
}
