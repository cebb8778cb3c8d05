#include "core/cli.h"
#include "counter/countercommands.h"
#include "design/designcommands.h"
#include "display/announcecommands.h"
#include "display/processclipoutput.h"
#include "reports/reportcommands.h"
#include "ticketing/bulkcommands.h"
#include "ticketing/lpticketprinter.h"
#include "ticketing/ticketingcommands.h"
#include "ticketing/visitorcommands.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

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
    // The tool never shows a window, but tickets are laid out with real fonts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a desktop session Qt would warn about the runtime folder on every run.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray runtime = QDir::tempPath().toLocal8Bit() + "/parlowen-runtime-" + QByteArray::number(getuid());
        QDir().mkpath(QString::fromLocal8Bit(runtime));
        QFile::setPermissions(QString::fromLocal8Bit(runtime),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime);
    }
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("parlowenctl"));

    // Each subsystem contributes its commands; the order is the order of --help.
    QList<parlowen::CliCommand> commands;
    commands += parlowen::coreCommands();
    // The tool links no widgets and no multimedia: paper goes to the print system through lp, clips through aplay.
    const parlowen::TicketPrinterFactory paper = [](const parlowen::Settings& settings, const QPageSize& page) {
        return std::make_unique<parlowen::LpTicketPrinter>(settings, page);
    };
    commands += parlowen::ticketingCommands(paper);
    commands += parlowen::counterCommands();
    commands += parlowen::announceCommands(&parlowen::ProcessClipOutput::detect);
    commands += parlowen::designCommands();
    commands += parlowen::bulkCommands(paper);
    commands += parlowen::reportCommands();
    commands += parlowen::visitorCommands();
    return parlowen::runCli(QGuiApplication::arguments().mid(1), commands, QGuiApplication::applicationDirPath());
}
