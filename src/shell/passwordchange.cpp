/*
 * Changes the password of the logged-in administrator or counter through one shared routine, given
 * the table, key column and password column. That routine checks the confirmation, reads the
 * stored value by key, verifies the old password against it and writes the hash of the new one.
 */
#include "shell/passwordchange.h"

#include "core/password.h"
#include "core/station.h"

namespace parlowen {

namespace {

Result<PasswordChange> change(Station& station, const QString& table, const QString& keyColumn, qint64 key,
                              const QString& column, const QString& oldPassword, const QString& newPassword,
                              const QString& confirmation) {
    // This is checked before any database access, so a mismatch is reported even without a
    // connection.
    if (newPassword != confirmation)
        return PasswordChange::NotSame;
    const Database* db = station.db();
    if (!db)
        return Result<PasswordChange>::failure(Database::noConnectionText());
    auto row = db->first(QStringLiteral("select %1 from %2 where %3 = ?").arg(column, table, keyColumn), {key});
    if (!row)
        return Result<PasswordChange>::failure(row.error());
    // No row for the key counts as WrongOld, the same outcome as an old password that does not
    // fit.
    if (!row->has_value() || !password::verify(oldPassword, (*row)->text(0)))
        return PasswordChange::WrongOld;
    auto updated = db->update(table, keyColumn, key, {{column, password::hash(newPassword)}});
    if (!updated)
        return Result<PasswordChange>::failure(updated.error());
    // An update that changed anything other than one row, such as a row deleted between the read
    // and the write, is reported as WrongOld rather than Changed.
    if (*updated != 1)
        return PasswordChange::WrongOld;
    return PasswordChange::Changed;
}

} // namespace

Result<PasswordChange> changeAdminPassword(Station& station, const QString& oldPassword, const QString& newPassword,
                                           const QString& confirmation) {
    return change(station, QStringLiteral("tbluser"), QStringLiteral("userAuto"), station.values().loginUserId,
                  QStringLiteral("password"), oldPassword, newPassword, confirmation);
}

Result<PasswordChange> changeCounterPassword(Station& station, const QString& oldPassword, const QString& newPassword,
                                             const QString& confirmation) {
    return change(station, QStringLiteral("tblCounter"), QStringLiteral("cntAuto"), station.values().counterId,
                  QStringLiteral("pass"), oldPassword, newPassword, confirmation);
}

} // namespace parlowen
