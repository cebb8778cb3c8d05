#pragma once

#include "core/ui/listscreen.h"

class QDateEdit;

namespace parlowen {

// "Set Service Starting No.": the service day start numbers of the date chosen in "Select Date".
class frmServNo final : public ListScreen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmServNo)

public:
    explicit frmServNo(Station& station, QWidget* parent = nullptr);

protected:
    Grid layout() const override;
    Status addRows(Grid& grid) override;
    void openNew() override;
    void openEntry(qint64 key) override;
    Result<Removal> removeEntry(qint64 key) override;

private:
    QDateEdit* m_dt;
};

} // namespace parlowen
