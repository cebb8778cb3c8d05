#include "common/testsupport.h"
#include "common/waitingtickets.h"
#include "core/settings.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

// F4 to F7 pressed in another program act on a counter's call console: the console runs as its own process
// on a private X server (Xvfb), another program holds F6, and xdotool presses the keys.
class TestHotKeysE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void keysFromAnotherProgram();

private:
    QProcess* start(const QStringList& args);
    bool waitFor(QProcess* process, const QString& text, int timeoutMs = 20000);
    int xdotool(const QStringList& args);

    QProcess m_xvfb;
    QString m_display;
    QList<QProcess*> m_clients;
};

void TestHotKeysE2e::initTestCase() {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty())
        QSKIP("Xvfb is not installed: the global hot key test needs an X server of its own (apt-get install xvfb)");
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        QSKIP("xdotool is not installed: the global hot key test presses keys with it (apt-get install xdotool)");
    // Xvfb picks a free display itself and writes its number once it accepts clients.
    m_xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    QVERIFY(m_xvfb.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(m_xvfb.canReadLine() || m_xvfb.state() != QProcess::Running, 20000);
    const QString number = QString::fromLatin1(m_xvfb.readLine()).trimmed();
    QVERIFY2(!number.isEmpty(), "Xvfb did not start");
    m_display = ":" + number;
}

void TestHotKeysE2e::cleanupTestCase() {
    for (QProcess* p : m_clients) {
        p->kill();
        p->waitForFinished();
        delete p;
    }
    if (m_xvfb.state() == QProcess::Running) {
        m_xvfb.terminate();
        m_xvfb.waitForFinished();
    }
}

QProcess* TestHotKeysE2e::start(const QStringList& args) {
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", m_display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::SeparateChannels);
    p->start(QCoreApplication::applicationDirPath() + "/consolestation", args);
    m_clients << p;
    return p;
}

bool TestHotKeysE2e::waitFor(QProcess* process, const QString& text, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    QString seen;
    while (!deadline.hasExpired()) {
        if (process->waitForReadyRead(100))
            seen += QString::fromUtf8(process->readAllStandardOutput());
        if (seen.contains(text)) {
            process->setProperty("seen", process->property("seen").toString() + seen);
            return true;
        }
        if (process->state() != QProcess::Running)
            break;
    }
    process->setProperty("seen", process->property("seen").toString() + seen);
    qWarning("Waited for %s; got:\n%s\n%s", qPrintable(text), qPrintable(seen),
             qPrintable(QString::fromUtf8(process->readAllStandardError())));
    return false;
}

int TestHotKeysE2e::xdotool(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", m_display);
    p.setProcessEnvironment(env);
    p.start("xdotool", args);
    p.waitForFinished(10000);
    return p.exitCode();
}

void TestHotKeysE2e::keysFromAnotherProgram() {
    TestStation t;
    Database& db = t.db();
    const qint64 dept = addDept(db, "Clinic");
    const qint64 general = addService(db, dept, "General", "A");
    addCounter(db, general, "Room 1", "Counter 1", "room1", "1234");
    // Tickets of today's real date: the console process runs on the system clock.
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    for (int n = 1; n <= 5; ++n) {
        WaitingTicket w;
        w.service = general;
        w.number = n;
        w.prefix = "A";
        w.day = today;
        w.time = "00:00:00";
        addTicket(db, w);
    }
    // The station signs on by itself as the remembered counter, with "Register Shortcuts" ticked.
    Settings settings(t.settingsDir());
    settings.save(keys::LoginRemember, "1");
    settings.save(keys::LoginType, "optCounter");
    settings.save(keys::LoginName, "room1");
    settings.save(keys::LoginPassword, "1234");
    settings.save(keys::LoginCounter, "Room 1");
    settings.save(keys::DisplayAuto, "1");
    settings.save(keys::ShortcutConsole, "1");

    // Another program holds F6 first and has the focus.
    QProcess* other = start({"--hold", "F6"});
    QVERIFY(waitFor(other, "HOLDING"));
    const QString otherWindow = other->property("seen").toString().section("HOLDING ", 1).section('\n', 0, 0).trimmed();

    QProcess* console = start({t.home(), t.settingsDir()});
    QVERIFY(waitFor(console, "CONSOLE"));
    const QString said = console->property("seen").toString();
    const QString f6 = "MESSAGE: Can not register all or one of the hotkeys F6 ... Try other keys this key is already "
                       "registered by some other running applications.";
    QCOMPARE(said.count("MESSAGE:"), 1);
    QVERIFY2(said.contains(f6), qPrintable(said));

    QCOMPARE(xdotool({"windowfocus", "--sync", otherWindow}), 0);
    auto calls = [&]() { return countOf(db, "select count(*) from tblCall"); };
    QCOMPARE(calls(), 0);
    QCOMPARE(xdotool({"key", "F4"}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(calls(), 1, 20000);
    // Twice in a row: two Next cycles, whatever the button's lock.
    QCOMPARE(xdotool({"key", "F4", "F4"}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(calls(), 3, 20000);
    QCOMPARE(countOf(db, "select count(*) from tblTicket where call = '1' and attended > 0"), 3);
    // Num Lock on: the key still reaches the console.
    QCOMPARE(xdotool({"key", "Num_Lock"}), 0);
    QCOMPARE(xdotool({"key", "F4"}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(calls(), 4, 20000);
    QCOMPARE(xdotool({"key", "Num_Lock"}), 0);
    // And while the console itself has the focus.
    QProcess search;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", m_display);
    search.setProcessEnvironment(env);
    search.start("xdotool", {"search", "--onlyvisible", "--class", "consolestation"});
    QVERIFY(search.waitForFinished(10000));
    QStringList consoleWindows = QString::fromLatin1(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    consoleWindows.removeAll(otherWindow); // the other program is a window of the same class
    QVERIFY(!consoleWindows.isEmpty());
    QCOMPARE(xdotool({"windowfocus", "--sync", consoleWindows.constLast()}), 0);
    QCOMPARE(xdotool({"key", "F4"}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(calls(), 5, 20000);
}

PARLOWEN_TEST_MAIN(TestHotKeysE2e)
#include "tst_hotkeyse2e.moc"
