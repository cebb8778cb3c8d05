#include "admin/ui/frmcntlst.h"

#include "admin/counters.h"
#include "admin/ui/frmcounter.h"
#include "core/ui/screens.h"

namespace parlowen {

frmCntLst::frmCntLst(Station& station, QWidget* parent)
    : ListScreen(station, QStringLiteral("frmCntLst"), QStringLiteral("Counter List"), parent) {
    setAskBeforeDelete(true);
}

Grid frmCntLst::layout() const {
    return Counters::layout();
}

Status frmCntLst::addRows(Grid& grid) {
    return Counters(station()).addRows(grid);
}

void frmCntLst::openNew() {
    openScreen<frmCounter>(station(), parentWidget());
}

void frmCntLst::openEntry(qint64 key) {
    openScreen<frmCounter>(station(), parentWidget())->edit(key);
}

Result<Removal> frmCntLst::removeEntry(qint64 key) {
    return Counters(station()).remove(key);
}

} // namespace parlowen
