/*
 * Runs a headless Chromium through a Python script against a live parlowen-web, to check that a
 * ticket page and the board pick up a call without a reload. The test issues one ticket on a fresh
 * station and starts the server on a free local port. It then hands the script both page
 * addresses, the token A1 it should see and, after --, the parlowenctl command that makes the
 * call. The script's exit code decides the outcome: 0 passes and 77 skips.
 */
#include "common/testsupport.h"
#include "core/settings.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

// A real browser (Debian's chromium, headless, through chromedriver and selenium) on a ticket page and the
// board of a running parlowen-web: parlowenctl next makes the call and the pages show it without a reload.
class TestWebBrowser : public QObject {
    Q_OBJECT

private slots:
    void browserSeesTheCall();
};

void TestWebBrowser::browserSeesTheCall() {
    // Skips when chromedriver, or both of the usual Chromium paths, are absent.
    if (!QFileInfo::exists("/usr/bin/chromedriver") ||
        (!QFileInfo::exists("/usr/bin/chromium") && !QFileInfo::exists("/usr/bin/chromium-browser")))
        QSKIP("chromium and chromedriver are not installed");
    TestStation t;
    const qint64 dept = addDept(t.db(), "General");
    const qint64 service = addService(t.db(), dept, "Consultation", "A", 1, 999);
    addCounter(t.db(), service, "Counter 1", "Room 3");
    const QStringList common{"--home", t.home(), "--settings", t.settingsDir(), "--now", "2026-03-02 09:00"};
    const CtlRun issued = runCtl(QStringList{"issue", "--service", "Consultation", "--json"} + common);
    QVERIFY2(issued.exitCode == 0, qPrintable(issued.err));
    const QString code = QJsonDocument::fromJson(issued.out.toUtf8()).object().value("code").toString();

    // The probe is closed before the server starts, so the server can bind the port the system
    // chose.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(qEnvironmentVariable("PARLOWEN_BIN") + "/parlowen-web",
                 common + QStringList{"--listen", QStringLiteral("127.0.0.1:%1").arg(port)});
    // Only some first output is awaited here; its text is not checked.
    QVERIFY(server.waitForReadyRead(20000));

    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    QProcess browser;
    browser.setProcessChannelMode(QProcess::ForwardedChannels);
    browser.start("/usr/bin/python3", QStringList{BROWSER_SCRIPT, base + "/t/" + code, base + "/board", "A1", "--",
                                                  ctlPath(), "next", "--counter", "Counter 1"} +
                                          common);
    // The browser run may take up to two minutes. The server is stopped before the exit code is
    // looked at.
    QVERIFY(browser.waitForFinished(120000));
    server.kill();
    server.waitForFinished();
    if (browser.exitCode() == 77)
        QSKIP("chromium or selenium cannot run here");
    QCOMPARE(browser.exitCode(), 0);
}

PARLOWEN_TEST_MAIN(TestWebBrowser)
#include "tst_webbrowser.moc"
