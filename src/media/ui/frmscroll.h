#pragma once

#include "core/grid.h"
#include "core/result.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace parlowen {

class GridView;
class Station;

// "Scroll News": the news messages of the display's strip, searched, previewed in their own font,
// added, edited (in the message editor) and deleted.
class frmScroll final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmScroll)

public:
    explicit frmScroll(Station& station, QWidget* parent = nullptr);

    // Fills the grid with the active messages, or all of them with "Show All".
    void fill();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void find();
    void showPreview(int row);
    void editSelected();
    void deleteSelected();
    void showGrid(Grid grid, const Status& filled);

    Station& m_station;
    QLineEdit* m_txtFind;
    QCheckBox* m_chkAll;
    GridView* m_grid;
    QLabel* m_preview;
};

} // namespace parlowen
