/*
 * Builds WAV files byte by byte in memory and checks two things. First, that WavInfo accepts the
 * playable ones with the right length in milliseconds and rejects the rest. Second, that
 * ClipPlayer skips files it cannot play and signals the end of one it can. The helpers nest:
 * formatChunk and each data body go through chunk, and riff wraps the chunks in the outer header,
 * so each test row states its whole layout in one expression. header is driven by the rows of
 * header_data, while the other slots write clips into a temporary directory and read or play them
 * from there.
 */
#include "voice/clipplayer.h"
#include "voice/ui/soundeffectoutput.h"
#include "voice/wavinfo.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace parlowen;

namespace {

// Writes v as four little-endian bytes, the byte order of every RIFF size and field; appendLe16
// below does the same with two bytes.
void appendLe32(QByteArray& b, quint32 v) {
    char raw[4];
    qToLittleEndian(v, raw);
    b.append(raw, 4);
}

void appendLe16(QByteArray& b, quint16 v) {
    char raw[2];
    qToLittleEndian(v, raw);
    b.append(raw, 2);
}

// The size field counts only the body. An odd body gets one zero pad byte after it, so a 5-byte
// LIST chunk takes 4 + 4 + 5 + 1 = 14 bytes and the next chunk starts on an even offset.
QByteArray chunk(const char* id, const QByteArray& body) {
    QByteArray b(id, 4);
    appendLe32(b, static_cast<quint32>(body.size()));
    b += body;
    if (body.size() % 2)
        b += '\0';
    return b;
}

// Writes the 16-byte PCM format body, deriving byte rate and block alignment from the other
// fields: mono 16-bit at 22050 Hz gives 22050 * 1 * 2 = 44100 bytes per second and 2 bytes per
// frame.
QByteArray formatChunk(quint16 format, quint16 channels, quint32 rate, quint16 bits) {
    QByteArray f;
    appendLe16(f, format);
    appendLe16(f, channels);
    appendLe32(f, rate);
    appendLe32(f, rate * channels * (bits / 8));
    appendLe16(f, static_cast<quint16>(channels * (bits / 8)));
    appendLe16(f, bits);
    return chunk("fmt ", f);
}

// The RIFF size counts the four bytes of WAVE plus the chunks, not the eight bytes of the RIFF
// header itself. With one fmt chunk of 24 bytes and an 8-byte data header, the header before the
// samples is 44 bytes.
QByteArray riff(const QByteArray& chunks) {
    QByteArray b("RIFF");
    appendLe32(b, static_cast<quint32>(chunks.size() + 4));
    return b + "WAVE" + chunks;
}

// A mono 16-bit clip of silence lasting the given milliseconds at 22050 Hz.
QByteArray silentClip(int ms) {
    // At 44100 bytes per second, 1000 ms gives 44100 bytes and 300 ms gives 13230. The integer
    // division rounds down for lengths that do not divide evenly.
    const int bytes = 22050 * 2 * ms / 1000;
    return riff(formatChunk(1, 1, 22050, 16) + chunk("data", QByteArray(bytes, '\0')));
}

} // namespace

class TestWavSound : public QObject {
    Q_OBJECT

private slots:
    void header_data();
    void header();
    void readsFile();
    void skipsWhatCannotPlay();
    void playsAndReturns();
};

