#pragma once

namespace parlowen {

class DisplayControl;
class frmMain;
class Station;

// Joins the public display window to the station's display control: the control opens and closes the window
// ("Start Display"/"Stop Display", Ctrl+D, the automatic start), and "Enable Scroll"/"Start/Stop News"/Ctrl+N
// start and stop its news strip. Call before the control is given to the main window.
void wireDisplay(frmMain& main, Station& station, DisplayControl& control);

} // namespace parlowen
