/*
 * Runs the queries behind the Transfer tab against the Database it is given: today's tickets of a
 * service as text and key pairs, the names of the active counters, the service line of a counter,
 * and the ticket update itself. The class holds only that Database reference, so each call is a
 * separate query and the calls may come in any order.
 */
#include "counter/tokentransfer.h"

#include "core/database.h"
#include "core/lookups.h"

namespace parlowen {

namespace {

// Two blanks stand before the colon; the found line and the not-found line both start with it.
const QString servicePrefix = QStringLiteral("Service Name  : ");

} // namespace

TokenTransfer::TokenTransfer(const Database& db)
    : m_db(db) {}

Result<QList<TokenTransfer::Token>> TokenTransfer::addTokens(const QString& today, qint32 serviceId) const {
    // No status filter is applied, so served, cancelled and transferred tickets of today come too;
    // `today` must match the stored tickDate text.
    auto rows = m_db.select(QStringLiteral("select no_abr, tickAuto from tblTicket where tickDate = ? and servAuto = ? "
                                           "order by tickno asc"),
                            {today, int(serviceId)});
    if (!rows)
        return Result<QList<Token>>::failureFrom(rows);
    QList<Token> tokens;
    for (const Row& r : *rows)
        tokens.append({r.text(0), r.number(1)});
    return tokens;
}

Result<QStringList> TokenTransfer::addcount() const {
    return m_db.texts(QStringLiteral("select contName from tblCounter where active = '1' order by cntAuto"));
}

Result<QString> TokenTransfer::serviceLine(const QString& counterName) const {
    // The joins are inner joins, so a counter whose service or department row is missing yields no
    // row and the line reads Not Found.
    auto row = m_db.first(QStringLiteral("select tblService.servName from (tblCounter inner join tblService on "
                                         "tblCounter.servAuto = tblService.servAuto) inner join tblDept on "
                                         "tblService.deptAuto = tblDept.deptAuto where ") +
                              m_db.dialect().nameEquals(QStringLiteral("tblCounter.contName")),
                          {counterName});
    if (!row)
        return Result<QString>::failureFrom(row);
    return row->has_value() ? servicePrefix + (**row).text(0) : servicePrefix + QStringLiteral("Not Found");
}

Result<TokenTransfer::Outcome> TokenTransfer::transfer(qint64 ticketKey, const QString& target, qint32 ownCounter,
                                                       const QString& note) const {
    // A name that matches no counter comes back as 0, and that case is checked before the
    // own-counter test.
    auto targetId = getCounterId(m_db, target);
    if (!targetId)
        return Result<Outcome>::failureFrom(targetId);
    if (*targetId == 0)
        return Outcome::UnknownCounter;
    if (*targetId == ownCounter)
        return Outcome::OwnCounter;
    // The note is written even when empty: it replaces the note of an earlier transfer.
    auto changed = m_db.exec(QStringLiteral("update tblTicket set call = '0', attended = ?, status = 'Transferred', "
                                            "ref = ? where tickAuto = ?"),
                             {*targetId, note, ticketKey});
    if (!changed)
        return Result<Outcome>::failureFrom(changed);
    // The affected row count tells a written update apart from a key that matched no ticket.
    return *changed > 0 ? Outcome::Updated : Outcome::NoTicket;
}

QString TokenTransfer::outcomeText(Outcome outcome) {
    switch (outcome) {
    case Outcome::Updated:
        return QStringLiteral("Updated");
    case Outcome::UnknownCounter:
        return QStringLiteral("No such counter");
    case Outcome::OwnCounter:
        return QStringLiteral("Transfer to the same counter is not made");
    case Outcome::NoTicket:
        return QStringLiteral("No such ticket");
    }
    return {};
}

} // namespace parlowen