void TestWavSound::header_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("fileSize"); // -1: the bytes are the whole file
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("durationMs");

    QTest::newRow("one second mono") << silentClip(1000) << qint64(-1) << true << qint64(1000);
    // Stereo 16-bit at 44100 Hz is 44100 * 2 * 2 = 176400 bytes per second, so 88200 bytes of data
    // last 500 ms.
    QTest::newRow("half second stereo 44.1k")
        << riff(formatChunk(1, 2, 44100, 16) + chunk("data", QByteArray(44100 * 2, '\0'))) << qint64(-1) << true
        << qint64(500);
    // An unknown chunk between fmt and data must be stepped over, and its odd 5-byte body also
    // exercises the pad byte. At 8000 bytes per second, 2000 bytes last 250 ms.
    QTest::newRow("list chunk before data")
        << riff(formatChunk(1, 1, 8000, 8) + chunk("LIST", QByteArray(5, 'x')) + chunk("data", QByteArray(2000, '\0')))
        << qint64(-1) << true << qint64(250);
    // Format tag 3 with 32-bit samples is accepted as well as tag 1. At 1000 Hz mono that is 4000
    // bytes per second, so 4000 bytes last one second.
    QTest::newRow("float samples") << riff(formatChunk(3, 1, 1000, 32) + chunk("data", QByteArray(4000, '\0')))
                                   << qint64(-1) << true << qint64(1000);
    // A header claiming more data than the file holds lasts as long as the file.
    QByteArray streamed = riff(formatChunk(1, 1, 22050, 16)) + "data";
    // The claimed size of 0xFFFFFFFF counts only as the 22050 bytes that really follow, which at
    // 44100 bytes per second last 500 ms.
    appendLe32(streamed, 0xFFFFFFFFu);
    streamed += QByteArray(22050, '\0');
    QTest::newRow("open-ended data") << streamed << qint64(-1) << true << qint64(500);
    // Only the start of a long file is read; its data chunk lies whole in the file.
    QByteArray longStart = riff(formatChunk(1, 1, 22050, 16)) + "data";
    appendLe32(longStart, 22050 * 2 * 3);
    longStart += QByteArray(1000, '\0');
    // The buffer holds the 44-byte header and only 1000 data bytes. The file size passed, 44 +
    // 132300, covers the whole claimed chunk, so the duration comes from the header's 132300
    // bytes: 3000 ms.
    QTest::newRow("start of a long file") << longStart << qint64(44 + 22050 * 2 * 3) << true << qint64(3000);

    // Invalid rows carry a duration of 0 that header never compares.
    QTest::newRow("empty") << QByteArray() << qint64(-1) << false << qint64(0);
    QTest::newRow("text file") << QByteArray("hello, this is not a clip at all") << qint64(-1) << false << qint64(0);
    QTest::newRow("no data chunk") << riff(formatChunk(1, 1, 22050, 16)) << qint64(-1) << false << qint64(0);
    // The data chunk must come after fmt; the same two chunks in the other order are rejected.
    QTest::newRow("data before format") << riff(chunk("data", QByteArray(100, '\0')) + formatChunk(1, 1, 22050, 16))
                                        << qint64(-1) << false << qint64(0);
    // A format tag other than the two accepted above is rejected even though the data chunk is
    // well formed.
    QTest::newRow("compressed") << riff(formatChunk(0x55, 1, 22050, 16) + chunk("data", QByteArray(100, '\0')))
                                << qint64(-1) << false << qint64(0);
    QTest::newRow("no channels") << riff(formatChunk(1, 0, 22050, 16) + chunk("data", QByteArray(100, '\0')))
                                 << qint64(-1) << false << qint64(0);
    // The fmt body has 8 bytes, fewer than the 16 that formatChunk writes, and no data chunk
    // follows.
    QTest::newRow("truncated format") << riff(chunk("fmt ", QByteArray(8, '\1'))) << qint64(-1) << false << qint64(0);
}

void TestWavSound::header() {
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, fileSize);
    QFETCH(bool, valid);
    QFETCH(qint64, durationMs);

    // A fileSize of -1 stands for the buffer's own length, so only the long-file row passes a size
    // larger than the bytes given.
    const WavInfo info = WavInfo::parse(bytes, fileSize < 0 ? bytes.size() : fileSize);
    QCOMPARE(info.valid, valid);
    if (valid)
        QCOMPARE(info.durationMs, durationMs);
}

// Goes through a real file, so WavInfo::read must open it itself and also report the sample rate;
// a name that does not exist must come back invalid.
void TestWavSound::readsFile() {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("ding.wav")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(silentClip(300));
    file.close();
    const WavInfo info = WavInfo::read(file.fileName());
    QVERIFY(info.valid);
    QCOMPARE(info.durationMs, qint64(300));
    QCOMPARE(info.sampleRate, 22050);
    QVERIFY(!WavInfo::read(dir.filePath(QStringLiteral("none.wav"))).valid);
}

void TestWavSound::skipsWhatCannotPlay() {
    QTemporaryDir dir;
    ClipPlayer sound(std::make_unique<SoundEffectOutput>());
    int started = 0;
    int finished = 0;
    connect(&sound, &ClipPlayer::clipStarted, this, [&]() { ++started; });
    connect(&sound, &ClipPlayer::finished, this, [&]() { ++finished; });
    // All objects live on this thread, so the connections are direct, and the counts are compared
    // right after the three calls with no event loop run. Each skipped clip must therefore report
    // finished before play returns, without ever reporting clipStarted.
    sound.play(dir.filePath(QStringLiteral("missing.wav")));
    // A folder named like a clip is no clip.
    sound.play(dir.path());
    QFile junk(dir.filePath(QStringLiteral("junk.wav")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("RIFF but nothing after it");
    junk.close();
    // Only the first four bytes look like a RIFF header; the rest is text.
    sound.play(junk.fileName());
    // Each is skipped at once and silently.
    QCOMPARE(started, 0);
    QCOMPARE(finished, 3);
    QVERIFY(!sound.isPlaying());
}

void TestWavSound::playsAndReturns() {
    // With or without an audio device play() returns at once, and the end comes by the clip's length or at
    // once when there is no output at all.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("short.wav")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(silentClip(100));
    file.close();
    ClipPlayer sound(std::make_unique<SoundEffectOutput>());
    bool done = false;
    sound.play(file.fileName());
    // whenDone is registered after play has started. QTRY_VERIFY runs the event loop until the
    // callback has set done, for up to five seconds by default.
    sound.whenDone([&]() { done = true; });
    QTRY_VERIFY(done);
    QVERIFY(!sound.isPlaying());
}

QTEST_MAIN(TestWavSound)
#include "tst_wavsound.moc"
