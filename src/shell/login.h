#pragma once

#include "core/result.h"

#include <QString>
#include <QStringList>

namespace parlowen {

class Station;

// The account a station remembers for its next log-in.
struct RememberedAccount {
    bool remember = false;
    QString type; // "optAdmin" or "optCounter": the option button chosen at the last remembered log-in
    QString name;
    QString password;
    QString counter;
};

// Signing on: administrator accounts of tbluser, counter operators of tblCounter. Passwords are checked
// here against their stored hashes, never compared in a statement; a stored value that is not yet a hash
// (filled by hand or by an older tool) signs on once and is replaced by its hash at that log-in.
class Login final {
    Q_DISABLE_COPY_MOVE(Login)

public:
    explicit Login(Station& station)
        : m_station(station) {}

    // Names of the active counters, in stored order (the log-in's counter list).
    Result<QStringList> activeCounters() const;

    // True when the account exists and the password fits; then isAdmin, loginUserName and loginUserId are set.
    Result<bool> signInAdmin(const QString& user, const QString& typedPassword);
    // True when the active counter has this operator and password; then counterId, counterServiceId are set
    // and isAdmin is cleared.
    Result<bool> signInCounter(const QString& counter, const QString& user, const QString& typedPassword);

    RememberedAccount remembered() const;
    // After an administrator log-in: memorize stores the account; otherwise only name and password are emptied.
    void rememberAdmin(bool memorize, const QString& user, const QString& typedPassword);
    // After a counter log-in: memorize stores the account; otherwise nothing is stored.
    void rememberCounter(bool memorize, const QString& counter, const QString& user, const QString& typedPassword);

private:
    Station& m_station;
};

} // namespace parlowen
