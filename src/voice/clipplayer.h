#pragma once

#include "core/sound.h"

#include <QList>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace parlowen {

// The audio output a clip player sounds its clips on.
class ClipOutput {
public:
    virtual ~ClipOutput() = default;
    // Starts sounding the clip; false when the output cannot take it (no device, a format it refuses): the
    // clip is then skipped.
    virtual bool start(const QString& file) = 0;
    virtual void stop() = 0;
};

// Plays WAV clips one after another without waiting in a nested event loop: play() queues the clip and returns
// at once; clipFinished and finished tell the end. Each clip ends by the length its header gives (plus a short
// tail for the output to sound its last samples), since audio outputs report their own end early or, on some
// machines, never. A missing or unreadable file is skipped silently.
class ClipPlayer final : public QObject, public Sound {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClipPlayer)

public:
    // output null: the clips are timed but silent (a station without audio).
    explicit ClipPlayer(std::unique_ptr<ClipOutput> output, QObject* parent = nullptr);
    ~ClipPlayer() override;

    static constexpr int tailMs = 400;

    void play(const QString& file) override;
    void whenDone(std::function<void()> done) override;
    bool isPlaying() const override { return !m_current.isEmpty(); }
    // Stops the clip that plays and forgets the queued ones; the waiting callers are told it ended.
    void stopAll();

signals:
    void clipStarted(const QString& file);
    void clipFinished(const QString& file);
    // The queue ran empty.
    void finished();

private:
    void playNext();
    void endClip();

    std::unique_ptr<ClipOutput> m_output;
    QQueue<QString> m_queue;
    QString m_current;
    QTimer m_end;
    QList<std::function<void()>> m_waiting;
};

} // namespace parlowen
