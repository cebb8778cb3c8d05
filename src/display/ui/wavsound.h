#pragma once

#include "core/sound.h"

namespace parlowen {

// Plays WAV clips through the desktop's audio output and returns when the clip has ended. A missing or
// unplayable file, or a machine without an audio output, returns at once without a sound. The end is taken
// from the clip's length in its header, as the output's own report of the end comes early or, on some
// machines, never. While a clip plays, user input waits; timers of the program go on.
class WavSound final : public Sound {
    Q_DISABLE_COPY_MOVE(WavSound)

public:
    // TimedOut: the output did not take the clip in time; nothing was heard.
    enum class Outcome { None, Missing, Unplayable, NoDevice, Played, TimedOut };

    WavSound() = default;
    void play(const QString& file) override;

    // How the last clip went; lets installers and tests tell a skipped clip from a played one.
    Outcome lastOutcome() const { return m_lastOutcome; }

private:
    Outcome m_lastOutcome = Outcome::None;
};

} // namespace parlowen
