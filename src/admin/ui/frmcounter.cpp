/*
 * Edits one counter: its service, names in two languages, operator log-in and active flag. The
 * constructor fills the service drop-down once through addServ. getData copies a loaded Counter
 * into the boxes, and store gathers them back into a Counter for Counters to check and save under
 * the screen's key. refillList refills the counter list screen.
 */
#include "admin/ui/frmcounter.h"

#include "admin/counters.h"
#include "admin/ui/frmcntlst.h"
#include "core/station.h"
#include "core/ui/screens.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace parlowen {

namespace {

// Shown as placeholder text in both password boxes of a loaded counter.
const QString keepPasswordHint = QStringLiteral("Leave empty to keep the password");

} // namespace

frmCounter::frmCounter(Station& station, QWidget* parent)
    : EditScreen(station, QStringLiteral("frmCounter"), QStringLiteral("Couter"), parent)
    , m_service(new QComboBox(this))
    , m_name(new QLineEdit(this))
    , m_displayName(new QLineEdit(this))
    , m_user(new QLineEdit(this))
    , m_password(new QLineEdit(this))
    , m_confirmation(new QLineEdit(this))
    , m_active(new QCheckBox(QStringLiteral("Active"), this))
    , m_nameA(new QLineEdit(this))
    , m_displayNameA(new QLineEdit(this)) {
    m_service->setObjectName(QStringLiteral("cmbServ"));
    // Editable, so the service may be typed as well as picked; store sends whatever text the box
    // shows.
    m_service->setEditable(true);
    m_name->setObjectName(QStringLiteral("txtname"));
    m_displayName->setObjectName(QStringLiteral("txtDesc"));
    m_user->setObjectName(QStringLiteral("txtUser"));
    m_password->setObjectName(QStringLiteral("txtPass"));
    m_password->setEchoMode(QLineEdit::Password);
    m_confirmation->setObjectName(QStringLiteral("txtPass1"));
    m_confirmation->setEchoMode(QLineEdit::Password);
    m_active->setObjectName(QStringLiteral("chkActive"));
    m_active->setChecked(true);
    m_nameA->setObjectName(QStringLiteral("txtCountA"));
    m_displayNameA->setObjectName(QStringLiteral("txtDisplayA"));

    // The second-language names stand beside the names they translate.
    auto beside = [this](QLineEdit* name, QLineEdit* translated) {
        // The layout returned is taken over by the form row it is added to.
        auto* row = new QHBoxLayout;
        row->addWidget(name);
        row->addWidget(new QLabel(QStringLiteral("Arabic"), this));
        row->addWidget(translated);
        return row;
    };
    form()->addRow(QStringLiteral("Select Service"), m_service);
    form()->addRow(QStringLiteral("Counter Name"), beside(m_name, m_nameA));
    form()->addRow(QStringLiteral("Display Name"), beside(m_displayName, m_displayNameA));
    form()->addRow(QStringLiteral("User Name"), m_user);
    form()->addRow(QStringLiteral("Password"), m_password);
    form()->addRow(QStringLiteral("Re-Password"), m_confirmation);
    form()->addRow(QString(), m_active);
    addButtons(QStringLiteral("Save"), QStringLiteral("Close"));
    // The keyboard moves through the boxes as they stand: each name, then its translation.
    const QList<QWidget*> order = {m_service, m_name,     m_nameA,        m_displayName, m_displayNameA,
                                   m_user,    m_password, m_confirmation, m_active};
    // Each call links one widget to the next, so the nine widgets take eight calls, starting from
    // the service drop-down.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
    addServ();
}

void frmCounter::addServ() {
    // A failing fill leaves the drop-down empty; a service can still be typed.
    const auto services = Counters(station()).serviceNames();
    if (services)
        m_service->addItems(*services);
    // No service is preselected, so a new counter starts with an empty service box.
    m_service->setCurrentIndex(-1);
    m_service->setEditText(QString());
}

void frmCounter::getData() {
    const auto entry = Counters(station()).load(key());
    const Counter* c = loaded(entry);
    // A failed or empty load leaves the boxes unchanged.
    if (!c)
        return;
    // setEditText shows the stored service even when it is not among the drop-down's items.
    m_service->setEditText(c->service);
    m_name->setText(c->name);
    m_displayName->setText(c->displayName);
    m_user->setText(c->user);
    // The stored password never comes back: both boxes left empty keep it, and the operator is told so.
    m_password->clear();
    m_confirmation->clear();
    m_password->setPlaceholderText(keepPasswordHint);
    m_confirmation->setPlaceholderText(keepPasswordHint);
    m_active->setChecked(c->active);
    m_nameA->setText(c->nameA);
    m_displayNameA->setText(c->displayNameA);
}

SaveOutcome frmCounter::store() {
    Counter c;
    // currentText is the edited text, so a typed service name that is not in the list is sent as
    // it stands.
    c.service = m_service->currentText();
    c.name = m_name->text();
    c.displayName = m_displayName->text();
    c.user = m_user->text();
    // Both password boxes are passed as typed; empty ones keep the stored password.
    c.password = m_password->text();
    c.confirmation = m_confirmation->text();
    c.active = m_active->isChecked();
    c.nameA = m_nameA->text();
    c.displayNameA = m_displayNameA->text();
    return Counters(station()).save(key(), c);
}

void frmCounter::refillList() {
    // Opens the counter list under this screen's parent and refills it, so the list shows the
    // saved counter.
    openScreen<frmCntLst>(station(), parentWidget())->refill();
}

} // namespace parlowen
