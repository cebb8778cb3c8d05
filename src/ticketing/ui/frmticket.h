#pragma once

#include "ticketing/kioskmenu.h"
#include "ticketing/ticketprintout.h"
#include "ticketing/tokenissuer.h"

#include <QWidget>

#include <memory>

class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QHBoxLayout;

namespace parlowen {

class KioskGrid;
class Station;
class TicketPrinter;

// The ticket kiosk ("Print Ticket"): the services of the station's department (or the departments of the
// chosen type) as large touch buttons; a touch on a service prints and stores the next token of that
// service. Tickets go to the station's ticket printer unless another printer is set.
//
// Opening it from the main window: one instance per run; the "Print Ticket" tool bar button calls
// showAsKiosk(true) (maximised in "Full Screen" mode, else a normal window), the menu item
// showAsKiosk(false) (the window keeps its state).
class frmTicket final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmTicket)

public:
    frmTicket(Station& station, QWidget* parent = nullptr);
    ~frmTicket() override;

    // Where the tickets go (tests and the bulk screen may set a PDF target); null skips printing.
    void setPrinter(std::unique_ptr<TicketPrinter> printer);

    void showAsKiosk(bool fromToolBarButton);
    bool fullScreenMode() const { return m_fullScreen; }

    // The allocation and printing of this kiosk, which bulk printing uses too.
    TokenIssuer& issuer() { return m_issuer; }
    TicketPrintout& printout() { return m_printout; }
    KioskMenu& menu() { return m_menu; }

    // The type chosen with the option buttons, as their caption reads.
    QString selectedType() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void load();
    void makeCenter();
    void showMenu();
    void typeChosen(QRadioButton* option);
    void entryTouched(int row);
    void issueToken(int row);

    Station& m_station;
    TicketPrintout m_printout;
    std::unique_ptr<TicketPrinter> m_printer;
    TokenIssuer m_issuer;
    KioskMenu m_menu;
    bool m_fullScreen = false;

    QRadioButton* m_option1 = nullptr;
    QRadioButton* m_option2 = nullptr;
    QRadioButton* m_option3 = nullptr;
    QRadioButton* m_option4 = nullptr;
    QLabel* m_label1 = nullptr;
    QDateEdit* m_dt = nullptr;
    KioskGrid* m_fg = nullptr;
    QScrollArea* m_scroll = nullptr;
    QHBoxLayout* m_gridRow = nullptr;
    QPushButton* m_command1 = nullptr;
    QLabel* m_lblClose = nullptr;
    QLabel* m_picLogo = nullptr;
};

} // namespace parlowen
