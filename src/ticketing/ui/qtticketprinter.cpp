#include "ticketing/ui/qtticketprinter.h"

#include "core/escpos.h"
#include "core/logging.h"
#include "core/settings.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

namespace parlowen {

namespace {

// One document on a real printer, laid out first and painted on a page as long as the ticket (a roll) or on
// the sheet the station names. The printable width is what the printer's margins leave of the paper.
class PrinterDevice final : public PaintedPrintDevice {
public:
    PrinterDevice(const QPrinterInfo& info, const TicketPaper& paper)
        : m_printer(info, QPrinter::HighResolution)
        , m_paper(paper) {
        m_printer.setFullPage(false);
        m_printer.setDocName(QStringLiteral("Ticket"));
        m_printer.setPageOrientation(QPageLayout::Portrait);
        m_printer.setPageSize(
            paper.pageSize(static_cast<int>(std::lround(TicketPaper::ProvisionalLengthMm * 1440 / 25.4))));
        // A roll is printed as close to its edges as the printer can (the device keeps its own minimum).
        if (paper.isRoll())
            m_printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        m_open = m_printer.isValid();
    }
    ~PrinterDevice() override {
        if (m_open)
            endDocument();
    }
    bool isOpen() const { return m_open; }

protected:
    QPaintDevice* metricsDevice() const override { return const_cast<QPrinter*>(&m_printer); }

    QPagedPaintDevice* openPage(int contentTwips) override {
        if (!m_open)
            return nullptr;
        if (m_paper.isRoll()) {
            // The printer's own top and bottom margins are paper too.
            const QMarginsF margins = m_printer.pageLayout().margins(QPageLayout::Millimeter);
            const int marginTwips = static_cast<int>(std::ceil((margins.top() + margins.bottom()) * 1440 / 25.4));
            m_printer.setPageSize(m_paper.pageSize(contentTwips + marginTwips));
            m_printer.setPageMargins(margins, QPageLayout::Millimeter);
            qCDebug(lcPrint) << "roll page for" << contentTwips << "twips, margins" << margins << "->"
                             << m_printer.pageLayout();
        }
        return &m_printer;
    }

private:
    QPrinter m_printer;
    TicketPaper m_paper;
    bool m_open = false;
};

} // namespace

QtTicketPrinter::QtTicketPrinter(const Settings& settings)
    : m_settings(settings) {}

QString QtTicketPrinter::printerName() const {
    return m_settings.get(keys::PrinterName);
}

QString QtTicketPrinter::chosenPrinter(const QString& printerName) {
    if (!printerName.isEmpty()) {
        const QPrinterInfo named = QPrinterInfo::printerInfo(printerName);
        if (!named.isNull())
            return named.printerName();
    }
    return QPrinterInfo::defaultPrinterName();
}

std::optional<TicketPaper> QtTicketPrinter::mediaPaper(const QString& printerName) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(chosenPrinter(printerName));
    if (info.isNull())
        return std::nullopt;
    const QPageSize media = info.defaultPageSize();
    if (!media.isValid())
        return std::nullopt;
    return TicketPaper::fromMedia(media.size(QPageSize::Millimeter));
}

TicketPaper QtTicketPrinter::paperFor(const Settings& settings, const QPrinterInfo& printer) {
    if (const auto chosen = TicketPaper::fromSetting(settings.get(keys::PaperWidth)))
        return *chosen;
    if (!printer.isNull() && printer.defaultPageSize().isValid()) {
        if (const auto media = TicketPaper::fromMedia(printer.defaultPageSize().size(QPageSize::Millimeter)))
            return *media;
    }
    return TicketPaper::roll(80);
}

std::unique_ptr<PrintDevice> QtTicketPrinter::beginTicket() {
    const QString name = chosenPrinter(printerName());
    m_failure = QStringLiteral("No printer is installed");
    if (name.isEmpty())
        return nullptr;
    m_failure = QStringLiteral("The printer %1 cannot be opened").arg(name);
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull())
        return nullptr;
    // A stopped queue would keep the ticket without printing it while the visitor waits at the kiosk.
    if (info.state() == QPrinter::Error || info.state() == QPrinter::Aborted) {
        qCWarning(lcPrint) << "printer" << name << "is stopped (state" << info.state() << ")";
        m_failure = QStringLiteral("The printer %1 is stopped").arg(name);
        return nullptr;
    }
    const TicketPaper paper = paperFor(m_settings, info);
    if (ticketOutputOf(m_settings.get(keys::PrinterOutput)) == TicketOutput::EscPos) {
        // A raw queue takes the printer's own commands; the print system's client delivers them.
        m_failure = QStringLiteral("No printer is installed");
        if (!LpClient::isInstalled())
            return nullptr;
        m_failure.clear();
        const LpClient client = m_client;
        return std::make_unique<EscPosPrintDevice>(
            paper, paperCutOf(m_settings.get(keys::ThemeCut)), [client, name](const QByteArray& commands) {
                return client.submit(name, commands, {QStringLiteral("raw")}).error();
            });
    }
    auto device = std::make_unique<PrinterDevice>(info, paper);
    if (!device->isOpen())
        return nullptr;
    m_failure.clear();
    return device;
}

QString QtTicketPrinter::failure() const {
    return m_failure;
}

} // namespace parlowen
