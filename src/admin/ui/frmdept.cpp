/*
 * Edits one department through three inputs: a name box, a type drop-down filled from
 * Departments::types and an active box. getData fills them from a loaded Department, store passes
 * them to Departments::save under the screen's key, and refillList refills the department list.
 */
#include "admin/ui/frmdept.h"

#include "admin/departments.h"
#include "admin/ui/frmdeptlst.h"
#include "core/station.h"
#include "core/ui/screens.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

namespace parlowen {

frmDept::frmDept(Station& station, QWidget* parent)
    : EditScreen(station, QStringLiteral("frmDept"), QStringLiteral("Department"), parent)
    , m_name(new QLineEdit(this))
    , m_type(new QComboBox(this))
    , m_active(new QCheckBox(QStringLiteral("Active"), this)) {
    m_name->setObjectName(QStringLiteral("txtDept"));
    m_type->setObjectName(QStringLiteral("txtDesc"));
    m_type->addItems(Departments::types());
    // With no type preselected, a new department saved without choosing one has an empty type and
    // is refused.
    m_type->setCurrentIndex(-1);
    m_active->setObjectName(QStringLiteral("chkActive"));
    m_active->setChecked(true);
    form()->addRow(QStringLiteral("Department Name"), m_name);
    form()->addRow(QStringLiteral("Description"), m_type);
    form()->addRow(QString(), m_active);
    addButtons(QStringLiteral("&Save"), QStringLiteral("&Close"));
}

void frmDept::getData() {
    const auto entry = Departments(station()).load(key());
    const Department* d = loaded(entry);
    if (!d)
        return;
    m_name->setText(d->name);
    // A type stored by another tool that is not one of the four is still shown and kept.
    if (m_type->findText(d->type) < 0 && !d->type.isEmpty())
        m_type->addItem(d->type);
    // An empty stored type finds no item, which gives index -1 and an empty choice.
    m_type->setCurrentIndex(m_type->findText(d->type));
    m_active->setChecked(d->active);
}

SaveOutcome frmDept::store() {
    return Departments(station()).save(key(), {m_name->text(), m_type->currentText(), m_active->isChecked()});
}

void frmDept::refillList() {
    openScreen<frmDeptLst>(station(), parentWidget())->refill();
}

} // namespace parlowen
