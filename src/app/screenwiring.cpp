#include "app/screenwiring.h"

#include "admin/ui/frmcntlst.h"
#include "admin/ui/frmcompany.h"
#include "admin/ui/frmdeptlst.h"
#include "admin/ui/frmservlst.h"
#include "core/station.h"
#include "core/ui/screens.h"
#include "counter/ui/frmcall.h"
#include "counter/ui/frmcalladmin.h"
#include "counter/ui/frmselservice.h"
#include "design/ui/frmthemelist.h"
#include "display/displaycontrol.h"
#include "display/ui/displaywiring.h"
#include "media/ui/frmscroll.h"
#include "media/ui/frmvideolst.h"
#include "reports/ui/frmbackup.h"
#include "reports/ui/frmcalldelete.h"
#include "reports/ui/frmreport.h"
#include "reports/ui/frmstats.h"
#include "reports/ui/sendtoexcel.h"
#include "shell/ui/frmchpass.h"
#include "shell/ui/frmmain.h"
#include "shell/ui/shell.h"
#include "ticketing/ui/frmbulk.h"
#include "ticketing/ui/frmservno.h"
#include "ticketing/ui/frmticket.h"

namespace parlowen {

namespace {

// A catalogue list may already be open because one of its edit screens opened it; the main window then
// brings that one forward instead of opening a second.
template <typename Screen> frmMain::ScreenFactory catalogueScreen(Station& station) {
    return [&station](QWidget* owner) -> QWidget* {
        if (Screen* open = findScreen<Screen>())
            return open;
        return new Screen(station, owner);
    };
}

// "Change Password" on a counter screen's Settings tab opens the shell's password screen for the counter, one
// per screen.
void wirePasswordChange(CounterPanel& panel, Station& station) {
    QObject::connect(&panel, &CounterPanel::changePasswordClicked, &panel, [&panel, &station]() {
        QWidget* screen = panel.findChild<frmChPass*>(QString(), Qt::FindDirectChildrenOnly);
        if (!screen) {
            screen = new frmChPass(station, &panel);
            screen->setAttribute(Qt::WA_DeleteOnClose);
        }
        screen->show();
        screen->raise();
        screen->activateWindow();
    });
}

} // namespace

void wireScreens(frmMain& main, Station& station) {
    main.registerScreen(QStringLiteral("frmTicket"),
                        [&station](QWidget* owner) -> QWidget* { return new frmTicket(station, owner); });
    main.registerScreen(QStringLiteral("frmDeptLst"), catalogueScreen<frmDeptLst>(station));
    main.registerScreen(QStringLiteral("frmServLst"), catalogueScreen<frmServLst>(station));
    main.registerScreen(QStringLiteral("frmCntLst"), catalogueScreen<frmCntLst>(station));
    main.registerScreen(QStringLiteral("frmCompany"), catalogueScreen<frmCompany>(station));

    // Display design: the theme list opens the theme editor, which opens the designer and the counter choice.
    main.registerScreen(QStringLiteral("frmThLst"), catalogueScreen<frmThemeList>(station));

    // Bulk printing, and the start number list (its menu item stays switched off).
    main.registerScreen(QStringLiteral("frmBulk"), catalogueScreen<frmBulk>(station));
    main.registerScreen(QStringLiteral("frmServNo"), catalogueScreen<frmServNo>(station));

    // The news messages and the video play list of the display.
    main.registerScreen(QStringLiteral("frmScroll"), catalogueScreen<frmScroll>(station));
    main.registerScreen(QStringLiteral("frmVideoLst"), catalogueScreen<frmVideoLst>(station));

    // Counter screens: the terminal ("Call"), its transfer desk ("Transfer App") and the call console.
    main.registerScreen(QStringLiteral("frmCall"), [&station](QWidget* owner) -> QWidget* {
        if (frmCall* open = findScreen<frmCall>()) {
            if (!open->isTransferOnly())
                return open;
            // The menu's terminal has every tab: the transfer desk makes way for it.
            markScreenClosing(open);
            open->close();
        }
        auto* terminal = new frmCall(station, owner);
        wirePasswordChange(terminal->panel(), station);
        return terminal;
    });
    main.registerScreen(QStringLiteral("frmSelService"),
                        [&station](QWidget* owner) -> QWidget* { return new frmSelService(station, owner); });
    main.registerScreen(QStringLiteral("frmCallAdmin"), [&station](QWidget*) -> QWidget* {
        if (frmCallAdmin* open = findScreen<frmCallAdmin>())
            return open;
        auto* console = new frmCallAdmin(station);
        wirePasswordChange(console->panel(), station);
        return console;
    });

    // Reports, statistics, clearing, backup (its menu item stays switched off) and "Send to Excel" for the report
    // screen in front.
    auto screen = [&main, &station]<typename Screen>(const QString& name) {
        main.registerScreen(name, [&station](QWidget* owner) -> QWidget* { return new Screen(station, owner); });
    };
    screen.operator()<frmReport>(QStringLiteral("frmReport"));
    screen.operator()<frmRptServ>(QStringLiteral("frmRptServ"));
    screen.operator()<frmRptCounter>(QStringLiteral("frmRptCounter"));
    screen.operator()<frmPending>(QStringLiteral("frmPending"));
    screen.operator()<frmStats>(QStringLiteral("frmStats"));
    screen.operator()<frmClearData>(QStringLiteral("frmClearData"));
    screen.operator()<frmcallDelete>(QStringLiteral("frmcallDelete"));
    screen.operator()<frmBackup>(QStringLiteral("frmBackup"));
    main.setActionHandler(QStringLiteral("sendto"), [&station]() { sendToExcel(station); });

    // The display's running state and news switch; the display window registers its start and stop here.
    auto* display = new DisplayControl(station.settings(), station.values(), &main);
    display->setObjectName(QStringLiteral("displayControl"));
    wireDisplay(main, station, *display);
    main.setDisplayControl(display);
}

void wireCounterLogin(Shell& shell, Station& station) {
    shell.setCounterScreenFactory([&shell, &station](const QString&) -> QWidget* {
        auto* console = new frmCallAdmin(station);
        wirePasswordChange(console->panel(), station);
        QObject::connect(console, &frmCallAdmin::programEnd, &shell, &Shell::endProgram);
        return console;
    });
}

} // namespace parlowen
