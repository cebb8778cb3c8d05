#include "voice/ui/soundeffectoutput.h"

#include <QAudioDevice>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace parlowen {

SoundEffectOutput::SoundEffectOutput() = default;

SoundEffectOutput::~SoundEffectOutput() = default;

bool SoundEffectOutput::start(const QString& file) {
    if (QMediaDevices::audioOutputs().isEmpty())
        return false;
    // A fresh effect per clip: a source change on a playing effect is not reliable on every backend.
    m_effect = std::make_unique<QSoundEffect>();
    QSoundEffect* effect = m_effect.get();
    // The clip sounds as soon as it is loaded; the player's timer ends it by its header's length.
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect]() {
        if (effect->status() == QSoundEffect::Ready && !effect->isPlaying())
            effect->play();
    });
    effect->setSource(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
    if (effect->status() == QSoundEffect::Error)
        return false;
    if (effect->status() == QSoundEffect::Ready)
        effect->play();
    return true;
}

void SoundEffectOutput::stop() {
    if (m_effect)
        m_effect->stop();
    m_effect.reset();
}

} // namespace parlowen
