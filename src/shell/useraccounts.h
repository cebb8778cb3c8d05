#pragma once

#include "core/result.h"

#include <QList>
#include <QString>

namespace parlowen {

class Database;

// One administrator account as the user list shows it.
struct UserAccount {
    qint64 key = 0; // userAuto
    QString name;
};

// The administrator accounts of tbluser. Names are stored in upper case and found in any case; passwords
// are stored as salted hashes.
class UserAccounts final {
    Q_DISABLE_COPY_MOVE(UserAccounts)

public:
    explicit UserAccounts(const Database& db)
        : m_db(db) {}

    // Every account in stored order (getusers).
    Result<QList<UserAccount>> users() const;
    // True when an account of that name exists, in any case (checkUsers).
    Result<bool> exists(const QString& name) const;
    // The key of the first account of that name; 0 when there is none.
    Result<qint64> keyOf(const QString& name) const;
    // Adds an account: the name in upper case, the password hashed (it may be empty), the type as given (addUser).
    Result<qint64> add(const QString& name, const QString& typedPassword, const QString& type) const;
    // Removes the account with that key. The last remaining account is never removed: false then, and false
    // when no such account exists.
    Result<bool> remove(qint64 key) const;

private:
    const Database& m_db;
};

} // namespace parlowen
