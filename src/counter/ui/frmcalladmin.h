#pragma once

#include "counter/ui/counterpanel.h"

#include <QWidget>

namespace parlowen {

class Station;

// The call console: the screen a counter operator works the day with. The operator chooses the service,
// Next takes its tickets in number order, F4 to F7 work from any program. For a counter log-in it is the
// program's only window and "Close" ends the program after asking; for an administrator "Close" hides it
// with its state. The close box never closes it.
class frmCallAdmin final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmCallAdmin)

public:
    explicit frmCallAdmin(Station& station, QWidget* parent = nullptr);
    ~frmCallAdmin() override;

    CounterPanel& panel() { return *m_panel; }
    // "Close".
    void closeClicked();

signals:
    // The operator confirmed "Close": the program ends.
    void programEnd();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Station& m_station;
    CounterPanel* m_panel;
    bool m_ending = false;
};

} // namespace parlowen
