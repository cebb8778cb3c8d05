#pragma once

#include "core/ui/editscreen.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace parlowen {

// "Service Details": department, name, description, token number range, prefix and active flag of one service.
class frmService final : public EditScreen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmService)

public:
    frmService(Station& station, QWidget* parent = nullptr);

protected:
    void getData() override;
    SaveOutcome store() override;
    void refillList() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* m_department;
    QLineEdit* m_name;
    QLineEdit* m_description;
    QLineEdit* m_start;
    QLineEdit* m_end;
    QLineEdit* m_prefix;
    QLineEdit* m_minutes;
    QCheckBox* m_active;
};

} // namespace parlowen
