#pragma once

#include "shell/ui/passwordscreen.h"

namespace parlowen {

// "Change Password": changes the password of the logged-in counter.
class frmChPass final : public PasswordScreen {
    Q_OBJECT

public:
    explicit frmChPass(Station& station, QWidget* parent = nullptr);

protected:
    Result<PasswordChange> apply(const QString& oldPassword, const QString& newPassword,
                                 const QString& confirmation) override;
};

} // namespace parlowen
