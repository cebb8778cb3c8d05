/*
 * Reads tblCounter rows into CounterRow values and copies one onto a counter session. byName
 * matches contName through the dialect's comparison and takes the lowest cntAuto when several rows
 * match. byId looks up the name and then reloads the row through byName.
 */
#include "counter/counterrow.h"

#include "core/database.h"
#include "core/station.h"
#include "counter/callengine.h"

namespace parlowen {

Result<std::optional<CounterRow>> CounterRow::byName(const Database& db, const QString& name) {
    auto row = db.first(QStringLiteral("select cntAuto, servAuto, contName, displayName, countNameA, displayNameA "
                                       "from tblCounter where ") +
                            db.dialect().nameEquals(QStringLiteral("contName")) + QStringLiteral(" order by cntAuto") +
                            db.dialect().limit(1),
                        {name});
    if (!row)
        return Result<std::optional<CounterRow>>::failureFrom(row);
    // No matching name gives an empty optional inside a successful Result.
    if (!row->has_value())
        return std::optional<CounterRow>();
    const Row& r = **row;
    CounterRow c;
    c.id = static_cast<qint32>(r.number(0));
    c.serviceId = static_cast<qint32>(r.number(1));
    c.name = r.text(2);
    c.displayName = r.text(3);
    c.countNameA = r.text(4);
    c.displayNameA = r.text(5);
    return std::optional<CounterRow>(c);
}

Result<std::optional<CounterRow>> CounterRow::byId(const Database& db, qint32 id) {
    auto row = db.first(QStringLiteral("select contName from tblCounter where cntAuto = ?"), {int(id)});
    if (!row)
        return Result<std::optional<CounterRow>>::failureFrom(row);
    if (!row->has_value())
        return std::optional<CounterRow>();
    // The row returned comes from byName with the name found here.
    return byName(db, (**row).text(0));
}

void CounterRow::actAs(Station& station, CallEngine& engine) const {
    actAs(station.values(), engine);
}

// Ids and display name are always copied. The console's selection clears counterName and gives the
// engine the three display names instead.
void CounterRow::actAs(CounterSession& v, CallEngine& engine) const {
    v.counterId = id;
    v.counterServiceId = serviceId;
    v.counterDisplayName = displayName;
    if (engine.selection() == CallEngine::Selection::ServiceOrder) {
        v.counterName.clear();
        engine.setConsoleNames({displayName, countNameA, displayNameA});
    } else {
        v.counterName = name;
    }
}

} // namespace parlowen
