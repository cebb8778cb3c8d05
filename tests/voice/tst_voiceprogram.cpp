/*
 * Tests parlowen-voice in process, with the frmVoice window driving a CallAnnouncer fed by a
 * CallFollower on its own thread and speaking into RecordingSound, and as a separate process
 * started from PARLOWEN_BIN against a TestStation. Process tests add calls to the station's
 * database and read standard output, where a spoken call appears as its token, a tab and its
 * counter. They also check the lock file in the settings folder that allows one announcer per
 * station, ending with the process named by --parent, running without a display server, and which
 * settings make a station speak.
 */
#include "common/testsupport.h"
#include "display/displaycontrol.h"
#include "display/workerthread.h"
#include "displaydata.h"
#include "shell/stationstart.h"
#include "voice/announcer.h"
#include "voice/callannouncer.h"
#include "voice/callfollower.h"
#include "voice/ui/frmvoice.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

namespace {
// Keeps each clip's base name instead of playing it, so a test compares the spoken sequence
// without audio.
class RecordingSound final : public Sound {
public:
    void play(const QString& file) override { played << QFileInfo(file).completeBaseName(); }
    QStringList played;
};
} // namespace

// The announcer program parlowen-voice: its window and its run as a process of its own.
class TestVoiceProgram : public QObject {
    Q_OBJECT

private slots:
    void windowSwitchAndSpokenList();
    void onceSpeaksTheNextCall();
    void oneAnnouncerPerStation();
    void runsWithoutADisplayServer_data();
    void runsWithoutADisplayServer();
    void endsWithTheProgramThatStartedIt();
    void mainWindowNamesItself();
    void announceDefault_data();
    void announceDefault();
};

void TestVoiceProgram::windowSwitchAndSpokenList() {
    TestStation t;
    Settings& settings = t.station().settings();
    settings.save(keys::VoiceFormat1, "english|ding|*|#");
    RecordingSound sound;
    Announcer announcer(t.home(), settings, sound);
    // The follower reads calls from the station's connection on its own thread; arrived feeds
    // CallAnnouncer::receive, and followChanged lets the announcer switch the follower's following
    // on and off.
    WorkerThread<CallFollower> follower("follower", t.station().connection(), t.clock());
    CallAnnouncer calls(announcer, CounterFilter());
    connect(follower.worker(), &CallFollower::arrived, &calls, &CallAnnouncer::receive);
    connect(&calls, &CallAnnouncer::followChanged, follower.worker(), &CallFollower::follow);
    follower.start();
    frmVoice window(settings, calls);
    window.show();
    QCOMPARE(window.windowTitle(), QString("Parlowen Voice"));
    auto* announce = window.findChild<QCheckBox*>("chkAnnounce");
    QCOMPARE(announce->text(), QString("Announce calls"));
    // Calls made while this box is unchecked are not spoken, as the check after A1 shows.
    QVERIFY(!announce->isChecked()); // off by default: only the stations that should speak do
    addCall(t.db(), 1, "A1", "Room 1");
    QTest::qWait(400);
    QVERIFY(sound.played.isEmpty());
    announce->click();
    QCOMPARE(settings.get(keys::AnnounceCalls), QString("1"));
    QTest::qWait(400); // the follower reads the last call on its thread
    addCall(t.db(), 1, "A2", "Room 1");
    QTRY_COMPARE(window.findChild<QListWidget*>("lstSpoken")->count(), 1);
    QVERIFY(window.findChild<QListWidget*>("lstSpoken")->item(0)->text().contains("A2"));
    // "english|ding|*|#" with token A2 and counter "Room 1" gives ding, then "a" and "2" for the
    // token, then "1" for the counter.
    QCOMPARE(sound.played, QStringList({"ding", "a", "2", "1"}));
    announce->click();
    QCOMPARE(settings.get(keys::AnnounceCalls), QString("0"));
}

void TestVoiceProgram::onceSpeaksTheNextCall() {
    TestStation t;
    addCall(t.db(), 1, "A1", "Room 1"); // before the start: not replayed
    QProcess voice;
    voice.start(qEnvironmentVariable("PARLOWEN_BIN") + "/parlowen-voice",
                {"--home", t.home(), "--settings", t.settingsDir(), "--once", "--no-window"});
    QVERIFY(voice.waitForStarted());
    // The program reads the last call at its start; calls made from then on are spoken.
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    // The moment the program has read the last call is not known, so calls B2, B3 and on are added
    // every 100 ms until the --once run exits, for at most 198 calls.
    for (int n = 2; voice.state() == QProcess::Running && n < 200; ++n) {
        auto added = t.db().insert("tblCall", "callAuto",
                                   {{"servAuto", 3},
                                    {"tikno", QString("B%1").arg(n)},
                                    {"counter", "Room 3"},
                                    {"status1", "0"},
                                    {"tickAuto", n},
                                    {"tickDate", today},
                                    {"drName", ""}});
        QVERIFY2(added.ok(), qPrintable(added.error()));
        voice.waitForFinished(100);
    }
    QVERIFY(voice.state() == QProcess::NotRunning || voice.waitForFinished(20000));
    QCOMPARE(voice.exitCode(), 0);
    const QString said = QString::fromUtf8(voice.readAllStandardOutput());
    // The spoken line starts with a B token and names "Room 3"; A1, made before the start, is
    // never spoken.
    QVERIFY2(said.startsWith("B") && said.contains("\tRoom 3"), qPrintable(said));
    QVERIFY(!said.contains("A1"));
}

