#pragma once

#include "core/lpclient.h"
#include "core/printer.h"
#include "ticketing/ticketprinter.h"

#include <QString>

class QPrinterInfo;

namespace parlowen {

class Settings;

// Tickets on an installed printer (CUPS): the printer whose device name equals the station's ticket printer
// setting as it reads when the ticket is printed, else the system's default printer. As the station's
// output setting says, through the printer's driver (a QPrinter page; on a roll exactly as long as the ticket)
// or as ESC/POS commands on a raw queue, cut as "Label Cut" says. A stopped printer fails the ticket.
class QtTicketPrinter final : public TicketPrinter {
    Q_DISABLE_COPY_MOVE(QtTicketPrinter)

public:
    explicit QtTicketPrinter(const Settings& settings);
    std::unique_ptr<PrintDevice> beginTicket() override;
    QString failure() const override;

    // The station's ticket printer setting; empty means the default printer.
    QString printerName() const;

    // The device name the next ticket goes to; empty when there is no printer at all.
    static QString chosenPrinter(const QString& printerName);
    // The station's ticket paper on that printer: the paper setting, else the printer's own media when it is a
    // roll of 58 or 80 mm, A4 or Letter, else an 80 mm roll.
    static TicketPaper paperFor(const Settings& settings, const QPrinterInfo& printer);
    // The paper a printer's own default media stands for, if any (for the settings screen's default).
    static std::optional<TicketPaper> mediaPaper(const QString& printerName);

    LpClient& client() { return m_client; }

private:
    const Settings& m_settings;
    LpClient m_client;
    QString m_failure;
};

} // namespace parlowen
