#include "common/testsupport.h"
#include "core/settings.h"
#include "xlsxreader.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

namespace {

// A small hall: services Consult (General) and Lab (Tests), counters Room 1 (Consult) and Room 2 (Lab).
struct Hall {
    qint64 consult = 0;
    qint64 lab = 0;
    qint64 room1 = 0;
    qint64 room2 = 0;
};

Hall addHall(Database& db) {
    Hall h;
    const qint64 general = addDept(db, "General");
    const qint64 tests = addDept(db, "Tests");
    h.consult = addService(db, general, "Consult", "A");
    h.lab = addService(db, tests, "Lab", "L");
    h.room1 = addCounter(db, h.consult, "Room 1", "Room 1", "room1");
    h.room2 = addCounter(db, h.lab, "Room 2", "Room 2", "room2");
    return h;
}

// One ticket of a history, written as "service counter day tick call finish state [note]":
//   service A (Consult) or L (Lab); counter 1, 2 or - (none); day as dd of March 2026; times HH:mm:ss or -;
//   state: waiting, called, cancelled, transferred (waiting again for the counter), recalled (transferred, then
//   called again: its note stays). A note "-" is an empty note.
void addHistory(Database& db, const Hall& hall, const QStringList& tickets) {
    QHash<QString, int> numbers;
    for (const QString& line : tickets) {
        const QStringList f = line.split(' ', Qt::SkipEmptyParts);
        QVERIFY2(f.size() >= 7, qPrintable(line));
        const bool consult = f.at(0) == "A";
        const qint64 counter = f.at(1) == "1" ? hall.room1 : f.at(1) == "2" ? hall.room2 : 0;
        const QString state = f.at(6);
        const bool called = state == "called" || state == "cancelled" || state == "recalled";
        const int number = ++numbers[f.at(0) + f.at(2)];
        auto time = [](const QString& t) { return t == "-" ? QVariant() : QVariant(t); };
        QVariant status;
        if (called)
            status = state == "cancelled" ? "Cancelled" : "Finished";
        else if (state == "transferred")
            status = "Transferred";
        QVariant note;
        if (state == "transferred" || state == "recalled")
            note = f.size() > 7 && f.at(7) != "-" ? f.at(7) : QString("");
        auto key = db.insert("tblTicket", "tickAuto",
                             {{"servAuto", consult ? hall.consult : hall.lab},
                              {"tickno", number},
                              {"tickDate", "2026-03-" + f.at(2)},
                              {"tickTime", f.at(3)},
                              {"call", called ? "1" : "0"},
                              {"no_abr", f.at(0) + QString::number(number)},
                              {"attended", counter},
                              {"ttype", "N"},
                              {"appTime", f.at(3).left(5)},
                              {"attTime", time(f.at(4))},
                              {"finished", time(f.at(5))},
                              {"status", status},
                              {"ref", note}});
        QVERIFY2(key.ok(), qPrintable(key.error()));
    }
}

QJsonObject statsJson(const TestStation& ts, const QStringList& extra) {
    const CtlRun run = runCtl(QStringList{"--home", ts.home(), "--settings", ts.settingsDir(), "stats", "--from",
                                          "2026-03-02", "--to", "2026-03-03", "--json"} +
                              extra);
    if (run.exitCode != 0)
        qWarning("stats: exit %d: %s", run.exitCode, qPrintable(run.err));
    return QJsonDocument::fromJson(run.out.toUtf8()).object();
}

QJsonObject entry(const QJsonArray& list, const QString& name) {
    for (const QJsonValue& v : list) {
        if (v.toObject().value("name").toString() == name)
            return v.toObject();
    }
    return {};
}

// Figures as "issued called cancelled transferred waiting | waitAvg waitMedian waitP90 serviceAvg serviceMedian
// withinTarget", with "null" where nothing was measured.
QString figures(const QJsonObject& o) {
    QStringList counts;
    for (const char* k : {"issued", "called", "cancelled", "transferred", "waiting"})
        counts << QString::number(o.value(k).toInteger(-1));
    QStringList times;
    for (const char* k : {"waitAvg", "waitMedian", "waitP90", "serviceAvg", "serviceMedian", "withinTarget"}) {
        const QJsonValue v = o.value(k);
        times << (v.isNull() ? QStringLiteral("null") : v.isDouble() ? QString::number(v.toDouble(), 'f', 2) : "?");
    }
    return counts.join(' ') + " | " + times.join(' ');
}

} // namespace