void TestVoiceProgram::oneAnnouncerPerStation() {
    // Every log-in starts the announcer; a second one for the same station would speak each call twice.
    TestStation t;
    const QString program = qEnvironmentVariable("PARLOWEN_BIN") + "/parlowen-voice";
    const QStringList arguments{"--home", t.home(), "--settings", t.settingsDir(), "--no-window"};
    QProcess first;
    first.start(program, arguments);
    QVERIFY(first.waitForStarted());
    // The second start waits for the lock, so it is sure to find the first running.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QDir(t.settingsDir()).filePath("parlowen-voice.lock")), 20000);
    QProcess second;
    second.start(program, arguments);
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitCode(), 0);
    // The second exits 0 saying it already runs, and the first keeps running.
    QVERIFY(QString::fromUtf8(second.readAllStandardError()).contains("already runs"));
    QCOMPARE(first.state(), QProcess::Running);
    // Once the first has ended, the next start is the station's announcer again.
    first.kill();
    QVERIFY(first.waitForFinished(20000));
    QProcess third;
    third.start(program, arguments);
    QVERIFY(third.waitForStarted());
    // The lock names the process that holds it.
    auto holder = [&t]() {
        QFile lock(QDir(t.settingsDir()).filePath("parlowen-voice.lock"));
        // An unreadable lock gives 0, which never equals a process id, so the wait goes on.
        return lock.open(QIODevice::ReadOnly) ? lock.readLine().trimmed().toLongLong() : qint64(0);
    };
    QTRY_COMPARE_WITH_TIMEOUT(holder(), third.processId(), 20000);
    QCOMPARE(third.state(), QProcess::Running);
    third.kill();
    QVERIFY(third.waitForFinished(20000));
}

void TestVoiceProgram::runsWithoutADisplayServer_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");
    // Rows: --help must mention --no-window, --version must name the program, and an empty text
    // means the run speaks a call.
    QTest::newRow("--help") << QStringList{"--help"} << "--no-window";
    QTest::newRow("--version") << QStringList{"--version"} << "Parlowen Voice";
    QTest::newRow("--no-window") << QStringList{"--no-window", "--once"} << "";
}

void TestVoiceProgram::runsWithoutADisplayServer() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    // A machine without X or Wayland, and no platform named.
    TestStation t;
    QProcess voice;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removing these leaves Qt with no platform named and no display to reach.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(name);
    voice.setProcessEnvironment(env);
    voice.start(qEnvironmentVariable("PARLOWEN_BIN") + "/parlowen-voice",
                QStringList{"--home", t.home(), "--settings", t.settingsDir()} + arguments);
    QVERIFY(voice.waitForStarted());
    if (said.isEmpty()) {
        // Speaking without a window: it runs until the call it waits for is made.
        QTest::qWait(1500);
        QCOMPARE(voice.state(), QProcess::Running);
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        for (int n = 1; voice.state() == QProcess::Running && n < 100; ++n) {
            addCall(t.db(), 3, QString("C%1").arg(n), "Room 3", today);
            voice.waitForFinished(200);
        }
    }
    QVERIFY(voice.state() == QProcess::NotRunning || voice.waitForFinished(20000));
    QCOMPARE(voice.exitStatus(), QProcess::NormalExit);
    QCOMPARE(voice.exitCode(), 0);
    const QString out = QString::fromUtf8(voice.readAllStandardOutput());
    QVERIFY2(said.isEmpty() ? out.startsWith("C") : out.contains(said), qPrintable(out));
}

