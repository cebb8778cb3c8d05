// The display's reaction and cost: from each call row's commit to the board's line 1 showing it (p50, p99
// over N calls), the display's CPU use while the hall is quiet, and its CPU use with the news strip and a
// playing video; each with instant wake-ups and with the plain 10 ms poll for comparison.
// With the PostgreSQL server's folder (--pgdir, default $PARLOWEN_TEST_PGDIR) it also runs a hung server:
// the longest gap between two painted frames while the server's processes are stopped for --hang seconds
// (beside the longest gap while it runs), and the time from the server's return (SIGCONT, then a restart)
// to the first call on the board (beside a plain listening connection of this program).
//
//   bench_display --engine sqlite|postgres [--server host:port;user;password] [--calls 500] [--idle 60]
//                 [--media 60] [--clip FILE] [--pgdir DIR] [--hang 5]
//
// The display runs as a process of its own (this program with --role display), with the real display window
// on the platform Qt is given (offscreen when there is no screen).
#include "core/database.h"
#include "core/demo.h"
#include "core/lookups.h"
#include "core/schema.h"
#include "core/settings.h"
#include "core/station.h"
#include "core/ui/qtprompt.h"
#include "display/displaycontrol.h"
#include "display/ui/displayzones.h"
#include "display/ui/frmdisplay.h"
#include "shell/stationstart.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <functional>
#include <unistd.h>

using namespace parlowen;

