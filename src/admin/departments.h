#pragma once

#include "admin/catalogdb.h"
#include "core/grid.h"
#include "core/result.h"
#include "core/saveoutcome.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace parlowen {

class Database;
class Station;

// One department as its edit screen shows it.
struct Department {
    QString name;
    QString type; // "Walk-In", "Report", "Appointment" or "Emergency"
    bool active = true;
};

// The departments of the catalogue (tblDept): their list, loading, checks, saving and deleting.
class Departments final {
    Q_DISABLE_COPY_MOVE(Departments)

public:
    explicit Departments(Station& station)
        : m_table(station, QStringLiteral("tblDept"), QStringLiteral("deptAuto"),
                  {{QStringLiteral("tblService"), QStringLiteral("deptAuto")}}) {}

    static QStringList types();
    // The list's grid: key, "SN", "Deparment", "Active", and an empty last column.
    static Grid layout();
    Status addRows(Grid& grid) const;

    Result<std::optional<Department>> load(qint64 key) const;
    // Checks the entry and inserts it (key 0) or updates the row of the key.
    SaveOutcome save(qint64 key, const Department& department) const;
    // Deletes the department unless a service still belongs to it.
    Result<Removal> remove(qint64 key) const;

private:
    CatalogTable m_table;
};

} // namespace parlowen
