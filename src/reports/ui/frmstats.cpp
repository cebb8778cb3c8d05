/*
 * Shows ticket statistics for a date span and an optional department, service and counter, as a
 * figures table and three charts, and writes them to a workbook or a PNG picture. Every filter
 * change goes through askSoon, which restarts a 300 ms single-shot timer whose timeout calls
 * refresh. refresh sends computeStats to the report worker thread and keeps the request number in
 * m_pending, and onStats drops any answer with another number. m_filling is raised while the code
 * itself sets controls, so those changes ask nothing. The last report shown is kept in m_report
 * for export.
 */
#include "reports/ui/frmstats.h"

#include "core/settings.h"
#include "core/station.h"
#include "reports/statspalette.h"
#include "reports/statsworkbook.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

namespace parlowen {

namespace {

// The first entry of each name list; filter() turns it into an empty string instead of a name.
const QString allNames = QStringLiteral("All");

// A pause in typing or picking before the figures are asked for again.
constexpr int pauseMs = 300;

// Each view gets its own chart, whose series and axes fillCharts replaces on every report; the
// legend sits under the plot.
QChartView* chartView(const QString& name, QWidget* parent) {
    auto* view = new QChartView(new QChart(), parent);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->chart()->legend()->setAlignment(Qt::AlignBottom);
    view->chart()->legend()->setVisible(true);
    return view;
}

// The border is a darker shade of the fill (darker(130) divides its brightness by 1.3), so
// adjoining bars stay apart.
QBarSet* barSet(const QString& name, QRgb colour) {
    auto* set = new QBarSet(name);
    set->setColor(QColor(colour));
    set->setBorderColor(QColor(colour).darker(130));
    return set;
}

// Zero-padded to two digits: 7 gives 07:00, and 14 gives 14:00.
QString hourText(int hour) {
    return QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
}

} // namespace

frmStats::frmStats(Station& station, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_station(station)
    , m_worker(nullptr)
    , m_span(new QComboBox(this))
    , m_from(new QDateEdit(this))
    , m_to(new QDateEdit(this))
    , m_department(new QComboBox(this))
    , m_service(new QComboBox(this))
    , m_counter(new QComboBox(this))
    , m_bound(new QSpinBox(this))
    , m_target(new QSpinBox(this))
    , m_show(new QPushButton(QStringLiteral("Show"), this))
    , m_export(new QPushButton(QStringLiteral("Export to Excel"), this))
    , m_chart(new QPushButton(QStringLiteral("Save Chart"), this))
    , m_close(new QPushButton(QStringLiteral("Close"), this))
    , m_status(new QLabel(this))
    , m_tabs(new QTabWidget(this))
    , m_table(new QTableWidget(this))
    , m_loadChart(chartView(QStringLiteral("chartLoad"), this))
    , m_waitChart(chartView(QStringLiteral("chartWait"), this))
    , m_counterChart(chartView(QStringLiteral("chartCounters"), this))
    , m_pause(new QTimer(this)) {
    setObjectName(QStringLiteral("frmStats"));
    setWindowTitle(QStringLiteral("Statistics"));
    m_span->setObjectName(QStringLiteral("cmbSpan"));
    // The item order must follow the Span values, since the activated index is cast straight to
    // Span.
    m_span->addItems({QStringLiteral("Today"), QStringLiteral("Yesterday"), QStringLiteral("This week"),
                      QStringLiteral("Last 30 days")});
    m_from->setObjectName(QStringLiteral("dtFrom"));
    m_to->setObjectName(QStringLiteral("dtTo"));
    for (QDateEdit* picker : {m_from, m_to}) {
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    // Each list starts with only the All entry; onNames appends the catalogue names after it.
    const QList<QPair<QComboBox*, const char*>> lists = {
        {m_department, "cmbDept"}, {m_service, "cmbService"}, {m_counter, "cmbCounter"}};
    for (const auto& [list, name] : lists) {
        list->setObjectName(QString::fromLatin1(name));
        list->addItem(allNames);
        list->setMinimumContentsLength(14);
    }
    m_bound->setObjectName(QStringLiteral("spnBound"));
    m_target->setObjectName(QStringLiteral("spnTarget"));
    for (QSpinBox* spin : {m_bound, m_target}) {
        // Both limits are whole minutes from 1 to 600. The stored values are set after the range,
        // so a stored value outside it is clamped.
        spin->setRange(1, 600);
        spin->setSuffix(QStringLiteral(" min"));
    }
    const StatsLimits stored = StatsLimits::of(station.settings());
    m_bound->setValue(stored.serviceBoundMinutes);
    m_target->setValue(stored.targetWaitMinutes);
    m_show->setObjectName(QStringLiteral("cmdShow"));
    m_export->setObjectName(QStringLiteral("cmdExport"));
    m_chart->setObjectName(QStringLiteral("cmdChart"));
    m_close->setObjectName(QStringLiteral("cmdClose"));
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_tabs->setObjectName(QStringLiteral("tabStats"));
    m_table->setObjectName(QStringLiteral("tblFigures"));
    // The figures are read-only, and the row numbers are hidden because the Group column names
    // each row.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->setVisible(false);
    const QStringList headers = {
        QStringLiteral("Group"),        QStringLiteral("Name"),        QStringLiteral("Issued"),
        QStringLiteral("Called"),       QStringLiteral("Cancelled"),   QStringLiteral("Transferred"),
        QStringLiteral("Waiting"),      QStringLiteral("Wait avg"),    QStringLiteral("Wait median"),
        QStringLiteral("Wait 90%"),     QStringLiteral("Service avg"), QStringLiteral("Service median"),
        QStringLiteral("Within target")};
    // One column per header; fillTable puts cell c of each row's figureTexts into column c.
    m_table->setColumnCount(int(headers.size()));
    m_table->setHorizontalHeaderLabels(headers);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_tabs->addTab(m_table, QStringLiteral("Figures"));
    m_tabs->addTab(m_loadChart, QStringLiteral("Arrivals and calls"));
    m_tabs->addTab(m_waitChart, QStringLiteral("Waiting time"));
    m_tabs->addTab(m_counterChart, QStringLiteral("Counters"));

    auto* filters = new QGridLayout();
    auto label = [this](const QString& text) { return new QLabel(text, this); };
    filters->addWidget(label(QStringLiteral("Span")), 0, 0);
    filters->addWidget(m_span, 0, 1);
    filters->addWidget(label(QStringLiteral("Date From")), 0, 2);
    filters->addWidget(m_from, 0, 3);
    filters->addWidget(label(QStringLiteral("To")), 0, 4);
    filters->addWidget(m_to, 0, 5);
    filters->addWidget(label(QStringLiteral("Service time cut at")), 0, 6);
    filters->addWidget(m_bound, 0, 7);
    filters->addWidget(label(QStringLiteral("Department")), 1, 0);
    filters->addWidget(m_department, 1, 1);
    filters->addWidget(label(QStringLiteral("Service")), 1, 2);
    filters->addWidget(m_service, 1, 3);
    filters->addWidget(label(QStringLiteral("Counter")), 1, 4);
    filters->addWidget(m_counter, 1, 5);
    filters->addWidget(label(QStringLiteral("Target wait")), 1, 6);
    filters->addWidget(m_target, 1, 7);
    filters->addWidget(m_show, 0, 8, 2, 1);
    filters->setColumnStretch(9, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(m_status, 1);
    buttons->addWidget(m_export);
    buttons->addWidget(m_chart);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);

    m_pause->setSingleShot(true);
    m_pause->setInterval(pauseMs);
    connect(m_pause, &QTimer::timeout, this, &frmStats::refresh);
    connect(m_show, &QPushButton::clicked, this, &frmStats::refresh);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_export, &QPushButton::clicked, this, &frmStats::exportClicked);
    connect(m_chart, &QPushButton::clicked, this, &frmStats::chartClicked);
    // activated fires only on a user's choice, not when chooseSpan sets the index from code, so
    // this never loops back on itself.
    connect(m_span, &QComboBox::activated, this, [this](int index) { chooseSpan(static_cast<Span>(index)); });
    for (QDateEdit* picker : {m_from, m_to})
        connect(picker, &QDateEdit::dateChanged, this, &frmStats::askSoon);
    for (QComboBox* list : {m_department, m_service, m_counter})
        connect(list, &QComboBox::currentIndexChanged, this, &frmStats::askSoon);
    for (QSpinBox* spin : {m_bound, m_target}) {
        // Each step of either spin box saves both limits to the settings at once, then asks for
        // new figures after the pause.
        connect(spin, &QSpinBox::valueChanged, this, [this] {
            saveLimits();
            askSoon();
        });
    }

    // The worker gets its own copy of the connection details. Integrated security is on unless the
    // stored authentication setting is exactly "SQL Authentication".
    ConnectionInfo info = station.connection();
    info.integratedSecurity = station.settings().get(keys::SqlAuthentication) != QLatin1String("SQL Authentication");
    m_worker = new ReportWorkerThread(info, station.limits(), this);
    connect(m_worker->worker(), &ReportWorker::statsComputed, this, &frmStats::onStats);
    connect(m_worker->worker(), &ReportWorker::namesRead, this, &frmStats::onNames);
    // Kept so that onNames ignores name answers to any other request.
    m_namesRequest = m_worker->catalogueNames();

    // chooseSpan runs with m_filling raised, so its askSoon starts no timer; refresh below asks
    // for today's figures at once instead of after the pause.
    m_filling = true;
    chooseSpan(Span::Today);
    m_filling = false;
    resize(1280, 760);
    refresh();
}

// Stops a pending timeout and disconnects the controls from this screen, so signals they give
// while being deleted call neither askSoon nor saveLimits.
frmStats::~frmStats() {
    m_pause->stop();
    for (QObject* control :
         std::initializer_list<QObject*>{m_from, m_to, m_department, m_service, m_counter, m_bound, m_target})
        control->disconnect(this);
}

// Sets both dates for the span and asks once. The two setDate calls are silenced by m_filling, and
// its previous value is restored so a call made from the constructor stays silent too. Example:
// for This week on a Thursday, dayOfWeek is 4, so from is today minus 3 (the Monday) and to is
// today. Last 30 days counts today, so from is today minus 29.
void frmStats::chooseSpan(Span span) {
    const QDate today = m_station.clock().today();
    QDate from = today;
    QDate to = today;
    switch (span) {
    case Span::Today:
        break;
    case Span::Yesterday:
        from = to = today.addDays(-1);
        break;
    case Span::ThisWeek:
        from = today.addDays(1 - today.dayOfWeek());
        break;
    case Span::Last30Days:
        from = today.addDays(-29);
        break;
    }
    // Keeps the list showing the span when the call comes from code.
    m_span->setCurrentIndex(static_cast<int>(span));
    const bool filling = m_filling;
    m_filling = true;
    m_from->setDate(from);
    m_to->setDate(to);
    m_filling = filling;
    askSoon();
}

// Dates are passed as picked. Each list's All becomes an empty string, and any other text is
// passed on as the name.
StatsFilter frmStats::filter() const {
    auto chosen = [](const QComboBox* list) {
        return list->currentText() == allNames ? QString() : list->currentText();
    };
    return {m_from->date(), m_to->date(), chosen(m_department), chosen(m_service), chosen(m_counter)};
}

StatsLimits frmStats::limits() const {
    return {m_bound->value(), m_target->value()};
}

// Both values are written on every change, whichever spin box moved.
void frmStats::saveLimits() {
    m_station.settings().save(keys::StatsServiceBound, QString::number(m_bound->value()));
    m_station.settings().save(keys::StatsTargetWait, QString::number(m_target->value()));
}

// Each change within 300 ms restarts the timer, so a run of edits gives a single request.
void frmStats::askSoon() {
    if (!m_filling)
        m_pause->start();
}

// A request already in flight is not waited for: m_pending takes the new number, and the older
// answer is dropped when it arrives. Show stays disabled until the answer with this number comes
// back.
void frmStats::refresh() {
    m_pause->stop();
    m_pending = m_worker->computeStats(filter(), limits());
    m_status->setText(QStringLiteral("Reading…"));
    m_show->setEnabled(false);
}

// Each line is a kind, a tab, then the name; section from 1 keeps any later tabs inside the name.
// Example: "service\tX-ray" adds X-ray to the service list. A kind that is neither department nor
// service goes to the counter list. An error only sets the status line, and the lists keep their
// All entry.
void frmStats::onNames(const NamesAnswer& answer) {
    if (answer.request != m_namesRequest)
        return;
    if (!answer.error.isEmpty()) {
        m_status->setText(QStringLiteral("The names could not be read: %1").arg(answer.error));
        return;
    }
    // Raised so that index changes caused by adding items ask for nothing.
    m_filling = true;
    for (const QString& line : answer.names) {
        const QString kind = line.section(QLatin1Char('\t'), 0, 0);
        const QString name = line.section(QLatin1Char('\t'), 1);
        QComboBox* list = kind == QLatin1String("department") ? m_department
                          : kind == QLatin1String("service")  ? m_service
                                                              : m_counter;
        list->addItem(name);
    }
    m_filling = false;
}

// A failed answer re-enables Show and keeps the figures and charts of the last report. The status
// text tells a missing connection apart from other failures.
void frmStats::onStats(const StatsAnswer& answer) {
    if (answer.request != m_pending)
        return; // an older request's answer: the filters changed since
    m_pending = 0;
    m_show->setEnabled(true);
    if (!answer.report) {
        // The figures stay as they were; the status line says why nothing new is shown.
        m_status->setText(answer.error == Database::noConnectionText()
                              ? QStringLiteral("Waiting for the database…")
                              : QStringLiteral("The statistics could not be read; please try again"));
        return;
    }
    // Kept for exportTo, which writes the report last shown.
    m_report = answer.report;
    showReport(*m_report);
}

// The status line gives the period and the total issued, called and waiting counts; then the table
// and charts are rebuilt from the same report.
void frmStats::showReport(const StatsReport& report) {
    const StatsFigures& t = report.total;
    m_status->setText(QStringLiteral("%1 to %2: %3 issued, %4 called, %5 still waiting")
                          .arg(report.filter.from.toString(QStringLiteral("yyyy-MM-dd")),
                               report.filter.to.toString(QStringLiteral("yyyy-MM-dd")))
                          .arg(t.issued)
                          .arg(t.called)
                          .arg(t.waiting));
    fillTable(report);
    fillCharts(report);
}

void frmStats::fillTable(const StatsReport& report) {
    // Rows in order: Total first, then each service, then each counter. The pointers refer into
    // report, which outlives this call.
    QList<QPair<QString, const StatsFigures*>> rows;
    rows << qMakePair(QStringLiteral("Total"), &report.total);
    for (const StatsFigures& f : report.services)
        rows << qMakePair(QStringLiteral("Service"), &f);
    for (const StatsFigures& f : report.counters)
        rows << qMakePair(QStringLiteral("Counter"), &f);
    m_table->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const StatsFigures& f = *rows.at(r).second;
        const QStringList cells = Statistics::figureTexts(rows.at(r).first, f);
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            // Columns from 2 on hold the figures and are right-aligned; the first two are the
            // group and the name.
            if (c >= 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Row 0 is the Total row, so it is set in bold.
            if (r == 0) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            m_table->setItem(r, c, item);
        }
    }
}

void frmStats::fillCharts(const StatsReport& report) {
    // The hour axes cover only the hours from first to last that activeHours returns; report.hours
    // is indexed by hour of the day.
    const auto [first, last] = StatsWorkbook::activeHours(report);
    QStringList hours;
    for (int h = first; h <= last; ++h)
        hours << hourText(h);

    // Arrivals and calls per hour of the day.
    {
        QChart* chart = m_loadChart->chart();
        // The chart objects persist between reports, so in each of the three charts the old series
        // and axes are removed before new ones are added.
        chart->removeAllSeries();
        for (QAbstractAxis* axis : chart->axes())
            chart->removeAxis(axis);
        chart->setTitle(QStringLiteral("Arrivals and calls per hour"));
        QBarSet* arrivals = barSet(QStringLiteral("Arrivals"), statspalette::skyBlue);
        QBarSet* calls = barSet(QStringLiteral("Calls"), statspalette::vermillion);
        qint64 top = 0;
        for (int h = first; h <= last; ++h) {
            *arrivals << double(report.hours.at(h).arrivals);
            *calls << double(report.hours.at(h).calls);
            // top ends as the largest count, of arrivals or calls, in the shown hours.
            top = std::max({top, report.hours.at(h).arrivals, report.hours.at(h).calls});
        }
        auto* series = new QBarSeries();
        series->append(arrivals);
        series->append(calls);
        chart->addSeries(series);
        auto* x = new QBarCategoryAxis();
        x->append(hours);
        x->setTitleText(QStringLiteral("Hour of the day"));
        auto* y = new QValueAxis();
        // At least 1, so a period with no tickets still has a 0 to 1 axis; applyNiceNumbers then
        // rounds the range to tidy values.
        y->setRange(0, double(std::max<qint64>(top, 1)));
        y->setLabelFormat(QStringLiteral("%d"));
        y->setTitleText(QStringLiteral("Tickets"));
        y->applyNiceNumbers();
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        series->attachAxis(x);
        series->attachAxis(y);
    }
    // The average wait of the visitors who arrived in each hour.
    {
        QChart* chart = m_waitChart->chart();
        chart->removeAllSeries();
        for (QAbstractAxis* axis : chart->axes())
            chart->removeAxis(axis);
        chart->setTitle(QStringLiteral("Waiting time per hour of arrival"));
        auto* line = new QLineSeries();
        line->setName(QStringLiteral("Average wait (min)"));
        QPen pen(QColor(statspalette::bluishGreen));
        pen.setWidth(3);
        line->setPen(pen);
        line->setPointsVisible(true);
        double top = 0;
        for (int h = first; h <= last; ++h) {
            // Hours with no average wait get no point, so the line joins the hours on either side.
            if (const auto& wait = report.hours.at(h).waitAvg) {
                line->append(h, *wait);
                top = std::max(top, *wait);
            }
        }
        chart->addSeries(line);
        auto* x = new QValueAxis();
        // The axis is at least one hour wide and has at most 13 ticks. For example, first = last =
        // 9 gives 9 to 10 with 2 ticks, and 7 to 20 spans 14 hours but gets 13 ticks.
        x->setRange(first, std::max(last, first + 1));
        x->setTickCount(std::min(std::max(last, first + 1) - first + 1, 13));
        // The x values are whole hours, so 9 is labelled 09:00.
        x->setLabelFormat(QStringLiteral("%02d:00"));
        x->setTitleText(QStringLiteral("Hour of arrival"));
        auto* y = new QValueAxis();
        y->setRange(0, std::max(top, 1.0));
        y->setTitleText(QStringLiteral("Minutes"));
        y->applyNiceNumbers();
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        line->attachAxis(x);
        line->attachAxis(y);
    }
    // The counters side by side: average and median service time.
    {
        QChart* chart = m_counterChart->chart();
        chart->removeAllSeries();
        for (QAbstractAxis* axis : chart->axes())
            chart->removeAxis(axis);
        chart->setTitle(QStringLiteral("Service time per counter"));
        QBarSet* average = barSet(QStringLiteral("Service avg (min)"), statspalette::blue);
        QBarSet* median = barSet(QStringLiteral("Service median (min)"), statspalette::orange);
        QStringList names;
        double top = 0;
        // A counter without a service average or median is drawn at 0 for that bar.
        for (const StatsFigures& f : report.counters) {
            names << f.name;
            *average << f.serviceAvg.value_or(0);
            *median << f.serviceMedian.value_or(0);
            top = std::max({top, f.serviceAvg.value_or(0), f.serviceMedian.value_or(0)});
        }
        auto* series = new QBarSeries();
        series->append(average);
        series->append(median);
        chart->addSeries(series);
        auto* x = new QBarCategoryAxis();
        x->append(names);
        auto* y = new QValueAxis();
        y->setRange(0, std::max(top, 1.0));
        y->setTitleText(QStringLiteral("Minutes"));
        y->applyNiceNumbers();
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        series->attachAxis(x);
        series->attachAxis(y);
    }
}

// Returns an empty string on success, otherwise the text to show; before the first report arrives
// there is nothing to write.
QString frmStats::exportTo(const QString& file) const {
    if (!m_report)
        return QStringLiteral("There are no figures to export yet");
    const Status written = StatsWorkbook::write(*m_report, file);
    return written ? QString() : written.error();
}

// Saves the chart on the current tab; on the Figures tab, which holds no chart view, the arrivals
// chart is saved instead. The picture is grabbed at the widget's present size, and the result is
// false when the file cannot be written.
bool frmStats::saveChart(const QString& file) const {
    auto* view = qobject_cast<QChartView*>(m_tabs->currentWidget());
    if (!view)
        view = m_loadChart;
    return view->grab().save(file, "PNG");
}

// An empty name means the dialog was cancelled, so nothing is written.
void frmStats::exportClicked() {
    const QString file =
        QFileDialog::getSaveFileName(this, QStringLiteral("Export to Excel"), QStringLiteral("Statistics.xlsx"),
                                     QStringLiteral("Excel workbook (*.xlsx)"));
    if (file.isEmpty())
        return;
    const QString failed = exportTo(file);
    if (!failed.isEmpty())
        m_station.prompt().message(failed, {}, Prompt::Icon::Critical);
    else
        m_status->setText(QStringLiteral("Written to %1").arg(QDir::toNativeSeparators(file)));
}

// Works like export: a failure is shown as a critical message, and success is shown on the status
// line.
void frmStats::chartClicked() {
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Save Chart"), QStringLiteral("Chart.png"),
                                                      QStringLiteral("PNG picture (*.png)"));
    if (file.isEmpty())
        return;
    if (!saveChart(file))
        m_station.prompt().message(
            QStringLiteral("The chart could not be written to %1").arg(QDir::toNativeSeparators(file)), {},
            Prompt::Icon::Critical);
    else
        m_status->setText(QStringLiteral("Written to %1").arg(QDir::toNativeSeparators(file)));
}

} // namespace parlowen
