#pragma once

#include "core/database.h"

#include <QString>

namespace parlowen::test {

// One ticket row as the kiosk and the call engine leave it; empty times are stored as NULL.
qint64 addTicket(Database& db, qint64 service, int number, const QString& prefix, const QString& day,
                 const QString& call, qint64 attended = 0, const QString& attTime = {}, const QString& finished = {});

// The catalogue and tickets the report cases use (today is 2026-03-02):
//   departments "General" and "O'Brien's Clinic" (active), "Closed" (inactive)
//   services "Consult" (General, prefix A) and "Dr O'Neil" (O'Brien's Clinic, prefix B)
//   counters "Room 1" (user room1, on Consult) and "O'Hara Desk" (user ohara, on Dr O'Neil)
//   tickets, in key order: A1 09:00:10-09:05:50 Room 1 (5 min); A2 10:59:59-11:00:01 Room 1 (1 min);
//   A3 called by Room 1 at 11:10, not finished; A4 waiting; B1 09:10-09:30 O'Hara Desk (20 min);
//   B2 09:00-09:02 with no counter (2 min); A1 of 2026-03-01 08:00-08:03 Room 1 (3 min); B3 waiting.
struct ReportData {
    qint64 general = 0, obrien = 0, closed = 0;
    qint64 consult = 0, oneil = 0;
    qint64 room1 = 0, ohara = 0;
    QList<qint64> tickets; // in the order above
};
ReportData addReportData(Database& db);

} // namespace parlowen::test
