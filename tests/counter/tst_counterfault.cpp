// The counter console and the kiosk meeting database faults as a hall meets them: a server restart in the
// middle of a working day (the console's first Next after it works without a new log-in, meanwhile the screen
// says plainly that it waits), a kiosk touch while the server is away (a plain sentence, nothing stored twice),
// and another station holding the database during a Next (the window keeps painting).

#include "common/screentest.h"
#include "common/testsupport.h"
#include "common/waitingtickets.h"
#include "core/settings.h"
#include "core/ui/gridview.h"
#include "counter/counteralerts.h"
#include "counter/ui/counterpanel.h"
#include "counter/ui/frmcalladmin.h"
#include "ticketing/ticketprinter.h"
#include "ticketing/ui/frmticket.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

namespace {

QString label(QWidget* screen, const char* name) {
    return child<QLabel>(screen, name)->text();
}

QString tabText(QWidget* screen, int tab) {
    return child<QTabWidget>(screen, "SSTab1")->tabText(tab);
}

// No message a person reads carries driver text, statements or the driver's "()" codes.
void checkPlain(const QStringList& texts) {
    for (const QString& text : texts) {
        QVERIFY2(!text.contains(QLatin1Char('(')) && !text.contains(QLatin1Char(')')), qPrintable(text));
        for (const char* raw :
             {"ERROR", "FATAL", "LINE", "server closed", "select", "insert", "update", "QPSQL", "connection to server"})
            QVERIFY2(!text.contains(QLatin1String(raw)), qPrintable(text));
    }
}

// Another station holding the database: an exclusive transaction on the embedded file, a lock on the tables a
// Next touches on the server.
class DatabaseHolder final {
public:
    explicit DatabaseHolder(const ConnectionInfo& info) {
        auto opened = Database::open(info);
        if (!opened)
            qFatal("%s", qPrintable(opened.error()));
        m_db = std::move(opened).value();
        const bool sqlite = m_db->backend() == Backend::Sqlite;
        if (!m_db->exec(sqlite ? QStringLiteral("begin exclusive") : QStringLiteral("begin")))
            qFatal("cannot begin");
        if (!sqlite && !m_db->exec(QStringLiteral("lock table tblTicket, tblCall in access exclusive mode")))
            qFatal("cannot lock");
    }
    ~DatabaseHolder() { (void)m_db->exec(QStringLiteral("rollback")); }

private:
    std::shared_ptr<Database> m_db;
};

} // namespace

class TestCounterFault final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void consoleNextAfterServerRestart();
    void kioskTouchWhileServerAway();
    void busyDatabaseKeepsTheConsolePainting();

private:
    frmCallAdmin* openConsole();
    void settle(CounterPanel& panel);
    qint64 count(const QString& sql);

    std::unique_ptr<TestStation> m_t;
    qint64 m_service = 0;
    qint64 m_counter = 0;
};

void TestCounterFault::init() {
    CounterAlerts::reset();
    m_t = std::make_unique<TestStation>();
    Database& db = m_t->db();
    const qint64 dept = addDept(db, "Clinic");
    m_service = addService(db, dept, "General", "A");
    m_counter = addCounter(db, m_service, "Room 1", "Counter 1", "room1", "1234");
    for (int n = 1; n <= 15; ++n) {
        WaitingTicket w;
        w.service = m_service;
        w.number = n;
        w.prefix = "A";
        addTicket(db, w);
    }
    // A counter operator's log-in.
    StationValues& v = m_t->station().values();
    v.isAdmin = false;
    v.counterId = qint32(m_counter);
    v.counterServiceId = qint32(m_service);
}

