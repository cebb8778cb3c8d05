/*
 * Backs the service start-number screen, where one tblServiceNo row per service and day sets the
 * number that service's tokens start from. addRows fills a list grid for one day, and getData
 * loads a single entry for editing. save checks an entry, then updates its row by key or inserts a
 * new one. Service names are turned into keys and back through the lookup helpers, so the screen
 * names every service by its text.
 */
#include "ticketing/servicenumbers.h"

#include "core/clock.h"
#include "core/database.h"
#include "core/lookups.h"
#include "ticketing/tokenissuer.h"

namespace parlowen {

QString ServiceNumbers::selectService() {
    return QStringLiteral("Please select a service ");
}

QString ServiceNumbers::sameDateEntry() {
    return QStringLiteral("Contains same date entry");
}

Grid ServiceNumbers::layout() {
    // Six column titles with matching widths; the last column has no title.
    return Grid::list({QStringLiteral("SN"), QStringLiteral("Service Name"), QStringLiteral("Date"),
                       QStringLiteral("Start"), QStringLiteral("Active"), QString()},
                      {700, 2000, 1500, 1000, 1000, 2000});
}

Status ServiceNumbers::addRows(Grid& grid, const QDate& day) const {
    // The stored date is read through the dialect's day text, the same form as the day bound for
    // the filter.
    const auto rows = m_db.select(QStringLiteral("select tblServiceNo.snoAuto, tblService.servName, ") +
                                      m_db.dialect().dayText(QStringLiteral("tblServiceNo.sdate")) +
                                      QStringLiteral(", tblServiceNo.sno, tblServiceNo.active from tblServiceNo"
                                                     " inner join tblService on tblServiceNo.servAuto ="
                                                     " tblService.servAuto where tblServiceNo.sdate = ?"
                                                     " order by tblServiceNo.snoAuto"),
                                  {Clock::dayText(day)});
    if (!rows)
        return Status::failure(rows.error());
    for (const Row& r : *rows)
        grid.addListRow(r.number(0), {r.text(1), r.text(2), r.text(3), r.text(4)});
    return Status();
}

Result<QStringList> ServiceNumbers::addServ() const {
    return m_db.texts(QStringLiteral("select servName from tblService where active = '1' order by servAuto"));
}

Result<std::optional<ServiceNumber>> ServiceNumbers::getData(qint64 key) const {
    using R = Result<std::optional<ServiceNumber>>;
    const auto row = m_db.first(QStringLiteral("select servAuto, ") + m_db.dialect().dayText(QStringLiteral("sdate")) +
                                    QStringLiteral(", sno, active from tblServiceNo where snoAuto = ?"),
                                {key});
    if (!row)
        return R::failure(row.error());
    // A missing row gives an empty optional, not a failure.
    if (!row->has_value())
        return std::optional<ServiceNumber>();
    const Row& r = **row;
    ServiceNumber entry;
    // A service deleted since shows no name; the edit screen then asks for one before saving.
    auto name = getServiceName(m_db, static_cast<qint32>(r.number(0)));
    if (!name)
        return R::failure(name.error());
    entry.service = *name;
    // A date not in yyyy-MM-dd form gives an invalid QDate, which save later refuses.
    entry.date = QDate::fromString(r.text(1), QStringLiteral("yyyy-MM-dd"));
    entry.number = r.text(2);
    entry.active = r.number(3) == 1;
    return std::optional<ServiceNumber>(entry);
}

QString ServiceNumbers::startNumberText(const QString& typed) {
    bool ok = false;
    typed.trimmed().toLongLong(&ok);
    // Example: " 12 " gives "12", while "", "abc" or "1.5" give "0". Only the parse is checked
    // here; save checks the range.
    return ok ? typed.trimmed() : QStringLiteral("0");
}

SaveOutcome ServiceNumbers::save(qint64 key, const ServiceNumber& entry) const {
    auto service = getServiceId(m_db, entry.service);
    if (!service)
        return SaveOutcome::failed(service.error());
    // An unknown service name is refused before the number and date are looked at.
    if (*service == 0)
        return SaveOutcome::refused(selectService());
    // Start numbers are token numbers, which are 16-bit: a larger value is refused rather than cut short.
    const qint64 number = startNumberText(entry.number).toLongLong();
    // Example: a typed "-3" parses here and is then refused by this range check.
    if (number < 0 || number > TokenIssuer::MaxNumber)
        return SaveOutcome::refused(
            QStringLiteral("The start number must be a whole number from 0 to %1").arg(TokenIssuer::MaxNumber));
    if (!entry.date.isValid())
        return SaveOutcome::refused(QStringLiteral("Please select a date"));
    const QString day = Clock::dayText(entry.date);
    const Fields fields = {{QStringLiteral("servAuto"), static_cast<int>(*service)},
                           {QStringLiteral("sdate"), day},
                           {QStringLiteral("sno"), static_cast<int>(number)},
                           {QStringLiteral("active"), entry.active ? 1 : 0}};
    if (key != 0) {
        const auto changed = m_db.update(QStringLiteral("tblServiceNo"), QStringLiteral("snoAuto"), key, fields);
        if (!changed)
            return SaveOutcome::failed(changed.error());
        // No row updated means the key no longer exists.
        if (*changed == 0)
            return SaveOutcome::failed(
                QStringLiteral("This entry was deleted at another station and could not be saved"));
        return SaveOutcome::saved(key);
    }
    // Only a new entry is checked for the service already having a row on that day.
    const auto existing = m_db.first(QStringLiteral("select 1 from tblServiceNo where sdate = ? and servAuto = ?"),
                                     {day, static_cast<int>(*service)});
    if (!existing)
        return SaveOutcome::failed(existing.error());
    if (existing->has_value())
        return SaveOutcome::refused(sameDateEntry());
    const auto inserted = m_db.insert(QStringLiteral("tblServiceNo"), QStringLiteral("snoAuto"), fields);
    if (!inserted)
        return SaveOutcome::failed(inserted.error());
    return SaveOutcome::saved(*inserted);
}

} // namespace parlowen
