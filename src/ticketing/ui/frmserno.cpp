/*
 * Edit form for one service start number. The constructor builds a service list, a date, a start
 * number box and an Active check, then fills the service list through addServ. getData loads the
 * record under key() into those fields, store writes them back through ServiceNumbers, and
 * refillList brings an open frmServNo list up to date. Each step reads the station's shared
 * database and stops when there is none; store is the only one that reports that case.
 */
#include "ticketing/ui/frmserno.h"

#include "core/station.h"
#include "core/ui/screens.h"
#include "ticketing/servicenumbers.h"
#include "ticketing/ui/frmservno.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLineEdit>

namespace parlowen {

frmSerNo::frmSerNo(Station& station, QWidget* parent)
    : EditScreen(station, QStringLiteral("frmSerNo"), QStringLiteral("Set Service No"), parent)
    , m_cmbServ(new QComboBox(this))
    , m_dt(new QDateEdit(station.clock().today(), this))
    , m_txtNo(new QLineEdit(this))
    , m_chkActive(new QCheckBox(QStringLiteral("Active"), this)) {
    m_cmbServ->setObjectName(QStringLiteral("cmbServ"));
    m_dt->setObjectName(QStringLiteral("DT"));
    m_dt->setCalendarPopup(true);
    m_dt->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_txtNo->setObjectName(QStringLiteral("txtNo"));
    m_chkActive->setObjectName(QStringLiteral("chkActive"));
    m_chkActive->setChecked(true);
    form()->addRow(QStringLiteral("Select Service"), m_cmbServ);
    form()->addRow(QStringLiteral("Date"), m_dt);
    form()->addRow(QStringLiteral("Start No"), m_txtNo);
    form()->addRow(QString(), m_chkActive);
    addButtons(QStringLiteral("Save"), QStringLiteral("Close"));
    // Leaving the box rewrites its text through ServiceNumbers::startNumberText, so the box shows
    // the number in the form it will be saved.
    connect(m_txtNo, &QLineEdit::editingFinished, this,
            [this] { m_txtNo->setText(ServiceNumbers::startNumberText(m_txtNo->text())); });
    addServ();
}

void frmSerNo::addServ() {
    const auto db = station().sharedDb();
    if (!db)
        return;
    // When the read fails, the error is shown and the service list stays empty.
    const auto names = ServiceNumbers(*db).addServ();
    if (!names) {
        showError(names.error());
        return;
    }
    m_cmbServ->addItems(*names);
    // No service is preselected, so a new record starts with a blank choice rather than the first
    // name.
    m_cmbServ->setCurrentIndex(-1);
}

void frmSerNo::getData() {
    const auto db = station().sharedDb();
    if (!db)
        return;
    const auto entry = ServiceNumbers(*db).getData(key());
    // A null result ends the load with every field left as it was.
    const ServiceNumber* e = loaded(entry);
    if (!e)
        return;
    // A service switched off since is still shown and kept.
    if (!e->service.isEmpty() && m_cmbServ->findText(e->service) < 0)
        m_cmbServ->addItem(e->service);
    m_cmbServ->setCurrentIndex(m_cmbServ->findText(e->service));
    // An invalid stored date keeps the date already shown, which is today when the form was built.
    if (e->date.isValid())
        m_dt->setDate(e->date);
    m_txtNo->setText(e->number);
    m_chkActive->setChecked(e->active);
}

SaveOutcome frmSerNo::store() {
    const auto db = station().sharedDb();
    if (!db)
        return SaveOutcome::failed(QStringLiteral("The database connection is not open"));
    // Saving straight from the box applies the same rule as leaving it.
    m_txtNo->setText(ServiceNumbers::startNumberText(m_txtNo->text()));
    // The service saved is the list's current text, which is empty when nothing is chosen.
    return ServiceNumbers(*db).save(
        key(), {m_cmbServ->currentText(), m_dt->date(), m_txtNo->text(), m_chkActive->isChecked()});
}

void frmSerNo::refillList() {
    // The open list shows the saved record at once; a closed list is not opened for it.
    if (frmServNo* list = findScreen<frmServNo>())
        list->refill();
}

} // namespace parlowen
