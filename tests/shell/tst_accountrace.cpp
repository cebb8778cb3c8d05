#include "common/testsupport.h"
#include "common/waitingtickets.h"

#include "shell/useraccounts.h"

#include <QProcess>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

// Two stations removing different administrator accounts at the same moment.
class TestAccountRace : public QObject {
    Q_OBJECT

private slots:
    void lastAccountSurvivesTwoStations();
};

void TestAccountRace::lastAccountSurvivesTwoStations() {
    TestStation t;
    UserAccounts accounts(t.db());
    const qint64 a = *accounts.add(QStringLiteral("first"), QStringLiteral("pw"), QStringLiteral("Admin"));
    const qint64 b = *accounts.add(QStringLiteral("second"), QStringLiteral("pw"), QStringLiteral("Admin"));

    // On the server, a third session holds both rows while the two stations start their deletes, so both
    // have begun before either finishes: the moment a check and a delete that are not one step both pass.
    std::unique_ptr<Station> holder;
    const bool server = backendUnderTest() == Backend::Postgres;
    if (server) {
        holder = t.otherStation();
        QVERIFY(holder->db()->handle().transaction());
        QVERIFY(holder->db()->select(QStringLiteral("select userAuto from tbluser for update")).ok());
    }
    const QString worker = QCoreApplication::applicationDirPath() + QStringLiteral("/accountremover");
    QProcess first;
    QProcess second;
    first.start(worker, {t.home(), t.settingsDir(), QString::number(a)});
    second.start(worker, {t.home(), t.settingsDir(), QString::number(b)});
    if (server) {
        // Watched from outside the holding transaction, which would see one snapshot of the activity only.
        QTRY_COMPARE_WITH_TIMEOUT(countOf(t.db(),
                                          "select count(*) from pg_stat_activity where datname = current_database() "
                                          "and wait_event_type = 'Lock'"),
                                  2, 30000);
        QVERIFY(holder->db()->handle().commit());
    }
    QVERIFY(first.waitForFinished(60000));
    QVERIFY(second.waitForFinished(60000));
    QCOMPARE(first.exitCode(), 0);
    QCOMPARE(second.exitCode(), 0);
    const QString outcomes = QString::fromUtf8(first.readAllStandardOutput() + second.readAllStandardOutput());
    QCOMPARE(outcomes.count(QStringLiteral("removed")), 1);
    QCOMPARE(outcomes.count(QStringLiteral("kept")), 1);
    QCOMPARE(countOf(t.db(), "select count(*) from tbluser"), 1);
}

PARLOWEN_TEST_MAIN(TestAccountRace)
#include "tst_accountrace.moc"
