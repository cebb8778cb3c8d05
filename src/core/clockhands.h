#pragma once

#include <QTime>

namespace parlowen {

// Angles of an analogue clock's hands in degrees clockwise from 12 o'clock; each hand moves on smoothly
// with the smaller units (the hour hand with the minutes and seconds, the minute hand with the seconds).
struct ClockHands final {
    static double hourAngle(const QTime& time) {
        return (time.hour() % 12) * 30.0 + time.minute() * 0.5 + time.second() / 120.0;
    }
    static double minuteAngle(const QTime& time) { return time.minute() * 6.0 + time.second() * 0.1; }
    static double secondAngle(const QTime& time) { return time.second() * 6.0; }
};

} // namespace parlowen
