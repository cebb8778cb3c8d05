#pragma once

#include "core/ui/editscreen.h"

class QLineEdit;

namespace parlowen {

// "Company Details": the company name and address printed at the top of every ticket. Opens at the top left.
// "&Save" saves and closes; a blank name is refused and the screen stays.
class frmCompany final : public EditScreen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmCompany)

public:
    explicit frmCompany(Station& station, QWidget* parent = nullptr);

protected:
    void getData() override;
    SaveOutcome store() override;
    // No list shows the one company record.
    void refillList() override {}
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_name;
    QLineEdit* m_address;
};

} // namespace parlowen
