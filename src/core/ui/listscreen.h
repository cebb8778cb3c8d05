#pragma once

#include "core/grid.h"
#include "core/result.h"
#include "core/saveoutcome.h"

#include <QWidget>

class QHBoxLayout;
class QPushButton;

namespace parlowen {

class GridView;
class Station;

// A list screen: a grid `FG` of the entries with their key hidden in column 0, and the buttons "Add",
// "Delete", "Close". It refills itself when it opens and whenever its window is activated; the selected
// entry stays selected across refills. A subclass says how the grid is laid out and filled, what "Add" and
// a double-click open, and how an entry is deleted.
class ListScreen : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListScreen)

public:
    ~ListScreen() override;

    GridView* grid() const { return m_grid; }
    // Lays out the grid and fills it again from the database (setFG and addFG).
    void refill();
    // "Delete": the selected entry, after the subclass's guard.
    void deleteSelected();

protected:
    ListScreen(Station& station, const QString& name, const QString& title, QWidget* parent);

    Station& station() const { return m_station; }
    // The empty grid with its headers and widths (setFG).
    virtual Grid layout() const = 0;
    // Adds the rows of the entries (addFG). A failure leaves the rows added so far and is reported once.
    virtual Status addRows(Grid& grid) = 0;
    // "Add": the edit screen, empty.
    virtual void openNew() = 0;
    // A double-click on an entry: the edit screen with that entry.
    virtual void openEntry(qint64 key) = 0;
    // Deletes the entry unless other rows still name it.
    virtual Result<Removal> removeEntry(qint64 key) = 0;
    // Whether "Delete" asks "Do you want to delete " first.
    void setAskBeforeDelete(bool ask) { m_askBeforeDelete = ask; }
    QHBoxLayout* buttonRow() const { return m_buttons; }

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void fitToGrid();
    void openRow(int row);

    Station& m_station;
    GridView* m_grid;
    QHBoxLayout* m_buttons;
    bool m_askBeforeDelete = true;
    bool m_fitted = false;
    QString m_fillError; // the failure of the last refill, empty when it worked
};

} // namespace parlowen
