/*
 * Counter password screen: PasswordScreen gets its object name and title, and apply passes the
 * three typed texts to changeCounterPassword for the station.
 */
#include "shell/ui/frmchpass.h"

namespace parlowen {

frmChPass::frmChPass(Station& station, QWidget* parent)
    : PasswordScreen(station, QStringLiteral("frmChPass"), QStringLiteral("Change Password"), parent) {}

Result<PasswordChange> frmChPass::apply(const QString& oldPassword, const QString& newPassword,
                                        const QString& confirmation) {
    return changeCounterPassword(station(), oldPassword, newPassword, confirmation);
}

} // namespace parlowen
