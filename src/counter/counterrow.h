#pragma once

#include "core/result.h"

#include <QString>

#include <optional>

namespace parlowen {

class CallEngine;
class Database;
class Station;
struct CounterSession;

// The counter a station acts as, read from its tblCounter row.
struct CounterRow {
    qint32 id = 0;
    qint32 serviceId = 0;
    QString name;
    QString displayName;
    QString countNameA;
    QString displayNameA;

    // The counter of that name (case and trailing blanks ignored); empty when there is none.
    static Result<std::optional<CounterRow>> byName(const Database& db, const QString& name);
    // The counter with that key; empty when there is none.
    static Result<std::optional<CounterRow>> byId(const Database& db, qint32 id);

    // Makes the station act as this counter the way its screen does when it opens: the terminal keeps the
    // counter's names for its call rows, the console writes its own names and empties counterName.
    void actAs(CounterSession& session, CallEngine& engine) const;
    // The same for the log-in's session (a command acting as the counter).
    void actAs(Station& station, CallEngine& engine) const;
};

} // namespace parlowen
