/*
 * Keeps one export folder and one spreadsheet opener for the whole process, and sends the current
 * report screen's grid to a new workbook through SheetExport. The setters replace that shared
 * state, and sendToExcel reads it afresh on each call.
 */
#include "reports/ui/sendtoexcel.h"

#include "core/station.h"
#include "core/ui/gridview.h"
#include "reports/sheetexport.h"
#include "reports/ui/frmreport.h"

namespace parlowen {

namespace {

QString& exportFolder() {
    static QString folder;
    return folder;
}

std::unique_ptr<SpreadsheetOpener>& opener() {
    static std::unique_ptr<SpreadsheetOpener> current = std::make_unique<DesktopSpreadsheetOpener>();
    return current;
}

} // namespace

void setExportFolder(const QString& folder) {
    exportFolder() = folder;
}

void setSpreadsheetOpener(std::unique_ptr<SpreadsheetOpener> next) {
    // A null opener puts the desktop one back, so opener() never holds null and the dereference in
    // sendToExcel stays valid.
    opener() = next ? std::move(next) : std::make_unique<DesktopSpreadsheetOpener>();
}

void sendToExcel(Station& station) {
    ReportScreen* report = ReportScreen::current();
    if (!report) {
        station.prompt().message(QStringLiteral("Error. Cannot Continue "));
        return;
    }
    // An empty folder falls back to the documents folder. The folder is read on every call, so one
    // set or cleared between exports applies to the next export.
    const QString folder = exportFolder().isEmpty() ? SheetExport::documentsFolder() : exportFolder();
    const SheetExport::Report written = SheetExport::sendToSpreadsheet(report->reportGrid(), report->windowTitle(),
                                                                       folder, station.clock().now(), *opener());
    // A written workbook shows nothing here; each failure shows SheetExport's own message, a
    // column overflow as a warning and any other failure as critical.
    switch (written.outcome) {
    case SheetExport::Outcome::Written:
        return;
    case SheetExport::Outcome::TooManyColumns:
        station.prompt().message(written.message, {}, Prompt::Icon::Warning);
        return;
    case SheetExport::Outcome::Failed:
        station.prompt().message(written.message, {}, Prompt::Icon::Critical);
        return;
    }
}

} // namespace parlowen
