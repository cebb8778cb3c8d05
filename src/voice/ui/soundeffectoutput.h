#pragma once

#include "voice/clipplayer.h"

#include <memory>

class QSoundEffect;

namespace parlowen {

// The desktop's audio output for a clip player, through QSoundEffect. A machine without an audio output takes
// no clip (the player then skips it at once); loading and playing never block the caller.
class SoundEffectOutput final : public ClipOutput {
    Q_DISABLE_COPY_MOVE(SoundEffectOutput)

public:
    SoundEffectOutput();
    ~SoundEffectOutput() override;

    bool start(const QString& file) override;
    void stop() override;

private:
    std::unique_ptr<QSoundEffect> m_effect;
};

} // namespace parlowen
