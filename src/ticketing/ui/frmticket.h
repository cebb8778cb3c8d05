#pragma once

#include "ticketing/kioskmenu.h"
#include "ticketing/ticketprintout.h"
#include "ticketing/tokenissuer.h"

#include "core/dbworker.h"

#include <QHash>
#include <QWidget>

#include <memory>

class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;

namespace parlowen {

class GridView;
class Station;
class TicketPrinter;

// The ticket kiosk ("Print Ticket"): the services of the station's department (or the departments of the
// chosen type) as large touch buttons; a touch on a service prints and stores the next token of that
// service. Tickets go to the station's ticket printer unless another printer is set.
class frmTicket final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmTicket)

public:
    frmTicket(Station& station, QWidget* parent = nullptr);
    ~frmTicket() override;

    // Where the tickets go (tests and the bulk screen may set a PDF target); null skips printing.
    void setPrinter(std::unique_ptr<TicketPrinter> printer);

    bool fullScreenMode() const { return m_fullScreen; }

    // The allocation and printing of this kiosk, which bulk printing uses too.
    TokenIssuer& issuer() { return m_issuer; }
    TicketPrintout& printout() { return m_printout; }

    // The type chosen with the option buttons, as their caption reads.
    QString selectedType() const;

    // No touch is being served (its token neither stored nor refused yet).
    bool idle() const { return !m_issuing; }
    DbWorker& worker() { return *m_worker; }
    // What a visitor reads when a token could not be issued because of the database.
    static QString unavailableText();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void load();
    void showToday();
    void makeCenter();
    void fitGridWidth();
    void showMenu();
    void listFailed(const Status& listed);
    void typeChosen(QRadioButton* option);
    void entryTouched(int row);
    void issueToken(int row);
    // The number just issued, large on the screen for a few seconds, and plainly whether it was printed.
    void showIssued(const IssueOutcome& outcome, const QString& waiting = {});
    // The ticket's link as a QR code under the confirmation; nothing without a link.
    void showLink(const QString& link);
    // Reads every service's people waiting and waiting range on the worker and shows them under the names.
    void refreshWaitLabels();
    void placeTokenNotice();
    void showNotice(const QString& text, int pointSize, int ms);
    // Prints the copies of a stored token on this kiosk's printer; the first failure, empty when all printed.
    QString printCopies(const IssueOutcome& outcome, const QString& caption, const QString& description);

    Station& m_station;
    TicketPrintout m_printout;
    std::unique_ptr<TicketPrinter> m_printer;
    TokenIssuer m_issuer;
    KioskMenu m_menu;
    bool m_fullScreen = false;
    QDate m_shownToday; // the day the kiosk last put into the date field as "today"
    // The list shows the station's own department: there is nowhere to go back to, so "<-Back" does nothing.
    bool m_onDefaultDept = false;

    QRadioButton* m_option1 = nullptr;
    QRadioButton* m_option2 = nullptr;
    QRadioButton* m_option3 = nullptr;
    QRadioButton* m_option4 = nullptr;
    QLabel* m_label1 = nullptr;
    QDateEdit* m_dt = nullptr;
    GridView* m_fg = nullptr;
    QPushButton* m_command1 = nullptr;
    QLabel* m_lblClose = nullptr;
    QLabel* m_picLogo = nullptr;
    QLabel* m_lblToken = nullptr;
    QLabel* m_picQr = nullptr;
    QTimer* m_tokenTimer = nullptr;
    QTimer* m_waitNotice = nullptr;
    QTimer* m_waitRefresh = nullptr;
    bool m_refreshingWait = false;
    QHash<qint32, QString> m_waitLabels; // under each service's name: "4 waiting · about 10–15 min"

    // A touch is one request to the kiosk's worker (its own connection on its own thread); the worker's issuer
    // stores the token, the kiosk prints it. A touch while one is being served is ignored.
    struct Desk;
    DbWorker* m_worker = nullptr;
    std::shared_ptr<Desk> m_desk;
    bool m_issuing = false;
};

} // namespace parlowen
