#pragma once

#include <QString>

namespace parlowen {

class Station;

// What the main window does with the station when it starts, apart from its controls.
namespace stationstart {

// The announcer program parlowen-voice (in the program folder, else beside the program), started without
// waiting for the same program folder and settings store; it ends when this program ends. False when there
// is none or it cannot be started; nothing is reported.
bool startAnnouncer(const QString& programFolder, const QString& settingsDir = {});

// currentThemeId from the station's theme name and scrollSpeed from its setting. A failing lookup leaves
// the theme key at 0.
void loadRunValues(Station& station);

} // namespace stationstart
} // namespace parlowen
