/*
 * Checks that ticket numbers stay unique when several station processes issue for the same service
 * at the same moment. runStations starts every issue helper before waiting on any, each with its
 * own temporary settings folder but the shared station home, then adds up the counts each one
 * prints in its summary line. The tests then read tblTicket back and require the stored numbers to
 * run on without gaps from the start number. They also check that the end number caps what is
 * issued and that command-line issues and bulk runs can overlap kiosks.
 */
#include "common/testsupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

// Several stations in separate processes issuing for one service and day at the same moment.
class TestTicketingConcurrency : public QObject {
    Q_OBJECT

private slots:
    void kiosksAndBulkRunsNeverShareANumber_data();
    void kiosksAndBulkRunsNeverShareANumber();
    void parallelCommandLineIssues();
    void kioskAndCommandLineBulkRun();

private:
    // Sums of the helper's summary fields over all processes; failed also counts each process
    // whose output held no summary line, and errors gathers every process's standard error for the
    // failure messages.
    struct Totals {
        int issued = 0;
        int retries = 0;
        int limit = 0;
        int failed = 0;
        QString errors;
    };
    // Starts all processes before waiting on any so that they overlap; with withBulk, odd-indexed
    // processes run in bulk mode and even ones as kiosks, so six processes give three of each.
    Totals runStations(TestStation& t, qint64 service, int processes, int count, bool withBulk);
};

TestTicketingConcurrency::Totals TestTicketingConcurrency::runStations(TestStation& t, qint64 service, int processes,
                                                                       int count, bool withBulk) {
    // The settings folders stay in this list until the function returns, after every process has
    // finished, so none is removed while a helper still uses it.
    QList<std::shared_ptr<QTemporaryDir>> settings;
    QList<std::shared_ptr<QProcess>> running;
    for (int i = 0; i < processes; ++i) {
        settings << std::make_shared<QTemporaryDir>();
        auto p = std::make_shared<QProcess>();
        p->start(ISSUE_HELPER,
                 {"--home", t.home(), "--settings", settings.last()->path(), "--service", QString::number(service),
                  "--count", QString::number(count), "--mode", withBulk && i % 2 == 1 ? "bulk" : "kiosk"});
        running << p;
    }
    Totals totals;
    // Each helper must print this line on standard output; anything else is counted as one failure
    // below.
    const QRegularExpression re("issued=(\\d+) retries=(\\d+) limit=(\\d+) failed=(\\d+)");
    for (auto& p : running) {
        // A helper still running after four minutes aborts the whole test program instead of
        // failing one row.
        if (!p->waitForFinished(240000))
            qFatal("an issuing station did not finish");
        const auto m = re.match(QString::fromUtf8(p->readAllStandardOutput()));
        totals.errors += QString::fromUtf8(p->readAllStandardError());
        if (!m.hasMatch()) {
            ++totals.failed;
            continue;
        }
        totals.issued += m.captured(1).toInt();
        totals.retries += m.captured(2).toInt();
        totals.limit += m.captured(3).toInt();
        totals.failed += m.captured(4).toInt();
    }
    return totals;
}

void TestTicketingConcurrency::kiosksAndBulkRunsNeverShareANumber_data() {
    QTest::addColumn<int>("startno");
    QTest::addColumn<int>("endno");
    QTest::addColumn<int>("processes");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("withBulk");
    // Numbers 1 to 9999 are far more than the 6 x 200 = 1200 asked for, so every request is issued
    // and the limit count stays at zero.
    QTest::newRow("3 kiosks and 3 bulk runs x 200 tokens") << 1 << 9999 << 6 << 200 << true;
    // Bulk runs count on from a starting number read once, so only kiosks are sure to fill the range.
    QTest::newRow("4 kiosks reach the limit") << 10 << 59 << 4 << 20 << false;
}

void TestTicketingConcurrency::kiosksAndBulkRunsNeverShareANumber() {
    QFETCH(int, startno);
    QFETCH(int, endno);
    QFETCH(int, processes);
    QFETCH(int, count);
    QFETCH(bool, withBulk);
    TestStation t;
    const qint64 service = addService(t.db(), addDept(t.db(), "General"), "Consult", "C", startno, endno);

    const Totals totals = runStations(t, service, processes, count, withBulk);
    // Standard error mentioning "locked" in any case fails the row even when every token was
    // issued.
    QVERIFY2(totals.failed == 0, qPrintable(totals.errors));
    QVERIFY2(!totals.errors.contains("locked", Qt::CaseInsensitive), qPrintable(totals.errors));
    // For the second row, 10 to 59 gives 50 numbers against 4 x 20 = 80 requests, so 50 are
    // expected issued and 30 refused at the limit.
    const int available = endno - startno + 1;
    const int expected = std::min(available, processes * count);
    QCOMPARE(totals.issued, expected);
    QCOMPARE(totals.limit, processes * count - expected);

    // Ordered by tickno, so the row at position i must hold startno + i and its token the prefix
    // "C" with that number.
    auto rows = t.db().select("select tickno, no_abr from tblTicket where servAuto = ? order by tickno", {service});
    QVERIFY(rows.ok());
    QCOMPARE(rows->size(), expected);
    // Every number from the start number up appears exactly once: nothing shared, nothing skipped.
    for (int i = 0; i < rows->size(); ++i) {
        QCOMPARE(rows->at(i).number(0), qint64(startno + i));
        QCOMPARE(rows->at(i).text(1), "C" + QString::number(startno + i));
    }
    // Retries are only reported, since how many occur depends on timing.
    qInfo("%d tokens from %d processes, %d retries", totals.issued, processes, totals.retries);
}

