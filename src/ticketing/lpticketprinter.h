#pragma once

#include "core/lpclient.h"
#include "core/printer.h"
#include "ticketing/ticketprinter.h"

#include <QString>

#include <optional>

namespace parlowen {

class Settings;

// Tickets on a printer of the print system (CUPS) without the widgets library, for the command-line tool:
// each copy goes through `lp` to the station's ticket printer by name (as the setting reads when the ticket is
// printed), else to the default printer. As the station's output setting says, a copy is a PDF page exactly
// as long as the ticket (with the matching media option) for the printer's driver, or ESC/POS commands for
// a raw queue, cut as "Label Cut" says. A missing client, a stopped queue, a refused or unanswered job fail
// the copy with the reason.
class LpTicketPrinter final : public TicketPrinter {
    Q_DISABLE_COPY_MOVE(LpTicketPrinter)

public:
    // paper: the paper asked for (the command line's width); without it the station's paper setting.
    explicit LpTicketPrinter(const Settings& settings, std::optional<TicketPaper> paper = std::nullopt);
    std::unique_ptr<PrintDevice> beginTicket() override;
    QString failure() const override { return m_failure; }

    LpClient& client() { return m_client; }

    // The station's ticket paper: its paper setting, else the default media of the queue when the print
    // system reports one, else an 80 mm roll.
    static TicketPaper stationPaper(const Settings& settings, const LpClient& client, const QString& queue);
    // The same for the station's own ticket printer.
    static TicketPaper stationPaper(const Settings& settings);

private:
    const Settings& m_settings;
    std::optional<TicketPaper> m_paper;
    LpClient m_client;
    QString m_failure;
};

} // namespace parlowen
