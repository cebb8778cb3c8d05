#pragma once

#include "core/ui/listscreen.h"

namespace parlowen {

// The department list: every department with its key, running number, name and active flag. Deleting does not ask, but
// refuses a department that still has services.
class frmDeptLst final : public ListScreen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmDeptLst)

public:
    frmDeptLst(Station& station, QWidget* parent = nullptr);

protected:
    Grid layout() const override;
    Status addRows(Grid& grid) override;
    void openNew() override;
    void openEntry(qint64 key) override;
    Result<Removal> removeEntry(qint64 key) override;
};

} // namespace parlowen
