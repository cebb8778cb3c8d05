/*
 * Drives the statistics screen frmStats under the offscreen platform against the report fixture:
 * each test builds a fresh TestStation, adds the fixture, opens the screen and waits until
 * report() holds an answer and busy() is false, since the figures arrive asynchronously. Widgets
 * are found by object name, and the figures table and the charts are read back through tableRow
 * and barSets. The screen opens on 2026-03-02 as today, and the expected counts come from the
 * fixture rows of that day and the day before.
 */
#include "common/screentest.h"
#include "common/testsupport.h"
#include "reportdata.h"
#include "xlsxreader.h"

#include "app/screenwiring.h"
#include "core/settings.h"
#include "reports/ui/frmstats.h"
#include "shell/ui/frmmain.h"

#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

namespace {

// The names of the bar sets of a chart's bar series, and their values joined by commas.
QStringList barSets(QChartView* view) {
    QStringList sets;
    // Only bar series are read; line series add nothing. Values print with QString::number's
    // default six significant digits, so 2.85 stays 2.85.
    for (QAbstractSeries* s : view->chart()->series()) {
        if (auto* bars = qobject_cast<QBarSeries*>(s)) {
            for (QBarSet* set : bars->barSets()) {
                QStringList values;
                for (int i = 0; i < set->count(); ++i)
                    values << QString::number(set->at(i));
                sets << set->label() + ": " + values.join(',');
            }
        }
    }
    return sets;
}

// The cells of one row of the figures table.
QStringList tableRow(QTableWidget* table, int row) {
    QStringList cells;
    for (int c = 0; c < table->columnCount(); ++c)
        cells << (table->item(row, c) ? table->item(row, c)->text() : QString());
    return cells;
}

} // namespace

// "Statistics" under the offscreen platform, on both engines: filters, the figures table and the charts.
class TestStatsScreen final : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_station = std::make_unique<TestStation>();
        m_data = addReportData(m_station->db());
    }
    void cleanup() {
        // Windows go before the station, since the screens were built on it.
        deleteTopLevelWindows();
        m_station.reset();
    }

    void opensOnToday();
    void charts();
    void spans_data();
    void spans();
    void narrowedByService();
    void limitsAreStationSettings();
    void exportAndPicture();
    void mainWindowItem();

private:
    frmStats* open() {
        auto* screen = new frmStats(m_station->station());
        screen->show();
        // qFatal, because QVERIFY returns without a value and cannot be used in a function that
        // returns a pointer.
        if (!QTest::qWaitForWindowExposed(screen))
            qFatal("The screen was not shown");
        return screen;
    }

    std::unique_ptr<TestStation> m_station;
    ReportData m_data;
};

void TestStatsScreen::opensOnToday() {
    frmStats* screen = open();
    QCOMPARE(screen->windowTitle(), QStringLiteral("Statistics"));
    QCOMPARE(child<QDateEdit>(screen, "dtFrom")->date(), QDate(2026, 3, 2));
    QCOMPARE(child<QDateEdit>(screen, "dtTo")->date(), QDate(2026, 3, 2));
    // The first answer comes from the worker thread, so QTRY polls until it arrives.
    QTRY_VERIFY(screen->report().has_value());
    QVERIFY(!screen->busy());
    // Today: A1 to A4 and B1 to B3 of the fixture; five called (all attTime 09:00 onwards, issued 08:00).
    auto* table = child<QTableWidget>(screen, "tblFigures");
    const QStringList total = tableRow(table, 0);
    QCOMPARE(total.mid(0, 7), (QStringList{"Total", "Total", "7", "5", "0", "0", "2"}));
    QCOMPARE(total.at(7), QStringLiteral("112.0 min")); // waits 60.17, 179.98, 190, 70 and 60 minutes
    // The default target is 15 minutes and the shortest wait is 60, so no wait is within it: 0.0
    // %.
    QCOMPARE(total.at(12), QStringLiteral("0.0 %"));
    QCOMPARE(table->rowCount(), 1 + 2 + 2); // total, two services, two counters
    QCOMPARE(tableRow(table, 1).mid(0, 3), (QStringList{"Service", "Consult", "4"}));
    QCOMPARE(tableRow(table, 3).mid(0, 3), (QStringList{"Counter", "O'Hara Desk", "1"}));
    // The filter lists hold "All" and the active names.
    QTRY_COMPARE(child<QComboBox>(screen, "cmbService")->count(), 3);
    QCOMPARE(child<QComboBox>(screen, "cmbDept")->itemText(0), QStringLiteral("All"));
    QVERIFY(child<QComboBox>(screen, "cmbCounter")->findText("Room 1") > 0);
}

