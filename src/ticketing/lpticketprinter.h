#pragma once

#include "ticketing/ticketprinter.h"

#include <QPageSize>
#include <QString>

namespace parlowen {

class Settings;

// Tickets on a printer of the print system (CUPS) without the widgets library, for the command-line tool:
// each copy is laid out as a PDF page of the given roll width and handed to `lp`, addressed to the station's
// ticket printer by name (as the setting reads when the ticket is printed), else to the default printer.
class LpTicketPrinter final : public TicketPrinter {
    Q_DISABLE_COPY_MOVE(LpTicketPrinter)

public:
    LpTicketPrinter(const Settings& settings, const QPageSize& pageSize);
    std::unique_ptr<PrintDevice> beginTicket() override;
    QString failure() const override { return m_failure; }

private:
    const Settings& m_settings;
    QPageSize m_pageSize;
    QString m_failure;
};

} // namespace parlowen
