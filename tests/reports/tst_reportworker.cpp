#include "common/testsupport.h"
#include "reportdata.h"

#include "reports/reportworker.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

// The report screens' worker without a screen: a request goes in, its answer comes back as a signal on the
// asking thread, and a connection that went away is opened again at the next request.
class TestReportWorker final : public QObject {
    Q_OBJECT

private slots:
    void answersOnItsOwnThread();
    void connectionAwayThenBack();
};

namespace {

ConnectionInfo infoOf(TestStation& ts) {
    ConnectionInfo info = ts.station().connection();
    info.integratedSecurity = false;
    return info;
}

} // namespace

void TestReportWorker::answersOnItsOwnThread() {
    TestStation ts;
    addReportData(ts.db());
    ReportWorkerThread thread(infoOf(ts), ts.station().limits(), nullptr);
    QSignalSpy filled(thread.worker(), &ReportWorker::reportFilled);
    QSignalSpy stats(thread.worker(), &ReportWorker::statsComputed);
    QVERIFY(thread.worker()->thread() != QThread::currentThread());

    const quint64 first =
        thread.fillReport(ReportKind::Department, {"All", QDate(2026, 3, 2), QDate(2026, 3, 2), false});
    const quint64 second = thread.computeStats({QDate(2026, 3, 2), QDate(2026, 3, 2), {}, {}, {}}, StatsLimits());
    QVERIFY(second > first);
    QTRY_COMPARE(filled.size(), 1);
    const auto report = filled.at(0).at(0).value<ReportAnswer>();
    QCOMPARE(report.request, first);
    QVERIFY(report.error.isEmpty());
    QCOMPARE(report.rows->rowCount(), 5);
    QCOMPARE(report.rows->text(0, 4), QStringLiteral("A1"));
    QCOMPARE(report.average.value_or(QString()), QStringLiteral("Average Time : 5.6"));
    QTRY_COMPARE(stats.size(), 1);
    const auto figures = stats.at(0).at(0).value<StatsAnswer>();
    QCOMPARE(figures.request, second);
    QVERIFY(figures.report.has_value());
    QCOMPARE(figures.report->total.issued, qint64(7));
}

void TestReportWorker::connectionAwayThenBack() {
    TestStation ts;
    addReportData(ts.db());
    ConnectionInfo info = infoOf(ts);
    const ReportFilter all{"All", QDate(2026, 3, 2), QDate(2026, 3, 2), false};
    if (info.backend() == Backend::Sqlite) {
        // The database file is not there yet (a share not mounted): a plain "No database connection" and no rows;
        // once it is there, the next request reads it.
        const QString real = info.file;
        info.file = real + ".later";
        ReportWorkerThread thread(info, ts.station().limits(), nullptr);
        QSignalSpy filled(thread.worker(), &ReportWorker::reportFilled);
        thread.fillReport(ReportKind::Pending, all);
        QTRY_COMPARE(filled.size(), 1);
        const auto away = filled.at(0).at(0).value<ReportAnswer>();
        QCOMPARE(away.error, Database::noConnectionText());
        QCOMPARE(away.rows->rowCount(), 0);
        QVERIFY(ts.db().exec("pragma wal_checkpoint(truncate)").ok());
        QVERIFY(QFile::copy(real, info.file));
        thread.fillReport(ReportKind::Pending, all);
        QTRY_COMPARE(filled.size(), 2);
        const auto back = filled.at(1).at(0).value<ReportAnswer>();
        QVERIFY2(back.error.isEmpty(), qPrintable(back.error));
        QCOMPARE(back.rows->rowCount(), 2);
        return;
    }
    ReportWorkerThread thread(info, ts.station().limits(), nullptr);
    QSignalSpy filled(thread.worker(), &ReportWorker::reportFilled);
    thread.fillReport(ReportKind::Pending, all);
    QTRY_COMPARE(filled.size(), 1);
    QCOMPARE(filled.at(0).at(0).value<ReportAnswer>().rows->rowCount(), 2);
    // The server ends the worker's session, as a restart does; the next request opens a new one.
    auto ended = ts.db().exec("select pg_terminate_backend(pid) from pg_stat_activity "
                              "where datname = current_database() and pid <> pg_backend_pid()");
    QVERIFY2(ended.ok(), qPrintable(ended.error()));
    thread.fillReport(ReportKind::Pending, all);
    QTRY_COMPARE(filled.size(), 2);
    const auto back = filled.at(1).at(0).value<ReportAnswer>();
    QVERIFY2(back.error.isEmpty(), qPrintable(back.error));
    QCOMPARE(back.rows->rowCount(), 2);
}

PARLOWEN_TEST_MAIN(TestReportWorker)
#include "tst_reportworker.moc"
