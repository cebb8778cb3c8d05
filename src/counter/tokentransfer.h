#pragma once

#include "core/result.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace parlowen {

class Database;

// Handing a ticket of today on to another counter: it becomes waiting again, directed to that counter,
// with the note in `ref`. Everything else about the ticket stays (number, service, type, times).
class TokenTransfer final {
public:
    enum class Outcome {
        Updated,        // the ticket is now waiting for the target counter
        UnknownCounter, // no counter of that name: nothing is made
        OwnCounter,     // the station's own counter: nothing is made
        NoTicket,       // the ticket no longer exists: nothing is written
    };

    // One item of "Select Token": the token text and the ticket key it stands for.
    struct Token {
        QString text;
        qint64 key = 0;
    };

    explicit TokenTransfer(const Database& db);

    // addTokens: today's tickets of the service in every state, lowest number first.
    Result<QList<Token>> addTokens(const QString& today, qint32 serviceId) const;
    // addcount: the names of the active counters.
    Result<QStringList> addcount() const;
    // The service line for a counter name: "Service Name  : " and its service, or "Service Name  : Not Found".
    Result<QString> serviceLine(const QString& counterName) const;

    // The transfer of the ticket to the counter named target, made by the station acting as ownCounter.
    // One conditional update of the ticket row, so a ticket deleted meanwhile writes nothing.
    Result<Outcome> transfer(qint64 ticketKey, const QString& target, qint32 ownCounter, const QString& note) const;

    static QString outcomeText(Outcome outcome);

private:
    const Database& m_db;
};

} // namespace parlowen
