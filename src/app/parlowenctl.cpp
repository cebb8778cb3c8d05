#include "core/cli.h"
#include "display/ui/announcecommands.h"

#include <QGuiApplication>

int main(int argc, char* argv[]) {
    // The tool never shows a window, but tickets are laid out with real fonts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("parlowenctl"));

    // Each subsystem contributes its commands; the order is the order of --help.
    QList<parlowen::CliCommand> commands;
    commands += parlowen::coreCommands();
    commands += parlowen::announceCommands();
    return parlowen::runCli(QGuiApplication::arguments().mid(1), commands, QGuiApplication::applicationDirPath());
}
