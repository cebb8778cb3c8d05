#pragma once

#include <QDialog>

class QComboBox;
class QLabel;

namespace parlowen {

class Station;

// The counter selection dialog "Select Service" of the "Transfer App" button: chooses the counter this station
// acts for and opens the counter terminal with only its Transfer tab. A configured counter name
// ("queue"/"Ticket"/"transfer") is checked as soon as the dialog shows, so a transfer desk opens at once.
class frmSelService final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmSelService)

public:
    explicit frmSelService(Station& station, QWidget* parent = nullptr);

    // Checks the name in the list; opens the terminal when it names a counter, else says so.
    void checkCounter();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showServiceLine();

    Station& m_station;
    QComboBox* m_counter;
    QLabel* m_serviceLine;
    bool m_checkedOnShow = false;
};

} // namespace parlowen
