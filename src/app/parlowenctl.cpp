#include "core/cli.h"
#include "counter/countercommands.h"
#include "display/ui/announcecommands.h"
#include "reports/reportcommands.h"
#include "ticketing/ui/ticketingcommands.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <unistd.h>

int main(int argc, char* argv[]) {
    // The tool never shows a window, but tickets are laid out with real fonts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a desktop session Qt would warn about the runtime folder on every run.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray runtime = QDir::tempPath().toLocal8Bit() + "/parlowen-runtime-" + QByteArray::number(getuid());
        QDir().mkpath(QString::fromLocal8Bit(runtime));
        QFile::setPermissions(QString::fromLocal8Bit(runtime), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime);
    }
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("parlowenctl"));

    // Each subsystem contributes its commands; the order is the order of --help.
    QList<parlowen::CliCommand> commands;
    commands += parlowen::coreCommands();
    commands += parlowen::ticketingCommands();
    commands += parlowen::counterCommands();
    commands += parlowen::announceCommands();
    commands += parlowen::reportCommands();
    return parlowen::runCli(QGuiApplication::arguments().mid(1), commands, QGuiApplication::applicationDirPath());
}
