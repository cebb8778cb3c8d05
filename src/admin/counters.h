#pragma once

#include "admin/catalogdb.h"
#include "core/grid.h"
#include "core/result.h"
#include "core/saveoutcome.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace parlowen {

class Station;

// One counter as its edit screen shows it. The stored password is a hash and never comes back: a loaded
// counter has both password fields empty, and saving it with both empty keeps the stored password.
struct Counter {
    QString service;
    QString name;
    QString displayName;
    QString user;
    QString password;
    QString confirmation;
    QString nameA;        // counter name in the display's second language
    QString displayNameA; // display name in the display's second language
    bool active = true;
};

// The counters of the catalogue (tblCounter) with their operator log-ins.
class Counters final {
    Q_DISABLE_COPY_MOVE(Counters)

public:
    explicit Counters(Station& station)
        : m_table(station, QStringLiteral("tblCounter"), QStringLiteral("cntAuto"),
                  {{QStringLiteral("tblTicket"), QStringLiteral("attended")}}) {}

    static Grid layout();
    Status addRows(Grid& grid) const;
    // Names of the active services, for the counter's service drop-down.
    Result<QStringList> serviceNames() const;

    Result<std::optional<Counter>> load(qint64 key) const;
    SaveOutcome save(qint64 key, const Counter& counter) const;
    // Deletes the counter unless a ticket of any day was directed to or called by it.
    Result<Removal> remove(qint64 key) const;

private:
    CatalogTable m_table;
};

} // namespace parlowen
