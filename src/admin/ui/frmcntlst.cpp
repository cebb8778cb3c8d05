/*
 * Counter list screen joining Counters and frmCounter; true makes deleting ask first.
 */
#include "admin/ui/frmcntlst.h"

namespace parlowen {

frmCntLst::frmCntLst(Station& station, QWidget* parent)
    : EntryListScreen(station, QStringLiteral("frmCntLst"), QStringLiteral("Counter List"), true, parent) {}

} // namespace parlowen
