/*
 * Sends tickets to a print-system queue through LpClient. stationPaper settles the paper size, and
 * beginTicket checks the queue before returning a device that submits either raw ESC/POS commands
 * or a PDF page to it. When beginTicket returns null, failure() gives the reason.
 */
#include "ticketing/lpticketprinter.h"

#include "core/escpos.h"
#include "core/settings.h"

namespace parlowen {

LpTicketPrinter::LpTicketPrinter(const Settings& settings, std::optional<TicketPaper> paper)
    : m_settings(settings)
    , m_paper(std::move(paper)) {}

TicketPaper LpTicketPrinter::stationPaper(const Settings& settings, const LpClient& client, const QString& queue) {
    // The paper setting wins over anything the queue reports.
    if (const auto chosen = TicketPaper::fromSetting(settings.get(keys::PaperWidth)))
        return *chosen;
    if (LpClient::isInstalled()) {
        if (const auto media = TicketPaper::fromMediaName(client.defaultMedia(queue)))
            return *media;
    }
    return TicketPaper::roll(80);
}

TicketPaper LpTicketPrinter::stationPaper(const Settings& settings) {
    if (const auto chosen = TicketPaper::fromSetting(settings.get(keys::PaperWidth)))
        return *chosen;
    const LpClient client;
    // Without the client no queue can be asked, so the paper is an 80 mm roll.
    if (!LpClient::isInstalled())
        return TicketPaper::roll(80);
    return stationPaper(settings, client, client.queueFor(settings.printerName()));
}

std::unique_ptr<PrintDevice> LpTicketPrinter::beginTicket() {
    // Without the print system's client there is no printer to hand the ticket to.
    m_failure = QStringLiteral("No printer is installed");
    if (!LpClient::isInstalled())
        return nullptr;
    const QString queue = m_client.queueFor(m_settings.printerName());
    if (const Status ready = m_client.checkQueue(queue); !ready) {
        m_failure = ready.error();
        return nullptr;
    }
    const TicketPaper paper = m_paper ? *m_paper : stationPaper(m_settings, m_client, queue);
    // The submit callbacks capture copies of the client and the queue name, not this printer.
    const LpClient client = m_client;
    m_failure.clear();
    if (ticketOutputOf(m_settings.get(keys::PrinterOutput)) == TicketOutput::EscPos) {
        return std::make_unique<EscPosPrintDevice>(
            paper, paperCutOf(m_settings.get(keys::ThemeCut)), [client, queue](const QByteArray& commands) {
                return client.submit(queue, commands, {QStringLiteral("raw")}).error();
            });
    }
    return std::make_unique<PdfPrintDevice>(paper, [client, queue](const QByteArray& pdf, const QString& media) {
        // The media option sends the PDF's page size along with the job.
        return client.submit(queue, pdf, {QStringLiteral("media=") + media}).error();
    });
}

} // namespace parlowen
