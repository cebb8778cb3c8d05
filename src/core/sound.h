#pragma once

#include <QString>

namespace parlowen {

// Synchronous playback of WAV clips: play() returns when the clip has ended. A missing or unplayable
// file is skipped at once and silently.
class Sound {
public:
    virtual ~Sound() = default;
    virtual void play(const QString& file) = 0;
};

// The sound of a station without audio, and of the command-line tool.
class SilentSound final : public Sound {
public:
    void play(const QString&) override {}
};

} // namespace parlowen
