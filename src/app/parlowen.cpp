#include "app/screenwiring.h"
#include "core/station.h"
#include "core/ui/fontsetup.h"
#include "core/ui/qtprompt.h"
#include "shell/ui/frmmain.h"
#include "shell/ui/shell.h"
#include "voice/clipplayer.h"
#include "voice/ui/soundeffectoutput.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>

using namespace parlowen;

int main(int argc, char* argv[]) {
    // The program folder must be known before the application object exists, for the font configuration.
    QString homeOption;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--home") == 0 && i + 1 < argc)
            homeOption = QString::fromLocal8Bit(argv[i + 1]);
        else if (qstrncmp(argv[i], "--home=", 7) == 0)
            homeOption = QString::fromLocal8Bit(argv[i] + 7);
    }
    const QString exeDir = QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath();
    useShippedFontConfig(Station::programFolder(homeOption, exeDir));

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Parlowen"));
    QApplication::setApplicationVersion(QStringLiteral(PARLOWEN_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Parlowen visitor queue: kiosk, counters, display and back office"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption homeOpt(QStringLiteral("home"),
                                     QStringLiteral("Program folder (path.txt and assets); default $PARLOWEN_HOME, "
                                                    "else the folder of the program."),
                                     QStringLiteral("DIR"));
    const QCommandLineOption settingsOpt(QStringLiteral("settings"),
                                         QStringLiteral("Folder of this station's settings store; default "
                                                        "$PARLOWEN_SETTINGS, else $XDG_CONFIG_HOME/parlowen."),
                                         QStringLiteral("DIR"));
    parser.addOption(homeOpt);
    parser.addOption(settingsOpt);
    parser.process(app);

    Station station(Station::programFolder(parser.value(homeOpt), QApplication::applicationDirPath()),
                    parser.value(settingsOpt));
    station.setPrompt(std::make_unique<QtPrompt>());
    // Clips play one after another without a nested event loop; screens that wait for them hold their timers.
    station.setSound(std::make_unique<ClipPlayer>(std::make_unique<SoundEffectOutput>()));

    Shell shell(station);
    shell.setMainSetup([&station](frmMain& main) { wireScreens(main, station); });
    wireCounterLogin(shell, station);
    shell.start();
    return QApplication::exec();
}
