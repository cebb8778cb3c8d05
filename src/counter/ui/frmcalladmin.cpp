#include "counter/ui/frmcalladmin.h"

#include "core/station.h"
#include "core/ui/formstyle.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace parlowen {

frmCallAdmin::frmCallAdmin(Station& station, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_station(station)
    , m_panel(new CounterPanel(station, CounterPanel::Mode::Console, this)) {
    setObjectName(QStringLiteral("frmCallAdmin"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_panel);
    resize(900, 640);
    connect(m_panel, &CounterPanel::exitClicked, this, &frmCallAdmin::closeClicked);
    // One house font for the terminal and the console.
    applyFormStyle(this);
    setWindowTitle(m_panel->start());
}

frmCallAdmin::~frmCallAdmin() = default;

void frmCallAdmin::closeClicked() {
    if (m_station.values().isAdmin) {
        hide();
        return;
    }
    if (!m_station.prompt().ask(QStringLiteral("Do you want to Close")))
        return;
    m_panel->releaseHotKeys();
    m_ending = true;
    emit programEnd();
}

void frmCallAdmin::closeEvent(QCloseEvent* event) {
    // Only the end of the program closes the console; its close box does nothing.
    if (m_ending) {
        event->accept();
        return;
    }
    event->ignore();
}

} // namespace parlowen
