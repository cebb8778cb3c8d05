#pragma once

#include "core/ui/listscreen.h"

namespace parlowen {

// The counter list: every counter with its department and service, in name order. Deleting asks first and refuses a
// counter that any ticket names.
class frmCntLst final : public ListScreen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmCntLst)

public:
    frmCntLst(Station& station, QWidget* parent = nullptr);

protected:
    Grid layout() const override;
    Status addRows(Grid& grid) override;
    void openNew() override;
    void openEntry(qint64 key) override;
    Result<Removal> removeEntry(qint64 key) override;
};

} // namespace parlowen
