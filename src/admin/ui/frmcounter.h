#pragma once

#include "core/ui/editscreen.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace parlowen {

// "Couter": service, names in both display languages, operator log-in and active flag of one counter.
// The stored password is never shown: both password boxes stay empty for a loaded counter, and leaving them
// empty keeps the stored password.
class frmCounter final : public EditScreen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmCounter)

public:
    frmCounter(Station& station, QWidget* parent = nullptr);

protected:
    void getData() override;
    SaveOutcome store() override;
    void refillList() override;

private:
    void addServ();

    QComboBox* m_service;
    QLineEdit* m_name;
    QLineEdit* m_displayName;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QLineEdit* m_confirmation;
    QCheckBox* m_active;
    QLineEdit* m_nameA;
    QLineEdit* m_displayNameA;
};

} // namespace parlowen
