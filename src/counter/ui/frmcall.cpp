/*
 * Puts one CounterPanel, in Terminal mode or in TransferOnly mode when transferOnly is set, into
 * its own top-level window. The panel's exit closes the window, its captionRead signal retitles
 * it, and the caption returned by start() is the first title. Destruction saves the count of calls
 * since the last report.
 */
#include "counter/ui/frmcall.h"

#include "core/station.h"
#include "core/ui/formstyle.h"
#include "core/ui/screens.h"

#include <QVBoxLayout>

namespace parlowen {

frmCall::frmCall(Station& station, QWidget* parent, bool transferOnly)
    : QWidget(parent, Qt::Window)
    , m_station(station)
    , m_panel(new CounterPanel(station, transferOnly ? CounterPanel::Mode::TransferOnly : CounterPanel::Mode::Terminal,
                               this)) {
    setObjectName(QStringLiteral("frmCall"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_panel);
    resize(900, 620);
    connect(m_panel, &CounterPanel::exitClicked, this, &QWidget::close);
    connect(m_panel, &CounterPanel::captionRead, this, &QWidget::setWindowTitle);
    applyFormStyle(this);
    setWindowTitle(m_panel->start());
}

frmCall::~frmCall() {
    // The count of calls since the last report goes on at the next opening.
    m_panel->saveCallsSinceReport();
}

} // namespace parlowen
