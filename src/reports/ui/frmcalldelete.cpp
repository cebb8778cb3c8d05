/*
 * Deletes the call rows dated before a picked day, after a yes/no question, through DataClearing
 * on the station's shared database. The picker starts at the station clock's today. The station's
 * connection is opened when the screen is built, and the outcome or error text is shown through
 * the station's Prompt.
 */
#include "reports/ui/frmcalldelete.h"

#include "core/station.h"
#include "reports/dataclearing.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace parlowen {

frmcallDelete::frmcallDelete(Station& station, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_station(station)
    , m_day(new QDateEdit(this)) {
    setObjectName(QStringLiteral("frmcallDelete"));
    setWindowTitle(QStringLiteral("Delete Call Data"));
    auto* frame = new QGroupBox(QStringLiteral("Delete Call Data Before"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* label = new QLabel(QStringLiteral("Select Date"), frame);
    label->setObjectName(QStringLiteral("Label1"));
    m_day->setParent(frame);
    m_day->setObjectName(QStringLiteral("DTPicker1"));
    m_day->setCalendarPopup(true);
    m_day->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_day->setDate(station.clock().today());
    auto* remove = new QPushButton(QStringLiteral("Delete "), frame);
    remove->setObjectName(QStringLiteral("cmdDelete"));
    auto* row = new QHBoxLayout(frame);
    row->addWidget(label);
    row->addWidget(m_day);
    row->addWidget(remove);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    connect(remove, &QPushButton::clicked, this, &frmcallDelete::deleteCalls);
    // Opened here when the screen is built; deleteCalls still handles a null shared database with
    // its own failure text.
    m_station.openConnection();
}

frmcallDelete::~frmcallDelete() = default;

void frmcallDelete::deleteCalls() {
    if (!m_station.prompt().ask(QStringLiteral("Do you want to Delete ")))
        return;
    // Held for the whole call, so the database object stays alive while DataClearing uses it.
    const std::shared_ptr<Database> db = m_station.sharedDb();
    const auto deleted = db ? DataClearing(*db).deleteCallsBefore(m_day->date())
                            : Result<int>::failure(QStringLiteral("The database connection is not open"));
    // A failure shows the error on a second line under a fixed sentence, as a critical message.
    if (!deleted) {
        m_station.prompt().message(QStringLiteral("The call data could not be deleted.\n%1").arg(deleted.error()), {},
                                   Prompt::Icon::Critical);
        return;
    }
    m_station.prompt().message(QStringLiteral("Successfully Deleted "));
}

void frmcallDelete::showEvent(QShowEvent* event) {
    // It opens at the top-left corner of the desktop area the main window uses.
    if (const QScreen* s = screen())
        move(s->availableGeometry().topLeft());
    QWidget::showEvent(event);
}

} // namespace parlowen
