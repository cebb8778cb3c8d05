#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace parlowen {

// The demo hall's own pictures, drawn by the program itself: the display logo shaped for the demo themes'
// logo zone, and the play list's slides of a real waiting hall (a welcome, the opening hours, a health
// notice) and the frames of its short clip.
namespace demoartwork {

// The display logo: light on the hall's dark blue, filling a picture of the zone's shape (11 by 3).
QImage displayLogo();
// Slide 1 to 3 of the play list, 1280 x 720.
QImage slide(int number);
// Frame i of n of the waiting-room clip, 640 x 360: the hall's greeting with a gently moving light.
QImage clipFrame(int i, int n);
int slideCount();

// Writes display-logo.png and media/slide-1.png ... media/slide-3.png where they are missing; returns the
// files written. Failures are returned as text, one line per file.
QStringList writeMissing(const QString& programFolder, QString* errors = nullptr);
// Writes the clip's frames as frame-001.png ... into folder (for an encoder to make the clip of).
QStringList writeClipFrames(const QString& folder, int frames, QString* errors = nullptr);

} // namespace demoartwork

} // namespace parlowen
