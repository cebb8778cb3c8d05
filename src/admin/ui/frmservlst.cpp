/*
 * Service list screen joining Services and frmService; true makes deleting ask first.
 */
#include "admin/ui/frmservlst.h"

namespace parlowen {

frmServLst::frmServLst(Station& station, QWidget* parent)
    : EntryListScreen(station, QStringLiteral("frmServLst"), QStringLiteral("Service List"), true, parent) {}

} // namespace parlowen
