#include "admin/ui/frmdeptlst.h"

#include "admin/departments.h"
#include "admin/ui/frmdept.h"
#include "core/ui/screens.h"

namespace parlowen {

frmDeptLst::frmDeptLst(Station& station, QWidget* parent)
    : ListScreen(station, QStringLiteral("frmDeptLst"), QStringLiteral("Deparment Lst"), parent) {
    setAskBeforeDelete(false);
}

Grid frmDeptLst::layout() const {
    return Departments::layout();
}

Status frmDeptLst::addRows(Grid& grid) {
    return Departments(station()).addRows(grid);
}

void frmDeptLst::openNew() {
    openScreen<frmDept>(station(), parentWidget());
}

void frmDeptLst::openEntry(qint64 key) {
    openScreen<frmDept>(station(), parentWidget())->edit(key);
}

Result<Removal> frmDeptLst::removeEntry(qint64 key) {
    return Departments(station()).remove(key);
}

} // namespace parlowen