void TestCounterFault::cleanup() {
    // Windows without an owner are deleted; a deletion may take owned windows with it.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows << w;
    for (const QPointer<QWidget>& w : windows) {
        if (w && !w->parentWidget())
            delete w.data();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_t.reset();
}

frmCallAdmin* TestCounterFault::openConsole() {
    auto* console = new frmCallAdmin(m_t->station());
    console->show();
    settle(console->panel());
    return console;
}

void TestCounterFault::settle(CounterPanel& panel) {
    QTRY_VERIFY_WITH_TIMEOUT(panel.idle(), 30000);
}

qint64 TestCounterFault::count(const QString& sql) {
    if (!m_t->station().openConnection())
        return -1;
    return countOf(m_t->db(), sql);
}

void TestCounterFault::consoleNextAfterServerRestart() {
    if (testServerDir().isEmpty())
        QSKIP("needs the PostgreSQL test server's folder (PARLOWEN_TEST_PGDIR)");
    frmCallAdmin* console = openConsole();
    CounterPanel& panel = console->panel();
    auto* next = child<QPushButton>(console, "cmdNext");
    next->click();
    settle(panel);
    QCOMPARE(label(console, "lblToken"), QString("A1"));
    child<QTabWidget>(console, "SSTab1")->setCurrentIndex(CounterPanel::PendingTab);
    settle(panel);
    QCOMPARE(tabText(console, CounterPanel::PendingTab), QString("Pending : 14"));
    m_t->prompt().clear();

    // The server goes away (a fast stop ends every connection) and stays away for a while.
    ServerBack server;
    m_t->station().db()->handle().close();
    QVERIFY(server.stop(QStringLiteral("fast")));
    // The operator refreshes meanwhile: the window says plainly that it waits, the counts stay as last read.
    panel.worker().setRequestWaitMs(1500);
    child<QPushButton>(console, "cmdRefresh")->click();
    QTRY_COMPARE_WITH_TIMEOUT(label(console, "lblDbState"), QString("Waiting for the database…"), 10000);
    QVERIFY(child<QLabel>(console, "lblDbState")->isVisibleTo(console));
    settle(panel);
    QCOMPARE(tabText(console, CounterPanel::PendingTab), QString("Pending : 14"));
    QCOMPARE(label(console, "lblToken"), QString("A1"));
    QCOMPARE(m_t->prompt().shown.size(), 1);
    QVERIFY(m_t->prompt().last().startsWith(QLatin1String("Refresh could not be completed")));
    checkPlain(m_t->prompt().texts());
    QTest::qWait(2000);

    // The server is back: the first Next works on a fresh connection of the console's own, no new log-in.
    QVERIFY(server.start());
    m_t->prompt().clear();
    QTRY_VERIFY_WITH_TIMEOUT(next->isEnabled(), 10000);
    next->click();
    settle(panel);
    QVERIFY2(m_t->prompt().shown.isEmpty(), qPrintable(m_t->prompt().texts().join('\n')));
    QCOMPARE(label(console, "lblToken"), QString("A2"));
    QCOMPARE(label(console, "lblStatus"), QString("Calling"));
    QTRY_VERIFY(child<QLabel>(console, "lblDbState")->text().isEmpty());
    QCOMPARE(count("select count(*) from tblCall"), qint64(2));
    QCOMPARE(count("select count(*) from tblTicket where call = '0'"), qint64(13));
}

void TestCounterFault::kioskTouchWhileServerAway() {
    if (testServerDir().isEmpty())
        QSKIP("needs the PostgreSQL test server's folder (PARLOWEN_TEST_PGDIR)");
    m_t->station().settings().save(keys::DefaultDept, "Clinic");
    auto* kiosk = new frmTicket(m_t->station());
    kiosk->setPrinter(nullptr);
    kiosk->show();
    auto* fg = child<GridView>(kiosk, "FG");
    const qint64 before = count("select count(*) from tblTicket");

    ServerBack server;
    m_t->station().db()->handle().close();
    QVERIFY(server.stop(QStringLiteral("fast")));
    const QPoint entry = fg->cellRect(1, 1).center();
    QTest::mouseClick(fg->viewport(), Qt::LeftButton, {}, entry);
    // A second touch while the first is served is no second request.
    QTest::mouseClick(fg->viewport(), Qt::LeftButton, {}, entry);
    QTRY_VERIFY_WITH_TIMEOUT(kiosk->idle(), 20000);
    QCOMPARE(label(kiosk, "lblToken"), frmTicket::unavailableText());
    QVERIFY(child<QLabel>(kiosk, "lblToken")->isVisible());
    QVERIFY(m_t->prompt().shown.isEmpty()); // no box blocks the next visitor
    checkPlain({label(kiosk, "lblToken")});

    // Back again: the failed touch was not stored, and nothing is issued by itself.
    QVERIFY(server.start());
    QTest::qWait(1500);
    QCOMPARE(count("select count(*) from tblTicket"), before);
    QTest::mouseClick(fg->viewport(), Qt::LeftButton, {}, entry);
    QTRY_VERIFY_WITH_TIMEOUT(kiosk->idle(), 20000);
    QVERIFY2(label(kiosk, "lblToken").startsWith(QString("Your token: A16\n")), qPrintable(label(kiosk, "lblToken")));
    QCOMPARE(count("select count(*) from tblTicket"), before + 1);
    QCOMPARE(count("select count(*) from tblTicket where no_abr = 'A16'"), qint64(1));
}

void TestCounterFault::busyDatabaseKeepsTheConsolePainting() {
    frmCallAdmin* console = openConsole();
    CounterPanel& panel = console->panel();
    auto* next = child<QPushButton>(console, "cmdNext");
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    connect(&timer, &QTimer::timeout, this, [&ticks]() { ++ticks; });
    {
        DatabaseHolder holder(m_t->station().ownConnectionInfo());
        timer.start();
        next->click();
        // The request waits for the other station; its button shows it, a second press is not a second call.
        QVERIFY(!next->isEnabled());
        QVERIFY(next->property("busy").toBool());
        panel.nextAction();
        QTest::qWait(1500);
        QVERIFY(!panel.idle());
        // The window went on with its timers while the worker waited.
        QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
    }
    settle(panel);
    QCOMPARE(label(console, "lblToken"), QString("A1"));
    QCOMPARE(count("select count(*) from tblCall"), qint64(1));
    QVERIFY(m_t->prompt().shown.isEmpty());
}

PARLOWEN_GUI_TEST_MAIN(TestCounterFault)
#include "tst_counterfault.moc"
