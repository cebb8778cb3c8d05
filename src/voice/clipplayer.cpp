/*
 * Queues WAV file paths and plays them one at a time on an optional output, ending each clip with
 * a single-shot timer set from the header's duration. play enqueues a path and starts playback
 * only when idle. The timer's timeout runs endClip, which stops the output and moves on to the
 * next clip. When the queue runs dry, finished is emitted and the whenDone callbacks run in the
 * order they were given. A non-empty m_current is what marks a clip as playing.
 */
#include "voice/clipplayer.h"

#include "voice/wavinfo.h"

#include <QFileInfo>

namespace parlowen {

ClipPlayer::ClipPlayer(std::unique_ptr<ClipOutput> output, QObject* parent)
    : QObject(parent)
    , m_output(std::move(output)) {
    m_end.setSingleShot(true);
    connect(&m_end, &QTimer::timeout, this, &ClipPlayer::endClip);
}

ClipPlayer::~ClipPlayer() {
    if (m_output && isPlaying())
        m_output->stop();
}

void ClipPlayer::play(const QString& file) {
    m_queue.enqueue(file);
    if (!isPlaying())
        playNext();
}

void ClipPlayer::whenDone(std::function<void()> done) {
    if (!done)
        return;
    if (!isPlaying()) {
        done();
        return;
    }
    m_waiting.append(std::move(done));
}

void ClipPlayer::playNext() {
    while (!m_queue.isEmpty()) {
        const QString file = m_queue.dequeue();
        if (!QFileInfo(file).isFile())
            continue;
        const WavInfo info = WavInfo::read(file);
        if (!info.valid)
            continue;
        if (m_output && !m_output->start(file))
            continue;
        m_current = file;
        // Example: a 2500 ms clip waits 2900 ms; the cap of ten minutes keeps the value within an
        // int.
        m_end.start(static_cast<int>(qMin<qint64>(info.durationMs + tailMs, 10 * 60 * 1000)));
        emit clipStarted(file);
        return;
    }
    // Nothing left to play: whoever waits is told, in the order they asked.
    const QList<std::function<void()>> waiting = std::exchange(m_waiting, {});
    emit finished();
    for (const auto& done : waiting)
        done();
}

void ClipPlayer::endClip() {
    const QString file = std::exchange(m_current, QString());
    if (m_output)
        m_output->stop();
    emit clipFinished(file);
    playNext();
}

void ClipPlayer::stopAll() {
    m_queue.clear();
    if (isPlaying()) {
        m_end.stop();
        endClip();
    }
}

} // namespace parlowen
