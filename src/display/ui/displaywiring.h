#pragma once

namespace parlowen {

class frmMain;
class Station;

// Joins the public display to the main window: "Start Display"/"Stop Display", "Start/Stop News" and
// "Enable Scroll", Ctrl+D and Ctrl+N on the display window, and the refusal to close while it runs.
void wireDisplay(frmMain& main, Station& station);

} // namespace parlowen
