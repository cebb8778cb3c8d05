#pragma once

namespace parlowen {

class DisplayControl;
class Shell;
class Station;
class frmMain;

// The composition root of the program: makes the main window's items live for every screen the program has
// (the kiosk, the catalogue screens, the station settings, also saved at once after an administrator log-in)
// and gives it the station's display control.
void wireScreens(frmMain& main, Station& station);

// Joins the public display window to the station's display control and the main window: the control opens
// and closes the window ("Start Display"/"Stop Display", Ctrl+D, the automatic start), the item's caption
// follows its state, and "Enable Scroll"/"Start/Stop News"/Ctrl+N start and stop the news strip.
void wireDisplay(frmMain& main, Station& station, DisplayControl& control);

// A counter log-in opens the call console alone; its confirmed "Close" ends the program.
void wireCounterLogin(Shell& shell, Station& station);

} // namespace parlowen
