#pragma once

#include "core/ui/editscreen.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

namespace parlowen {

// "Set Service No": the start number of one service on one date.
class frmSerNo final : public EditScreen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmSerNo)

public:
    explicit frmSerNo(Station& station, QWidget* parent = nullptr);

protected:
    void getData() override;
    SaveOutcome store() override;
    void refillList() override;

private:
    void addServ();

    QComboBox* m_cmbServ;
    QDateEdit* m_dt;
    QLineEdit* m_txtNo;
    QCheckBox* m_chkActive;
};

} // namespace parlowen
