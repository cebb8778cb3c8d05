#pragma once

#include <QString>
#include <QStringList>

namespace parlowen {

// The installed font families as the font lists offer them: one entry per family, without the foundry
// that the font database adds when two foundries ship the same family ("C059 [urw]" is "C059"), in
// alphabetical order regardless of case.
QStringList installedFontFamilies();

// A family name as stored: the foundry tag taken off ("URW Gothic [UKWN]" → "URW Gothic").
QString fontFamilyName(const QString& listed);

} // namespace parlowen
