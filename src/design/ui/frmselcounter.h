#pragma once

#include <QWidget>

namespace parlowen {

class GridView;
class Station;

// " Select Counter to Display": every counter by name with a mark in column 1 (green: shown by the displays
// using the theme). A press on a row or the space bar flips its mark; "Select All" and "Remove All" mark or
// clear every row; "Save" stores the marked keys for the theme in the station settings and closes.
// The stored marks are applied again each time the screen becomes active, keeping marks made since.
class frmSelCounter final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmSelCounter)

public:
    frmSelCounter(Station& station, qint64 themeKey, QWidget* parent = nullptr);
    ~frmSelCounter() override;

    qint64 themeKey() const { return m_themeKey; }
    GridView* grid() const { return m_grid; }
    void flipRow(int row);
    void markAll(bool selected);
    void save();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();
    void applyStored();

    Station& m_station;
    qint64 m_themeKey;
    GridView* m_grid;
};

} // namespace parlowen