void TestStatsScreen::charts() {
    frmStats* screen = open();
    QTRY_VERIFY(screen->report().has_value());
    // Arrivals and calls per hour: all arrived at 08:00; calls at 09, 10 and 11.
    auto* load = child<QChartView>(screen, "chartLoad");
    // Four hourly buckets from 08 to 11: all seven arrive at 08 and the five calls split 3, 1 and
    // 1.
    QCOMPARE(barSets(load), (QStringList{"Arrivals: 7,0,0,0", "Calls: 0,3,1,1"}));
    QVERIFY(load->chart()->legend()->isVisible());
    // The waiting time per hour of arrival: one point, at 08:00.
    auto* wait = child<QChartView>(screen, "chartWait");
    QCOMPARE(wait->chart()->series().size(), 1);
    auto* line = qobject_cast<QLineSeries*>(wait->chart()->series().constFirst());
    QVERIFY(line);
    QCOMPARE(line->name(), QStringLiteral("Average wait (min)"));
    QCOMPARE(line->count(), 1);
    // x is the hour of arrival.
    QCOMPARE(line->at(0).x(), 8.0);
    // The counters side by side: O'Hara Desk 20 minutes; Room 1 340 and 2 seconds (A3 not finished).
    auto* counters = child<QChartView>(screen, "chartCounters");
    // Room 1's services of 340 and 2 seconds average (340 + 2) / 2 = 171 s = 2.85 min; with two
    // values the median is that same mean.
    QCOMPARE(barSets(counters), (QStringList{"Service avg (min): 20,2.85", "Service median (min): 20,2.85"}));
    // Colours that hold for colour-blind readers: the two bar sets differ in hue and lightness.
    auto* bars = qobject_cast<QBarSeries*>(load->chart()->series().constFirst());
    QCOMPARE(bars->barSets().at(0)->color(), QColor(0x56B4E9));
    QCOMPARE(bars->barSets().at(1)->color(), QColor(0xD55E00));
}

void TestStatsScreen::spans_data() {
    QTest::addColumn<int>("span");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("issued");
    QTest::newRow("today") << int(frmStats::Span::Today) << QDate(2026, 3, 2) << QDate(2026, 3, 2) << "7";
    QTest::newRow("yesterday") << int(frmStats::Span::Yesterday) << QDate(2026, 3, 1) << QDate(2026, 3, 1) << "1";
    // 2026-03-02 is a Monday: the week starts today.
    QTest::newRow("this week") << int(frmStats::Span::ThisWeek) << QDate(2026, 3, 2) << QDate(2026, 3, 2) << "7";
    // 2026-02-01 to 2026-03-02 is 30 days counted inclusively (28 in February plus two); the 8
    // issued are today's 7 and yesterday's 1.
    QTest::newRow("last 30 days") << int(frmStats::Span::Last30Days) << QDate(2026, 2, 1) << QDate(2026, 3, 2) << "8";
}

void TestStatsScreen::spans() {
    QFETCH(int, span);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, issued);
    frmStats* screen = open();
    QTRY_VERIFY(screen->report().has_value());
    auto* list = child<QComboBox>(screen, "cmbSpan");
    list->setCurrentIndex(span);
    // setCurrentIndex does not emit activated, which QComboBox sends only for user choices, so the
    // test emits it to apply the span.
    emit list->activated(span);
    QCOMPARE(child<QDateEdit>(screen, "dtFrom")->date(), from);
    QCOMPARE(child<QDateEdit>(screen, "dtTo")->date(), to);
    // The dates change at once, but the figures come with the next answer, so the filter of the
    // held report is polled.
    QTRY_COMPARE(screen->report()->filter.from, from);
    QTRY_VERIFY(!screen->busy());
    QCOMPARE(tableRow(child<QTableWidget>(screen, "tblFigures"), 0).at(2), issued);
}

