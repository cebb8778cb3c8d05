#pragma once

#include <QString>

namespace parlowen {

// Points fontconfig at the program folder's fonts.conf, so the family names the themes and tickets use
// ("Century Gothic", "Arial Black") find their substitutes. Must run before the application object exists.
void useShippedFontConfig(const QString& programFolder);

} // namespace parlowen
