#include "admin/catalogdb.h"

#include "core/lookups.h"

namespace parlowen {

QString notConnected() {
    return QStringLiteral("The database connection is not open");
}

SaveOutcome writeRow(const Database& db, const QString& table, const QString& keyColumn, qint64 key,
                     const Fields& fields) {
    if (key == 0) {
        const auto inserted = db.insert(table, keyColumn, fields);
        return inserted ? SaveOutcome::saved(*inserted) : SaveOutcome::failed(inserted.error());
    }
    const auto updated = db.update(table, keyColumn, key, fields);
    return updated ? SaveOutcome::saved(key) : SaveOutcome::failed(updated.error());
}

Result<Removal> removeUnlessReferenced(const Database& db, const QString& table, const QString& keyColumn, qint64 key,
                                       const QList<Reference>& referring) {
    for (const Reference& reference : referring) {
        const auto referenced = isReferenced(db, reference.table, reference.column, static_cast<qint32>(key));
        if (!referenced)
            return Result<Removal>::failure(referenced.error());
        if (*referenced)
            return Removal::Referenced;
    }
    const auto removed = db.remove(table, keyColumn, key);
    if (!removed)
        return Result<Removal>::failure(removed.error());
    return Removal::Removed;
}

} // namespace parlowen
