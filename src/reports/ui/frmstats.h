#pragma once

#include "reports/reportworker.h"
#include "reports/statistics.h"

#include <QWidget>

#include <optional>

class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTimer;

namespace parlowen {

class Station;

// "Statistics": the figures a hall manager runs the day by, for a span of days narrowed to a department,
// service or counter: a table of figures (all tickets, per service, per counter) and charts of the arrivals
// and calls per hour, the waiting time per hour and the counters side by side. The figures are computed by the
// database on the screen's report worker; the screen keeps drawing while they are read, and a change of the
// filters asks again once typing has paused.
class frmStats final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmStats)

public:
    frmStats(Station& station, QWidget* parent = nullptr);
    ~frmStats() override;

    // The quick choices of the span, in the order of the list.
    enum class Span { Today, Yesterday, ThisWeek, Last30Days };
    void chooseSpan(Span span);

    StatsFilter filter() const;
    StatsLimits limits() const;
    // The figures shown; none before the first answer or after a failure.
    const std::optional<StatsReport>& report() const { return m_report; }
    // The request in flight (the status line says "Reading…"); false once its answer is shown.
    bool busy() const { return m_pending != 0; }

    // Asks for the figures now (the filters' changes ask after a pause).
    void refresh();
    // The figures, the hourly data and the charts as a spreadsheet; the failure text, or empty.
    QString exportTo(const QString& file) const;
    // The chart of the chart tab in front as a PNG picture; false when it could not be written.
    bool saveChart(const QString& file) const;

private:
    void onStats(const StatsAnswer& answer);
    void onNames(const NamesAnswer& answer);
    void showReport(const StatsReport& report);
    void fillTable(const StatsReport& report);
    void fillCharts(const StatsReport& report);
    void askSoon();
    void exportClicked();
    void chartClicked();
    void saveLimits();

    Station& m_station;
    ReportWorkerThread* m_worker;
    QComboBox* m_span;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QComboBox* m_department;
    QComboBox* m_service;
    QComboBox* m_counter;
    QSpinBox* m_bound;
    QSpinBox* m_target;
    QPushButton* m_show;
    QPushButton* m_export;
    QPushButton* m_chart;
    QPushButton* m_close;
    QLabel* m_status;
    QTabWidget* m_tabs;
    QTableWidget* m_table;
    QChartView* m_loadChart;
    QChartView* m_waitChart;
    QChartView* m_counterChart;
    QTimer* m_pause;
    quint64 m_pending = 0;
    quint64 m_namesRequest = 0;
    bool m_filling = false;
    std::optional<StatsReport> m_report;
};

} // namespace parlowen
