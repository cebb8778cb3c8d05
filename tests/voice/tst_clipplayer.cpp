#include "core/tickguard.h"
#include "voice/clipplayer.h"

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace parlowen;

namespace {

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

// A mono 16-bit clip of silence lasting the given milliseconds at 8000 Hz.
QByteArray silentClip(int ms) {
    const quint32 rate = 8000;
    const quint32 bytes = rate * 2 * static_cast<quint32>(ms) / 1000;
    QByteArray fmt;
    appendLe16(fmt, 1);
    appendLe16(fmt, 1);
    appendLe32(fmt, rate);
    appendLe32(fmt, rate * 2);
    appendLe16(fmt, 2);
    appendLe16(fmt, 16);
    QByteArray body("WAVEfmt ");
    appendLe32(body, static_cast<quint32>(fmt.size()));
    body += fmt + "data";
    appendLe32(body, bytes);
    body += QByteArray(static_cast<int>(bytes), '\0');
    QByteArray riff("RIFF");
    appendLe32(riff, static_cast<quint32>(body.size()));
    return riff + body;
}

// An output like a machine whose audio system never reports the end of a clip.
class RecordingOutput final : public ClipOutput {
public:
    bool start(const QString& file) override {
        events << QStringLiteral("start ") + QFileInfo(file).fileName();
        return !refuse.contains(QFileInfo(file).fileName());
    }
    void stop() override { events << QStringLiteral("stop"); }

    QStringList events;
    QStringList refuse;
};

// A screen driven by a fast timer that, on one of its ticks, announces a call and waits for it to end.
class TickingScreen final : public QObject {
public:
    TickingScreen(ClipPlayer& player, QString clip)
        : m_player(player)
        , m_clip(std::move(clip)) {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, &TickingScreen::onTick);
    }
    void start() { m_timer.start(); }

    void onTick() {
        const TickGuard::Scope tick = m_ticks.enter();
        if (!tick)
            return;
        ++depth;
        maxDepth = qMax(maxDepth, depth);
        ++ran;
        if (m_player.isPlaying())
            ranWhilePlaying = true;
        if (ran == 3) {
            // The alert: the screen's other ticks wait until it has ended.
            m_player.play(m_clip);
            TickGuard::Hold hold = m_ticks.hold();
            m_player.whenDone([hold]() {});
        }
        --depth;
    }

    const TickGuard& ticks() const { return m_ticks; }
    int depth = 0;
    int maxDepth = 0;
    int ran = 0;
    bool ranWhilePlaying = false;

private:
    ClipPlayer& m_player;
    QString m_clip;
    QTimer m_timer;
    TickGuard m_ticks;
};

} // namespace

