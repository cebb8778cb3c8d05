#include "ticketing/lpticketprinter.h"

#include "core/settings.h"

#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace parlowen {

namespace {

// One ticket: painted into a PDF file of its own, which goes to the print system when the ticket ends.
class LpPrintDevice final : public PaintedPrintDevice {
public:
    LpPrintDevice(QString printer, const QPageSize& pageSize)
        : m_printer(std::move(printer)) {
        if (!m_dir.isValid())
            return;
        m_file = m_dir.filePath(QStringLiteral("ticket.pdf"));
        m_writer = std::make_unique<QPdfWriter>(m_file);
        m_writer->setPageLayout(QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        m_writer->setResolution(1440);
        m_writer->setTitle(QStringLiteral("Ticket"));
        m_open = begin(m_writer.get());
    }
    ~LpPrintDevice() override { endDocument(); }
    bool isOpen() const { return m_open; }

    bool endDocument() override {
        if (!m_open)
            return false;
        m_open = false;
        if (!PaintedPrintDevice::endDocument())
            return false;
        m_writer.reset();
        QStringList arguments;
        if (!m_printer.isEmpty())
            arguments << QStringLiteral("-d") << m_printer;
        arguments << QStringLiteral("-t") << QStringLiteral("Ticket") << m_file;
        QProcess lp;
        lp.start(QStringLiteral("lp"), arguments);
        // The print system takes the job at once; a spooler that does not answer is not waited for long.
        if (!lp.waitForFinished(10000)) {
            lp.kill();
            lp.waitForFinished();
            return false;
        }
        return lp.exitStatus() == QProcess::NormalExit && lp.exitCode() == 0;
    }

private:
    QString m_printer;
    QTemporaryDir m_dir;
    QString m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    bool m_open = false;
};

} // namespace

LpTicketPrinter::LpTicketPrinter(const Settings& settings, const QPageSize& pageSize)
    : m_settings(settings)
    , m_pageSize(pageSize) {}

std::unique_ptr<PrintDevice> LpTicketPrinter::beginTicket() {
    // Without the print system's client there is no printer to hand the ticket to.
    m_failure = QStringLiteral("No printer is installed");
    if (QStandardPaths::findExecutable(QStringLiteral("lp")).isEmpty())
        return nullptr;
    m_failure = QStringLiteral("The ticket cannot be laid out for the printer (no temporary folder)");
    auto device = std::make_unique<LpPrintDevice>(m_settings.printerName(), m_pageSize);
    if (!device->isOpen())
        return nullptr;
    return device;
}

} // namespace parlowen