void TestStatsScreen::narrowedByService() {
    frmStats* screen = open();
    auto* services = child<QComboBox>(screen, "cmbService");
    QTRY_COMPARE(services->count(), 3);
    // Unlike the span list, changing the index alone makes the screen ask again.
    services->setCurrentIndex(services->findText("Dr O'Neil"));
    QTRY_COMPARE(screen->report()->filter.service, QStringLiteral("Dr O'Neil"));
    QTRY_VERIFY(!screen->busy());
    auto* table = child<QTableWidget>(screen, "tblFigures");
    // Dr O'Neil's tickets only: 3 issued, 2 called.
    QCOMPARE(tableRow(table, 0).mid(2, 5), (QStringList{"3", "2", "0", "0", "1"}));
    QCOMPARE(tableRow(table, 1).at(1), QStringLiteral("Dr O'Neil"));
    // Only one counter served this service, at 20 minutes.
    QCOMPARE(barSets(child<QChartView>(screen, "chartCounters")),
             (QStringList{"Service avg (min): 20", "Service median (min): 20"}));
}

void TestStatsScreen::limitsAreStationSettings() {
    // Saved before the screen opens, so the screen reads it at start; the target keeps its default
    // of 15.
    QVERIFY(m_station->station().settings().save(keys::StatsServiceBound, "4"));
    frmStats* screen = open();
    QCOMPARE(child<QSpinBox>(screen, "spnBound")->value(), 4);
    QCOMPARE(child<QSpinBox>(screen, "spnTarget")->value(), 15);
    QTRY_VERIFY(screen->report().has_value());
    // The 20 minutes of B1 and the 5.7 of A1 are cut at 4: (4 + 0.03 + 4 + 2) / 4.
    QCOMPARE(tableRow(child<QTableWidget>(screen, "tblFigures"), 0).at(10), QStringLiteral("2.5 min"));
    child<QSpinBox>(screen, "spnTarget")->setValue(70);
    // Changing the spin box saves the setting at once and brings a new answer computed with the
    // new limit.
    QCOMPARE(m_station->station().settings().get(keys::StatsTargetWait), QStringLiteral("70"));
    QTRY_COMPARE(screen->report()->limits.targetWaitMinutes, 70);
    QTRY_VERIFY(!screen->busy());
    // Waits within 70 minutes are 60.17, 70 and 60, three of five, so 60.0 %; a wait equal to the
    // target counts.
    QCOMPARE(tableRow(child<QTableWidget>(screen, "tblFigures"), 0).at(12), QStringLiteral("60.0 %"));
}

void TestStatsScreen::exportAndPicture() {
    frmStats* screen = open();
    QTRY_VERIFY(screen->report().has_value());
    const QString xlsx = QDir(m_station->home()).filePath("stats.xlsx");
    // An empty string means success; otherwise it carries the error.
    QCOMPARE(screen->exportTo(xlsx), QString());
    const XlsxBook book(xlsx);
    QCOMPARE(book.sheetName(), QStringLiteral("Figures"));
    QCOMPARE(book.cell("C5").type, QString());
    // The issued total of 7 is a number cell at C5.
    QCOMPARE(book.text("C5"), QStringLiteral("7"));
    // A chart part inside the file shows the charts go into the workbook along with the table.
    QVERIFY(XlsxBook::part(xlsx, "xl/charts/chart2.xml").contains("<c:barChart>"));
    // The second argument picks the sheet; the hourly figures get a sheet of their own.
    QCOMPARE(XlsxBook(xlsx, 2).sheetName(), QStringLiteral("Hourly"));

    // saveChart is called with the second tab shown.
    child<QTabWidget>(screen, "tabStats")->setCurrentIndex(1);
    const QString png = QDir(m_station->home()).filePath("chart.png");
    QVERIFY(screen->saveChart(png));
    const QImage picture(png);
    QVERIFY(!picture.isNull());
    // The size bounds show that a picture of chart size was drawn.
    QVERIFY(picture.width() > 200 && picture.height() > 150);
}

void TestStatsScreen::mainWindowItem() {
    frmMain main(m_station->station());
    wireScreens(main, m_station->station());
    QAction* item = main.action("stats");
    QVERIFY(item->isEnabled());
    QCOMPARE(item->text(), QStringLiteral("Statistics"));
    item->trigger();
    auto* screen = qobject_cast<frmStats*>(main.openedScreen("frmStats"));
    QVERIFY(screen);
    // A second trigger brings back the same screen instead of opening another.
    item->trigger();
    QCOMPARE(main.openedScreen("frmStats"), screen);
}

PARLOWEN_GUI_TEST_MAIN(TestStatsScreen)
#include "tst_statsscreen.moc"
