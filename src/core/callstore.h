#pragma once

#include "core/database.h"
#include "core/result.h"
#include "core/counterfilter.h"

#include <QList>
#include <QString>

#include <optional>

namespace parlowen {

// One call row as the display and the announcer read it.
struct CallEntry {
    qint64 key = 0;        // callAuto: the higher, the newer
    qint64 counterKey = 0; // servAuto: the calling counter
    QString tikno;
    QString counter;
    QString drName;
    QString countNameA;
    QString displayNameA;
};

// The statements of the call feed on tblCall, all with bound values.
namespace callstore {

// The newest calls of a day that pass the filter, newest first, at most `limit` of them (the initial fill).
Result<QList<CallEntry>> latest(const Database& db, const QString& day, const CounterFilter& filter, int limit);
// The oldest call of the day not yet taken by any display, passing the filter.
Result<std::optional<CallEntry>> oldestWaiting(const Database& db, const QString& day, const CounterFilter& filter);
// Marks a call taken only while it is still untaken, so two displays never both take it. True when this
// display took it.
Result<bool> take(const Database& db, qint64 callKey);
// The calls of a day with a key above `after`, oldest first (the announcer; status1 is not looked at).
Result<QList<CallEntry>> after(const Database& db, const QString& day, qint64 afterKey, const CounterFilter& filter);
// The highest call key of a day (0 without calls).
Result<qint64> lastKey(const Database& db, const QString& day);

} // namespace callstore

} // namespace parlowen
