#pragma once

#include "admin/counters.h"
#include "admin/ui/frmcounter.h"
#include "core/ui/screens.h"

namespace parlowen {

// The counter list: every counter with its department and service, in name order. Deleting asks first and refuses a
// counter that any ticket names.
class frmCntLst final : public EntryListScreen<Counters, frmCounter> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmCntLst)

public:
    explicit frmCntLst(Station& station, QWidget* parent = nullptr);
};

} // namespace parlowen
