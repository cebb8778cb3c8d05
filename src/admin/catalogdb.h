#pragma once

#include "core/database.h"
#include "core/grid.h"
#include "core/result.h"
#include "core/saveoutcome.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace parlowen {

class Station;

// A table and column that may name a row of another table.
struct Reference {
    QString table;
    QString column;
};

// The steps every catalogue table shares with its list and edit screens: the list rows, reading the row of
// a key, writing an edited row and deleting a row nobody names any more. Each step works over the
// station's shared connection and reports a connection that is not open as a failure.
class CatalogTable final {
    Q_DISABLE_COPY_MOVE(CatalogTable)

public:
    // The table, its key column and the tables and columns whose rows keep an entry from being deleted.
    CatalogTable(Station& station, QString table, QString keyColumn, QList<Reference> referring = {});

    // The open connection, or nullptr.
    const Database* db() const;
    static QString notConnected();

    // Adds one list row for each row of the select: its column 0 is the key, the other selected values
    // follow as stored, and the list's last column stays empty.
    Status addRows(Grid& grid, const QString& sql) const;
    // The names of a drop-down, in the order returned.
    Result<QStringList> texts(const QString& sql, const QVariantList& params = {}) const;
    // The whole row of the key; empty when there is none.
    Result<std::optional<Row>> row(qint64 key) const;
    // The entry made by read from the row of the key; empty when there is none. read returns the Entry,
    // or a Result<Entry> when making it takes lookups that can fail.
    template <typename Entry, typename Read> Result<std::optional<Entry>> entry(qint64 key, Read read) const {
        using R = Result<std::optional<Entry>>;
        const auto found = row(key);
        if (!found)
            return R::failure(found.error());
        if (!found->has_value())
            return std::optional<Entry>();
        const Result<Entry> made = read(**found);
        if (!made)
            return R::failure(made.error());
        return std::optional<Entry>(*made);
    }
    // Inserts the row (key 0) or updates the row of the key; a key whose row another station deleted
    // meanwhile fails with entryGone().
    SaveOutcome write(qint64 key, const Fields& fields) const;
    static QString entryGone();
    // Deletes the row of the key unless a row of one of the referring tables holds the key.
    Result<Removal> remove(qint64 key) const;

private:
    Station& m_station;
    QString m_table;
    QString m_keyColumn;
    QList<Reference> m_referring;
};

} // namespace parlowen
