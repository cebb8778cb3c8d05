#include "shell/ui/screenwiring.h"

#include "admin/ui/frmcntlst.h"
#include "admin/ui/frmcompany.h"
#include "admin/ui/frmdeptlst.h"
#include "admin/ui/frmservlst.h"
#include "core/ui/screens.h"
#include "reports/ui/sendtoexcel.h"
#include "shell/ui/frmmain.h"
#include "ticketing/ui/frmticket.h"

namespace parlowen {

namespace {

// A catalogue list may already be open because one of its edit screens opened it; the main window then
// brings that one forward instead of opening a second.
template <typename Screen>
frmMain::ScreenFactory catalogueScreen(Station& station) {
    return [&station](QWidget* owner) -> QWidget* {
        if (Screen* open = findScreen<Screen>())
            return open;
        return new Screen(station, owner);
    };
}

} // namespace

void wireScreens(frmMain& main, Station& station) {
    main.registerScreen(QStringLiteral("frmTicket"),
                        [&station](QWidget* owner) -> QWidget* { return new frmTicket(station, owner); });
    main.registerScreen(QStringLiteral("frmDeptLst"), catalogueScreen<frmDeptLst>(station));
    main.registerScreen(QStringLiteral("frmServLst"), catalogueScreen<frmServLst>(station));
    main.registerScreen(QStringLiteral("frmCntLst"), catalogueScreen<frmCntLst>(station));
    main.registerScreen(QStringLiteral("frmCompany"), catalogueScreen<frmCompany>(station));
    wireReportScreens(main, station);
}

} // namespace parlowen
