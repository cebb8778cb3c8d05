/*
 * Runs the control program's announce command through runCtl against a throwaway program folder
 * and settings store, then checks its exit code, standard output and standard error. Each test
 * builds a Folder whose vs/<language>/ holds a few empty clip files, so a listing marks those as
 * "ok" and every other clip as "missing". Templates come from the stored settings (VoiceFormat1,
 * then VoiceFormat2) or from --template; --list prints the clips an announcement would use instead
 * of playing them, and --json prints that list as an array. Usage mistakes end with exit code 2
 * and a message on standard error.
 */
#include "common/testsupport.h"
#include "core/settings.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

namespace {

// A program folder with a few clips of each language and a settings store of its own.
struct Folder {
    // home is the program folder; settingsDir is a separate Settings store, and each Folder gets
    // fresh ones, so templates stored by one test are not read by another.
    QTemporaryDir home;
    QTemporaryDir settingsDir;

    Folder() {
        // The files are made empty: they count as present for --list, yet playsWithoutAudio shows
        // they cannot be played.
        for (const char* clip : {"english/ding.wav", "english/token.wav", "english/a.wav", "english/15.wav",
                                 "hindi/ding.wav", "hindi/21.wav"}) {
            const QString file = home.path() + QStringLiteral("/vs/") + QString::fromLatin1(clip);
            // mkpath makes vs/<language>/ first, because opening a file for writing does not
            // create missing folders.
            QDir().mkpath(QFileInfo(file).path());
            QFile f(file);
            // Opening for writing creates the zero-length file; nothing is written to it.
            f.open(QIODevice::WriteOnly);
        }
    }

    // Every run names the announce command with this folder's home and settings, so the control
    // program reads only this test's clips and templates; the test's own options follow.
    QStringList args(const QStringList& more) const {
        return QStringList{QStringLiteral("announce"), QStringLiteral("--home"), home.path(),
                           QStringLiteral("--settings"), settingsDir.path()} +
               more;
    }
    // The full path the control program is expected to print for a name such as
    // "english/ding.wav".
    QString clip(const QString& name) const { return home.path() + QStringLiteral("/vs/") + name; }
};

} // namespace

class TestCtlAnnounce : public QObject {
    Q_OBJECT

private slots:
    void listsStoredTemplatesInOrder();
    void listsOneTemplateWithForcedFormat();
    void jsonList();
    void nothingStored();
    void playsWithoutAudio();
    void usageErrors_data();
    void usageErrors();
    void clipWordsAreNamesNeverPaths_data();
    void clipWordsAreNamesNeverPaths();
};

// Each row has a template containing one word that is a path, the expected exit code, and the word
// the error must quote; the last row is the contrast, where "ding.wav" is accepted and the run
// exits 0.
void TestCtlAnnounce::clipWordsAreNamesNeverPaths_data() {
    QTest::addColumn<QString>("voiceTemplate");
    QTest::addColumn<bool>("stored"); // the station's own template rather than --template
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("word");
    QTest::newRow("parent folders") << "english|../../../trav" << false << 2 << "../../../trav";
    QTest::newRow("absolute path") << "english|ding|/tmp/trav" << false << 2 << "/tmp/trav";
    QTest::newRow("backslash") << "english|..\\trav" << false << 2 << "..\\trav";
    QTest::newRow("dots alone") << "english|.." << false << 2 << "..";
    QTest::newRow("language folder outside") << "../english|ding" << false << 2 << "../english";
    // The same bad word in a stored template ends with exit code 3 rather than the 2 of a
    // --template word.
    QTest::newRow("stored template") << "english|ding|../../../trav" << true << 3 << "../../../trav";
    // A dot inside a word is not enough to refuse it, so no word is quoted and the listing
    // succeeds.
    QTest::newRow("a plain name with a dot") << "english|ding.wav|token" << false << 0 << "";
}

void TestCtlAnnounce::clipWordsAreNamesNeverPaths() {
    // Clip words are names inside the language folder: a word that is a path is refused before any clip is
    // looked for, and nothing outside vs/<language>/ is ever listed as present.
    QFETCH(QString, voiceTemplate);
    QFETCH(bool, stored);
    QFETCH(int, exitCode);
    QFETCH(QString, word);
    Folder f;
    // A clip three folders above the language folder, where the parent-folder word would find it.
    QFile outside(f.home.path() + QStringLiteral("/../../trav.wav"));
    // The file is made only when nothing is there already, and madeOutside remembers that, so only
    // a file this test created is removed.
    const bool madeOutside = !QFileInfo::exists(outside.fileName()) && outside.open(QIODevice::WriteOnly);
    outside.close();
    QStringList more{QStringLiteral("--token"), QStringLiteral("A15"), QStringLiteral("--counter"), QStringLiteral("3"),
                     QStringLiteral("--list")};
    if (stored) {
        // The Settings object lives only in this block, so it is gone before the control program
        // reads the same folder.
        Settings settings(f.settingsDir.path());
        settings.save(keys::VoiceFormat1, voiceTemplate);
    } else {
        more << QStringLiteral("--template") << voiceTemplate;
    }
    const CtlRun run = runCtl(f.args(more));
    // Removed before any check, since a failing QCOMPARE returns from the test and would leave the
    // file behind.
    if (madeOutside)
        QFile::remove(outside.fileName());
    QCOMPARE(run.exitCode, exitCode);
    if (exitCode == 0) {
        QVERIFY2(run.out.contains(f.clip(QStringLiteral("english/ding.wav"))), qPrintable(run.out));
        return;
    }
    // A refused word stops the run before anything is listed, so standard output stays empty.
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.contains(QStringLiteral("The voice template word \"%1\" is not a clip name").arg(word)),
             qPrintable(run.err));
    // The outside clip must never be named, showing the refusal came before any file was looked
    // for.
    QVERIFY2(!run.err.contains(QStringLiteral("trav.wav")), qPrintable(run.err));
}

