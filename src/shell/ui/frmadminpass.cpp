/*
 * Administrator password screen: the constructor gives PasswordScreen its object name and title,
 * and apply hands the old, new and confirmation texts to changeAdminPassword for this station.
 */
#include "shell/ui/frmadminpass.h"

namespace parlowen {

frmAdminPass::frmAdminPass(Station& station, QWidget* parent)
    : PasswordScreen(station, QStringLiteral("frmAdminPass"), QStringLiteral("Change Admin Password"), parent) {}

Result<PasswordChange> frmAdminPass::apply(const QString& oldPassword, const QString& newPassword,
                                           const QString& confirmation) {
    return changeAdminPassword(station(), oldPassword, newPassword, confirmation);
}

} // namespace parlowen
