/*
 * A window where an operator picks a service, sees its next token, enters a count and prints that
 * many consecutive tokens. The service list and starting token come from BulkPrinting over the
 * station's shared database, always with the issuer chosen by issuer(). That is the open kiosk's
 * issuer when there is one, else the window's own issuer on its own printer. print() reads the
 * starting token again and runs BulkPrinting::print under a progress dialog, whose callback
 * collects limit notices and unprinted tokens. It then reports them and refreshes the label.
 */
#include "ticketing/ui/frmbulk.h"

#include "core/station.h"
#include "core/ui/screens.h"
#include "ticketing/bulkprinting.h"
#include "ticketing/servicenumbers.h"
#include "ticketing/ui/frmticket.h"
#include "ticketing/ui/qtticketprinter.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace parlowen {

frmBulk::frmBulk(Station& station, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_station(station)
    , m_printout(station)
    , m_printer(std::make_unique<QtTicketPrinter>(station.settings()))
    , m_issuer(station, m_printout, m_printer.get())
    , m_cmbCounter(new QComboBox(this))
    , m_lblCurrent(new QLabel(this))
    , m_txtCount(new QLineEdit(QStringLiteral("10"), this))
    , m_command1(new QPushButton(QStringLiteral("Print"), this))
    , m_command7(new QPushButton(QStringLiteral("Close"), this)) {
    setObjectName(QStringLiteral("frmBulk"));
    setWindowTitle(QStringLiteral("Print Bulk Token"));
    m_cmbCounter->setObjectName(QStringLiteral("cmbCounter"));
    m_lblCurrent->setObjectName(QStringLiteral("lblCurrent"));
    m_txtCount->setObjectName(QStringLiteral("txtCount"));
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command7->setObjectName(QStringLiteral("Command7"));
    QFont big = m_lblCurrent->font();
    big.setPointSize(16);
    big.setBold(true);
    m_lblCurrent->setFont(big);
    // The filter selects the count on focus; see eventFilter.
    m_txtCount->installEventFilter(this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Select Service"), m_cmbCounter);
    form->addRow(QStringLiteral("Starting Token"), m_lblCurrent);
    form->addRow(QStringLiteral("Tickets to Print"), m_txtCount);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_command1);
    buttons->addWidget(m_command7);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(420, sizeHint().height());

    connect(m_cmbCounter, &QComboBox::currentIndexChanged, this, &frmBulk::showStartingToken);
    connect(m_txtCount, &QLineEdit::textEdited, this, &frmBulk::countEdited);
    // Enter in the count box acts as a click on Print.
    connect(m_txtCount, &QLineEdit::returnPressed, m_command1, &QPushButton::click);
    connect(m_command1, &QPushButton::clicked, this, &frmBulk::print);
    connect(m_command7, &QPushButton::clicked, this, &QWidget::close);

    // The connection is opened first because addCntr reads the services from it; with no shared
    // database addCntr leaves the list empty.
    m_station.openConnection();
    addCntr();
}

frmBulk::~frmBulk() = default;

// Only the window's own issuer is repointed; a kiosk issuer returned by issuer() keeps its
// printer.
void frmBulk::setPrinter(std::unique_ptr<TicketPrinter> printer) {
    m_printer = std::move(printer);
    m_issuer.setPrinter(m_printer.get());
}

TokenIssuer& frmBulk::issuer() {
    // The kiosk's date field decides the day of the stored rows, as it does for the kiosk's own tokens.
    if (frmTicket* kiosk = findScreen<frmTicket>())
        return kiosk->issuer();
    return m_issuer;
}

void frmBulk::addCntr() {
    m_cmbCounter->clear();
    const auto db = m_station.sharedDb();
    if (!db)
        return;
    const auto names = BulkPrinting(*db, issuer()).addCntr();
    if (!names) {
        m_station.prompt().message(names.error(), {}, Prompt::Icon::Critical);
        return;
    }
    m_cmbCounter->addItems(*names);
    // addItems selects the first entry, so the index is set back to -1: nothing is chosen until
    // the operator picks, and the change signal clears the label through showStartingToken.
    m_cmbCounter->setCurrentIndex(-1);
}

void frmBulk::showStartingToken() {
    const auto db = m_station.sharedDb();
    // No database or no service chosen: the label shows nothing.
    if (!db || m_cmbCounter->currentIndex() < 0) {
        m_lblCurrent->clear();
        return;
    }
    // The service is looked up by the name shown in the list.
    const auto start = BulkPrinting(*db, issuer()).startingToken(m_cmbCounter->currentText());
    if (!start) {
        m_station.prompt().message(start.error(), {}, Prompt::Icon::Critical);
        return;
    }
    m_lblCurrent->setText(QString::number(*start));
}

void frmBulk::countEdited(const QString& text) {
    // An empty box may be typed into again; anything else that is not a whole number becomes "1".
    bool ok = false;
    // Trimmed, so " 5 " counts as a number; "5a" or "  " becomes "1", while "" is left for typing.
    text.trimmed().toInt(&ok);
    if (!text.isEmpty() && !ok)
        m_txtCount->setText(QStringLiteral("1"));
}

bool frmBulk::eventFilter(QObject* watched, QEvent* event) {
    // The count is selected when the box gets the focus, so a new count replaces it; selected after the
    // click that gave the focus has placed the cursor.
    if (watched == m_txtCount && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, m_txtCount, &QLineEdit::selectAll);
    return QWidget::eventFilter(watched, event);
}

// For example ["A1"] and "" give "Token A1 was stored but its ticket was not printed."; ["A1",
// "A2"] and "paper out" give "Tokens A1, A2 were stored but their tickets were not printed: paper
// out."
QString frmBulk::notPrintedMessage(const QStringList& tokens, const QString& reason) {
    const QString which = tokens.size() == 1
                              ? QStringLiteral("Token %1 was stored but its ticket was not printed")
                              : QStringLiteral("Tokens %1 were stored but their tickets were not printed");
    QString text = which.arg(tokens.join(QStringLiteral(", ")));
    if (!reason.isEmpty())
        text += QStringLiteral(": ") + reason;
    return text + QLatin1Char('.');
}

void frmBulk::print() {
    // The window-modal progress dialog processes events during a run, so a further click or Enter
    // could start a second run; the flag drops it.
    if (m_printing)
        return;
    Prompt& prompt = m_station.prompt();
    bool ok = false;
    const int count = m_txtCount->text().trimmed().toInt(&ok);
    // Zero, negative or non-numeric counts are refused before anything is asked or stored.
    if (!ok || count < 1) {
        prompt.message(QStringLiteral("Cannot Continue"));
        return;
    }
    if (m_cmbCounter->currentIndex() < 0) {
        prompt.message(ServiceNumbers::selectService());
        return;
    }
    if (!prompt.ask(QStringLiteral("Do you want to print ") + m_txtCount->text() + QStringLiteral(" Tokens? ")))
        return;
    const auto db = m_station.sharedDb();
    if (!db) {
        prompt.message(QStringLiteral("The database connection is not open"), {}, Prompt::Icon::Critical);
        return;
    }
    // Set only after every check has passed; each later return clears it again.
    m_printing = true;
    const QString service = m_cmbCounter->currentText();
    BulkPrinting bulk(*db, issuer());
    // The run counts on from the service's next number as it stands now, not when it was chosen.
    const auto start = bulk.startingToken(service);
    if (!start) {
        m_printing = false;
        prompt.message(start.error(), {}, Prompt::Icon::Critical);
        return;
    }
    m_lblCurrent->setText(QString::number(*start));

    QProgressDialog progress(QStringLiteral("Printing tokens..."), QStringLiteral("Cancel"), 0, count, this);
    progress.setObjectName(QStringLiteral("progress"));
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    // The dialog appears only when the run lasts longer than half a second.
    progress.setMinimumDuration(500);
    // Tokens stored whose ticket did not print are said once, after the run, with the printer's reason.
    QStringList notPrinted;
    QString printFailure;
    const BulkRun run = bulk.print(service, *start, count, [&](int done, const IssueOutcome& outcome) {
        // Each outcome past the service's limit prompts the limit message at once.
        if (outcome.kind == IssueOutcome::Kind::Limit)
            prompt.message(TokenIssuer::limitMessage());
        if (outcome.issued() && !outcome.printError.isEmpty()) {
            notPrinted << outcome.token.text;
            // Only the first printer reason is kept; the tokens themselves are all listed.
            if (printFailure.isEmpty())
                printFailure = outcome.printError;
        }
        progress.setLabelText(QStringLiteral("%1 of %2 tokens printed").arg(done).arg(count));
        progress.setValue(done);
        // Returns false once Cancel has been pressed.
        return !progress.wasCanceled();
    });
    // The dialog is hidden before the messages that follow.
    progress.reset();
    m_printing = false;
    // The warning about unprinted tokens comes before any failure of the run.
    if (!notPrinted.isEmpty())
        prompt.message(notPrintedMessage(notPrinted, printFailure), {}, Prompt::Icon::Warning);
    if (run.failed())
        prompt.message(run.error, {}, Prompt::Icon::Critical);
    // The label then shows the service's next number after the run.
    showStartingToken();
}

} // namespace parlowen
