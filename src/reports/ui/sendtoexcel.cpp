#include "reports/ui/sendtoexcel.h"

#include "core/station.h"
#include "core/ui/gridview.h"
#include "reports/sheetexport.h"
#include "reports/ui/frmbackup.h"
#include "reports/ui/frmcalldelete.h"
#include "reports/ui/frmreport.h"
#include "shell/ui/frmmain.h"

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
    opener() = next ? std::move(next) : std::make_unique<DesktopSpreadsheetOpener>();
}

void sendToExcel(Station& station) {
    ReportScreen* report = ReportScreen::current();
    if (!report) {
        station.prompt().message(QStringLiteral("Error. Cannot Continue "));
        return;
    }
    const QString folder = exportFolder().isEmpty() ? SheetExport::documentsFolder() : exportFolder();
    const SheetExport::Report written = SheetExport::sendToSpreadsheet(report->reportGrid(), report->windowTitle(),
                                                                       folder, station.clock().now(), *opener());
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

void wireReportScreens(frmMain& main, Station& station) {
    auto screen = [&main, &station]<typename Screen>(const QString& name) {
        main.registerScreen(name, [&station](QWidget* owner) -> QWidget* { return new Screen(station, owner); });
    };
    screen.operator()<frmReport>(QStringLiteral("frmReport"));
    screen.operator()<frmRptServ>(QStringLiteral("frmRptServ"));
    screen.operator()<frmRptCounter>(QStringLiteral("frmRptCounter"));
    screen.operator()<frmPending>(QStringLiteral("frmPending"));
    screen.operator()<frmClearData>(QStringLiteral("frmClearData"));
    screen.operator()<frmcallDelete>(QStringLiteral("frmcallDelete"));
    screen.operator()<frmBackup>(QStringLiteral("frmBackup"));
    main.setActionHandler(QStringLiteral("sendto"), [&station]() { sendToExcel(station); });
}

} // namespace parlowen
