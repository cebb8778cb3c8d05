#pragma once

#include <QWidget>

namespace parlowen {

class GridView;
class Station;

// "Theme List": every theme with its type and name. "&Add New" shows the theme editor for a new theme,
// "&Edit" or a double-click shows it with the selected theme, "&Delete" asks and deletes the theme row.
// With no theme selected, Edit and Delete do nothing. The list refills when it opens and when activated.
class frmThemeList final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmThemeList)

public:
    explicit frmThemeList(Station& station, QWidget* parent = nullptr);
    ~frmThemeList() override;

    GridView* grid() const { return m_grid; }
    void refill();

    // The list, opening it when it is not open (the editor refills it after a save).
    static frmThemeList* openList(Station& station);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void addNew();
    void editSelected();
    void deleteSelected();
    qint64 selectedKey() const;

    Station& m_station;
    GridView* m_grid;
    QString m_fillError;
};

} // namespace parlowen
