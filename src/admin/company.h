#pragma once

#include "admin/catalogdb.h"
#include "core/result.h"
#include "core/saveoutcome.h"

#include <QString>

#include <optional>

namespace parlowen {

class Station;

// The company name and address printed at the top of every ticket.
struct CompanyDetails {
    QString name;
    QString address;
};

// The one company record (tblcomp row with compAuto 1) that every ticket reads.
class Company final {
    Q_DISABLE_COPY_MOVE(Company)

public:
    explicit Company(Station& station)
        : m_table(station, QStringLiteral("tblcomp"), QStringLiteral("compAuto")) {}

    static constexpr qint64 Key = 1;

    Result<std::optional<CompanyDetails>> load() const;
    // Updates the record, or creates it with key 1 (where every reader looks) when it is missing.
    SaveOutcome save(const CompanyDetails& details) const;

private:
    CatalogTable m_table;
};

} // namespace parlowen
