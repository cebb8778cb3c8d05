/*
 * Makes, checks and looks up the random code that ties each ticket to its public page. generate
 * draws bits from the system generator and writes them as URL-safe Base64. isWellFormed filters
 * text before any statement sees it. ensure returns a ticket's stored code or stores a new one,
 * trying again when the insert meets a unique key. ticketOf and ticketOfDay map a code back to a
 * ticket key, the second only for tickets of one day, and link joins a public address and a code.
 */
#include "ticketing/ticketcodes.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <array>

namespace parlowen {

// Three 32-bit words make 12 bytes, and Base64 writes every 3 bytes as 4 characters, so the result
// is exactly 16 characters with no padding to omit, matching Length.
QString TicketCodes::generate() {
    std::array<quint32, 3> bits{};
    QRandomGenerator::system()->fillRange(bits.data(), bits.size());
    const QByteArray raw(reinterpret_cast<const char*>(bits.data()), sizeof(bits));
    return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool TicketCodes::isWellFormed(QStringView code) {
    if (code.size() != Length)
        return false;
    return std::all_of(code.begin(), code.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-' ||
               u == u'_';
    });
}

Result<QString> TicketCodes::ensure(const Database& db, qint64 ticketKey) {
    const QString find = QStringLiteral("select code from tblTicketCode where tickAuto = ?");
    // A second station asking at the same moment, or (never in practice) a code already taken, meets the
    // unique keys: look again and try once more.
    for (int attempt = 0; attempt < 4; ++attempt) {
        // Each attempt reads first, so a code that another station stored between attempts is
        // returned instead of a second one being inserted.
        auto existing = db.first(find, {ticketKey});
        if (!existing)
            return Result<QString>::failureFrom(existing);
        if (existing->has_value())
            return (*existing)->text(0);
        const QString code = generate();
        const Status stored = db.transaction([&]() {
            return db.insertRow(QStringLiteral("tblTicketCode"),
                                {{QStringLiteral("tickAuto"), ticketKey}, {QStringLiteral("code"), code}});
        });
        if (stored)
            return code;
        // Any error other than a unique-key clash ends the call at once; only clashes go round
        // again, and after four of them the call fails.
        if (stored.errorKind() != ErrorKind::UniqueViolation)
            return Result<QString>::failure(stored.error(), stored.errorKind());
    }
    return Result<QString>::failure(QStringLiteral("No code could be stored for the ticket"));
}

Result<std::optional<qint64>> TicketCodes::ticketOf(const Database& db, const QString& code) {
    if (!isWellFormed(code))
        return std::optional<qint64>();
    auto row = db.first(QStringLiteral("select tickAuto from tblTicketCode where code = ?"), {code});
    if (!row)
        return Result<std::optional<qint64>>::failureFrom(row);
    if (!row->has_value())
        return std::optional<qint64>();
    return std::optional<qint64>((*row)->number(0));
}

Result<std::optional<qint64>> TicketCodes::ticketOfDay(const Database& db, const QString& code, const QString& day) {
    if (!isWellFormed(code))
        return std::optional<qint64>();
    auto row = db.first(QStringLiteral("select c.tickAuto from tblTicketCode c inner join tblTicket t on t.tickAuto = "
                                       "c.tickAuto where c.code = ? and t.tickDate = ?"),
                        {code, day});
    if (!row)
        return Result<std::optional<qint64>>::failureFrom(row);
    if (!row->has_value())
        return std::optional<qint64>();
    return std::optional<qint64>((*row)->number(0));
}

QString TicketCodes::link(const QString& publicAddress, const QString& code) {
    QString base = publicAddress.trimmed();
    if (base.isEmpty() || code.isEmpty())
        return {};
    // Every trailing slash is removed, so an address ending in "//" still gives exactly one slash
    // before "t/".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/t/") + code;
}

} // namespace parlowen
