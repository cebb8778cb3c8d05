// The display's reaction and cost: from each call row's commit to the board's line 1 showing it (p50, p99
// over N calls), the display's CPU use while the hall is quiet, and its CPU use with the news strip and a
// playing video; each with instant wake-ups and with the plain 10 ms poll for comparison.
//
//   bench_display --engine sqlite|postgres [--server host:port;user;password] [--calls 500] [--idle 60]
//                 [--media 60] [--clip FILE]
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
#include "display/ui/frmdisplay.h"
#include "shell/stationstart.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <unistd.h>

using namespace parlowen;

namespace {

qint64 wallMicros() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// CPU seconds a process has used so far (user + system).
double cpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QString text = QString::fromLatin1(stat.readAll());
    const QStringList fields = text.mid(text.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

int runDisplay(const QString& home, const QString& settingsDir, bool news) {
    Station station(home, settingsDir);
    station.setPrompt(std::make_unique<ConsolePrompt>());
    station.readPathFile();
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
    display.startDisplay();
    display.show();
    if (news)
        display.startNews();
    QTextStream(stderr) << "ready" << Qt::endl;
    return QApplication::exec();
}

struct Run {
    QList<double> latenciesMs;
    double idleCpu = 0;
};

class Bench {
public:
    Bench(QString self, QString home, QString settingsDir)
        : m_self(std::move(self))
        , m_home(std::move(home))
        , m_settings(std::move(settingsDir)) {}

    QProcess* startDisplay(bool plain, bool news) {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PARLOWEN_DISPLAY_PLAIN_POLL"), plain ? QStringLiteral("1") : QStringLiteral("0"));
        if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")) && !env.contains(QStringLiteral("DISPLAY")))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p->setProcessEnvironment(env);
        QStringList args{QStringLiteral("--role"),     QStringLiteral("display"),
                         QStringLiteral("--home"),     m_home,
                         QStringLiteral("--settings"), m_settings};
        if (news)
            args << QStringLiteral("--news");
        p->start(m_self, args);
        p->waitForStarted();
        QByteArray said;
        while (!said.contains("ready") && p->waitForReadyRead(30000))
            said += p->readAllStandardError();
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
            const qint64 committed = wallMicros();
            if (!key)
                qFatal("%s", qPrintable(key.error()));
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
                if (!display->waitForReadyRead(5000))
                    qFatal("the display did not show %s", qPrintable(token));
                pending += display->readAllStandardOutput();
            }
            QThread::msleep(20);
        }
        return ms;
    }

    double cpuPercent(QProcess* display, int seconds) {
        const double before = cpuSeconds(display->processId());
        QElapsedTimer wall;
        wall.start();
        QThread::sleep(static_cast<unsigned long>(seconds));
        const double used = cpuSeconds(display->processId()) - before;
        return 100.0 * used / (wall.elapsed() / 1000.0);
    }

    static void stop(QProcess* p) {
        p->terminate();
        if (!p->waitForFinished(5000))
            p->kill();
        p->waitForFinished(5000);
        delete p;
    }

private:
    QString m_self;
    QString m_home;
    QString m_settings;
};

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
    parser.addOptions({role, home, settings, news, engine, server, calls, idle, media, clip});
    parser.process(app);

    if (parser.value(role) == QLatin1String("display"))
        return runDisplay(parser.value(home), parser.value(settings), parser.isSet(news));

    QTextStream out(stdout);
    QTemporaryDir homeDir;
    QTemporaryDir settingsDir;
    QString pathLine = QStringLiteral("sqlite;;;;bench.db");
    const bool pg = parser.value(engine) == QLatin1String("postgres");
    if (pg) {
        const QStringList s = (parser.isSet(server) ? parser.value(server) : qEnvironmentVariable("PARLOWEN_TEST_PG"))
                                  .split(QLatin1Char(';'));
        ConnectionInfo admin{s.value(0), QStringLiteral("postgres"), s.value(1), s.value(2), {}, false};
        auto a = Database::open(admin);
        if (!a)
            qFatal("%s", qPrintable(a.error()));
        (void)(*a)->exec(QStringLiteral("drop database if exists parlowen_bench_display"));
        if (auto made = (*a)->exec(QStringLiteral("create database parlowen_bench_display")); !made)
            qFatal("%s", qPrintable(made.error()));
        pathLine =
            QStringList{s.value(0), QStringLiteral("parlowen_bench_display"), s.value(1), s.value(2), QString()}.join(
                QLatin1Char(';'));
    }
    QFile path(QDir(homeDir.path()).filePath(QStringLiteral("path.txt")));
    if (!path.open(QIODevice::WriteOnly))
        return 1;
    path.write(pathLine.toUtf8() + '\n');
    path.close();

    Station station(homeDir.path(), settingsDir.path());
    station.setPrompt(std::make_unique<ConsolePrompt>());
    station.readPathFile();
    if (!station.openConnection(true))
        qFatal("%s", qPrintable(station.lastConnectionError()));
    Database& db = *station.db();
    if (auto up = Schema::upgrade(db); !up)
        qFatal("%s", qPrintable(up.error()));
    if (auto demo = DemoData::load(db); !demo)
        qFatal("%s", qPrintable(demo.error()));
    station.settings().save(keys::ThemeAtStart, QStringLiteral("Black H"));

    Bench bench(QCoreApplication::applicationFilePath(), homeDir.path(), settingsDir.path());
    out << "engine " << parser.value(engine) << ", " << parser.value(calls) << " calls" << Qt::endl;
    for (const bool plain : {false, true}) {
        QProcess* display = bench.startDisplay(plain, false);
        const QList<double> ms = bench.latency(db, display, parser.value(calls).toInt());
        const double cpu = bench.cpuPercent(display, parser.value(idle).toInt());
        out << (plain ? "plain 10 ms poll" : "instant wake-up ") << ": commit to line 1 p50 "
            << QString::number(percentile(ms, 0.5), 'f', 2) << " ms, p99 "
            << QString::number(percentile(ms, 0.99), 'f', 2) << " ms, max "
            << QString::number(percentile(ms, 1.0), 'f', 2) << " ms; idle CPU " << QString::number(cpu, 'f', 2)
            << " % of a core over " << parser.value(idle) << " s" << Qt::endl;
        Bench::stop(display);
    }

    const int mediaSeconds = parser.value(media).toInt();
    if (mediaSeconds > 0) {
        QString clipFile = parser.value(clip);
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
        QThread::sleep(3); // let playback begin
        const double cpu = bench.cpuPercent(display, mediaSeconds);
        out << "news strip and playing video (" << QFileInfo(clipFile).fileName() << "): CPU "
            << QString::number(cpu, 'f', 2) << " % of a core over " << mediaSeconds << " s" << Qt::endl;
        Bench::stop(display);
    }
    return 0;
}