// Eight command-line issue processes each print the one token they issued; collected into a set,
// any duplicate collapses and the set can no longer equal Q1 to Q8. The service is given in lower
// case though it is stored as "Consult".
void TestTicketingConcurrency::parallelCommandLineIssues() {
    TestStation t;
    addService(t.db(), addDept(t.db(), "General"), "Consult", "Q", 1, 999);
    const int processes = 8;
    QList<std::shared_ptr<QProcess>> running;
    QList<std::shared_ptr<QTemporaryDir>> settings;
    for (int i = 0; i < processes; ++i) {
        settings << std::make_shared<QTemporaryDir>();
        auto p = std::make_shared<QProcess>();
        p->start(ctlPath(),
                 {"issue", "--service", "consult", "--home", t.home(), "--settings", settings.last()->path()});
        running << p;
    }
    QSet<QString> tokens;
    for (auto& p : running) {
        QVERIFY(p->waitForFinished(120000));
        QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
        tokens << QString::fromUtf8(p->readAllStandardOutput()).trimmed();
    }
    QSet<QString> expected;
    for (int i = 1; i <= processes; ++i)
        expected << "Q" + QString::number(i);
    QCOMPARE(tokens, expected);
}

void TestTicketingConcurrency::kioskAndCommandLineBulkRun() {
    TestStation t;
    const qint64 service = addService(t.db(), addDept(t.db(), "General"), "Consult", "C", 1, 9999);
    QTemporaryDir kioskSettings, bulkSettings;
    QProcess kiosk, bulk;
    // The kiosk issues for longer than the run takes, and the run starts first, so the two overlap.
    const int count = 300, kioskCount = 600;
    // The bulk run is started before the kiosk so that the kiosk's longer run covers it.
    bulk.start(ctlPath(), {"bulk", "--service", "Consult", "--count", QString::number(count), "--home", t.home(),
                           "--settings", bulkSettings.path()});
    kiosk.start(ISSUE_HELPER, {"--home", t.home(), "--settings", kioskSettings.path(), "--service",
                               QString::number(service), "--count", QString::number(kioskCount), "--mode", "kiosk"});
    QVERIFY(kiosk.waitForFinished(240000));
    QVERIFY(bulk.waitForFinished(240000));
    QVERIFY2(bulk.exitCode() == 0, bulk.readAllStandardError().constData());
    // The trailing blank keeps "issued=600" from also matching a larger count that starts with the
    // same digits.
    QVERIFY2(QString::fromUtf8(kiosk.readAllStandardOutput()).contains(QString("issued=%1 ").arg(kioskCount)),
             kiosk.readAllStandardError().constData());

    auto rows = t.db().select("select tickno, no_abr from tblTicket where servAuto = ? order by tickno", {service});
    QVERIFY(rows.ok());
    // 300 + 600 = 900 rows, numbered 1 to 900 without a gap.
    QCOMPARE(rows->size(), count + kioskCount);
    QSet<QString> stored;
    for (int i = 0; i < rows->size(); ++i) {
        QCOMPARE(rows->at(i).number(0), qint64(i + 1));
        stored << rows->at(i).text(1);
    }
    // The run printed each token it stored, every one a different stored number, in rising order.
    const QStringList printed = QString::fromUtf8(bulk.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(printed.size(), count);
    int previous = 0, jumps = 0;
    for (const QString& text : printed) {
        QVERIFY2(stored.contains(text), qPrintable(text));
        // mid(1) drops the one-letter prefix, so "C17" gives 17.
        const int number = text.mid(1).toInt();
        QVERIFY2(number > previous, qPrintable(text));
        // Adds one for each gap between consecutive printed numbers; printing C5 then C9 adds one,
        // because the kiosk stored 6 to 8 in between.
        jumps += previous != 0 && number != previous + 1;
        previous = number;
    }
    // How far the two stations overlapped: the run stepped over numbers the kiosk stored meanwhile.
    qInfo("the bulk run stepped over kiosk tokens %d times", jumps);
}

PARLOWEN_TEST_MAIN(TestTicketingConcurrency)
#include "tst_ticketingconcurrency.moc"
