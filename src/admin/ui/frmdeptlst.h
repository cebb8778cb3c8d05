#pragma once

#include "admin/departments.h"
#include "admin/ui/frmdept.h"
#include "core/ui/screens.h"

namespace parlowen {

// The department list: every department with its key, running number, name and active flag. Deleting does not ask, but
// refuses a department that still has services.
class frmDeptLst final : public EntryListScreen<Departments, frmDept> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmDeptLst)

public:
    explicit frmDeptLst(Station& station, QWidget* parent = nullptr);
};

} // namespace parlowen
