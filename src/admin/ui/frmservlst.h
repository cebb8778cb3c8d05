#pragma once

#include "core/ui/listscreen.h"

namespace parlowen {

// The service list: every service with its department, number range, prefix and active flag. Deleting asks first and
// refuses a service that any ticket names.
class frmServLst final : public ListScreen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmServLst)

public:
    frmServLst(Station& station, QWidget* parent = nullptr);

protected:
    Grid layout() const override;
    Status addRows(Grid& grid) override;
    void openNew() override;
    void openEntry(qint64 key) override;
    Result<Removal> removeEntry(qint64 key) override;
};

} // namespace parlowen
