/*
 * Checks, loads and stores the services of tblService for the service screens. A typed entry
 * passes through cleanPrefix, tokenNumber and the range and minutes checks in save, then the row
 * and its usual minutes per visit are written in one database transaction. Loading turns the
 * stored department key back into its name and reads the minutes from WaitEstimator.
 */
#include "admin/services.h"

#include "ticketing/waitestimate.h"

#include "core/lookups.h"

#include <QRegularExpression>

namespace parlowen {

namespace {

// A token number as typed: digits only (blanks around allowed), no sign, no fraction.
std::optional<qint64> tokenNumber(const QString& text) {
    // Example: "  42 " matches and gives 42, while "-3", "4.5" and "" do not match and give no
    // value.
    static const QRegularExpression digits(QStringLiteral("^\\s*\\+?(\\d+)\\s*$"));
    const auto match = digits.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    // Example: twenty nines make toLongLong fail, and the largest qint64 returned then fails the
    // end cap in save, or, as a start, the end-above-start check.
    const qint64 value = match.captured(1).toLongLong(&ok);
    // More digits than a 64-bit number holds is still a number, only far too large.
    return ok ? value : std::numeric_limits<qint64>::max();
}

} // namespace

QString Services::cleanPrefix(const QString& prefix) {
    static const QRegularExpression forbidden(QStringLiteral("[-#._*,]"));
    // The whole prefix is emptied, not just the forbidden characters: "A-1" becomes an empty
    // prefix.
    return prefix.contains(forbidden) ? QString() : prefix;
}

bool Services::isNumeric(const QString& text) {
    // Accepts forms such as "12", "-3.5", ".5" and "1e3"; an empty text holds no digit and does
    // not match, so an empty prefix passes the save check.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    return number.match(text).hasMatch();
}

Grid Services::layout() {
    return Grid::list({QStringLiteral("SN"), QStringLiteral("Department"), QStringLiteral("Service Name"),
                       QStringLiteral("Start"), QStringLiteral("End"), QStringLiteral("Prefix"),
                       QStringLiteral("Active"), QString()},
                      {1000, 2000, 2000, 1000, 1000, 1000, 1000, 3000});
}

Status Services::addRows(Grid& grid) const {
    // The inner join leaves out any service whose deptAuto matches no department row.
    return m_table.addRows(grid, QStringLiteral("SELECT tblService.servAuto, tblDept.deptName, tblService.ServName, "
                                                "tblService.startno, tblService.endno, tblService.abrno, "
                                                "tblService.active FROM tblService INNER JOIN tblDept ON "
                                                "tblService.deptAuto = tblDept.deptAuto order by tblService.servAuto"));
}

Result<QStringList> Services::departmentNames() const {
    return m_table.texts(QStringLiteral("select deptName from tblDept where active = ? order by deptAuto"), {1});
}

Result<std::optional<Service>> Services::load(qint64 key) const {
    // Column 1 holds the department key and column 0 the service key, while the number fields are
    // read by column name; a failed department or minutes lookup fails the whole load.
    return m_table.entry<Service>(key, [this](const Row& r) -> Result<Service> {
        // The department shows by name even when it is no longer active (and so not in the drop-down).
        const auto department = getDeptName(*m_table.db(), static_cast<qint32>(r.number(1)));
        if (!department)
            return Result<Service>::failure(department.error());
        Service s;
        s.department = *department;
        s.name = r.text(2);
        s.description = r.text(3);
        s.active = r.number(4) == 1;
        s.start = r.text(u"startno");
        s.end = r.text(u"endno");
        s.prefix = r.text(u"abrno");
        const auto minutes = WaitEstimator::usualMinutes(*m_table.db(), static_cast<qint32>(r.number(0)));
        if (!minutes)
            return Result<Service>::failure(minutes.error());
        s.minutes = QString::number(*minutes);
        return s;
    });
}

SaveOutcome Services::save(qint64 key, const Service& service) const {
    // The prefix box is cleaned when it loses the focus; a save that never left the box is cleaned here.
    const QString prefix = cleanPrefix(service.prefix);
    // The prefix is checked after cleaning, so "1.5" is emptied first and then passes as an empty
    // prefix.
    if (isNumeric(prefix))
        return SaveOutcome::refused(QStringLiteral("Cannot Save. Prefix Should not be Number"));
    const auto start = tokenNumber(service.start);
    if (!start)
        return SaveOutcome::refused(QStringLiteral("Cannot Save. Enter a valid Starting number"));
    const auto end = tokenNumber(service.end);
    if (!end)
        return SaveOutcome::refused(QStringLiteral("Cannot Save. Enter a valid Ending number"));
    // Example: start 1 and end 32767 pass, end 32768 is refused here, and start 5 with end 5 fails
    // the next check. Start is never negative, so both values fit the int casts below.
    if (*end > HighestTokenNumber)
        return SaveOutcome::refused(
            QStringLiteral("Cannot Save. The Ending number should not be above %1").arg(HighestTokenNumber));
    if (*end <= *start)
        return SaveOutcome::refused(QStringLiteral("Please Check Starting and Ending Number"));
    const Database* db = m_table.db();
    if (!db)
        return SaveOutcome::failed(CatalogTable::notConnected());
    const auto department = getDeptId(*db, service.department);
    if (!department)
        return SaveOutcome::failed(department.error());
    if (*department == 0)
        return SaveOutcome::refused(QStringLiteral("Select a department name"));
    if (service.name.trimmed().isEmpty())
        return SaveOutcome::refused(QStringLiteral("Service name should not be blank"));
    bool minutesOk = false;
    const int minutes = service.minutes.trimmed().toInt(&minutesOk);
    // Minutes must be a whole number from 1 to LongestVisitMinutes: "0", "2.5" and a blank box are
    // all refused.
    if (!minutesOk || minutes < 1 || minutes > LongestVisitMinutes)
        return SaveOutcome::refused(
            QStringLiteral("Cannot Save. Enter the minutes per visit (1 to %1)").arg(LongestVisitMinutes));
    const Fields fields = {{QStringLiteral("deptAuto"), static_cast<int>(*department)},
                           {QStringLiteral("servName"), service.name},
                           {QStringLiteral("servDesc"), service.description},
                           {QStringLiteral("active"), service.active ? 1 : 0},
                           {QStringLiteral("startno"), static_cast<int>(*start)},
                           {QStringLiteral("endno"), static_cast<int>(*end)},
                           {QStringLiteral("abrno"), prefix}};
    // The service row and its minutes per visit are stored together.
    SaveOutcome outcome;
    // outcome is captured by reference so the write's result, including the key it reports,
    // outlives the transaction; a refused or failed write returns a failing status, so no minutes
    // are saved for it.
    const Status stored = db->transaction([&]() -> Status {
        outcome = m_table.write(key, fields);
        if (!outcome.ok())
            return Status::failure(outcome.text);
        return WaitEstimator::saveUsualMinutes(*db, static_cast<qint32>(outcome.key), minutes);
    });
    // When the write succeeded, the failure came from saving the minutes or from the transaction
    // itself and is reported as failed; otherwise the write's own refusal or failure is returned
    // unchanged.
    if (!stored)
        return outcome.ok() ? SaveOutcome::failed(stored.error()) : outcome;
    return outcome;
}

Result<Removal> Services::remove(qint64 key) const {
    // CatalogTable checks the tblTicket and tblCounter references given in the constructor before
    // deleting.
    return m_table.remove(key);
}

} // namespace parlowen
