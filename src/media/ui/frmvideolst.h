#pragma once

#include <QWidget>

namespace parlowen {

class GridView;
class Station;

// "Video List": the display's play list of videos and still pictures.
class frmVideoLst final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmVideoLst)

public:
    explicit frmVideoLst(Station& station, QWidget* parent = nullptr);

    void fill();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void editSelected();
    void deleteSelected();

    Station& m_station;
    GridView* m_grid;
};

} // namespace parlowen
