#pragma once

#include <QString>

#include <functional>

namespace parlowen {

// Playback of WAV clips. play() puts the clip after the ones already playing; whether it returns at once or
// when the clip has ended is the player's. A missing or unplayable file is skipped silently. A screen that must
// wait for its clips asks whenDone() and holds its own timers meanwhile (TickGuard::hold), so no other tick
// runs inside the playing and the user still sees the screen wait for the announcement.
class Sound {
public:
    virtual ~Sound() = default;
    virtual void play(const QString& file) = 0;
    // Runs done once every clip given so far has ended: at once when nothing plays.
    virtual void whenDone(std::function<void()> done) { done(); }
    virtual bool isPlaying() const { return false; }
};

// The sound of a station without audio, and of the command-line tool.
class SilentSound final : public Sound {
public:
    void play(const QString&) override {}
};

} // namespace parlowen
