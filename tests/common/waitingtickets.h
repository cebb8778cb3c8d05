#pragma once

#include "core/database.h"

#include <QString>

namespace parlowen::test {

// A waiting ticket as the kiosk writes it: call '0', attended 0 (or the counter it is directed to), its type,
// appointment time 'HH:mm', issue time, token text prefix + number, today's date, empty status.
struct WaitingTicket {
    qint64 service = 0;
    int number = 1;
    QString prefix;
    QString type = QStringLiteral("N");
    qint64 attended = 0;
    QString appTime; // empty: the issue time's 'HH:mm'
    QString day = QStringLiteral("2026-03-02");
    QString time = QStringLiteral("08:30:00");
    QString status; // "Transferred" for a ticket handed on by a transfer
};

qint64 addTicket(Database& db, const WaitingTicket& ticket);

// The row of a ticket: call, attended, attTime, finished, status, no_abr.
Row ticketRow(Database& db, qint64 key);
qint64 countOf(Database& db, const QString& sql, const QVariantList& params = {});

} // namespace parlowen::test
