#pragma once

#include "counter/ui/counterpanel.h"

#include <QWidget>

namespace parlowen {

class Station;

// The counter terminal: the full working screen of a counter, opened from the administrator's main window
// ("Call"), or for transfers only through the counter selection dialog. Closing it (its "Exit" or close
// box) unloads it and keeps callsSinceReport for the next run.
class frmCall final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmCall)

public:
    frmCall(Station& station, QWidget* parent = nullptr, bool transferOnly = false);
    ~frmCall() override;

    CounterPanel& panel() { return *m_panel; }
    bool isTransferOnly() const { return m_panel->mode() == CounterPanel::Mode::TransferOnly; }

private:
    Station& m_station;
    CounterPanel* m_panel;
};

} // namespace parlowen
