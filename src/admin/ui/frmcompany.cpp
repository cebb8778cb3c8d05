/*
 * Edits the single company record. The constructor builds the two boxes and a Save button and
 * loads the record at once, store hands both texts to Company to save, and showEvent puts the
 * window at its screen's top left each time it appears.
 */
#include "admin/ui/frmcompany.h"

#include "admin/company.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace parlowen {

frmCompany::frmCompany(Station& station, QWidget* parent)
    : EditScreen(station, QStringLiteral("frmCompany"), QStringLiteral("Company Details"), parent)
    , m_name(new QLineEdit(this))
    , m_address(new QLineEdit(this)) {
    m_name->setObjectName(QStringLiteral("txtName"));
    m_address->setObjectName(QStringLiteral("txtAdd"));
    form()->addRow(QStringLiteral("Company Name"), m_name);
    form()->addRow(QStringLiteral("Address"), m_address);
    addButtons(QStringLiteral("&Save"), QString())->setObjectName(QStringLiteral("Command1"));
    resize(480, sizeHint().height());
    // The one record is loaded when the screen opens.
    frmCompany::getData();
}

void frmCompany::getData() {
    const auto entry = Company(station()).load();
    // A failed or empty load leaves both boxes as they are.
    if (const CompanyDetails* details = loaded(entry)) {
        m_name->setText(details->name);
        m_address->setText(details->address);
    }
}

SaveOutcome frmCompany::store() {
    return Company(station()).save({m_name->text(), m_address->text()});
}

void frmCompany::showEvent(QShowEvent* event) {
    if (const QScreen* s = screen())
        move(s->availableGeometry().topLeft());
    EditScreen::showEvent(event);
}

} // namespace parlowen
