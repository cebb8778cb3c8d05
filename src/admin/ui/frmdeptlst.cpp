/*
 * Department list screen joining Departments and frmDept; false means deleting asks nothing.
 */
#include "admin/ui/frmdeptlst.h"

namespace parlowen {

frmDeptLst::frmDeptLst(Station& station, QWidget* parent)
    : EntryListScreen(station, QStringLiteral("frmDeptLst"), QStringLiteral("Deparment Lst"), false, parent) {}

} // namespace parlowen
