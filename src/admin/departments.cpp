/*
 * Wraps the tblDept catalogue table for the department screens: the list grid and its rows,
 * loading one entry into a Department, checking and writing it, and deleting it. Every call goes
 * through the one CatalogTable built in the constructor.
 */
#include "admin/departments.h"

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
    return m_table.addRows(grid, QStringLiteral("select deptAuto, deptName, active from tblDept order by deptAuto"));
}

Result<std::optional<Department>> Departments::load(qint64 key) const {
    // Reads the row by position: 1 is the name, 2 the type and 3 the active flag, where only the
    // number 1 loads as active.
    return m_table.entry<Department>(key, [](const Row& r) {
        return Department{r.text(1), r.text(2), r.number(3) == 1};
    });
}

SaveOutcome Departments::save(qint64 key, const Department& department) const {
    // The name is checked before the type, so an entry with both blank reports only the name.
    if (department.name.trimmed().isEmpty())
        return SaveOutcome::refused(QStringLiteral("Department name should not be blank"));
    if (department.type.trimmed().isEmpty())
        return SaveOutcome::refused(QStringLiteral("Department Type should not be blank"));
    return m_table.write(key, {{QStringLiteral("deptName"), department.name},
                               {QStringLiteral("deptDesc"), department.type},
                               {QStringLiteral("active"), department.active ? 1 : 0}});
}

Result<Removal> Departments::remove(qint64 key) const {
    return m_table.remove(key);
}

} // namespace parlowen