class TestClipPlayer : public QObject {
    Q_OBJECT

private slots:
    void init();
    void playsInOrderBoundedByHeader();
    void skipsWhatCannotPlay();
    void stopAllTellsWaiters();
    void timerWhileClipPlays();
    void tickInsideNestedLoopIsDropped();

private:
    QString clip(const QString& name, int ms);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestClipPlayer::init() {
    m_dir = std::make_unique<QTemporaryDir>();
}

QString TestClipPlayer::clip(const QString& name, int ms) {
    const QString path = m_dir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(silentClip(ms));
    return path;
}

void TestClipPlayer::playsInOrderBoundedByHeader() {
    auto output = std::make_unique<RecordingOutput>();
    RecordingOutput* out = output.get();
    ClipPlayer player(std::move(output));
    QStringList finishedClips;
    int finished = 0;
    connect(&player, &ClipPlayer::clipFinished, this,
            [&](const QString& file) { finishedClips << QFileInfo(file).fileName(); });
    connect(&player, &ClipPlayer::finished, this, [&]() { ++finished; });

    // play() returns at once: nothing waits in a nested loop.
    player.play(clip(QStringLiteral("token.wav"), 100));
    player.play(clip(QStringLiteral("twelve.wav"), 50));
    QVERIFY(player.isPlaying());
    QCOMPARE(out->events, QStringList{QStringLiteral("start token.wav")});
    bool done = false;
    player.whenDone([&]() { done = true; });
    QVERIFY(!done);

    // The output never reports the end; the header's length ends each clip.
    QTRY_VERIFY(done);
    QCOMPARE(finished, 1);
    QVERIFY(!player.isPlaying());
    QCOMPARE(out->events, (QStringList{QStringLiteral("start token.wav"), QStringLiteral("stop"),
                                       QStringLiteral("start twelve.wav"), QStringLiteral("stop")}));
    QCOMPARE(finishedClips, (QStringList{QStringLiteral("token.wav"), QStringLiteral("twelve.wav")}));
    // Asked again when nothing plays: told at once.
    bool again = false;
    player.whenDone([&]() { again = true; });
    QVERIFY(again);
}

void TestClipPlayer::skipsWhatCannotPlay() {
    auto output = std::make_unique<RecordingOutput>();
    RecordingOutput* out = output.get();
    out->refuse << QStringLiteral("refused.wav");
    ClipPlayer player(std::move(output));
    QFile junk(m_dir->filePath(QStringLiteral("junk.wav")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a wave file at all");
    junk.close();

    int finished = 0;
    connect(&player, &ClipPlayer::finished, this, [&]() { ++finished; });
    player.play(m_dir->filePath(QStringLiteral("missing.wav")));
    player.play(junk.fileName());
    player.play(clip(QStringLiteral("refused.wav"), 100));
    // Skipped at once, silently: nothing plays, and the waiters are told.
    QVERIFY(!player.isPlaying());
    QCOMPARE(finished, 3);
    QCOMPARE(out->events, QStringList{QStringLiteral("start refused.wav")});
}

void TestClipPlayer::stopAllTellsWaiters() {
    ClipPlayer player(std::make_unique<RecordingOutput>());
    player.play(clip(QStringLiteral("long.wav"), 60000));
    player.play(clip(QStringLiteral("after.wav"), 60000));
    bool done = false;
    player.whenDone([&]() { done = true; });
    player.stopAll();
    QVERIFY(done);
    QVERIFY(!player.isPlaying());
}

void TestClipPlayer::timerWhileClipPlays() {
    ClipPlayer player(std::make_unique<RecordingOutput>());
    TickingScreen screen(player, clip(QStringLiteral("ding.wav"), 300));
    bool clipEnded = false;
    int ranAtEnd = 0;
    connect(&player, &ClipPlayer::finished, this, [&]() {
        clipEnded = true;
        ranAtEnd = screen.ran;
    });
    screen.start();

    QTRY_VERIFY(clipEnded);
    // The timer went on firing while the clip played, and each of those ticks was dropped, never nested.
    QCOMPARE(ranAtEnd, 3);
    QVERIFY(!screen.ranWhilePlaying);
    QVERIFY(screen.ticks().dropped() > 0);
    QCOMPARE(screen.maxDepth, 1);
    // Once the clip has ended the screen's ticks run again.
    QTRY_VERIFY(screen.ran > ranAtEnd + 2);
    QCOMPARE(screen.maxDepth, 1);
}

void TestClipPlayer::tickInsideNestedLoopIsDropped() {
    // Two timers of one screen run the same work (a refresh and a re-enable, say); Qt never re-enters one timer
    // by itself, but the other one fires inside a nested event loop.
    TickGuard guard;
    QTimer refresh;
    QTimer other;
    refresh.setInterval(2);
    other.setInterval(3);
    int depth = 0;
    int maxDepth = 0;
    int runs = 0;
    const auto tick = [&]() {
        const TickGuard::Scope scope = guard.enter();
        if (!scope)
            return;
        ++depth;
        ++runs;
        maxDepth = qMax(maxDepth, depth);
        if (runs == 1) {
            // Something inside the tick runs a nested event loop (a message box would): the timers fire in it.
            QEventLoop loop;
            QTimer::singleShot(100, &loop, &QEventLoop::quit);
            loop.exec();
        }
        --depth;
    };
    connect(&refresh, &QTimer::timeout, this, tick);
    connect(&other, &QTimer::timeout, this, tick);
    refresh.start();
    other.start();
    QTRY_VERIFY(runs >= 3);
    refresh.stop();
    other.stop();
    QCOMPARE(maxDepth, 1);
    QVERIFY(guard.dropped() > 0);
    QVERIFY(!guard.busy());
}

QTEST_GUILESS_MAIN(TestClipPlayer)
#include "tst_clipplayer.moc"
