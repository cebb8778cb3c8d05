/*
 * Company reads and writes its single record at Key through a CatalogTable over tblcomp. save
 * refuses a blank name and then looks for the record, updating an existing one through write and
 * inserting a missing one directly with compAuto set to Key.
 */
#include "admin/company.h"

namespace parlowen {

Result<std::optional<CompanyDetails>> Company::load() const {
    // Column 1 is read as the name and column 2 as the address.
    return m_table.entry<CompanyDetails>(Key, [](const Row& r) { return CompanyDetails{r.text(1), r.text(2)}; });
}

SaveOutcome Company::save(const CompanyDetails& details) const {
    if (details.name.trimmed().isEmpty())
        return SaveOutcome::refused(QStringLiteral("Company Name should not be blank"));
    const auto existing = m_table.row(Key);
    if (!existing)
        return SaveOutcome::failed(existing.error());
    const Fields fields = {{QStringLiteral("compName"), details.name},
                           {QStringLiteral("compAddress"), details.address}};
    if (existing->has_value())
        return m_table.write(Key, fields);
    // The row is created with the key every reader asks for, not the one the database would assign.
    Fields withKey = fields;
    withKey.prepend({QStringLiteral("compAuto"), Key});
    // insertRow rather than write, because write with a nonzero key only updates and with key 0
    // lets the database pick the key.
    const Status inserted = m_table.db()->insertRow(QStringLiteral("tblcomp"), withKey);
    return inserted ? SaveOutcome::saved(Key) : SaveOutcome::failed(inserted.error());
}

} // namespace parlowen
