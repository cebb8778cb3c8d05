/*
 * Tests the parlowen-voice announcer program in two ways: in-process, where a frmVoice window
 * drives a CallAnnouncer that reads calls from a CallFeed over the test station's database and
 * speaks through a RecordingSound; and as a separate process started from PARLOWEN_BIN. The
 * process tests feed calls into tblCall while the program runs and read what it prints. They also
 * check that a lock file in the settings folder lets only one announcer run per station.
 */
#include "common/testsupport.h"
#include "display/announcer.h"
#include "display/callannouncer.h"
#include "display/ui/frmvoice.h"
#include "displaydata.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

namespace {
class RecordingSound final : public Sound {
public:
    // completeBaseName drops the folder and the extension, so a path such as sounds/ding.wav is
    // recorded as "ding". This lets the test compare the spoken sequence by name.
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
};

void TestVoiceProgram::windowSwitchAndSpokenList() {
    TestStation t;
    Settings& settings = t.station().settings();
    settings.save(keys::VoiceFormat1, "english|ding|*|#");
    RecordingSound sound;
    Announcer announcer(t.home(), settings, sound);
    CallFeed feed(t.station().connection(), CallFeed::Mode::Instant);
    QVERIFY(feed.start());
    CallAnnouncer calls(feed, t.clock(), announcer, CounterFilter());
    frmVoice window(settings, calls);
    window.show();
    QCOMPARE(window.windowTitle(), QString("Parlowen Voice"));
    auto* announce = window.findChild<QCheckBox*>("chkAnnounce");
    QCOMPARE(announce->text(), QString("Announce calls"));
    // A1 is collected while the box is unchecked, so nothing must play. Only A2, added after the
    // click, reaches the spoken list.
    QVERIFY(!announce->isChecked()); // off by default: only the stations that should speak do
    addCall(t.db(), 1, "A1", "Room 1");
    calls.collect();
    QVERIFY(sound.played.isEmpty());
    announce->click();
    QCOMPARE(settings.get(keys::AnnounceCalls), QString("1"));
    addCall(t.db(), 1, "A2", "Room 1");
    QTRY_COMPARE(window.findChild<QListWidget*>("lstSpoken")->count(), 1);
    QVERIFY(window.findChild<QListWidget*>("lstSpoken")->item(0)->text().contains("A2"));
    // The chime comes first, then the token's characters in lower case, then the counter's number.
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
    // A single insert could land before the program has read its starting mark and so go unspoken.
    // Inserting a newer call every 100 ms (tickAuto rises with n) until the program exits ensures
    // one arrives after that mark. With --once the program then exits, and the loop ends;
    // otherwise it stops after 198 calls.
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
    // Either the program has already exited inside the loop, or it gets up to 20 s more to finish.
    QVERIFY(voice.state() == QProcess::NotRunning || voice.waitForFinished(20000));
    QCOMPARE(voice.exitCode(), 0);
    const QString said = QString::fromUtf8(voice.readAllStandardOutput());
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
    // The second start must come only once the first holds the lock, or both could start as
    // announcers.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QDir(t.settingsDir()).filePath("parlowen-voice.lock")), 20000);
    QProcess second;
    second.start(program, arguments);
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitCode(), 0);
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
        // An unreadable or missing lock gives 0, which never equals a process id, so the QTRY
        // comparison keeps retrying until the third process has written its own id.
        return lock.open(QIODevice::ReadOnly) ? lock.readLine().trimmed().toLongLong() : qint64(0);
    };
    QTRY_COMPARE_WITH_TIMEOUT(holder(), third.processId(), 20000);
    QCOMPARE(third.state(), QProcess::Running);
    third.kill();
    QVERIFY(third.waitForFinished(20000));
}

PARLOWEN_GUI_TEST_MAIN(TestVoiceProgram)

#include "tst_voiceprogram.moc"
