#include "admin/departments.h"

#include "admin/catalogdb.h"
#include "core/lookups.h"
#include "core/station.h"

namespace parlowen {

QStringList Departments::types() {
    return {QStringLiteral("Walk-In"), QStringLiteral("Report"), QStringLiteral("Appointment"),
            QStringLiteral("Emergency")};
}

Grid Departments::layout() {
    return Grid::list({QStringLiteral("SN"), QStringLiteral("Deparment"), QStringLiteral("Active"), QString()},
                      {1000, 2500, 1000, 3000});
}

Status Departments::addRows(Grid& grid) const {
    const Database* db = m_station.db();
    if (!db)
        return Status::failure(notConnected());
    const auto rows = db->select(QStringLiteral("select deptAuto, deptName, active from tblDept order by deptAuto"));
    if (!rows)
        return Status::failure(rows.error());
    for (const Row& row : *rows)
        grid.addListRow(row.number(0), {row.text(1), row.text(2), QString()});
    return {};
}

Result<std::optional<Department>> Departments::load(qint64 key) const {
    using R = Result<std::optional<Department>>;
    const Database* db = m_station.db();
    if (!db)
        return R::failure(notConnected());
    const auto row = db->first(QStringLiteral("select * from tblDept where deptAuto = ?"), {key});
    if (!row)
        return R::failure(row.error());
    if (!row->has_value())
        return std::optional<Department>();
    const Row& r = **row;
    return std::optional<Department>(Department{r.text(1), r.text(2), r.number(3) == 1});
}

SaveOutcome Departments::save(qint64 key, const Department& department) const {
    if (department.name.trimmed().isEmpty())
        return SaveOutcome::refused(QStringLiteral("Department name should not be blank"));
    if (department.type.trimmed().isEmpty())
        return SaveOutcome::refused(QStringLiteral("Department Type should not be blank"));
    const Database* db = m_station.db();
    if (!db)
        return SaveOutcome::failed(notConnected());
    const Fields fields = {{QStringLiteral("deptName"), department.name},
                           {QStringLiteral("deptDesc"), department.type},
                           {QStringLiteral("active"), department.active ? 1 : 0}};
    return writeRow(*db, QStringLiteral("tblDept"), QStringLiteral("deptAuto"), key, fields);
}

Result<Removal> Departments::remove(qint64 key) const {
    const Database* db = m_station.db();
    if (!db)
        return Result<Removal>::failure(notConnected());
    return removeUnlessReferenced(*db, QStringLiteral("tblDept"), QStringLiteral("deptAuto"), key,
                                  {{QStringLiteral("tblService"), QStringLiteral("deptAuto")}});
}

} // namespace parlowen
