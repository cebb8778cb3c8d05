#include "core/cli.h"
#include "counter/countercommands.h"
#include "design/designcommands.h"
#include "reports/reportcommands.h"
#include "reports/statscommands.h"
#include "shell/stationcommands.h"
#include "ticketing/bulkcommands.h"
#include "ticketing/lpticketprinter.h"
#include "ticketing/ticketingcommands.h"
#include "voice/announcecommands.h"
#include "voice/processclipoutput.h"
#include "ticketing/visitorcommands.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <memory>

#include <cstdio>

#include <unistd.h>

namespace {

// The tool speaks through its own output and exit codes; Qt's and the database drivers' warnings
// ("Unable to free statement" and the like) are noise to its users and to scripts reading its output.
// PARLOWEN_DEBUG=1 lets them through.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtFatalMsg || qEnvironmentVariableIntValue("PARLOWEN_DEBUG") == 1)
        fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

int main(int argc, char* argv[]) {
    qInstallMessageHandler(quietMessages);

    // Each subsystem contributes its commands; the order is the order of --help.
    QList<parlowen::CliCommand> commands;
    commands += parlowen::coreCommands();
    // The tool links no widgets and no multimedia: paper goes to the print system through lp, clips through aplay.
    const parlowen::TicketPrinterFactory paper = [](const parlowen::Settings& settings,
                                                    const std::optional<parlowen::TicketPaper>& paper) {
        return std::make_unique<parlowen::LpTicketPrinter>(settings, paper);
    };
    commands += parlowen::ticketingCommands(paper);
    commands += parlowen::counterCommands();
    commands += parlowen::announceCommands(&parlowen::ProcessClipOutput::detect);
    commands += parlowen::designCommands();
    commands += parlowen::bulkCommands(paper);
    commands += parlowen::reportCommands();
    commands += parlowen::statsCommands();
    commands += parlowen::stationCommands();
    commands += parlowen::visitorCommands();

    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Most commands only read and write the database: a core application starts in a fraction of the time.
    // Only what lays out text with real fonts (tickets on paper or PDF, a spreadsheet's widths) starts the
    // graphical toolkit, on the offscreen platform: the tool never shows a window.
    std::unique_ptr<QCoreApplication> app;
    if (parlowen::cliDraws(arguments, commands)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Without a desktop session Qt would warn about the runtime folder on every run.
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            const QByteArray runtime =
                QDir::tempPath().toLocal8Bit() + "/parlowen-runtime-" + QByteArray::number(getuid());
            QDir().mkpath(QString::fromLocal8Bit(runtime));
            QFile::setPermissions(QString::fromLocal8Bit(runtime),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            qputenv("XDG_RUNTIME_DIR", runtime);
        }
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("parlowenctl"));
    return parlowen::runCli(QCoreApplication::arguments().mid(1), commands, QCoreApplication::applicationDirPath());
}
