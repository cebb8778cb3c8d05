#pragma once

#include "core/database.h"
#include "core/saveoutcome.h"

namespace parlowen {

// Steps every catalogue table shares: writing an edited row and deleting a row nobody names any more.

QString notConnected();
// Inserts the row (key 0) or updates the row of the key; a key whose row has gone meanwhile changes nothing.
SaveOutcome writeRow(const Database& db, const QString& table, const QString& keyColumn, qint64 key,
                     const Fields& fields);
// A table and column that may name a row of another table.
struct Reference {
    QString table;
    QString column;
};

// Deletes the row of the key unless a row of one of the referring tables holds the key.
Result<Removal> removeUnlessReferenced(const Database& db, const QString& table, const QString& keyColumn, qint64 key,
                                       const QList<Reference>& referring);

} // namespace parlowen
