// parlowen-voice: the announcer program the main window starts beside the display. It speaks each new call
// of the day with the station's voice templates, for the counters of the station theme's counter list.
#include "core/station.h"
#include "display/announcer.h"
#include "display/callannouncer.h"
#include "display/callfeed.h"
#include "display/clipplayer.h"
#include "display/ui/frmvoice.h"
#include "display/ui/soundeffectoutput.h"
#include "shell/stationstart.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QTextStream>

using namespace parlowen;

int main(int argc, char* argv[]) {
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
    parser.addOptions({homeOpt, settingsOpt, onceOpt, noWindowOpt});
    parser.process(app);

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
    // The theme key names the counter list to follow; the feed holds the connection that is used.
    if (station.openConnection(true))
        stationstart::loadRunValues(station);

    CallFeed feed(station.connection(), CallFeed::Mode::Instant);
    feed.start();
    Announcer announcer(station);
    CallAnnouncer calls(feed, station.clock(), announcer,
                        CounterFilter::forTheme(station.settings(), station.values().currentThemeId));

    const bool once = parser.isSet(onceOpt);
    QTextStream out(stdout);
    QObject::connect(&calls, &CallAnnouncer::spoken, &app, [&out, &station, once](const CallEntry& call) {
        out << call.tikno << '\t' << call.counter << Qt::endl;
        // The clips play from a queue: the program ends once the call has been spoken to its end.
        if (once)
            station.sound().whenDone([] { QCoreApplication::exit(0); });
    });
    calls.setEnabled(once || station.settings().isOn(keys::AnnounceCalls));

    std::unique_ptr<frmVoice> window;
    if (!parser.isSet(noWindowOpt)) {
        window = std::make_unique<frmVoice>(station.settings(), calls);
        window->show();
    }
    return QApplication::exec();
}
