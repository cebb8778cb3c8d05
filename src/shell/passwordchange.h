#pragma once

#include "core/result.h"

#include <QString>

namespace parlowen {

class Station;

// Outcome of a password change, each with its own message on the screen.
enum class PasswordChange {
    NotSame,  // new password and confirmation differ
    WrongOld, // the old password does not fit the account
    Changed,
};

// The logged-in administrator's password (loginUserId) and the logged-in counter's password (counterId).
// The old password is checked against the stored hash (or a value stored as typed); the new one is stored hashed.
Result<PasswordChange> changeAdminPassword(Station& station, const QString& oldPassword, const QString& newPassword,
                                           const QString& confirmation);
Result<PasswordChange> changeCounterPassword(Station& station, const QString& oldPassword, const QString& newPassword,
                                             const QString& confirmation);

} // namespace parlowen
