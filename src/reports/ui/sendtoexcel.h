#pragma once

#include <QString>

#include <memory>

namespace parlowen {

class Station;
class SpreadsheetOpener;

// "Send to Excel": the grid of the current report screen (the report or clear-data screen active last) as a
// new workbook in the user's documents folder, named after the screen's caption and the time, then opened
// with the desktop's spreadsheet program. Without a current report: "Error. Cannot Continue ".
void sendToExcel(Station& station);

// Where "Send to Excel" writes and what opens the file; tests point them elsewhere.
void setExportFolder(const QString& folder); // empty: the user's documents folder
void setSpreadsheetOpener(std::unique_ptr<SpreadsheetOpener> opener);

} // namespace parlowen