namespace {

// Microseconds of the real-time clock. Both this process and the display process read it, so their
// times can be subtracted from each other.
qint64 wallMicros() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// CPU seconds a process has used so far (user + system).
double cpuSeconds(qint64 pid) {
    // Reads the process's /proc stat line. If the file cannot be opened, it reports 0.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QString text = QString::fromLatin1(stat.readAll());
    // Splits the fields after the command name's closing parenthesis, since the name may hold
    // spaces. Counted from the state field, 11 and 12 are utime and stime in clock ticks, and
    // sysconf(_SC_CLK_TCK) turns ticks into seconds.
    const QStringList fields = text.mid(text.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// What a failed run leaves behind is removed before the program ends: its folders, its displays, its database.
std::function<void()> cleanUp;

// Prints the message, runs the clean-up set by main and exits with code 1.
[[noreturn]] void die(const QString& message) {
    QTextStream(stderr) << message << Qt::endl;
    if (cleanUp)
        cleanUp();
    std::exit(1);
}

// Reports every gap of 30 ms or more between two painted frames of the display's window, as
// "gap FROM TO" in microseconds of the wall clock, the moment the late frame is painted.
class FrameWatch final : public QObject {
public:
    explicit FrameWatch(QTextStream& out)
        : m_out(out) {}

protected:
    // The filter is installed on the whole application, so it sees the events of every object.
    // Only paints of a NewsView are timed, and every event still passes on unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && qobject_cast<NewsView*>(watched)) {
            const qint64 now = wallMicros();
            // The first paint only sets m_last. Later paints print a gap when 30 ms or more have
            // passed since the previous one.
            if (m_last > 0 && now - m_last >= 30000)
                m_out << "gap " << m_last << ' ' << now << Qt::endl;
            m_last = now;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTextStream& m_out;
    qint64 m_last = 0;
};

int runDisplay(const QString& home, const QString& settingsDir, bool news) {
    Station station(home, settingsDir);
    station.setPrompt(std::make_unique<ConsolePrompt>());
    station.readPathFile();
    // Returns 4 if the connection fails. The parent then never reads "ready" and stops after its
    // 30 s wait.
    if (!station.openConnection(true))
        return 4;
    stationstart::loadRunValues(station);
    DisplayControl control(station.settings(), station.values());
    frmDisplay display(station, control);
    QTextStream out(stdout);
    QObject::connect(&display, &frmDisplay::callsShown, &display, [&out, &display](const QList<CallEntry>& calls) {
        const qint64 at = wallMicros();
        // Line 1 shows the newest of them now.
        out << calls.constLast().key << ' ' << display.board().text(1, 1).trimmed() << ' ' << at << Qt::endl;
    });
    // Frame gaps go to the same stdout stream as the call lines, and the readers tell them apart
    // by their first word.
    FrameWatch frames(out);
    QApplication::instance()->installEventFilter(&frames);
    QObject::connect(&display, &frmDisplay::displayReady, &display,
                     []() { QTextStream(stderr) << "ready" << Qt::endl; });
    display.startDisplay();
    display.show();
    if (news)
        display.startNews();
    return QApplication::exec();
}

struct Run {
    QList<double> latenciesMs;
    double idleCpu = 0;
};

class Bench {
public:
    // `self` is the path of this program, started again in the display role.
    Bench(QString self, QString home, QString settingsDir)
        : m_self(std::move(self))
        , m_home(std::move(home))
        , m_settings(std::move(settingsDir)) {}

    // Starts a display process and waits up to 30 s for "ready" on its stderr. The process is
    // listed in m_displays before the wait, so die's clean-up can stop it if it never becomes
    // ready.
    QProcess* startDisplay(bool plain, bool news) {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // "1" makes the display use the plain 10 ms poll and "0" the instant wake-ups, the two
        // modes compared in main.
        env.insert(QStringLiteral("PARLOWEN_DISPLAY_PLAIN_POLL"), plain ? QStringLiteral("1") : QStringLiteral("0"));
        // If there is neither a chosen platform nor an X display, the child uses the offscreen
        // platform.
        if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")) && !env.contains(QStringLiteral("DISPLAY")))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p->setProcessEnvironment(env);
        QStringList args{QStringLiteral("--role"),     QStringLiteral("display"),
                         QStringLiteral("--home"),     m_home,
                         QStringLiteral("--settings"), m_settings};
        if (news)
            args << QStringLiteral("--news");
        // Separate channels keep the report lines on stdout apart from the "ready" signal on
        // stderr.
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(m_self, args);
        p->waitForStarted();
        m_displays << p;
        QByteArray said;
        QElapsedTimer waited;
        waited.start();
        while (!said.contains("ready") && waited.elapsed() < 30000) {
            p->waitForReadyRead(100);
            said += p->readAllStandardError();
        }
        if (!said.contains("ready"))
            die(QStringLiteral("The display did not start: ") + QString::fromUtf8(said));
        return p;
    }

    // Calls one after another, each once the previous has been seen, with a short pause between them.
    QList<double> latency(Database& db, QProcess* display, int calls) {
        QList<double> ms;
        const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        QByteArray pending;
        for (int n = 1; n <= calls; ++n) {
            const QString token = QStringLiteral("L%1").arg(n);
            auto key = db.insert(QStringLiteral("tblCall"), QStringLiteral("callAuto"),
                                 {{QStringLiteral("servAuto"), 1},
                                  {QStringLiteral("tikno"), token},
                                  {QStringLiteral("counter"), QStringLiteral("Room 1")},
                                  {QStringLiteral("status1"), QStringLiteral("0")},
                                  {QStringLiteral("tickAuto"), n},
                                  {QStringLiteral("tickDate"), day},
                                  {QStringLiteral("drName"), QString()}});
            // Taken right after the insert returns, so it is the commit time the latency starts
            // from.
            const qint64 committed = wallMicros();
            if (!key)
                die(key.error());
            for (;;) {
                const int nl = pending.indexOf('\n');
                if (nl >= 0) {
                    const QList<QByteArray> f = pending.left(nl).split(' ');
                    pending.remove(0, nl + 1);
                    if (f.value(1) == token.toLatin1()) {
                        ms << (f.value(2).toLongLong() - committed) / 1000.0;
                        break;
                    }
                    continue;
                }
                // Five seconds without output from the display aborts the whole run.
                if (!display->waitForReadyRead(5000))
                    die(QStringLiteral("the display did not show ") + token);
                pending += display->readAllStandardOutput();
            }
            // The 20 ms pause separates one call from the next.
            QThread::msleep(20);
        }
        return ms;
    }

    // CPU seconds used over wall seconds, as a percentage of one core. For example, 0.3 s of CPU
    // over 60 s gives 0.5 %.
    double cpuPercent(QProcess* display, int seconds) {
        const double before = cpuSeconds(display->processId());
        QElapsedTimer wall;
        wall.start();
        QThread::sleep(static_cast<unsigned long>(seconds));
        const double used = cpuSeconds(display->processId()) - before;
        return 100.0 * used / (wall.elapsed() / 1000.0);
    }

    // Removes the process from the list first, so stopAll's loop ends. It asks the process to
    // terminate, kills it after 5 s if it is still running, and then frees it.
    void stop(QProcess* p) {
        m_displays.removeAll(p);
        p->terminate();
        if (!p->waitForFinished(5000))
            p->kill();
        p->waitForFinished(5000);
        delete p;
    }

    void stopAll() {
        while (!m_displays.isEmpty())
            stop(m_displays.constFirst());
    }

private:
    QList<QProcess*> m_displays;
    QString m_self;
    QString m_home;
    QString m_settings;
};

// Signals the server's postmaster and every backend (SIGSTOP: a hung machine or a dead link as its clients
// see it; SIGCONT: back).
bool signalServer(const QString& pgdir, int signal) {
    // The first line of postmaster.pid holds the postmaster's process id.
    QFile pidFile(pgdir + QStringLiteral("/data/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return false;
    const qint64 postmaster = pidFile.readLine().trimmed().toLongLong();
    QList<qint64> pids{postmaster};
    QProcess children;
    // pgrep -P lists the postmaster's direct children, its backends.
    children.start(QStringLiteral("pgrep"), {QStringLiteral("-P"), QString::number(postmaster)});
    children.waitForFinished(10000);
    for (const QByteArray& line : children.readAllStandardOutput().split('\n')) {
        if (line.trimmed().toLongLong() > 0)
            pids << line.trimmed().toLongLong();
    }
    // Stopping signals the postmaster first. Continuing goes in reverse, backends first and the
    // postmaster last.
    if (signal == SIGCONT)
        std::reverse(pids.begin(), pids.end());
    // The result is true only if the postmaster's id was read and every kill succeeded. kill comes
    // first in the expression, so every process is still signalled after a failure.
    bool all = postmaster > 0;
    for (qint64 pid : pids)
        all = ::kill(static_cast<pid_t>(pid), signal) == 0 && all;
    return all;
}

bool restartServer(const QString& pgdir) {
    // Takes the first version folder under /usr/lib/postgresql and uses its pg_ctl.
    const QString version =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).value(0);
    QStringList command{QStringLiteral("/usr/lib/postgresql/") + version + QStringLiteral("/bin/pg_ctl"),
                        QStringLiteral("-D"),
                        pgdir + QStringLiteral("/data"),
                        QStringLiteral("-l"),
                        pgdir + QStringLiteral("/server.log"),
                        QStringLiteral("-m"),
                        QStringLiteral("fast"),
                        QStringLiteral("-w"),
                        QStringLiteral("restart")};
    // Run as root, pg_ctl is started as the postgres user through runuser.
    if (getuid() == 0)
        command = QStringList{QStringLiteral("runuser"), QStringLiteral("-u"), QStringLiteral("postgres"),
                              QStringLiteral("--")} +
                  command;
    QProcess ctl;
    // The first word of the command is the program and the rest are its arguments. The restart may
    // take up to 60 s.
    ctl.start(command.takeFirst(), command);
    return ctl.waitForFinished(60000) && ctl.exitCode() == 0;
}

// A plain connection that listens on the call channel: the floor any display could reach.
class RawListener final {
public:
    // Opens its own connection and listens on the call channel, reading each notification's
    // payload as a call key and storing when it arrived. If the open fails, nothing is stored and
    // heardAt returns 0 for every key.
    explicit RawListener(const ConnectionInfo& info) {
        auto opened = Database::open(info, 10);
        if (!opened)
            return;
        m_db = *opened;
        QSqlDriver* driver = m_db->handle().driver();
        QObject::connect(driver, &QSqlDriver::notification, driver,
                         [this](const QString&, QSqlDriver::NotificationSource, const QVariant& payload) {
                             // Notifications arrive through the Qt event loop, which is why pump
                             // calls processEvents. A key heard again overwrites its time.
                             m_heard.insert(payload.toLongLong(), wallMicros());
                         });
        driver->subscribeToNotification(QStringLiteral("parlowen_calls"));
    }
    qint64 heardAt(qint64 key) const { return m_heard.value(key, 0); }

private:
    std::shared_ptr<Database> m_db;
    QHash<qint64, qint64> m_heard;
};

// Reads the display's report lines: frame gaps, and the calls its board shows.
class DisplayLines final {
public:
    explicit DisplayLines(QProcess* display)
        : m_display(display) {}

    // Reads for up to ms; true as soon as line 1 shows the token (its time in `shownAt`).
    bool pump(int ms, const QByteArray& token = {}, qint64* shownAt = nullptr) {
        QElapsedTimer t;
        t.start();
        for (;;) {
            int nl;
            while ((nl = m_pending.indexOf('\n')) >= 0) {
                const QList<QByteArray> f = m_pending.left(nl).split(' ');
                m_pending.remove(0, nl + 1);
                if (f.value(0) == "gap") {
                    m_gaps.append({f.value(1).toLongLong(), f.value(2).toLongLong()});
                } else if (!token.isEmpty() && f.value(1) == token) {
                    if (shownAt)
                        *shownAt = f.value(2).toLongLong();
                    return true;
                }
            }
            if (t.elapsed() >= ms)
                return false;
            // Waits at most 10 ms for more output, so the elapsed time is checked often.
            m_display->waitForReadyRead(10);
            m_pending += m_display->readAllStandardOutput();
            QCoreApplication::processEvents(); // the plain listener's notifications
        }
    }
    // The longest gap between two frames that touches the window [from, to] (wall micros), in ms; a window
    // without a gap of 30 ms reports 0.
    double longestGap(qint64 from, qint64 to) const {
        qint64 longest = 0;
        for (const auto& [a, b] : m_gaps) {
            if (b > from && a < to)
                longest = std::max(longest, b - a);
        }
        return longest / 1000.0;
    }

private:
    QProcess* m_display;
    QByteArray m_pending;
    QList<QPair<qint64, qint64>> m_gaps;
};

// 0 means no gap of 30 ms or more fell in the window.
QString gapText(double ms) {
    return ms <= 0 ? QStringLiteral("< 30 ms") : QString::number(ms, 'f', 0) + QStringLiteral(" ms");
}

// Nearest-rank percentile: index ceil(p·n)−1, clamped to the list. With 500 values, p = 0.5 picks
// 249, p = 0.99 picks 494 and p = 1.0 picks the maximum. An empty list gives 0.
double percentile(QList<double> v, double p) {
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<qsizetype>(std::min<double>(v.size() - 1, std::ceil(p * v.size()) - 1));
    return v.at(std::max<qsizetype>(0, i));
}

} // namespace

int main(int argc, char* argv[]) {
    // Without a screen the display runs on the offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Display call latency and CPU use, instant vs plain poll"));
    parser.addHelpOption();
    // These four options are used only when this program starts itself in the display role.
    const QCommandLineOption role(QStringLiteral("role"), QStringLiteral("internal"), QStringLiteral("ROLE"));
    const QCommandLineOption home(QStringLiteral("home"), QStringLiteral("internal"), QStringLiteral("DIR"));
    const QCommandLineOption settings(QStringLiteral("settings"), QStringLiteral("internal"), QStringLiteral("DIR"));
    const QCommandLineOption news(QStringLiteral("news"), QStringLiteral("internal"));
    const QCommandLineOption engine(QStringLiteral("engine"), QStringLiteral("sqlite or postgres"),
                                    QStringLiteral("ENGINE"), QStringLiteral("sqlite"));
    const QCommandLineOption server(QStringLiteral("server"),
                                    QStringLiteral("PostgreSQL host:port;user;password (default $PARLOWEN_TEST_PG)"),
                                    QStringLiteral("SERVER"));
    const QCommandLineOption calls(QStringLiteral("calls"), QStringLiteral("calls to time"), QStringLiteral("N"),
                                   QStringLiteral("500"));
    const QCommandLineOption idle(QStringLiteral("idle"), QStringLiteral("seconds of idle CPU measurement"),
                                  QStringLiteral("S"), QStringLiteral("60"));
    const QCommandLineOption media(QStringLiteral("media"),
                                   QStringLiteral("seconds of CPU measurement with strip and video (0: skip)"),
                                   QStringLiteral("S"), QStringLiteral("60"));
    const QCommandLineOption clip(QStringLiteral("clip"), QStringLiteral("video clip for the playlist"),
                                  QStringLiteral("FILE"));
    const QCommandLineOption pgdirOpt(QStringLiteral("pgdir"),
                                      QStringLiteral("folder of the PostgreSQL server (scripts/start-postgres) for "
                                                     "the hung-server run; default $PARLOWEN_TEST_PGDIR"),
                                      QStringLiteral("DIR"));
    const QCommandLineOption hang(QStringLiteral("hang"), QStringLiteral("seconds the server stays stopped"),
                                  QStringLiteral("S"), QStringLiteral("5"));
    parser.addOptions({role, home, settings, news, engine, server, calls, idle, media, clip, pgdirOpt, hang});
    parser.process(app);

    // A child started as the display never reaches the benchmark below.
    if (parser.value(role) == QLatin1String("display"))
        return runDisplay(parser.value(home), parser.value(settings), parser.isSet(news));

    QTextStream out(stdout);
    QTemporaryDir homeDir;
    QTemporaryDir settingsDir;
    if (!homeDir.isValid() || !settingsDir.isValid())
        die(QStringLiteral("No temporary folder can be made"));
    QString pathLine = QStringLiteral("sqlite;;;;bench.db");
    const bool pg = parser.value(engine) == QLatin1String("postgres");
    // The server text splits into host:port, user and password.
    const QStringList serverFields =
        (parser.isSet(server) ? parser.value(server) : qEnvironmentVariable("PARLOWEN_TEST_PG"))
            .split(QLatin1Char(';'));
    // An administrative connection to the server's postgres database, used to drop and create the
    // benchmark's database.
    const ConnectionInfo adminInfo{
        serverFields.value(0), QStringLiteral("postgres"), serverFields.value(1), serverFields.value(2), {}, false};
    const QString dbName = QStringLiteral("parlowen_bench_display");
    // Set once the Bench exists, so the clean-up stops displays only after any can have started.
    Bench* running = nullptr;
    // A run that fails removes what it made, as a finished one does.
    cleanUp = [&]() {
        if (running)
            running->stopAll();
        if (pg) {
            if (auto a = Database::open(adminInfo, 3))
                (void)(*a)->exec(QStringLiteral("drop database if exists ") + dbName);
        }
        homeDir.remove();
        settingsDir.remove();
    };
    if (pg) {
        auto a = Database::open(adminInfo);
        if (!a)
            die(a.error());
        (void)(*a)->exec(QStringLiteral("drop database if exists ") + dbName);
        if (auto made = (*a)->exec(QStringLiteral("create database ") + dbName); !made)
            die(made.error());
        // The path line for the server. It holds the same host and credentials, plus the
        // benchmark's database.
        pathLine =
            QStringList{serverFields.value(0), dbName, serverFields.value(1), serverFields.value(2), QString()}.join(
                QLatin1Char(';'));
    }
    QFile path(QDir(homeDir.path()).filePath(QStringLiteral("path.txt")));
    if (!path.open(QIODevice::WriteOnly))
        die(QStringLiteral("Cannot write ") + path.fileName());
    path.write(pathLine.toUtf8() + '\n');
    path.close();

    Station station(homeDir.path(), settingsDir.path());
    station.setPrompt(std::make_unique<ConsolePrompt>());
    station.readPathFile();
    {
        // As 'parlowenctl init' does: the one place that may create the database and its tables.
        auto created = Database::open(station.connection(), 10, true);
        if (!created)
            die(created.error());
        if (auto up = Schema::upgrade(**created); !up)
            die(up.error());
    }
    if (!station.openConnection(true))
        die(station.lastConnectionError());
    Database& db = *station.db();
    if (auto demo = DemoData::load(db); !demo)
        die(demo.error());
    // The theme is saved before any display starts, since every display process reads the same
    // settings folder when it starts.
    station.settings().save(keys::ThemeAtStart, QStringLiteral("Black H"));

    Bench bench(QCoreApplication::applicationFilePath(), homeDir.path(), settingsDir.path());
    running = &bench;
    out << "engine " << parser.value(engine) << ", " << parser.value(calls) << " calls" << Qt::endl;
    // Instant wake-ups first, then the plain poll, each measured on a fresh display process that
    // is stopped afterwards.
    for (const bool plain : {false, true}) {
        QProcess* display = bench.startDisplay(plain, false);
        const QList<double> ms = bench.latency(db, display, parser.value(calls).toInt());
        const double cpu = bench.cpuPercent(display, parser.value(idle).toInt());
        out << (plain ? "plain 10 ms poll" : "instant wake-up ") << ": commit to line 1 p50 "
            << QString::number(percentile(ms, 0.5), 'f', 2) << " ms, p99 "
            << QString::number(percentile(ms, 0.99), 'f', 2) << " ms, max "
            << QString::number(percentile(ms, 1.0), 'f', 2) << " ms; idle CPU " << QString::number(cpu, 'f', 2)
            << " % of a core over " << parser.value(idle) << " s" << Qt::endl;
        bench.stop(display);
    }

    const int mediaSeconds = parser.value(media).toInt();
    if (mediaSeconds > 0) {
        QString clipFile = parser.value(clip);
        // Without --clip, gst-launch writes a ten-second test clip (300 frames at 30 per second,
        // 1280×720, VP8 in WebM) into the temporary home.
        if (clipFile.isEmpty()) {
            clipFile = QDir(homeDir.path()).filePath(QStringLiteral("clip.webm"));
            QProcess::execute(QStringLiteral("gst-launch-1.0"),
                              {QStringLiteral("-q"), QStringLiteral("videotestsrc"), QStringLiteral("num-buffers=300"),
                               QStringLiteral("pattern=ball"), QStringLiteral("!"),
                               QStringLiteral("video/x-raw,width=1280,height=720,framerate=30/1"), QStringLiteral("!"),
                               QStringLiteral("vp8enc"), QStringLiteral("!"), QStringLiteral("webmmux"),
                               QStringLiteral("!"), QStringLiteral("filesink"),
                               QStringLiteral("location=") + clipFile});
        }
        (void)db.exec(QStringLiteral("insert into tblVideo (videoPath, videoDesc, active) values (?, 'clip', '1')"),
                      {clipFile});
        QProcess* display = bench.startDisplay(false, true);
        // Three seconds pass before CPU is measured, so the measurement starts once the video is
        // playing.
        QThread::sleep(3); // let playback begin
        const double cpu = bench.cpuPercent(display, mediaSeconds);
        out << "news strip and playing video (" << QFileInfo(clipFile).fileName() << "): CPU "
            << QString::number(cpu, 'f', 2) << " % of a core over " << mediaSeconds << " s" << Qt::endl;
        bench.stop(display);
    }

    const QString pgdir = parser.isSet(pgdirOpt) ? parser.value(pgdirOpt) : qEnvironmentVariable("PARLOWEN_TEST_PGDIR");
    // The hung-server run needs the PostgreSQL engine and the server's folder.
    if (pg && !pgdir.isEmpty()) {
        const int hangMs = parser.value(hang).toInt() * 1000;
        const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        // Inserts one call row with the given token and returns its key. A failed insert ends the
        // run.
        const auto call = [&day](Database& on, const QString& token) {
            auto key = on.insert(QStringLiteral("tblCall"), QStringLiteral("callAuto"),
                                 {{QStringLiteral("servAuto"), 1},
                                  {QStringLiteral("tikno"), token},
                                  {QStringLiteral("counter"), QStringLiteral("Room 1")},
                                  {QStringLiteral("status1"), QStringLiteral("0")},
                                  {QStringLiteral("tickAuto"), 1},
                                  {QStringLiteral("tickDate"), day},
                                  {QStringLiteral("drName"), QString()}});
            if (!key)
                die(key.error());
            return *key;
        };
        // The display with its news strip moving, so it paints a frame at the screen's rate.
        QProcess* display = bench.startDisplay(false, true);
        DisplayLines lines(display);
        // The first 2 s only settle the display. The calm gap is measured over the hangMs that
        // follow.
        lines.pump(2000);
        const qint64 calmFrom = wallMicros();
        lines.pump(hangMs);
        const double calmGap = lines.longestGap(calmFrom, wallMicros());

        // The plain listener connects before the stop, so it stays connected through the hang just
        // as the display does.
        auto raw = std::make_unique<RawListener>(station.connection());
        const qint64 stopAt = wallMicros();
        if (!signalServer(pgdir, SIGSTOP))
            die(QStringLiteral("The server's processes cannot be stopped (run as root or as the server's user)"));
        // Frame gaps keep being collected while the server's processes are stopped.
        lines.pump(hangMs);
        if (!signalServer(pgdir, SIGCONT))
            die(QStringLiteral("The server's processes cannot be continued"));
        const qint64 back = wallMicros();
        // The first call is inserted right after the server continues. Both the display's and the
        // listener's times are measured from `back`.
        const qint64 h1 = call(db, QStringLiteral("H1"));
        qint64 shown = 0;
        if (!lines.pump(10000, "H1", &shown))
            die(QStringLiteral("The display did not show the call made after the server came back"));
        // One more second collects gap lines that are printed late.
        lines.pump(1000);
        // The window runs from the stop to one second after the server came back.
        const double hungGap = lines.longestGap(stopAt, back + 1000000);
        out << "server stopped " << hangMs / 1000 << " s: longest gap between painted frames " << gapText(hungGap)
            << " (server running: " << gapText(calmGap) << ")" << Qt::endl;
        out << "  server back (SIGCONT) to the first call on the board: "
            << QString::number((shown - back) / 1000.0, 'f', 1)
            << " ms (plain listening connection: " << QString::number((raw->heardAt(h1) - back) / 1000.0, 'f', 1)
            << " ms)" << Qt::endl;

        // The listener is dropped before the restart and opened again after it. The station also
        // reconnects, because a restart ends the server's connections.
        const qint64 restartFrom = wallMicros();
        raw.reset();
        if (!restartServer(pgdir))
            die(QStringLiteral("The server could not be restarted"));
        const qint64 returned = wallMicros();
        raw = std::make_unique<RawListener>(station.connection());
        if (!station.openConnection(true))
            die(station.lastConnectionError());
        const qint64 r1 = call(*station.db(), QStringLiteral("R1"));
        if (!lines.pump(10000, "R1", &shown))
            die(QStringLiteral("The display did not show the call made after the restart"));
        lines.pump(1000);
        out << "server restarted: server back to the first call on the board "
            << QString::number((shown - returned) / 1000.0, 'f', 1) << " ms (plain connection opened and listening: "
            << QString::number((raw->heardAt(r1) - returned) / 1000.0, 'f', 1)
            << " ms); longest gap between painted frames " << gapText(lines.longestGap(restartFrom, returned + 1000000))
            << Qt::endl;
        raw.reset();
        bench.stop(display);
    }
    // A finished run cleans up the same way a failed one does.
    cleanUp();
    return 0;
}
