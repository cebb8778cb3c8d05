/*
 * Looks up names by key and keys by name in the station's tables through one-row queries, passing
 * any database failure on unchanged. A missing row is not a failure: key lookups then give 0 and
 * name lookups give an empty text. Each wrapper fixes its table and column names in the SQL text,
 * while the looked-up value is bound as a parameter.
 */
#include "core/lookups.h"

#include "core/database.h"
#include "core/station.h"

namespace parlowen {

namespace {

Result<QVariant> firstValue(const Database& db, const QString& sql, const QVariant& argument) {
    auto row = db.first(sql, {argument});
    if (!row)
        return Result<QVariant>::failureFrom(row);
    // A query that finds no row gives a null QVariant rather than a failure.
    return row->has_value() ? (*row)->value(0) : QVariant();
}

template <typename Int>
Result<Int> keyByName(const Database& db, const QString& column, const QString& table, const QString& nameColumn,
                      const QString& name) {
    // The database's dialect supplies the name comparison. When several rows share a name, the
    // lowest key wins, because the query orders by the key column.
    auto v = firstValue(db,
                        QStringLiteral("select %1 from %2 where %3 order by %1").arg(column, table, db.dialect().nameEquals(nameColumn)),
                        name);
    if (!v)
        return Result<Int>::failureFrom(v);
    // A null value converts to 0, so an unknown name gives key 0.
    return static_cast<Int>(v->toLongLong());
}

Result<QString> textByKey(const Database& db, const QString& column, const QString& table, const QString& keyColumn,
                          qint64 key) {
    auto v = firstValue(db, QStringLiteral("select %1 from %2 where %3 = ?").arg(column, table, keyColumn), key);
    if (!v)
        return Result<QString>::failureFrom(v);
    return v->toString();
}

} // namespace

Result<qint32> getDeptId(const Database& db, const QString& name) {
    return keyByName<qint32>(db, QStringLiteral("deptAuto"), QStringLiteral("tblDept"), QStringLiteral("deptName"),
                             name);
}

Result<QString> getDeptName(const Database& db, qint32 key) {
    return textByKey(db, QStringLiteral("deptName"), QStringLiteral("tblDept"), QStringLiteral("deptAuto"), key);
}

Result<QString> getCounterName(Station& station, qint32 key) {
    // Cleared first, so a failed or missing lookup leaves no display name from an earlier counter
    // behind.
    station.values().counterDisplayName.clear();
    if (!station.db())
        return Result<QString>::failure(Database::noConnectionText());
    auto row = station.db()->first(
        QStringLiteral("select contName, displayName from tblCounter where cntAuto = ?"), {key});
    if (!row)
        return Result<QString>::failureFrom(row);
    // An unknown counter gives an empty name, not a failure.
    if (!row->has_value())
        return QString();
    station.values().counterDisplayName = (*row)->text(1);
    return (*row)->text(0);
}

Result<qint32> getCounterId(const Database& db, const QString& name) {
    return keyByName<qint32>(db, QStringLiteral("cntAuto"), QStringLiteral("tblCounter"), QStringLiteral("contName"), name);
}

Result<qint32> getServiceId(const Database& db, const QString& name) {
    return keyByName<qint32>(db, QStringLiteral("servAuto"), QStringLiteral("tblService"), QStringLiteral("servName"),
                             name);
}

Result<QString> getServiceName(const Database& db, qint32 key) {
    return textByKey(db, QStringLiteral("servName"), QStringLiteral("tblService"), QStringLiteral("servAuto"), key);
}

Result<QString> getTokenText(const Database& db, qint32 ticketKey) {
    return textByKey(db, QStringLiteral("no_abr"), QStringLiteral("tblTicket"), QStringLiteral("tickAuto"), ticketKey);
}

Result<qint32> getThemeId(const Database& db, const QString& name) {
    return keyByName<qint32>(db, QStringLiteral("themeauto"), QStringLiteral("tbltheme"), QStringLiteral("themename"),
                             name);
}

Result<bool> isReferenced(const Database& db, const QString& table, const QString& column, qint32 key) {
    // The dialect limits the query to one row, since only whether any row exists matters.
    auto row = db.first(QStringLiteral("select 1 from %1 where %2 = ?%3").arg(table, column, db.dialect().limit(1)), {key});
    if (!row)
        return Result<bool>::failureFrom(row);
    return row->has_value();
}

} // namespace parlowen
