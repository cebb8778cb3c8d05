#include "admin/company.h"

#include "admin/catalogdb.h"
#include "core/station.h"

namespace parlowen {

Result<std::optional<CompanyDetails>> Company::load() const {
    using R = Result<std::optional<CompanyDetails>>;
    const Database* db = m_station.db();
    if (!db)
        return R::failure(notConnected());
    const auto row = db->first(QStringLiteral("select * from tblcomp where compAuto = ?"), {Key});
    if (!row)
        return R::failure(row.error());
    if (!row->has_value())
        return std::optional<CompanyDetails>();
    return std::optional<CompanyDetails>(CompanyDetails{(*row)->text(1), (*row)->text(2)});
}

SaveOutcome Company::save(const CompanyDetails& details) const {
    if (details.name.trimmed().isEmpty())
        return SaveOutcome::refused(QStringLiteral("Company Name should not be blank"));
    const Database* db = m_station.db();
    if (!db)
        return SaveOutcome::failed(notConnected());
    const auto existing = db->first(QStringLiteral("select compAuto from tblcomp where compAuto = ?"), {Key});
    if (!existing)
        return SaveOutcome::failed(existing.error());
    const Fields fields = {{QStringLiteral("compName"), details.name},
                           {QStringLiteral("compAddress"), details.address}};
    if (existing->has_value())
        return writeRow(*db, QStringLiteral("tblcomp"), QStringLiteral("compAuto"), Key, fields);
    Fields withKey = fields;
    withKey.prepend({QStringLiteral("compAuto"), Key});
    const Status inserted = db->insertRow(QStringLiteral("tblcomp"), withKey);
    return inserted ? SaveOutcome::saved(Key) : SaveOutcome::failed(inserted.error());
}

} // namespace parlowen
