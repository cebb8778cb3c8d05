/*
 * Counters serves the counter list and edit screens: the list layout and rows, the service
 * drop-down, loading, saving and deleting, all through one CatalogTable over tblCounter keyed by
 * cntAuto. load turns the stored service key into its name and save turns the chosen name back
 * into a key, so the screen deals only in names. save checks the passwords, the service and the
 * names before it builds any field, and hashes the password whenever it stores one. remove refuses
 * a counter that some tblTicket row names in attended.
 */
#include "admin/counters.h"

#include "core/lookups.h"
#include "core/password.h"

namespace parlowen {

Grid Counters::layout() {
    // Widths pair with the headers in order; the last, untitled column takes the empty cell that
    // addRows appends.
    return Grid::list({QStringLiteral("SN"), QStringLiteral("Department"), QStringLiteral("Service Name"),
                       QStringLiteral("Counter Name"), QStringLiteral("Active"), QString()},
                      {1000, 2000, 2000, 2000, 1000, 2000});
}

Status Counters::addRows(Grid& grid) const {
    // Department before service, as the list shows them. Names order as the servers the system was first
    // written for do: without regard to case.
    return m_table.addRows(
        grid, QStringLiteral("SELECT tblCounter.cntAuto, tblDept.deptName, tblService.ServName, tblCounter.contName, "
                             "tblCounter.active FROM (tblCounter INNER JOIN tblService ON tblCounter.servAuto = "
                             "tblService.servAuto) INNER JOIN tblDept ON tblService.deptAuto = tblDept.deptAuto "
                             "order by lower(tblCounter.contName) asc, tblCounter.cntAuto"));
}

Result<QStringList> Counters::serviceNames() const {
    // Only services whose active is 1, in service key order.
    return m_table.texts(QStringLiteral("select servName from tblService where active = ? order by servAuto"), {1});
}

Result<std::optional<Counter>> Counters::load(qint64 key) const {
    return m_table.entry<Counter>(key, [this](const Row& r) -> Result<Counter> {
        // Column 1 holds the service key; its name is looked up because the drop-down and save
        // both work with names.
        const auto service = getServiceName(*m_table.db(), static_cast<qint32>(r.number(1)));
        if (!service)
            return Result<Counter>::failure(service.error());
        Counter c;
        c.service = *service;
        c.name = r.text(2);
        c.displayName = r.text(3);
        c.user = r.text(4);
        // Column 5 is never read, so a loaded counter's password fields stay empty; only a stored
        // 1 counts as active.
        c.active = r.number(6) == 1;
        // The second-language names are read by column name, not by position.
        c.nameA = r.text(u"countNameA");
        c.displayNameA = r.text(u"displayNameA");
        return c;
    });
}

SaveOutcome Counters::save(qint64 key, const Counter& counter) const {
    // Checked first, so mismatched passwords are refused even when there is no connection.
    if (counter.password != counter.confirmation)
        return SaveOutcome::refused(QStringLiteral("Passwords should be same "));
    const Database* db = m_table.db();
    if (!db)
        return SaveOutcome::failed(CatalogTable::notConnected());
    const auto service = getServiceId(*db, counter.service);
    if (!service)
        return SaveOutcome::failed(service.error());
    // A service id of 0 is refused as no valid service, before the name checks run.
    if (*service == 0)
        return SaveOutcome::refused(QStringLiteral("Select a valid service"));
    if (counter.name.trimmed().isEmpty())
        return SaveOutcome::refused(QStringLiteral("Counter Name should not be blank"));
    if (counter.user.trimmed().isEmpty())
        return SaveOutcome::refused(QStringLiteral("User Name should not be blank"));
    Fields fields = {{QStringLiteral("servAuto"), static_cast<int>(*service)},
                     {QStringLiteral("contName"), counter.name},
                     {QStringLiteral("displayName"), counter.displayName},
                     {QStringLiteral("username"), counter.user}};
    // An existing counter saved with both password boxes empty keeps its password; a new one gets the
    // (possibly empty) password typed.
    if (key == 0 || !counter.password.isEmpty())
        fields.append({QStringLiteral("pass"), password::hash(counter.password)});
    // Stored as 1 or 0, matching load's test for 1.
    fields.append({QStringLiteral("active"), counter.active ? 1 : 0});
    fields.append({QStringLiteral("countNameA"), counter.nameA});
    fields.append({QStringLiteral("displayNameA"), counter.displayNameA});
    // Key 0 inserts the counter and any other key updates it; an update of a row deleted meanwhile
    // fails with entryGone().
    return m_table.write(key, fields);
}

Result<Removal> Counters::remove(qint64 key) const {
    // The tblTicket attended reference given at construction is what blocks removal of a counter
    // named by a ticket.
    return m_table.remove(key);
}

} // namespace parlowen
