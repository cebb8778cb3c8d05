/*
 * Lets the user pick the counter this station acts for, then opens a transfer-only frmCall for it.
 * The constructor fills the editable list with counter names and puts in a configured name. The
 * first showEvent queues checkCounter, so a configured name opens the terminal at once.
 * checkCounter reads the counter by name, stores its id and service id in the station's values,
 * closes any open frmCall, shows the new one and closes the dialog. Picking a name shows its
 * service line.
 */
#include "counter/ui/frmselservice.h"

#include "core/station.h"
#include "core/ui/screens.h"
#include "counter/counterrow.h"
#include "counter/tokentransfer.h"
#include "counter/ui/frmcall.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace parlowen {

frmSelService::frmSelService(Station& station, QWidget* parent)
    : QDialog(parent)
    , m_station(station)
    , m_counter(new QComboBox(this))
    , m_serviceLine(new QLabel(this)) {
    setObjectName(QStringLiteral("frmSelService"));
    setWindowTitle(QStringLiteral("Select Service"));
    m_counter->setObjectName(QStringLiteral("cmbCounter"));
    m_counter->setEditable(true);
    // Typed names are never added to the list; a name counts only if checkCounter finds it in the
    // database.
    m_counter->setInsertPolicy(QComboBox::NoInsert);
    m_counter->setMinimumWidth(240);
    m_serviceLine->setObjectName(QStringLiteral("lblServ"));
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("cmdOk"));
    // Enter in the name field already calls checkCounter through returnPressed, so Ok is kept from
    // also taking Enter as the dialog's default button.
    ok->setAutoDefault(false);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select Counter "), this), 0, 0);
    layout->addWidget(m_counter, 0, 1);
    layout->addWidget(m_serviceLine, 1, 1);
    layout->addWidget(ok, 2, 1, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, &frmSelService::checkCounter);
    connect(m_counter->lineEdit(), &QLineEdit::returnPressed, this, &frmSelService::checkCounter);
    connect(m_counter, &QComboBox::textActivated, this, &frmSelService::showServiceLine);

    m_station.openConnection();
    // With no database the list stays empty, and every later check ends in "Please enter a valid
    // Counter".
    if (Database* db = m_station.db()) {
        if (auto names = TokenTransfer(*db).addcount())
            m_counter->addItems(*names);
    }
    // Nothing is selected, so only the configured name or the user's own text is checked.
    m_counter->setCurrentIndex(-1);
    const QString configured = m_station.settings().get(keys::TicketTransfer);
    if (!configured.isEmpty())
        m_counter->setEditText(configured);
}

void frmSelService::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_checkedOnShow)
        return;
    // The flag is set before the check is queued, so showing the dialog again never checks a
    // second time.
    m_checkedOnShow = true;
    // Checked once the dialog is on the screen, so the message (if any) stands over it.
    QTimer::singleShot(0, this, &frmSelService::checkCounter);
}

void frmSelService::showServiceLine() {
    Database* db = m_station.db();
    if (!db)
        return;
    // If the read gives nothing, the label keeps its previous text.
    if (auto line = TokenTransfer(*db).serviceLine(m_counter->currentText()))
        m_serviceLine->setText(*line);
}

void frmSelService::checkCounter() {
    if (!isVisible())
        return; // already done: Enter and "Ok" may both reach here
    Database* db = m_station.db();
    std::optional<CounterRow> counter;
    if (db) {
        auto found = CounterRow::byName(*db, m_counter->currentText());
        // A failed read shows the error and leaves the dialog open for another name.
        if (!found) {
            m_station.prompt().message(QStringLiteral("The counter could not be read: %1").arg(found.error()),
                                       QString(), Prompt::Icon::Critical);
            return;
        }
        counter = *found;
    }
    // A blank name is refused even when a row was found, and so is any name while there is no
    // database.
    if (m_counter->currentText().trimmed().isEmpty() || !counter) {
        m_station.prompt().message(QStringLiteral("Please enter a valid Counter"));
        return;
    }
    // These ids go into the station's values before the terminal is built with that same Station.
    m_station.values().counterId = counter->id;
    m_station.values().counterServiceId = counter->serviceId;
    // The terminal is one per run: an open one makes way for the transfer desk.
    if (frmCall* open = findScreen<frmCall>()) {
        markScreenClosing(open);
        open->close();
    }
    // The terminal has no parent and deletes itself on close, so it outlives this dialog.
    auto* terminal = new frmCall(m_station, nullptr, true);
    terminal->setAttribute(Qt::WA_DeleteOnClose);
    terminal->show();
    terminal->raise();
    terminal->activateWindow();
    // Closing hides the dialog, so a second call from Enter and Ok together stops at the isVisible
    // guard.
    close();
}

} // namespace parlowen
