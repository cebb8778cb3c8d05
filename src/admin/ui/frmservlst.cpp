#include "admin/ui/frmservlst.h"

#include "admin/services.h"
#include "admin/ui/frmservice.h"
#include "core/ui/screens.h"

namespace parlowen {

frmServLst::frmServLst(Station& station, QWidget* parent)
    : ListScreen(station, QStringLiteral("frmServLst"), QStringLiteral("Service List"), parent) {
    setAskBeforeDelete(true);
}

Grid frmServLst::layout() const {
    return Services::layout();
}

Status frmServLst::addRows(Grid& grid) {
    return Services(station()).addRows(grid);
}

void frmServLst::openNew() {
    openScreen<frmService>(station(), parentWidget());
}

void frmServLst::openEntry(qint64 key) {
    openScreen<frmService>(station(), parentWidget())->edit(key);
}

Result<Removal> frmServLst::removeEntry(qint64 key) {
    return Services(station()).remove(key);
}

} // namespace parlowen
