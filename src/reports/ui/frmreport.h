#pragma once

#include "reports/reportworker.h"
#include "reports/servicereport.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;

namespace parlowen {

class Database;
class GridView;
class Station;

// One report screen of the family ("Report-Department Based", "Report Service Based", "Report-Counter Based",
// "Pending Reports"), and "Clear Data": the department report with "Delete Selected".
//
// It refreshes when it opens, on "Show", when the filter list is chosen from or its text changes, when a date
// is picked and when "Show All" is clicked. Its queries run on its report worker (a thread and connection of its
// own), so the screen keeps drawing and taking keys while a long report is read; typed text asks once typing
// pauses, and only the answer to the latest question is shown. The report screen that was active last is the
// current report of "Send to Excel".
class ReportScreen : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportScreen)

public:
    ~ReportScreen() override;

    ReportKind kind() const { return m_kind; }
    QString caption() const;
    GridView* grid() const { return m_grid; }
    // The report as one grid value: header row and every row shown (what "Send to Excel" writes).
    Grid reportGrid() const;
    ReportFilter filter() const;

    // Asks for the rows of the current filter now; they and the average are shown when they arrive.
    void refresh();
    // A question in flight: "Show" is off until its answer is shown.
    bool busy() const { return m_pending != 0; }

    // The report screen that was active most recently and is still open; null when none.
    static ReportScreen* current();

protected:
    ReportScreen(Station& station, ReportKind kind, const QString& objectName, bool clearing, QWidget* parent);

    Station& station() const { return m_station; }
    ReportWorkerThread& reportWorker() const { return *m_worker; }
    void addBottomButton(QPushButton* button, int twipsFromRight);

    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void askSoon();
    void onFilled(const ReportAnswer& answer);
    void onNames(const NamesAnswer& answer);
    void placeControls();

    Station& m_station;
    ReportKind m_kind;
    ReportWorkerThread* m_worker = nullptr;
    quint64 m_pending = 0;
    quint64 m_namesRequest = 0;
    std::shared_ptr<ReportRows> m_rows;
    QGroupBox* m_frame;
    QLabel* m_nameLabel;
    QComboBox* m_name;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QCheckBox* m_showAll;
    QPushButton* m_show;
    QPushButton* m_close;
    GridView* m_grid;
    QLabel* m_average;
    QTimer* m_pause;
    QList<QPair<QPushButton*, int>> m_bottomButtons;
    bool m_opened = false;
    bool m_filling = false;

    static QPointer<ReportScreen> s_current;
};

class frmReport final : public ReportScreen {
    Q_OBJECT
public:
    frmReport(Station& station, QWidget* parent = nullptr);
};

class frmRptServ final : public ReportScreen {
    Q_OBJECT
public:
    frmRptServ(Station& station, QWidget* parent = nullptr);
};

class frmRptCounter final : public ReportScreen {
    Q_OBJECT
public:
    frmRptCounter(Station& station, QWidget* parent = nullptr);
};

class frmPending final : public ReportScreen {
    Q_OBJECT
public:
    frmPending(Station& station, QWidget* parent = nullptr);
};

// "Clear Data": the department report and "Delete Selected", which deletes the tickets of the selected rows in
// one transaction after "Are you want to Delete?" and refreshes the grid whatever the answer.
class frmClearData final : public ReportScreen {
    Q_OBJECT
public:
    frmClearData(Station& station, QWidget* parent = nullptr);

    // Selects the grid rows from start to end (grid rows, the header is row 0); end above start is a selection
    // made from bottom to top.
    void selectRows(int startRow, int endRow);
    // The selection as made: its start row and end row (grid rows); -1, -1 when nothing is selected.
    QPair<int, int> selection() const;
    void deleteSelected();

private:
    void onDeleted(const DeleteAnswer& answer);

    quint64 m_deleting = 0; // the request of a deletion under way
};

} // namespace parlowen
