#pragma once

#include <QWidget>

class QListWidget;

namespace parlowen {

class ClockView;
class Station;

// "Select Clock": the files of files/clock in the program folder with a live preview of the one clicked.
// "Select" hands the chosen file's name (without its folder) to the editor and closes.
class frmClock final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmClock)

public:
    explicit frmClock(Station& station, QWidget* parent = nullptr);
    ~frmClock() override;

    ClockView* preview() const { return m_preview; }
    void choose();

signals:
    void selected(const QString& fileName);

private:
    Station& m_station;
    QListWidget* m_files;
    ClockView* m_preview;
};

} // namespace parlowen
