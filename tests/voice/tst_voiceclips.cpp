/*
 * Runs the voice-clips script, found relative to PARLOWEN_SHARE, on a temporary home and checks
 * with WavInfo each clip it must make for english and hindi: 22050 Hz, mono, 16-bit and a
 * plausible length, with no other files left in the language folders. A second run must keep a
 * file already in place, even one that is not a WAV, and remake only the clip that was removed.
 * Every test is skipped where espeak-ng or sox cannot be found.
 */
#include "voice/announcer.h"
#include "voice/wavinfo.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace parlowen;

namespace {

QString script() {
    return QDir(qEnvironmentVariable("PARLOWEN_SHARE")).filePath(QStringLiteral("../scripts/assets/voice-clips"));
}

// Returns the script's exit code, or -1 when it crashes or has not finished within three minutes;
// when output is given it receives standard output followed by standard error.
int runScript(const QString& home, QString* output = nullptr) {
    QProcess process;
    process.start(script(), {home});
    if (!process.waitForFinished(180000))
        return -1;
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Every clip the number rules and the default templates ask for.
QStringList neededClips() {
    QStringList clips;
    for (int n = 1; n <= 99; ++n)
        clips << QString::number(n);
    clips << "00"
          << "000"
          << "thousand"
          << "million"
          << "billion"
          << "trillion"
          << "-"
          << "ding"
          << "token"
          << "please"
          << "roomno"
          << "go";
    for (char c = 'a'; c <= 'z'; ++c)
        clips << QString(QLatin1Char(c));
    return clips;
}

} // namespace

class TestVoiceClips : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void makesEveryClipOnce();

private:
    QTemporaryDir m_home;
};

void TestVoiceClips::initTestCase() {
    if (QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty())
        QSKIP("espeak-ng and sox make the clips; scripts/install-deps installs them");
    QString output;
    QCOMPARE(runScript(m_home.path(), &output), 0);
    QVERIFY2(output.contains("clips made"), qPrintable(output));
}

void TestVoiceClips::makesEveryClipOnce() {
    // The chime sits in home itself rather than under vs/, and must last from half a second to two
    // seconds.
    const WavInfo chime = WavInfo::read(m_home.filePath(QStringLiteral("ding.wav")));
    QVERIFY(chime.valid);
    QVERIFY(chime.durationMs >= 500 && chime.durationMs <= 2000);

    for (const char* language : {"english", "hindi"}) {
        for (const QString& clip : neededClips()) {
            const QString file = m_home.path() + QStringLiteral("/vs/") + QString::fromLatin1(language) +
                                 QLatin1Char('/') + clip + ".wav";
            const WavInfo info = WavInfo::read(file);
            QVERIFY2(info.valid, qPrintable(file));
            QCOMPARE(info.sampleRate, 22050);
            QCOMPARE(info.channels, 1);
            QCOMPARE(info.bitsPerSample, 16);
            QVERIFY2(info.durationMs > 100 && info.durationMs < 5000, qPrintable(file));
        }
        // Nothing but clips is left in the folder.
        QCOMPARE(QDir(m_home.path() + "/vs/" + QString::fromLatin1(language)).entryList(QDir::Files).size(),
                 neededClips().size());
    }

    // A recording put in place of a clip is kept; a clip that went missing is made again.
    const QString recorded = m_home.path() + QStringLiteral("/vs/english/token.wav");
    const QString removed = m_home.path() + QStringLiteral("/vs/hindi/21.wav");
    QFile own(recorded);
    // Text in place of token.wav: the second run must leave it as it is.
    QVERIFY(own.open(QIODevice::WriteOnly | QIODevice::Truncate));
    own.write("our own recording");
    own.close();
    QVERIFY(QFile::remove(removed));
    QString output;
    QCOMPARE(runScript(m_home.path(), &output), 0);
    // Only hindi/21.wav was missing, so exactly one clip is made.
    QVERIFY2(output.contains("1 clips made"), qPrintable(output));
    QVERIFY(own.open(QIODevice::ReadOnly));
    QCOMPARE(own.readAll(), QByteArray("our own recording"));
    QVERIFY(WavInfo::read(removed).valid);
}

QTEST_GUILESS_MAIN(TestVoiceClips)
#include "tst_voiceclips.moc"