// parlowenctl stats: the figures a hall manager reads, computed by the database, on both engines.
class TestCtlStats final : public QObject {
    Q_OBJECT

private slots:
    void figures_data();
    void figures();
    void groupsAndHours();
    void narrowed_data();
    void narrowed();
    void textAndUsage();
    void spreadsheet();
};

void TestCtlStats::figures_data() {
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<int>("bound");
    QTest::addColumn<QString>("total");

    // Waits 1, 2, 4, 8 and 16 minutes, each served 3 minutes: median 4, 90th percentile at 3.6 of 4 ranks:
    // 8 + 0.6 * 8 = 12.8; four of five within the 15-minute target.
    QTest::newRow("odd count") << QStringList{"A 1 02 08:00:00 08:01:00 08:04:00 called",
                                              "A 1 02 08:00:00 08:02:00 08:05:00 called",
                                              "A 1 02 08:00:00 08:04:00 08:07:00 called",
                                              "A 1 02 08:00:00 08:08:00 08:11:00 called",
                                              "A 1 02 08:00:00 08:16:00 08:19:00 called"}
                               << 0 << "5 5 0 0 0 | 6.20 4.00 12.80 3.00 3.00 80.00";
    // Waits 1, 2, 3 and 10 minutes with seconds: median between the middle two (2.5), 90th percentile at 2.7
    // ranks: 3 + 0.7 * 7 = 7.9; services 30 s, 90 s, 2 min and 4 min.
    QTest::newRow("even count, seconds") << QStringList{"A 1 02 09:00:00 09:01:00 09:01:30 called",
                                                        "A 1 02 09:00:00 09:02:00 09:03:30 called",
                                                        "L 2 02 09:00:30 09:03:30 09:05:30 called",
                                                        "L 2 03 09:00:00 09:10:00 09:14:00 called"}
                                         << 0 << "4 4 0 0 0 | 4.00 2.50 7.90 2.00 1.75 100.00";
    // A counter's last ticket of the day runs to its next press: 90 minutes, cut at the 60-minute bound.
    QTest::newRow("service cut at the bound")
        << QStringList{"A 1 02 10:00:00 10:05:00 10:10:00 called", "A 1 02 10:00:00 10:10:00 11:40:00 called"} << 0
        << "2 2 0 0 0 | 7.50 7.50 9.50 32.50 32.50 100.00";
    QTest::newRow("a bound of the station's own")
        << QStringList{"A 1 02 10:00:00 10:05:00 10:10:00 called", "A 1 02 10:00:00 10:10:00 11:40:00 called"} << 20
        << "2 2 0 0 0 | 7.50 7.50 9.50 12.50 12.50 100.00";
    // A cancelled ticket was called (its wait counts) but served no one; a transfer is counted whether the
    // ticket waits again or was called again; called but not finished has no service time.
    QTest::newRow("cancelled and transferred") << QStringList{"A 1 02 08:00:00 08:02:00 08:06:00 called",
                                                              "A 1 02 08:00:00 08:06:00 08:16:00 cancelled",
                                                              "A 2 02 08:00:00 - - transferred lab",
                                                              "A 2 02 08:00:00 08:20:00 08:21:00 recalled -",
                                                              "A - 02 08:00:00 - - waiting",
                                                              "L 2 02 08:30:00 08:31:00 - called"}
                                               << 0 << "6 4 1 2 2 | 7.25 4.00 15.80 2.50 2.50 75.00";
    QTest::newRow("a day with no calls") << QStringList{"A - 02 08:00:00 - - waiting", "L - 02 08:10:00 - - waiting",
                                                        "A 1 03 08:00:00 - - waiting"}
                                         << 0 << "3 0 0 0 3 | null null null null null null";
    QTest::newRow("no tickets in the span")
        << QStringList{"A 1 05 08:00:00 08:10:00 08:15:00 called"} << 0 << "0 0 0 0 0 | null null null null null null";
    // A ticket stamped across midnight (its call before its issue) is nothing to measure.
    QTest::newRow("times running backwards")
        << QStringList{"A 1 02 23:50:00 00:05:00 00:10:00 called", "A 1 02 08:00:00 08:03:00 08:05:00 called"} << 0
        << "2 2 0 0 0 | 3.00 3.00 3.00 3.50 3.50 100.00";
}

