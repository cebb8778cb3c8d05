#include "core/station.h"
#include "core/ui/fontsetup.h"
#include "core/ui/frmsql.h"
#include "core/ui/qtprompt.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>

using namespace parlowen;

int main(int argc, char* argv[]) {
    // The program folder must be known before the application object exists, for the font configuration.
    QString homeOption;
    QString settingsOption;
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--home") == 0)
            homeOption = QString::fromLocal8Bit(argv[i + 1]);
        if (qstrcmp(argv[i], "--settings") == 0)
            settingsOption = QString::fromLocal8Bit(argv[i + 1]);
    }
    const QString exeDir = QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath();
    const QString home = Station::programFolder(homeOption, exeDir);
    useShippedFontConfig(home);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Parlowen"));
    QApplication::setApplicationVersion(QStringLiteral(PARLOWEN_VERSION));

    Station station(home, settingsOption);
    station.setPrompt(std::make_unique<QtPrompt>());
    station.readPathFile();

    QMainWindow window;
    window.setObjectName(QStringLiteral("frmMain"));
    window.setWindowTitle(QStringLiteral("Parlowen"));
    station.setConnectionFailedHandler([&]() {
        auto* dialog = new frmSql(station, &window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
    });
    station.openConnection();
    window.setCentralWidget(new QLabel(QStringLiteral("Parlowen"), &window));
    window.resize(800, 600);
    window.show();
    return QApplication::exec();
}
