/*
 * Test helpers that seed display data through Database and control the PostgreSQL test server.
 * addCall writes one tblCall row and status1Of reads its status back. addTheme writes a tbltheme
 * row and then one tblpos row keyed by the new theme key. addCaptions attaches a tblheader row to
 * a theme key that addTheme returned. Each seeding helper stops the whole test run with qFatal if
 * its insert fails. signalTestServer and restartTestServer find the server through testServerDir()
 * and pg_ctl under /usr/lib/postgresql.
 */
#include "displaydata.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <csignal>
#include <unistd.h>

#include <QtTest>

namespace parlowen::test {

qint64 addCall(const Database& db, qint64 counter, const QString& token, const QString& counterText, const QString& day,
               const QString& drName, const QString& countNameA, const QString& displayNameA, const QString& status1) {
    // The counter argument goes into servAuto and tickAuto is fixed at 1. The returned value is
    // the new callAuto key.
    auto key = db.insert("tblCall", "callAuto",
                         {{"servAuto", counter},
                          {"tikno", token},
                          {"counter", counterText},
                          {"status1", status1},
                          {"tickAuto", 1},
                          {"tickDate", day},
                          {"drName", drName},
                          {"countNameA", countNameA},
                          {"displayNameA", displayNameA}});
    if (!key)
        qFatal("Cannot add a call: %s", qPrintable(key.error()));
    return *key;
}

QString status1Of(const Database& db, qint64 call) {
    auto row = db.first("select status1 from tblCall where callAuto = ?", {call});
    // Gives "?" when the query failed or found no row, so a missing call never matches a real
    // status. A found value is trimmed before it is returned.
    return row && row->has_value() ? (**row).text(0).trimmed() : QString("?");
}

qint64 addTheme(const Database& db, const ThemeValues& v) {
    // Only the ThemeValues members vary. Every other column gets a fixed value, and the keys are
    // spelled exactly as the table's column names.
    const Fields theme = {{"themename", "Test"},
                          {"colums", v.columns},
                          {"rows", v.rows},
                          {"colwidth", v.colwidth},
                          {"rowheight", v.rowheight},
                          {"logo", v.logo},
                          {"displaytime", v.displaytime},
                          {"clockfile", v.clockfile},
                          {"fonttime", "Arial"},
                          {"sizetime", 20},
                          {"clrtime", 0xffffff},
                          {"backgroundclr", 0x000000},
                          {"linecolor", 0x404040},
                          {"altcolr", 0x202020},
                          {"bgimage", ""},
                          {"hdfont", "Arial"},
                          {"hdclrbg", 0x400000},
                          {"hdfntclr", 0xffffff},
                          {"hdfntsize", 18},
                          {"fntcrr", "Arial Black"},
                          {"sizecrr", 26},
                          {"clrcrr", 0x00bfff},
                          {"bgcrr", 0},
                          {"fntval", "Arial"},
                          {"sizeval", 22},
                          {"clrval", 0xffffff},
                          {"bgval", 0},
                          {"type", "Horrizontal"},
                          {"screenclr", 0x102030},
                          {"linewidth", 2},
                          {"videofile", ""},
                          {"onlinevideo", ""},
                          {"volume", 5},
                          {"enablemovie", v.enablemovie},
                          {"ttlname", v.ttlname},
                          {"ttlfont", "Arial"},
                          {"ttlcolor", 0xffffff},
                          {"ttlsize", 24},
                          {"scroll", v.scroll},
                          {"tformat", "dd-MMM-yyyy HH:mm"},
                          {"enableH", v.enableH},
                          {"Column1", v.column1},
                          {"Column2", v.column2},
                          {"img1", ""},
                          {"img2", ""},
                          {"newsBG", 0x663300}};
    auto key = db.insert("tbltheme", "themeauto", theme);
    if (!key)
        qFatal("Cannot add a theme: %s", qPrintable(key.error()));
    // Half scale: the display doubles every value (1920 x 1080 is 14400 x 8100 here).
    const int zones[7][4] = {{150, 100, 2700, 1100},   {10800, 100, 3450, 1100}, {150, 1350, 5500, 6000},
                             {5850, 1350, 8400, 6000}, {0, 0, 14400, 8100},      {3000, 100, 7650, 1100},
                             {0, 7450, 14400, 650}};
    // Each zone name is joined with each side to make a tblpos column name. For example, zone 2
    // with side 2 gives "tblwidth" = 5500.
    const char* names[7] = {"logo", "time", "tbl", "video", "me", "ttl", "news"};
    const char* sides[4] = {"left", "top", "width", "height"};
    // The first field links the zone row to the theme key. The loop then appends 7 × 4 = 28
    // position fields.
    Fields pos = {{"themeauto", *key}};
    for (int z = 0; z < 7; ++z) {
        for (int s = 0; s < 4; ++s)
            pos.append({QString(names[z]) + sides[s], zones[z][s]});
    }
    auto zone = db.insert("tblpos", "posauto", pos);
    if (!zone)
        qFatal("Cannot add a zone row: %s", qPrintable(zone.error()));
    return *key;
}

void addCaptions(const Database& db, qint64 theme, const QStringList& captions) {
    Fields f = {{"themeauto", theme}};
    // Always writes caption1 to caption6. QStringList::value returns an empty string past the end,
    // so a list with fewer than six captions leaves the later captions empty.
    for (int i = 0; i < 6; ++i)
        f.append({QString("caption%1").arg(i + 1), captions.value(i)});
    f.append({QString("spacer"), QString()});
    auto done = db.insertRow("tblheader", f);
    if (!done)
        qFatal("Cannot add captions: %s", qPrintable(done.error()));
}

bool signalTestServer(int signal) {
    // By PostgreSQL convention, the first line of postmaster.pid holds the postmaster's PID.
    QFile pidFile(testServerDir() + "/data/postmaster.pid");
    if (!pidFile.open(QIODevice::ReadOnly))
        return false;
    const qint64 postmaster = pidFile.readLine().trimmed().toLongLong();
    // An unreadable or non-numeric line converts to 0 and gives false, so nothing is signalled.
    if (postmaster <= 0)
        return false;
    QList<qint64> pids{postmaster};
    QProcess children;
    // pgrep -P lists only the direct children of the postmaster, which are its backends. If pgrep
    // prints nothing within 10 s, only the postmaster is signalled.
    children.start("pgrep", {"-P", QString::number(postmaster)});
    children.waitForFinished(10000);
    for (const QByteArray& line : children.readAllStandardOutput().split('\n')) {
        if (line.trimmed().toLongLong() > 0)
            pids << line.trimmed().toLongLong();
    }
    // Stopped from the bottom up and continued from the top down, as one machine freezing and waking.
    if (signal == SIGCONT)
        std::reverse(pids.begin(), pids.end());
    bool all = true;
    // kill is evaluated before "&& all", so every process is still signalled after an earlier
    // failure.
    for (qint64 pid : pids)
        all = ::kill(static_cast<pid_t>(pid), signal) == 0 && all;
    return all;
}

bool restartTestServer() {
    const QString dir = testServerDir();
    // Takes the first directory under /usr/lib/postgresql as the server version.
    const QString version = QDir("/usr/lib/postgresql").entryList(QDir::Dirs | QDir::NoDotAndDotDot).value(0);
    QStringList command{"/usr/lib/postgresql/" + version + "/bin/pg_ctl",
                        "-D",
                        dir + "/data",
                        "-l",
                        dir + "/server.log",
                        "-m",
                        "fast",
                        "-w",
                        "restart"};
    // pg_ctl refuses to run as root, so a root test run switches to the postgres user.
    if (getuid() == 0)
        command = QStringList{"runuser", "-u", "postgres", "--"} + command;
    QProcess ctl;
    // takeFirst removes the program from the list, leaving only its arguments.
    ctl.start(command.takeFirst(), command);
    // Gives false when pg_ctl is still running after 60 s or exits with a non-zero code.
    return ctl.waitForFinished(60000) && ctl.exitCode() == 0;
}

} // namespace parlowen::test