void TestCtlStats::figures() {
    QFETCH(QStringList, history);
    QFETCH(int, bound);
    QFETCH(QString, total);
    TestStation ts;
    addHistory(ts.db(), addHall(ts.db()), history);
    if (bound > 0)
        QVERIFY(ts.station().settings().save(keys::StatsServiceBound, QString::number(bound)));
    const QJsonObject o = statsJson(ts, {});
    QCOMPARE(::figures(o.value("total").toObject()), total);
    QCOMPARE(o.value("total").toObject().value("name").toString(), QStringLiteral("Total"));
    QCOMPARE(o.value("serviceBound").toInt(), bound > 0 ? bound : 60);
}

void TestCtlStats::groupsAndHours() {
    TestStation ts;
    const Hall hall = addHall(ts.db());
    addHistory(ts.db(), hall,
               {"A 1 02 08:10:00 08:20:00 08:25:00 called", "A 1 02 08:40:00 09:10:00 09:14:00 cancelled",
                "A 2 02 09:05:00 09:06:00 09:16:00 called", "L 2 02 09:30:00 09:32:00 09:40:00 called",
                "L - 02 09:45:00 - - waiting"});
    const QJsonObject o = statsJson(ts, {});
    const QJsonArray services = o.value("services").toArray();
    QCOMPARE(services.size(), 2);
    QCOMPARE(services.at(0).toObject().value("name").toString(), QStringLiteral("Consult"));
    QCOMPARE(::figures(entry(services, "Consult")), QStringLiteral("3 3 1 0 0 | 13.67 10.00 26.00 7.50 7.50 66.67"));
    QCOMPARE(::figures(entry(services, "Lab")), QStringLiteral("2 1 0 0 1 | 2.00 2.00 2.00 8.00 8.00 100.00"));
    // Counters: the tickets each attended; the waiting ticket of no counter is in none.
    const QJsonArray counters = o.value("counters").toArray();
    QCOMPARE(counters.size(), 2);
    QCOMPARE(::figures(entry(counters, "Room 1")), QStringLiteral("2 2 1 0 0 | 20.00 20.00 28.00 5.00 5.00 50.00"));
    QCOMPARE(::figures(entry(counters, "Room 2")), QStringLiteral("2 2 0 0 0 | 1.50 1.50 1.90 9.00 9.00 100.00"));
    // Hours: arrivals by the hour of issue, calls by the hour of the call, the wait by the hour of arrival.
    const QJsonArray hours = o.value("hours").toArray();
    QCOMPARE(hours.size(), 24);
    QCOMPARE(hours.at(8).toObject().value("arrivals").toInt(), 2);
    QCOMPARE(hours.at(8).toObject().value("calls").toInt(), 1);
    QCOMPARE(hours.at(8).toObject().value("waitAvg").toDouble(), 20.0);
    QCOMPARE(hours.at(9).toObject().value("arrivals").toInt(), 3);
    QCOMPARE(hours.at(9).toObject().value("calls").toInt(), 3);
    QCOMPARE(hours.at(9).toObject().value("waitAvg").toDouble(), 1.5);
    QVERIFY(hours.at(10).toObject().value("waitAvg").isNull());
}

void TestCtlStats::narrowed_data() {
    QTest::addColumn<QStringList>("option");
    QTest::addColumn<QString>("total");
    QTest::addColumn<int>("services");
    QTest::newRow("service") << QStringList{"--service", "lab"} << "2 1 0 0 1 | 2.00 2.00 2.00 8.00 8.00 100.00" << 1;
    QTest::newRow("department") << QStringList{"--department", "General"}
                                << "3 3 1 0 0 | 13.67 10.00 26.00 7.50 7.50 66.67" << 1;
    QTest::newRow("counter") << QStringList{"--counter", "Room 2"} << "2 2 0 0 0 | 1.50 1.50 1.90 9.00 9.00 100.00"
                             << 2;
}

void TestCtlStats::narrowed() {
    QFETCH(QStringList, option);
    QFETCH(QString, total);
    QFETCH(int, services);
    TestStation ts;
    addHistory(ts.db(), addHall(ts.db()),
               {"A 1 02 08:10:00 08:20:00 08:25:00 called", "A 1 02 08:40:00 09:10:00 09:14:00 cancelled",
                "A 2 02 09:05:00 09:06:00 09:16:00 called", "L 2 02 09:30:00 09:32:00 09:40:00 called",
                "L - 02 09:45:00 - - waiting"});
    const QJsonObject o = statsJson(ts, option);
    QCOMPARE(::figures(o.value("total").toObject()), total);
    QCOMPARE(o.value("services").toArray().size(), services);
}

