#pragma once

#include "ticketing/ticketprinter.h"

#include <QString>

namespace parlowen {

class Settings;

// Tickets on an installed printer (CUPS): the printer whose device name equals the station's ticket
// printer setting as it reads when the ticket is printed, else the system's default printer. The page width is the
// printer's printable width, so a 58 mm or 80 mm roll centres its lines on the paper it has.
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

private:
    const Settings& m_settings;
    QString m_failure;
};

} // namespace parlowen
