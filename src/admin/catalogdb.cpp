/*
 * CatalogTable methods each fetch the connection through db() first and turn a missing one into a
 * failure carrying notConnected(), before running any statement. addRows and texts read from a
 * caller's select, row and entry read one row by key, write inserts or updates depending on the
 * key, and remove checks every Reference before deleting. The table and key column given at
 * construction name the target of the statements built by row, write and remove.
 */
#include "admin/catalogdb.h"

#include "core/lookups.h"
#include "core/station.h"

namespace parlowen {

CatalogTable::CatalogTable(Station& station, QString table, QString keyColumn, QList<Reference> referring)
    : m_station(station)
    , m_table(std::move(table))
    , m_keyColumn(std::move(keyColumn))
    , m_referring(std::move(referring)) {}

const Database* CatalogTable::db() const {
    // Read from the station on every call rather than kept, so each step uses whatever connection
    // the station holds at that moment.
    return m_station.db();
}

QString CatalogTable::notConnected() {
    return Database::noConnectionText();
}

Status CatalogTable::addRows(Grid& grid, const QString& sql) const {
    const Database* database = db();
    if (!database)
        return Status::failure(notConnected());
    const auto rows = database->select(sql);
    if (!rows)
        return Status::failure(rows.error());
    for (const Row& row : *rows) {
        QStringList cells;
        // Starts at 1 because column 0 is the key, passed to the grid apart from the cells; a
        // select of key, name, active gives the cells name, active and then an empty one.
        for (int c = 1; c < row.count(); ++c)
            cells << row.text(c);
        // The appended empty cell fills the list's last column, for which the select has no value.
        cells << QString();
        grid.addListRow(row.number(0), cells);
    }
    return {};
}

Result<QStringList> CatalogTable::texts(const QString& sql, const QVariantList& params) const {
    const Database* database = db();
    if (!database)
        return Result<QStringList>::failure(notConnected());
    // The parameters fill the statement's placeholders in order.
    return database->texts(sql, params);
}

Result<std::optional<Row>> CatalogTable::row(qint64 key) const {
    const Database* database = db();
    if (!database)
        return Result<std::optional<Row>>::failure(notConnected());
    // Table and key column are the program's own names, never typed text.
    return database->first(QStringLiteral("select * from %1 where %2 = ?").arg(m_table, m_keyColumn), {key});
}

QString CatalogTable::entryGone() {
    return QStringLiteral("This entry was deleted at another station and could not be saved");
}

SaveOutcome CatalogTable::write(qint64 key, const Fields& fields) const {
    const Database* database = db();
    if (!database)
        return SaveOutcome::failed(notConnected());
    // Key 0 marks a new entry; the outcome then carries the key the database assigned, not 0.
    if (key == 0) {
        const auto inserted = database->insert(m_table, m_keyColumn, fields);
        return inserted ? SaveOutcome::saved(*inserted) : SaveOutcome::failed(inserted.error());
    }
    // The update reports how many rows it changed, which the check below needs.
    const auto updated = database->update(m_table, m_keyColumn, key, fields);
    if (!updated)
        return SaveOutcome::failed(updated.error());
    // Another station deleted the row while this one edited it: saying so keeps the typing on the screen
    // instead of letting it vanish without a trace.
    if (*updated == 0)
        return SaveOutcome::failed(entryGone());
    return SaveOutcome::saved(key);
}

Result<Removal> CatalogTable::remove(qint64 key) const {
    const Database* database = db();
    if (!database)
        return Result<Removal>::failure(notConnected());
    // The first referring column that holds the key stops the deletion with Referenced, and a
    // failed check fails the removal, so nothing is deleted unless every check ran and found
    // nothing.
    for (const Reference& reference : m_referring) {
        const auto referenced = isReferenced(*database, reference.table, reference.column, static_cast<qint32>(key));
        if (!referenced)
            return Result<Removal>::failure(referenced.error());
        if (*referenced)
            return Removal::Referenced;
    }
    const auto removed = database->remove(m_table, m_keyColumn, key);
    if (!removed)
        return Result<Removal>::failure(removed.error());
    return Removal::Removed;
}

} // namespace parlowen
