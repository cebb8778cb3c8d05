#pragma once

namespace parlowen {

class Station;
class frmMain;

// The composition root of the program: makes the main window's items live for every screen the program has
// (the kiosk, the catalogue screens, the station settings, also saved at once after an administrator log-in)
// and gives it the station's display control.
void wireScreens(frmMain& main, Station& station);

} // namespace parlowen