// Both stored templates are expanded in order. Token A15 gives the clips "a" and "15" for "*",
// counter "Room 3" gives "3" for "#": english yields ding, token, a, 15, please, roomno, 3 and
// hindi yields ding, a, 15, go.
void TestCtlAnnounce::listsStoredTemplatesInOrder() {
    Folder f;
    {
        Settings settings(f.settingsDir.path());
        settings.save(keys::VoiceFormat1, QStringLiteral("english|ding|token|*|please|roomno|#"));
        settings.save(keys::VoiceFormat2, QStringLiteral("hindi|ding|*|go"));
    }
    const CtlRun run = runCtl(f.args({"--token", "A15", "--counter", "Room 3", "--list"}));
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QStringList expected = {
        "ok       " + f.clip("english/ding.wav"),   "ok       " + f.clip("english/token.wav"),
        "ok       " + f.clip("english/a.wav"),      "ok       " + f.clip("english/15.wav"),
        "missing  " + f.clip("english/please.wav"), "missing  " + f.clip("english/roomno.wav"),
        "missing  " + f.clip("english/3.wav"),      "ok       " + f.clip("hindi/ding.wav"),
        "missing  " + f.clip("hindi/a.wav"),        "missing  " + f.clip("hindi/15.wav"),
        "missing  " + f.clip("hindi/go.wav"),
    };
    QCOMPARE(run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
    // The summary counts all 11 listed clips, of which please, roomno, 3, hindi a, hindi 15 and go
    // are the 6 missing.
    QVERIFY2(run.err.contains("11 clips, 6 missing"), qPrintable(run.err));
}

// With --format 2 the token's number 21 stays one clip "21" even under english, and counter
// "Counter 7" gives "7" for "#".
void TestCtlAnnounce::listsOneTemplateWithForcedFormat() {
    Folder f;
    const CtlRun second = runCtl(
        f.args({"--token", "B21", "--counter", "Counter 7", "--template", "english|*|#", "--format", "2", "--list"}));
    QVERIFY2(second.exitCode == 0, qPrintable(second.err));
    QCOMPARE(second.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{"missing  " + f.clip("english/b.wav"), "missing  " + f.clip("english/21.wav"),
                          "missing  " + f.clip("english/7.wav")}));

    // Without a forced format the language word decides: "english" builds 21 from 20 and 1.
    const CtlRun first = runCtl(f.args({"--token", "B21", "--counter", "7", "--template", "english|*", "--list"}));
    QCOMPARE(first.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{"missing  " + f.clip("english/b.wav"), "missing  " + f.clip("english/20.wav"),
                          "missing  " + f.clip("english/1.wav")}));
}

// Token "21" has no letter, so "hindi|ding|*|go" lists ding, 21 and go; hindi/21.wav exists in the
// Folder, go.wav does not, and each entry carries "file" and "exists".
void TestCtlAnnounce::jsonList() {
    Folder f;
    const CtlRun run =
        runCtl(f.args({"--token", "21", "--counter", "", "--template", "hindi|ding|*|go", "--list", "--json"}));
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QJsonArray list = QJsonDocument::fromJson(run.out.toUtf8()).array();
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.at(0).toObject().value("file").toString(), f.clip("hindi/ding.wav"));
    QCOMPARE(list.at(1).toObject().value("exists").toBool(), true);
    QCOMPARE(list.at(2).toObject().value("exists").toBool(), false);
}

// With no stored template and none given, nothing is listed, the run still exits 0 and the reason
// goes to standard error.
void TestCtlAnnounce::nothingStored() {
    Folder f;
    const CtlRun run = runCtl(f.args({"--token", "A1", "--counter", "1", "--list"}));
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains("No voice template is stored"), qPrintable(run.err));
}

void TestCtlAnnounce::playsWithoutAudio() {
    // Missing clips are skipped and named; present ones (empty files here) cannot be played and are named too.
    Folder f;
    // The template has no "*" or "#", so only ding (present but empty) and please (missing) are
    // tried; neither failure changes the exit code.
    const CtlRun run = runCtl(f.args({"--token", "A1", "--counter", "1", "--template", "english|ding|please"}));
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.err.contains("not a playable WAV clip " + f.clip("english/ding.wav")), qPrintable(run.err));
    QVERIFY2(run.err.contains("missing clip " + f.clip("english/please.wav")), qPrintable(run.err));
}

void TestCtlAnnounce::usageErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("no token") << QStringList{"--counter", "1"} << "announce needs --token TEXT";
    QTest::newRow("no counter") << QStringList{"--token", "A1"} << "announce needs --counter TEXT";
    // --format accepts only 1 or 2.
    QTest::newRow("bad format") << QStringList{"--token", "A1", "--counter", "1", "--format", "3"}
                                << "--format needs 1 or 2";
}

void TestCtlAnnounce::usageErrors() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    Folder f;
    // home and settings are always passed, so only the options in the row can cause the error.
    const CtlRun run = runCtl(f.args(arguments));
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
}

QTEST_GUILESS_MAIN(TestCtlAnnounce)
#include "tst_ctlannounce.moc"
