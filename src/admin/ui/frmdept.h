#pragma once

#include "core/ui/editscreen.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace parlowen {

// "Department": name, type and active flag of one department.
class frmDept final : public EditScreen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmDept)

public:
    frmDept(Station& station, QWidget* parent = nullptr);

protected:
    void getData() override;
    SaveOutcome store() override;
    void refillList() override;

private:
    QLineEdit* m_name;
    QComboBox* m_type;
    QCheckBox* m_active;
};

} // namespace parlowen
