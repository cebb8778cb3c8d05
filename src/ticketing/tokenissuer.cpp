#include "ticketing/tokenissuer.h"

#include "core/logging.h"
#include "core/station.h"
#include "ticketing/ticketcodes.h"
#include "ticketing/ticketprinter.h"
#include "ticketing/ticketprintout.h"

#include <optional>

namespace parlowen {

namespace {

IssueOutcome failed(const QString& error) {
    IssueOutcome outcome;
    outcome.kind = IssueOutcome::Kind::Failed;
    outcome.error = error;
    return outcome;
}

// The day's highest number of a service + 1 (no row when the day has none), binding the service and the
// day. Read from the end of the unique key rather than with max(), so it stays one index probe however
// many tokens the day already holds, whatever the server's statistics say.
QString dayTopPlusOne(const Database& db) {
    return QStringLiteral("select tickno + 1 from tblTicket where servAuto = ? and tickDate = ? and tickno is not null"
                          " order by tickno desc") +
           db.dialect().limit(1);
}

} // namespace

TokenIssuer::TokenIssuer(DatabaseSource database, const Clock& clock, const StationValues& values,
                         TicketPrintout& printout, TicketPrinter* printer)
    : m_database(std::move(database))
    , m_clock(clock)
    , m_values(values)
    , m_printout(printout)
    , m_printer(printer) {}

TokenIssuer::TokenIssuer(Station& station, TicketPrintout& printout, TicketPrinter* printer)
    : TokenIssuer([&station]() { return station.database(); }, station.clock(), station.values(), printout, printer) {}

Result<std::shared_ptr<Database>> TokenIssuer::database() const {
    if (!m_database)
        return Result<std::shared_ptr<Database>>::failure(Database::noConnectionText(), ErrorKind::NoConnection);
    return m_database();
}

const QString& TokenIssuer::limitMessage() {
    static const QString text = QStringLiteral("Limit");
    return text;
}

QDate TokenIssuer::date() const {
    return m_date.isValid() ? m_date : m_clock.today();
}

void TokenIssuer::selectEntry(qint32 serviceKey, const QString& caption) {
    m_entryKey = serviceKey;
    m_entryCaption = caption;
}

Result<qint16> TokenIssuer::getToken(qint32 serviceKey) const {
    const auto connection = database();
    if (!connection)
        return Result<qint16>::failureFrom(connection);
    const Database* db = connection->get();
    // The day's highest number + 1, else the service's start number, else 0, in one round trip.
    auto next =
        db->first(QStringLiteral("select coalesce((%1), (select startno from tblService where servAuto = ?), 0)")
                      .arg(dayTopPlusOne(*db)),
                  {static_cast<int>(serviceKey), Clock::dayText(date()), static_cast<int>(serviceKey)});
    if (!next)
        return Result<qint16>::failure(next.error());
    // Counted in a wider type so that a full day (32767) is refused as "Limit" instead of wrapping:
    // past the 16-bit range there is no number left, -1, which issuing refuses as "Limit".
    const qint64 value = next->has_value() ? (*next)->number(0) : 0;
    if (value > MaxNumber)
        return static_cast<qint16>(-1);
    return static_cast<qint16>(value);
}

IssueOutcome TokenIssuer::getEnd(qint16 number) {
    IssueOutcome outcome = claimAndPrint(number, m_entryKey, m_entryCaption, TicketKind{});
    if (outcome.issued())
        resetDate();
    return outcome;
}

IssueOutcome TokenIssuer::getEndBulk(qint16 number, qint32 serviceKey, const QString& serviceName) {
    return claimAndPrint(number, serviceKey, serviceName, TicketKind{});
}

IssueOutcome TokenIssuer::issue(qint16 number, qint32 serviceKey, const QString& caption, const TicketKind& kind) {
    return claimAndPrint(number, serviceKey, caption, kind);
}

Result<qint64> TokenIssuer::addRc(qint16 number, const QString& prefix) {
    auto stored = store(number, prefix, m_entryKey, TicketKind{});
    if (stored)
        resetDate();
    return stored;
}

Result<qint64> TokenIssuer::addRcBulk(qint16 number, const QString& prefix, qint32 serviceKey) {
    return store(number, prefix, serviceKey, TicketKind{});
}

Result<qint64> TokenIssuer::store(qint16 number, const QString& prefix, qint32 serviceKey,
                                  const TicketKind& kind) const {
    const auto connection = database();
    if (!connection)
        return Result<qint64>::failureFrom(connection);
    const Database* db = connection->get();
    const Clock& clock = m_clock;
    return db->insert(QStringLiteral("tblTicket"), QStringLiteral("tickAuto"),
                      {{QStringLiteral("servAuto"), static_cast<int>(serviceKey)},
                       {QStringLiteral("tickno"), static_cast<int>(number)},
                       {QStringLiteral("tickDate"), Clock::dayText(date())},
                       {QStringLiteral("tickTime"), clock.timeText()},
                       {QStringLiteral("call"), QStringLiteral("0")},
                       {QStringLiteral("no_abr"), prefix + QString::number(number)},
                       {QStringLiteral("attended"), static_cast<int>(kind.attended)},
                       {QStringLiteral("ttype"), kind.type},
                       {QStringLiteral("appTime"), kind.appTime.isEmpty() ? clock.hourMinute() : kind.appTime}});
}

IssueOutcome TokenIssuer::claimAndPrint(qint16 number, qint32 serviceKey, const QString& caption,
                                        const TicketKind& kind) {
    const auto connection = database();
    if (!connection)
        return failed(connection.error());
    const Database* db = connection->get();
    const auto refuse = [](const QString& error) { return failed(error); };

    const Clock& clock = m_clock;
    const QString day = Clock::dayText(date());
    const int service = static_cast<int>(serviceKey);

    // The service's counter row hands out the number: the first claim of a day starts it at the number asked
    // for, every later one takes the number after the last (or the one asked for, when higher). Kiosks of
    // one service wait for each other on that row for a moment instead of racing for a number.
    const QString claimSql = QStringLiteral("insert into tblTokenCounter (servAuto, tickDate, lastno) values (?, ?, ?) "
                                            "on conflict (servAuto, tickDate) do update set lastno = case when "
                                            "tblTokenCounter.lastno + 1 > excluded.lastno then tblTokenCounter.lastno "
                                            "+ 1 else excluded.lastno end returning lastno");
    // The row, with the service's prefix, only while the number is within the service's limit (and 16-bit).
    const QString storeSql =
        QStringLiteral("insert into tblTicket (servAuto, tickno, tickDate, tickTime, call, no_abr,"
                       " attended, ttype, appTime)"
                       " select ?, ?, ?, ?, ?, coalesce(abrno, '') || ?, ?, ?, ?"
                       " from tblService where servAuto = ? and coalesce(endno, 0) >= ? and %1 >= ?"
                       " returning tickAuto, tickno, no_abr")
            .arg(MaxNumber);

    enum class Claim { Stored, Limit };
    int retries = 0;
    int asked = number;
    std::optional<Row> stored;
    Claim claim = Claim::Limit;
    if (number >= 0) {
        for (;;) {
            // The counter row, the ticket row and the commit stand or fall together: a token is handed out only
            // once the database has confirmed its row is kept, and a number that was not kept is not used up.
            bool pastLimit = false;
            const Status written = db->transaction([&]() -> Status {
                pastLimit = false;
                stored.reset();
                claim = Claim::Limit;
                auto claimed = db->first(claimSql, {service, day, asked});
                if (!claimed)
                    return Status::of(claimed);
                if (!claimed->has_value())
                    return Status::failure(QStringLiteral("The database returned no token number"));
                const int next = static_cast<int>((**claimed).number(0));
                auto row = db->first(storeSql,
                                     {service, next, day, clock.timeText(), QStringLiteral("0"), QString::number(next),
                                      static_cast<int>(kind.attended), kind.type,
                                      kind.appTime.isEmpty() ? clock.hourMinute() : kind.appTime, service, next, next});
                if (!row)
                    return Status::of(row);
                if (!row->has_value()) {
                    pastLimit = true;
                    return Status::failure(limitMessage()); // undoes the claim
                }
                claim = Claim::Stored;
                stored = std::move(*row);
                return {};
            });
            if (written)
                break;
            if (pastLimit)
                break;
            if (written.errorKind() != ErrorKind::UniqueViolation || retries >= 100)
                return refuse(written.error());
            // A number was stored past the counter (by a station of an older version, or by hand): the rule is
            // applied afresh and the counter row catches up.
            ++retries;
            auto fresh = getToken(serviceKey);
            if (!fresh)
                return refuse(fresh.error());
            if (*fresh < 0)
                break;
            asked = std::max<int>(asked + 1, *fresh);
        }
    }

    if (claim != Claim::Stored) {
        // Nothing stored: the number is past the limit, unless the service was deleted since the kiosk
        // listed it.
        auto exists = db->first(QStringLiteral("select 1 from tblService where servAuto = ?"), {service});
        if (!exists)
            return refuse(exists.error());
        if (!exists->has_value())
            return refuse(QStringLiteral("The service no longer exists"));
        IssueOutcome outcome;
        outcome.kind = IssueOutcome::Kind::Limit;
        outcome.token.retries = retries;
        return outcome;
    }

    const Row& row = *stored;
    IssueOutcome outcome;
    outcome.kind = IssueOutcome::Kind::Issued;
    // The number asked for was taken meanwhile when the counter handed out a later one.
    const int movedOn = retries > 0 ? retries : (number >= 0 && row.number(1) > number ? 1 : 0);
    outcome.token = {row.number(0), static_cast<qint16>(row.number(1)), row.text(2), serviceKey, day, movedOn, retries};
    // The ticket's address for a phone, stored before its paper is printed; one not stored now is made when
    // first asked for.
    if (const auto code = TicketCodes::ensure(*db, outcome.token.ticketKey); !code)
        qCWarning(lcTicketing) << "No code stored for ticket" << outcome.token.ticketKey << code.error();
    const int copies = m_values.printCopies;
    if (m_printer && copies > 0) {
        // The description is read only when there is paper to print it on.
        auto description = db->first(QStringLiteral("select servdesc from tblService where servAuto = ?"), {service});
        const QString text = description && description->has_value() ? (*description)->text(0) : QString();
        for (int copy = 0; copy < copies; ++copy) {
            // Every copy is tried; the caller is told about the first that failed, never silently.
            const Status printed = m_printout.startPrint(*m_printer, outcome.token.text, serviceKey, caption, text);
            if (!printed && outcome.printError.isEmpty())
                outcome.printError = printed.error();
        }
    }
    return outcome;
}

} // namespace parlowen
