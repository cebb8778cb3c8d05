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

// One service as its edit screen shows it; numbers are kept as typed until they are checked.
struct Service {
    QString department;
    QString name;
    QString description;
    QString start = QStringLiteral("0");
    QString end = QStringLiteral("0");
    QString prefix;
    bool active = true;
    // Usual minutes per visit, the waiting estimate's measure before the day has finished visits.
    QString minutes = QStringLiteral("5");
};

// The services of the catalogue (tblService): their list, loading, checks, saving and deleting.
class Services final {
    Q_DISABLE_COPY_MOVE(Services)

public:
    explicit Services(Station& station)
        : m_table(station, QStringLiteral("tblService"), QStringLiteral("servAuto"),
                  {{QStringLiteral("tblTicket"), QStringLiteral("servAuto")},
                   {QStringLiteral("tblCounter"), QStringLiteral("servAuto")}}) {}

    // Token numbers are 16-bit: no service may count beyond this.
    static constexpr int HighestTokenNumber = 32767;
    // Minutes per visit a service may be given.
    static constexpr int LongestVisitMinutes = 240;

    // A prefix holding any of "-", "#", ".", "_", "*" or "," is emptied (those would confuse token texts).
    static QString cleanPrefix(const QString& prefix);
    // Whether the text reads as a number (the prefix must not).
    static bool isNumeric(const QString& text);

    static Grid layout();
    Status addRows(Grid& grid) const;
    // Names of the active departments, for the service's department drop-down.
    Result<QStringList> departmentNames() const;

    Result<std::optional<Service>> load(qint64 key) const;
    SaveOutcome save(qint64 key, const Service& service) const;
    // Deletes the service unless a ticket of any day names it or a counter still serves it (a counter
    // without its service would drop out of the counter list and could no longer be managed).
    Result<Removal> remove(qint64 key) const;

private:
    CatalogTable m_table;
};

} // namespace parlowen
