#pragma once

#include <QImage>
#include <QString>

namespace parlowen {

// The kiosk's default artwork, drawn by the program itself: the entry button picture (design/01.jpg)
// and the ticket logo (logo.jpg, in the 3920 x 1085 shape the ticket prints it in).
namespace kioskartwork {

QImage buttonPicture();
QImage logo();

// Writes design/01.jpg and logo.jpg into the program folder where they are missing; returns the files
// written. Failures are returned as text, one line per file.
QStringList writeMissing(const QString& programFolder, QString* errors = nullptr);

} // namespace kioskartwork

} // namespace parlowen