void TestVoiceProgram::endsWithTheProgramThatStartedIt() {
    TestStation t;
    // The program that started it: a stand-in process, ended with SIGTERM as a service stop does.
    QProcess parent;
    // sleep 60 runs long enough to outlast the checks, and its process id is passed as --parent.
    parent.start("sleep", {"60"});
    QVERIFY(parent.waitForStarted());
    QProcess voice;
    voice.start(qEnvironmentVariable("PARLOWEN_BIN") + "/parlowen-voice",
                {"--home", t.home(), "--settings", t.settingsDir(), "--no-window", "--parent",
                 QString::number(parent.processId())});
    QVERIFY(voice.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QDir(t.settingsDir()).filePath("parlowen-voice.lock")), 20000);
    // Still running after half a second, so only the parent's end can stop it.
    QVERIFY(!voice.waitForFinished(500));
    parent.terminate();
    QVERIFY(parent.waitForFinished(5000));
    // Once the parent has ended, the announcer must exit by itself within ten seconds with code 0.
    QVERIFY(voice.waitForFinished(10000));
    QCOMPARE(voice.exitCode(), 0);

    // Started on its own (no program named), it keeps running.
    QProcess alone;
    alone.start(qEnvironmentVariable("PARLOWEN_BIN") + "/parlowen-voice",
                {"--home", t.home(), "--settings", t.settingsDir(), "--no-window"});
    QVERIFY(alone.waitForStarted());
    QVERIFY(!alone.waitForFinished(1500));
    alone.terminate();
    QVERIFY(alone.waitForFinished(10000));
}

void TestVoiceProgram::mainWindowNamesItself() {
    // The main window starts the announcer with its own process id, so the announcer ends with it.
    TestStation t;
    // A small shell script under the program's name writes the arguments it got to arguments.txt,
    // which the test reads from home.
    QFile voice(t.home() + "/parlowen-voice");
    QVERIFY(voice.open(QIODevice::WriteOnly));
    voice.write("#!/bin/sh\necho \"$@\" > arguments.txt\n");
    voice.close();
    // The owner's execute bit lets startAnnouncer run the script.
    voice.setPermissions(voice.permissions() | QFileDevice::ExeOwner);
    QVERIFY(stationstart::startAnnouncer(t.home(), t.settingsDir()));
    QFile written(t.home() + "/arguments.txt");
    QTRY_VERIFY(written.exists() && written.size() > 0);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QString arguments = QString::fromUtf8(written.readAll()).trimmed();
    // The last arguments must be --parent and this test process's id.
    QVERIFY2(arguments.endsWith("--parent " + QString::number(QCoreApplication::applicationPid())),
             qPrintable(arguments));
}

void TestVoiceProgram::announceDefault_data() {
    QTest::addColumn<QString>("stored");    // "Announce calls" as stored; empty: never set
    QTest::addColumn<QString>("autoStart"); // Queue/Display/Auto
    QTest::addColumn<bool>("displayRuns");
    QTest::addColumn<bool>("speaks");
    // Never set, and DisplayAuto "0" with no display running: the station stays silent.
    QTest::newRow("fresh station") << ""
                                   << "0" << false << false;
    // DisplayAuto "1" alone makes the station speak.
    QTest::newRow("display starts by itself") << ""
                                              << "1" << false << true;
    QTest::newRow("display runs") << ""
                                  << "0" << true << true;
    // A stored "0" silences the station even where the display starts and runs.
    QTest::newRow("switched off on a display station") << "0"
                                                       << "1" << true << false;
    // A stored "1" speaks with no display at all.
    QTest::newRow("switched on elsewhere") << "1"
                                           << "0" << false << true;
}

void TestVoiceProgram::announceDefault() {
    QFETCH(QString, stored);
    QFETCH(QString, autoStart);
    QFETCH(bool, displayRuns);
    QFETCH(bool, speaks);
    TestStation t;
    Settings& settings = t.station().settings();
    if (!stored.isEmpty())
        settings.save(keys::AnnounceCalls, stored);
    settings.save(keys::DisplayAuto, autoStart);
    DisplayControl control(settings, t.station().values());
    if (displayRuns)
        control.setRunning(true);
    QCOMPARE(DisplayControl::runsOnStation(settings), displayRuns);
    QCOMPARE(announcesCalls(settings), speaks);

    // The announcer program reads the same (a display of this process counts as running for it): it speaks
    // a call made after its start only where it should.
    QProcess voice;
    voice.start(qEnvironmentVariable("PARLOWEN_BIN") + "/parlowen-voice",
                {"--home", t.home(), "--settings", t.settingsDir(), "--no-window"});
    QVERIFY(voice.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QDir(t.settingsDir()).filePath("parlowen-voice.lock")), 20000);
    // The waits give the program time to read the last call before D1 is made, and then to print
    // D1.
    QTest::qWait(1000);
    addCall(t.db(), 3, "D1", "Room 3", QDate::currentDate().toString("yyyy-MM-dd"));
    QTest::qWait(1500);
    voice.terminate();
    QVERIFY(voice.waitForFinished(10000));
    const QString out = QString::fromUtf8(voice.readAllStandardOutput());
    QCOMPARE(out.contains("D1\tRoom 3"), speaks);
    // Cleared again, and runsOnStation must report it stopped.
    control.setRunning(false);
    QVERIFY(!DisplayControl::runsOnStation(settings));
}

PARLOWEN_GUI_TEST_MAIN(TestVoiceProgram)

#include "tst_voiceprogram.moc"
