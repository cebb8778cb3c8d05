/*
 * Starts the desktop program. Before Qt starts, it finds the program folder from --home and the
 * executable's own location, then prepares the station folder and the shipped fonts. After that it
 * parses the options, builds the Station with a Qt prompt and queued clip sound, and hands it to a
 * Shell. The shell runs the main-window setup, which wires every screen, while counter log-ins get
 * a console of their own. An unknown --role ends the program with code 2.
 */
#include "app/screenwiring.h"
#include "core/installation.h"
#include "core/station.h"
#include "core/ui/fontsetup.h"
#include "core/ui/qtprompt.h"
#include "shell/stationroles.h"
#include "shell/ui/frmmain.h"
#include "shell/ui/shell.h"
#include "voice/clipplayer.h"
#include "voice/ui/soundeffectoutput.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

using namespace parlowen;

int main(int argc, char* argv[]) {
    // The program folder must be known before the application object exists, for the font configuration.
    QString homeOption;
    // Both "--home DIR" and "--home=DIR" are accepted, and a later occurrence overrides an earlier
    // one. A trailing "--home" with no value is ignored.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--home") == 0 && i + 1 < argc)
            homeOption = QString::fromLocal8Bit(argv[i + 1]);
        else if (qstrncmp(argv[i], "--home=", 7) == 0)
            homeOption = QString::fromLocal8Bit(argv[i] + 7);
    }
    // The running program's own folder (argv[0] holds no folder when the program was found on PATH).
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    const QString exeDir = self.exists() ? QFileInfo(self.canonicalFilePath()).absolutePath()
                                         : QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath();
    const QString home = Station::programFolder(homeOption, exeDir);
    installation::prepareStationFolder(home, exeDir);
    useShippedFontConfig(home);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Parlowen"));
    QApplication::setApplicationVersion(QStringLiteral(PARLOWEN_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Parlowen visitor queue: kiosk, counters, display and back office"));
    parser.addHelpOption();
    parser.addVersionOption();
    // Declared so that the parser accepts and documents --home. Its value is never read here; the
    // folder found before the application started is the one used.
    const QCommandLineOption homeOpt(QStringLiteral("home"),
                                     QStringLiteral("Program folder (path.txt and assets); default $PARLOWEN_HOME, "
                                                    "else the folder of the program."),
                                     QStringLiteral("DIR"));
    const QCommandLineOption settingsOpt(QStringLiteral("settings"),
                                         QStringLiteral("Folder of this station's settings store; default "
                                                        "$PARLOWEN_SETTINGS, else $XDG_CONFIG_HOME/parlowen."),
                                         QStringLiteral("DIR"));
    const QCommandLineOption roleOpt(QStringLiteral("role"),
                                     QStringLiteral("Start as this station's kiosk, display or counter: sign on with "
                                                    "the remembered account and open the role's screen."),
                                     QStringLiteral("ROLE"));
    parser.addOption(homeOpt);
    parser.addOption(settingsOpt);
    parser.addOption(roleOpt);
    parser.addPositionalArgument(QStringLiteral("document"),
                                 QStringLiteral("A message document the message editor loads when it opens."),
                                 QStringLiteral("[document]"));
    parser.process(app);
    std::optional<StationRole> role;
    if (parser.isSet(roleOpt)) {
        role = stationroles::parse(parser.value(roleOpt));
        if (!role) {
            QTextStream(stderr) << "--role must be one of " << stationroles::names().join(QStringLiteral(", "))
                                << Qt::endl;
            return 2;
        }
    }

    Station station(home, parser.value(settingsOpt));
    // Positional arguments are joined with spaces, so an unquoted path that contains spaces still
    // arrives as a single document name.
    if (const QStringList named = parser.positionalArguments(); !named.isEmpty())
        station.values().commandLineDocument = named.join(QLatin1Char(' '));
    station.setPrompt(std::make_unique<QtPrompt>());
    // Clips play one after another without a nested event loop; screens that wait for them hold their timers.
    station.setSound(std::make_unique<ClipPlayer>(std::make_unique<SoundEffectOutput>()));

    Shell shell(station);
    // Automatic sign-on happens only when a role is named and it is not Admin; an administrator
    // always signs on by hand.
    shell.setAutoSignOn(role.has_value() && *role != StationRole::Admin);
    // `role` is captured by value because the setup runs later, each time the shell builds its
    // main window.
    shell.setMainSetup([&station, role](frmMain& main) {
        wireScreens(main, station);
        // A kiosk station opens its kiosk once the main window has loaded (a display station's display starts
        // from its own setting).
        if (role == StationRole::Kiosk)
            QTimer::singleShot(0, &main, [&main]() { main.openKiosk(); });
    });
    // Registered before `start`, so the first counter log-in already opens the call console.
    wireCounterLogin(shell, station);
    shell.start();
    return QApplication::exec();
}
