#pragma once

#include "core/database.h"
#include "core/result.h"

#include <QString>

#include <optional>

namespace parlowen {

// The unguessable code of each ticket, its address on a phone (tblTicketCode). 96 random bits from the
// operating system's generator, written as 16 URL-safe characters; a code says nothing about the ticket,
// its day or its neighbours.
class TicketCodes final {
public:
    static constexpr int Length = 16;

    static QString generate();
    // 16 characters of A-Z, a-z, 0-9, '-' and '_'; anything else is no code (and never reaches a statement).
    static bool isWellFormed(QStringView code);

    // The ticket's code, made and stored when it has none yet.
    static Result<QString> ensure(const Database& db, qint64 ticketKey);
    // The ticket a code belongs to; none for an unknown or malformed code.
    static Result<std::optional<qint64>> ticketOf(const Database& db, const QString& code);
    // The same, only for a ticket of the given day ('yyyy-MM-dd'): a code of an earlier day leads nowhere.
    static Result<std::optional<qint64>> ticketOfDay(const Database& db, const QString& code, const QString& day);
    // The address a visitor opens: the station's public address followed by /t/CODE; empty without one.
    static QString link(const QString& publicAddress, const QString& code);
};

} // namespace parlowen
