// parlowen-voice: the announcer program the main window starts beside the display. It speaks each new call
// of the day with the station's voice templates, for the counters of the station theme's counter list.
#include "core/logging.h"
#include "core/station.h"
#include "display/workerthread.h"
#include "voice/announcer.h"
#include "voice/callannouncer.h"
#include "voice/callfollower.h"
#include "voice/clipplayer.h"
#include "voice/ui/frmvoice.h"
#include "voice/ui/soundeffectoutput.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

using namespace parlowen;

namespace {

// A run that shows no window (its options, or speaking without a window) needs no display server: without a
// platform chosen it runs on the offscreen one, so it works on a machine without X or Wayland.
void chooseWindowlessPlatform(int argc, char* argv[]) {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--no-window" || arg == "--help" || arg == "-h" || arg == "--help-all" || arg == "--version" ||
            arg == "-v") {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            return;
        }
    }
}

bool processRuns(qint64 pid) {
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Ends the program when the process `pid` (the main window that started it) ends, however it ends (exit,
// SIGTERM, a crash). Linux tells it through a process descriptor; without one, a check twice a second.
void endWithProcess(qint64 pid, QObject* context) {
    if (!processRuns(pid)) {
        QTimer::singleShot(0, context, []() { QCoreApplication::exit(0); });
        return;
    }
#ifdef SYS_pidfd_open
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (fd >= 0) {
        auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, context);
        QObject::connect(notifier, &QSocketNotifier::activated, context, []() {
            qCInfo(lcVoice) << "The program that started the announcer has ended; the announcer ends too";
            QCoreApplication::exit(0);
        });
        return;
    }
#endif
    auto* check = new QTimer(context);
    QObject::connect(check, &QTimer::timeout, context, [pid]() {
        if (!processRuns(pid))
            QCoreApplication::exit(0);
    });
    check->start(500);
}

} // namespace

int main(int argc, char* argv[]) {
    chooseWindowlessPlatform(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Parlowen Voice"));
    QApplication::setApplicationVersion(QStringLiteral(PARLOWEN_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Parlowen announcer: speaks each call as it is made"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption homeOpt(QStringLiteral("home"),
                                     QStringLiteral("Program folder; default $PARLOWEN_HOME, "
                                                    "else the folder of the program."),
                                     QStringLiteral("DIR"));
    const QCommandLineOption settingsOpt(QStringLiteral("settings"),
                                         QStringLiteral("Folder of the station's settings."), QStringLiteral("DIR"));
    const QCommandLineOption onceOpt(QStringLiteral("once"),
                                     QStringLiteral("Speak the next call that arrives, then end (announcing even "
                                                    "when \"Announce calls\" is off)."));
    const QCommandLineOption noWindowOpt(QStringLiteral("no-window"), QStringLiteral("Run without a window."));
    const QCommandLineOption parentOpt(QStringLiteral("parent"),
                                       QStringLiteral("End when the program with this process id ends (the main "
                                                      "window that started the announcer)."),
                                       QStringLiteral("PID"));
    parser.addOptions({homeOpt, settingsOpt, onceOpt, noWindowOpt, parentOpt});
    parser.process(app);

    if (parser.isSet(parentOpt))
        endWithProcess(parser.value(parentOpt).toLongLong(), &app);

    Station station(Station::programFolder(parser.value(homeOpt), QApplication::applicationDirPath()),
                    parser.value(settingsOpt));
    station.setPrompt(std::make_unique<ConsolePrompt>());
    // One announcer per station: the main window starts it at every log-in, and a second one would speak
    // every call twice. A later start finds the first running and ends at once.
    QLockFile running(
        QFileInfo(station.settings().fileName()).absoluteDir().filePath(QStringLiteral("parlowen-voice.lock")));
    if (!parser.isSet(onceOpt) && !running.tryLock(0)) {
        QTextStream(stderr) << "parlowen-voice already runs for this station" << Qt::endl;
        return 0;
    }
    station.setSound(std::make_unique<ClipPlayer>(std::make_unique<SoundEffectOutput>()));
    station.readPathFile();

    // The follower reads the calls on a thread of its own; the theme key names the counter list to follow,
    // read there too before the announcer starts.
    Announcer announcer(station);
    WorkerThread<CallFollower> follower(QStringLiteral("announcer feed"), station.connection(), station.clock(),
                                        station.settings().get(keys::ThemeAtStart));
    CallAnnouncer calls(announcer, CounterFilter());
    QObject::connect(follower.worker(), &CallFollower::themeKey, &calls, [&station, &calls](int key) {
        calls.setFilter(CounterFilter::forTheme(station.settings(), key));
    });
    QObject::connect(follower.worker(), &CallFollower::arrived, &calls, &CallAnnouncer::receive);
    QObject::connect(&calls, &CallAnnouncer::followChanged, follower.worker(), &CallFollower::follow);
    follower.start();

    const bool once = parser.isSet(onceOpt);
    QTextStream out(stdout);
    QObject::connect(&calls, &CallAnnouncer::spoken, &app, [&out, &station, once](const CallEntry& call) {
        out << call.tikno << '\t' << call.counter << Qt::endl;
        // The clips play from a queue: the program ends once the call has been spoken to its end.
        if (once)
            station.sound().whenDone([] { QCoreApplication::exit(0); });
    });

    // Until the switch is stored, the station's default decides, and it follows a display started later.
    auto follow = [&station, &calls, once]() { calls.setEnabled(once || announcesCalls(station.settings())); };
    follow();
    QTimer defaults;
    QObject::connect(&defaults, &QTimer::timeout, &app, follow);
    defaults.start(1000);

    std::unique_ptr<frmVoice> window;
    if (!parser.isSet(noWindowOpt)) {
        window = std::make_unique<frmVoice>(station.settings(), calls);
        window->show();
    }
    return QApplication::exec();
}
