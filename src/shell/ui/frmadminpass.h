#pragma once

#include "shell/ui/passwordscreen.h"

namespace parlowen {

// "Change Admin Password": changes the password of the logged-in administrator.
class frmAdminPass final : public PasswordScreen {
    Q_OBJECT

public:
    explicit frmAdminPass(Station& station, QWidget* parent = nullptr);

protected:
    Result<PasswordChange> apply(const QString& oldPassword, const QString& newPassword,
                                 const QString& confirmation) override;
};

} // namespace parlowen
