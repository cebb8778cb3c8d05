#pragma once

#include "admin/services.h"
#include "admin/ui/frmservice.h"
#include "core/ui/screens.h"

namespace parlowen {

// The service list: every service with its department, number range, prefix and active flag. Deleting asks first and
// refuses a service that any ticket names or a counter still serves.
class frmServLst final : public EntryListScreen<Services, frmService> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmServLst)

public:
    explicit frmServLst(Station& station, QWidget* parent = nullptr);
};

} // namespace parlowen
