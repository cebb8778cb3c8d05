/*
 * List of the service start numbers stored for one date. The grid's columns come from
 * ServiceNumbers::layout, and addRows reads the rows for the date in the field. Each date change
 * calls refill, so the rows always follow the field. Add and a touched row open frmSerNo, either
 * new or on that row's key, and every removal is refused.
 */
#include "ticketing/ui/frmservno.h"

#include "core/station.h"
#include "core/ui/screens.h"
#include "ticketing/servicenumbers.h"
#include "ticketing/ui/frmserno.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace parlowen {

frmServNo::frmServNo(Station& station, QWidget* parent)
    : ListScreen(station, QStringLiteral("frmServNo"), QStringLiteral("Set Service Starting No."), parent)
    , m_dt(new QDateEdit(station.clock().today(), this)) {
    m_dt->setObjectName(QStringLiteral("DT"));
    m_dt->setCalendarPopup(true);
    m_dt->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    auto* frame = new QGroupBox(this);
    auto* row = new QHBoxLayout(frame);
    row->addWidget(new QLabel(QStringLiteral("Select Date"), frame));
    row->addWidget(m_dt);
    row->addStretch();
    // The date frame goes on top only when the screen's layout is a QVBoxLayout; otherwise the
    // frame is not placed in any layout.
    if (auto* column = qobject_cast<QVBoxLayout*>(QWidget::layout()))
        column->insertWidget(0, frame);
    // Records are corrected, not deleted, from this list: it has "Add" and "Close" only.
    if (auto* remove = findChild<QPushButton*>(QStringLiteral("cmdDelete")))
        remove->hide();
    connect(m_dt, &QDateEdit::dateChanged, this, &ListScreen::refill);
}

Grid frmServNo::layout() const {
    return ServiceNumbers::layout();
}

Status frmServNo::addRows(Grid& grid) {
    const auto db = station().sharedDb();
    if (!db)
        return Status::failure(QStringLiteral("The database connection is not open"));
    return ServiceNumbers(*db).addRows(grid, m_dt->date());
}

void frmServNo::openNew() {
    // parentWidget() makes the edit form a sibling of this list, not its child.
    openScreen<frmSerNo>(station(), parentWidget());
}

void frmServNo::openEntry(qint64 key) {
    openScreen<frmSerNo>(station(), parentWidget())->edit(key);
}

// The key is unnamed because every key is refused alike.
Result<Removal> frmServNo::removeEntry(qint64) {
    return Result<Removal>::failure(QStringLiteral("Start number records are not deleted here"));
}

} // namespace parlowen
