#pragma once

#include <QString>

namespace parlowen {

class Station;

// What the main window does with the station when it starts, apart from its controls.
namespace stationstart {

// The announcer program beside the program ("voice", or "voice.exe" on a folder copied from another
// station), started without waiting. False when there is none or it cannot be started; nothing is reported.
bool startAnnouncer(const QString& programFolder);

// currentThemeId from the station's theme name and scrollSpeed from its setting. A failing lookup leaves
// the theme key at 0.
void loadRunValues(Station& station);

} // namespace stationstart
} // namespace parlowen
