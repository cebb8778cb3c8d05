#pragma once

#include "ticketing/ticketprintout.h"
#include "ticketing/tokenissuer.h"

#include <QStringList>
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace parlowen {

class Station;
class TicketPrinter;

// "Print Bulk Token": prints and stores a run of consecutive tokens of one walk-in service in advance.
// The tokens go through the kiosk's allocation: the open kiosk of this station (with its date and
// printer) when there is one, else a kiosk issuer of the screen's own on the station's ticket printer.
class frmBulk final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmBulk)

public:
    frmBulk(Station& station, QWidget* parent = nullptr);
    ~frmBulk() override;

    // Where this screen's own tickets go (tests set a PDF target); null skips printing.
    void setPrinter(std::unique_ptr<TicketPrinter> printer);
    // Said once after a run whose tickets did not all print: the tokens stored without paper and why.
    static QString notPrintedMessage(const QStringList& tokens, const QString& reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addCntr();
    void showStartingToken();
    void countEdited(const QString& text);
    void print();
    TokenIssuer& issuer();

    Station& m_station;
    TicketPrintout m_printout;
    std::unique_ptr<TicketPrinter> m_printer;
    TokenIssuer m_issuer;
    bool m_printing = false;

    QComboBox* m_cmbCounter;
    QLabel* m_lblCurrent;
    QLineEdit* m_txtCount;
    QPushButton* m_command1;
    QPushButton* m_command7;
};

} // namespace parlowen
