#include "display/ui/wavsound.h"

#include "display/wavinfo.h"

#include <QAudioDevice>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

namespace parlowen {

namespace {

// Time allowed for loading a clip before it is given up.
constexpr int loadAllowanceMs = 3000;
// Time after the clip's own length for the output to sound its last samples: the end the output reports
// comes when the samples are handed over, not when they are heard, and with some outputs never.
constexpr qint64 tailMs = 400;

} // namespace

void WavSound::play(const QString& file) {
    if (!QFileInfo(file).isFile()) {
        m_lastOutcome = Outcome::Missing;
        return;
    }
    const WavInfo info = WavInfo::read(file);
    if (!info.valid) {
        m_lastOutcome = Outcome::Unplayable;
        return;
    }
    if (QMediaDevices::audioOutputs().isEmpty()) {
        m_lastOutcome = Outcome::NoDevice;
        return;
    }

    QSoundEffect effect;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool started = false;
    bool failed = false;
    auto start = [&]() {
        if (started)
            return;
        started = true;
        deadline.start(static_cast<int>(qMin<qint64>(info.durationMs + tailMs, 10 * 60 * 1000)));
        effect.play();
    };
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&effect, &QSoundEffect::statusChanged, &loop, [&]() {
        if (effect.status() == QSoundEffect::Error) {
            failed = true;
            loop.quit();
        } else if (effect.status() == QSoundEffect::Ready) {
            start();
        }
    });

    deadline.start(loadAllowanceMs);
    effect.setSource(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
    if (failed || effect.status() == QSoundEffect::Error) {
        m_lastOutcome = Outcome::Unplayable;
        return;
    }
    if (effect.status() == QSoundEffect::Ready)
        start();
    // Input waits until the clip has ended, as the screen that asked for it is busy announcing.
    loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (failed)
        m_lastOutcome = Outcome::Unplayable;
    else if (started)
        m_lastOutcome = Outcome::Played;
    else
        m_lastOutcome = Outcome::TimedOut;
    deadline.stop();
    effect.stop();
}

} // namespace parlowen
