/*
 * Reads and changes the tbluser table for the user screens. users() lists keys and names in key
 * order. keyOf() finds a name's key, with 0 meaning no match, and exists() turns that into yes or
 * no. add() inserts a row, and remove() deletes one inside a transaction that always keeps at
 * least one row. Every database error is passed back as a failed Result rather than shown.
 */
#include "shell/useraccounts.h"

#include "core/database.h"
#include "core/password.h"

namespace parlowen {

Result<QList<UserAccount>> UserAccounts::users() const {
    auto rows = m_db.select(QStringLiteral("select userAuto, username from tbluser order by userAuto"));
    if (!rows)
        return Result<QList<UserAccount>>::failure(rows.error());
    QList<UserAccount> list;
    for (const Row& r : *rows)
        list.append({r.number(0), r.text(1)});
    return list;
}

Result<bool> UserAccounts::exists(const QString& name) const {
    auto key = keyOf(name);
    if (!key)
        return Result<bool>::failure(key.error());
    return *key != 0;
}

Result<qint64> UserAccounts::keyOf(const QString& name) const {
    // The dialect builds the name comparison. When several rows match, the order by makes the
    // lowest key win.
    auto row = m_db.first(QStringLiteral("select userAuto from tbluser where %1 order by userAuto")
                              .arg(m_db.dialect().nameEquals(QStringLiteral("username"))),
                          {name});
    if (!row)
        return Result<qint64>::failure(row.error());
    return row->has_value() ? (*row)->number(0) : qint64(0);
}

Result<qint64> UserAccounts::add(const QString& name, const QString& typedPassword, const QString& type) const {
    // The name is stored upper-cased and the password only as its hash. The result carries the new
    // row's key.
    return m_db.insert(QStringLiteral("tbluser"), QStringLiteral("userAuto"),
                       {{QStringLiteral("username"), name.toUpper()},
                        {QStringLiteral("password"), password::hash(typedPassword)},
                        {QStringLiteral("usertype"), type}});
}

Result<bool> UserAccounts::remove(qint64 key) const {
    // The count and the delete are one step: on a server, two stations removing different accounts at
    // once would each still count the other's account and leave none. The table lock makes the second
    // wait and count again after the first has finished.
    bool removed = false;
    Status done = m_db.transaction([&]() -> Status {
        // When the dialect gives no lock statement, the delete runs without one.
        const QString lock = m_db.dialect().lockForWrite(QStringLiteral("tbluser"));
        if (!lock.isEmpty()) {
            auto locked = m_db.exec(lock);
            if (!locked)
                return Status::of(locked);
        }
        auto deleted = m_db.exec(QStringLiteral("delete from tbluser where userAuto = ? "
                                                "and (select count(*) from tbluser) > 1"),
                                 {key});
        if (!deleted)
            return Status::of(deleted);
        // The result is true only when exactly one row went; an unknown key also gives false.
        removed = *deleted == 1;
        return {};
    });
    if (!done)
        return Result<bool>::failureFrom(done);
    return removed;
}

} // namespace parlowen
