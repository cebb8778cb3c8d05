/*
 * Signs administrators and counter operators on against tbluser and tblCounter, and stores or
 * clears the remembered account in the station's settings. Each sign-in selects its candidate rows
 * by name and walks them in key order, verifying the typed password in code against each stored
 * value. On the first match it upgrades a plain stored value to a hash, and only then writes the
 * station's login values. A missing connection or a failed statement returns a failure result; no
 * fitting row returns a plain false.
 */
#include "shell/login.h"

#include "core/password.h"
#include "core/station.h"

namespace parlowen {

namespace {

Result<bool> noConnection() {
    return Result<bool>::failure(Database::noConnectionText());
}

// Replaces a password stored as typed by its hash, once the typed password has matched it.
Status upgradeStored(const Database& db, const QString& table, const QString& keyColumn, qint64 key,
                     const QString& column, const QString& stored, const QString& typed) {
    // A stored hash is left as it is, so only a plain value is rewritten, and only at its first
    // successful log-in.
    if (password::isHash(stored))
        return {};
    return Status::of(db.update(table, keyColumn, key, {{column, password::hash(typed)}}));
}

} // namespace

Result<QStringList> Login::activeCounters() const {
    const Database* db = m_station.db();
    if (!db)
        return Result<QStringList>::failure(Database::noConnectionText());
    return db->texts(QStringLiteral("select contName from tblcounter where active='1' order by cntAuto"));
}

Result<bool> Login::signInAdmin(const QString& user, const QString& typedPassword) {
    const Database* db = m_station.db();
    if (!db)
        return noConnection();
    // Several accounts may share a name; ordering by key makes the lowest-keyed account whose
    // password fits win, so two users named alike with different passwords each sign on under
    // their own key.
    auto rows = db->select(QStringLiteral("select userauto, password from tbluser where %1 order by userauto")
                               .arg(db->dialect().nameEquals(QStringLiteral("username"))),
                           {user});
    if (!rows)
        return Result<bool>::failure(rows.error());
    for (const Row& r : *rows) {
        const QString stored = r.text(1);
        if (!password::verify(typedPassword, stored))
            continue;
        const qint64 key = r.number(0);
        auto upgraded = upgradeStored(*db, QStringLiteral("tbluser"), QStringLiteral("userAuto"), key,
                                      QStringLiteral("password"), stored, typedPassword);
        // A failed upgrade fails the whole sign-in before any station value changes, so the
        // station never appears logged in while the stored password is still plain.
        if (!upgraded)
            return Result<bool>::failure(upgraded.error());
        StationValues& v = m_station.values();
        v.isAdmin = true;
        v.loginUserName = user;
        v.loginUserId = static_cast<int>(key);
        return true;
    }
    return false;
}

Result<bool> Login::signInCounter(const QString& counter, const QString& user, const QString& typedPassword) {
    const Database* db = m_station.db();
    if (!db)
        return noConnection();
    const SqlDialect& d = db->dialect();
    // Both the counter name and the operator name must match and the counter must be active, so an
    // inactive counter never signs on.
    auto rows = db->select(QStringLiteral("select cntAuto, servAuto, pass from tblCounter where %1 and %2 "
                                          "and active='1' order by cntAuto")
                               .arg(d.nameEquals(QStringLiteral("contName")), d.nameEquals(QStringLiteral("username"))),
                           {counter, user});
    if (!rows)
        return Result<bool>::failure(rows.error());
    for (const Row& r : *rows) {
        const QString stored = r.text(2);
        if (!password::verify(typedPassword, stored))
            continue;
        auto upgraded = upgradeStored(*db, QStringLiteral("tblCounter"), QStringLiteral("cntAuto"), r.number(0),
                                      QStringLiteral("pass"), stored, typedPassword);
        if (!upgraded)
            return Result<bool>::failure(upgraded.error());
        StationValues& v = m_station.values();
        v.counterId = static_cast<qint32>(r.number(0));
        v.counterServiceId = static_cast<qint32>(r.number(1));
        // Clearing isAdmin keeps an administrator flag left by an earlier log-in on this station
        // from carrying over to the operator.
        v.isAdmin = false;
        return true;
    }
    return false;
}

RememberedAccount Login::remembered() const {
    const Settings& s = m_station.settings();
    RememberedAccount a;
    a.remember = s.isOn(keys::LoginRemember);
    a.type = s.get(keys::LoginType);
    a.name = s.get(keys::LoginName);
    a.password = s.get(keys::LoginPassword);
    a.counter = s.get(keys::LoginCounter);
    return a;
}

void Login::rememberAdmin(bool memorize, const QString& user, const QString& typedPassword) {
    Settings& s = m_station.settings();
    if (memorize) {
        s.save(keys::LoginRemember, QStringLiteral("1"));
        s.save(keys::LoginType, QStringLiteral("optAdmin"));
        s.save(keys::LoginName, user);
        s.save(keys::LoginPassword, typedPassword);
    } else {
        s.save(keys::LoginName, QString());
        s.save(keys::LoginPassword, QString());
    }
}

void Login::rememberCounter(bool memorize, const QString& counter, const QString& user, const QString& typedPassword) {
    // Unlike rememberAdmin, declining here writes nothing at all, so an account stored earlier
    // stays remembered.
    if (!memorize)
        return;
    Settings& s = m_station.settings();
    s.save(keys::LoginName, user);
    s.save(keys::LoginRemember, QStringLiteral("1"));
    s.save(keys::LoginType, QStringLiteral("optCounter"));
    s.save(keys::LoginPassword, typedPassword);
    s.save(keys::LoginCounter, counter);
}

} // namespace parlowen