void TestCtlStats::textAndUsage() {
    TestStation ts;
    addHistory(ts.db(), addHall(ts.db()), {"A 1 02 08:00:00 08:01:00 08:04:00 called", "A - 02 08:00:00 - - waiting"});
    const QStringList base{"--home", ts.home(), "stats", "--from", "2026-03-02", "--to", "2026-03-02"};
    CtlRun run = runCtl(base);
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = run.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 5); // title, header, total, one service, one counter
    QCOMPARE(lines.at(2),
             QStringLiteral("Total\tTotal\t2\t1\t0\t0\t1\t1.0 min\t1.0 min\t1.0 min\t3.0 min\t3.0 min\t100.0 %"));
    QVERIFY(lines.at(3).startsWith("Service\tConsult\t"));

    // A name that names nothing is refused; two narrowings at once and bad days are usage errors.
    run = runCtl(base + QStringList{"--service", "Nobody"});
    QCOMPARE(run.exitCode, 3);
    QCOMPARE(run.err.trimmed(), QStringLiteral("No such service"));
    QCOMPARE(runCtl(base + QStringList{"--service", "Consult", "--counter", "Room 1"}).exitCode, 2);
    QCOMPARE(runCtl({"--home", ts.home(), "stats", "--from", "2026-02-30"}).exitCode, 2);
    QCOMPARE(runCtl(base + QStringList{"--json", "--xlsx", "x.xlsx"}).exitCode, 2);
}

void TestCtlStats::spreadsheet() {
    TestStation ts;
    addHistory(ts.db(), addHall(ts.db()),
               {"A 1 02 08:10:00 08:20:00 08:25:00 called", "A 1 02 08:40:00 09:10:00 09:14:00 cancelled",
                "A 2 02 09:05:00 09:06:00 09:16:00 called", "L 2 02 09:30:00 09:32:00 09:40:00 called",
                "L - 02 09:45:00 - - waiting"});
    const QString file = QDir(ts.home()).filePath("stats.xlsx");
    const CtlRun run =
        runCtl({"--home", ts.home(), "stats", "--from", "2026-03-02", "--to", "2026-03-02", "--xlsx", file});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const XlsxBook figures(file);
    QVERIFY(figures.ok());
    QCOMPARE(figures.sheetName(), QStringLiteral("Figures"));
    // Row 5 is the total: counts and minutes are number cells with their formats, the share a percentage.
    QCOMPARE(figures.text("B5"), QStringLiteral("Total"));
    QCOMPARE(figures.cell("C5").type, QString());
    QCOMPARE(figures.text("C5"), QStringLiteral("5"));
    QCOMPARE(figures.cell("H5").type, QString());
    QCOMPARE(figures.text("H5").toDouble(), 10.75);
    QCOMPARE(figures.style("H5").numFormat, QStringLiteral("0.0"));
    QCOMPARE(figures.text("M5").toDouble(), 0.75);
    QCOMPARE(figures.style("M5").numFormat, QStringLiteral("0.0%"));
    QCOMPARE(figures.text("B6"), QStringLiteral("Consult"));
    QCOMPARE(figures.text("B8"), QStringLiteral("Room 1"));

    const XlsxBook hourly(file, 2);
    QVERIFY(hourly.ok());
    QCOMPARE(hourly.sheetName(), QStringLiteral("Hourly"));
    QCOMPARE(hourly.text("A2"), QStringLiteral("8")); // hours 8 and 9 only: the day's active hours
    QCOMPARE(hourly.text("B3"), QStringLiteral("3"));
    QCOMPARE(hourly.cell("B3").type, QString());
    QVERIFY(!hourly.has("A4"));

    // The charts: the counters beside the figures, arrivals and calls (columns) and the wait (line) per hour.
    const QByteArray counters = XlsxBook::part(file, "xl/charts/chart1.xml");
    QVERIFY(counters.contains("<c:barChart>"));
    QVERIFY(counters.contains("Figures!$B$8:$B$9"));
    const QByteArray load = XlsxBook::part(file, "xl/charts/chart2.xml");
    QVERIFY(load.contains("<c:barChart>"));
    QVERIFY(load.contains("Hourly!$B$2:$B$3"));
    QVERIFY(load.contains("Hourly!$C$2:$C$3"));
    QVERIFY(load.contains("E69F00") || load.contains("56B4E9"));
    QVERIFY(XlsxBook::part(file, "xl/charts/chart3.xml").contains("<c:lineChart>"));
    QVERIFY(XlsxBook::part(file, "xl/drawings/drawing1.xml").contains("chart"));
}

PARLOWEN_TEST_MAIN(TestCtlStats)
#include "tst_ctlstats.moc"
