#pragma once

#include <QString>
#include <QStringList>
#include <QTime>

namespace parlowen {

// The clocks of a program folder, kept in files/clock/. An SVG clock is an analogue face whose hands the
// program turns: elements with the ids "hour", "minute" and (optionally) "second" are drawn pointing at
// 12 o'clock and turned about the centre of the picture's view box; everything else is the still face.
// An animated GIF plays as it is; a PNG or JPEG is a still picture.
class ClockFiles final {
public:
    // The folder files/clock of the program folder.
    static QString folder(const QString& home);
    // The file names (without folder) of the folder, sorted; empty when the folder is missing.
    static QStringList list(const QString& home);
    // Where a file name of the theme's clockfile lies.
    static QString path(const QString& home, const QString& fileName);

    // Angles of the hands in degrees clockwise from 12 o'clock.
    static double hourAngle(const QTime& time);
    static double minuteAngle(const QTime& time);
    static double secondAngle(const QTime& time);
};

} // namespace parlowen
