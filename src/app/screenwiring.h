#pragma once

namespace parlowen {

class Shell;
class Station;
class frmMain;

// The composition root of the program: makes the main window's items live for every screen the program has
// (the kiosk, the catalogue screens, the station settings, also saved at once after an administrator log-in)
// and gives it the station's display control.
void wireScreens(frmMain& main, Station& station);

// A counter log-in opens the call console alone; its confirmed "Close" ends the program.
void wireCounterLogin(Shell& shell, Station& station);

} // namespace parlowen
