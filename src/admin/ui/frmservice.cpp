/*
 * Edits one service: its department, name, description, token range, prefix, minutes per visit and
 * active flag. The constructor fills the department drop-down with the active departments, getData
 * shows a loaded Service, and store sends the typed texts unchecked to Services::save. The prefix
 * is cleaned each time its box loses the focus.
 */
#include "admin/ui/frmservice.h"

#include "admin/services.h"
#include "admin/ui/frmservlst.h"
#include "core/station.h"
#include "core/ui/screens.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>

namespace parlowen {

frmService::frmService(Station& station, QWidget* parent)
    : EditScreen(station, QStringLiteral("frmService"), QStringLiteral("Service Details"), parent)
    , m_department(new QComboBox(this))
    , m_name(new QLineEdit(this))
    , m_description(new QLineEdit(this))
    , m_start(new QLineEdit(QStringLiteral("0"), this))
    , m_end(new QLineEdit(QStringLiteral("0"), this))
    , m_prefix(new QLineEdit(this))
    , m_minutes(new QLineEdit(QStringLiteral("5"), this))
    , m_active(new QCheckBox(QStringLiteral("Active"), this)) {
    m_department->setObjectName(QStringLiteral("cmbDept"));
    m_department->setEditable(true);
    m_name->setObjectName(QStringLiteral("txtServ"));
    m_description->setObjectName(QStringLiteral("txtDesc"));
    m_start->setObjectName(QStringLiteral("txtNo"));
    m_end->setObjectName(QStringLiteral("txtEnd"));
    m_prefix->setObjectName(QStringLiteral("txtAbr"));
    // The screen watches the prefix box so eventFilter can clean it on focus-out.
    m_prefix->installEventFilter(this);
    m_minutes->setObjectName(QStringLiteral("txtMinutes"));
    m_active->setObjectName(QStringLiteral("chkActive"));
    m_active->setChecked(true);
    form()->addRow(QStringLiteral("Select Dept"), m_department);
    form()->addRow(QStringLiteral("Service Name"), m_name);
    form()->addRow(QStringLiteral("Description"), m_description);
    form()->addRow(QStringLiteral("Tokent Start"), m_start);
    form()->addRow(QStringLiteral("Tokent End"), m_end);
    form()->addRow(QStringLiteral("Token Prefix"), m_prefix);
    form()->addRow(QStringLiteral("Minutes per visit"), m_minutes);
    form()->addRow(QString(), m_active);
    addButtons(QStringLiteral("&Save"), QStringLiteral("&Close"));

    // A failing fill leaves the drop-down empty; a department can still be typed.
    const auto departments = Services(station).departmentNames();
    // Only active departments are listed; getData can still show an inactive one through
    // setEditText.
    if (departments)
        m_department->addItems(*departments);
    m_department->setCurrentIndex(-1);
    m_department->setEditText(QString());
}

bool frmService::eventFilter(QObject* watched, QEvent* event) {
    // Example: leaving the box with "A.1" empties it, while "AB" stays.
    if (watched == m_prefix && event->type() == QEvent::FocusOut)
        m_prefix->setText(Services::cleanPrefix(m_prefix->text()));
    // Every event, the cleaned focus-out included, still goes on to the base filter.
    return EditScreen::eventFilter(watched, event);
}

void frmService::getData() {
    const auto entry = Services(station()).load(key());
    const Service* s = loaded(entry);
    if (!s)
        return;
    // The department text is set directly, since a department that is no longer active is not in
    // the drop-down.
    m_department->setEditText(s->department);
    m_name->setText(s->name);
    m_description->setText(s->description);
    m_start->setText(s->start);
    m_end->setText(s->end);
    m_prefix->setText(s->prefix);
    m_minutes->setText(s->minutes);
    m_active->setChecked(s->active);
}

SaveOutcome frmService::store() {
    Service s;
    s.department = m_department->currentText();
    s.name = m_name->text();
    s.description = m_description->text();
    s.start = m_start->text();
    s.end = m_end->text();
    // The prefix is taken as shown; save cleans it again in case the box never lost the focus.
    s.prefix = m_prefix->text();
    s.minutes = m_minutes->text();
    s.active = m_active->isChecked();
    return Services(station()).save(key(), s);
}

void frmService::refillList() {
    // Opens the service list under this screen's parent and refills it.
    openScreen<frmServLst>(station(), parentWidget())->refill();
}

} // namespace parlowen
