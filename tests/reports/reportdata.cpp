/*
 * Fills a test database with a fixed set of departments, services, counters and tickets for the
 * report tests, and returns their keys in a ReportData. addReportData calls addDept, addService
 * and addCounter in that order, because each service needs its department's key and each counter
 * its service's key. It then adds eight tickets through addTicket, which writes one ticket row
 * each.
 */
#include "reportdata.h"

#include "common/testsupport.h"

namespace parlowen::test {

// Empty attTime and finished become database nulls. status is Finished only when call is "1" and
// null otherwise. no_abr joins prefix and number, so "A" and 3 give A3. A failed insert stops the
// run.
qint64 addTicket(Database& db, qint64 service, int number, const QString& prefix, const QString& day,
                 const QString& call, qint64 attended, const QString& attTime, const QString& finished) {
    auto key = db.insert(
        QStringLiteral("tblTicket"), QStringLiteral("tickAuto"),
        {{QStringLiteral("servAuto"), service},
         {QStringLiteral("tickno"), number},
         {QStringLiteral("tickDate"), day},
         {QStringLiteral("tickTime"), QStringLiteral("08:00:00")},
         {QStringLiteral("call"), call},
         {QStringLiteral("no_abr"), prefix + QString::number(number)},
         {QStringLiteral("attended"), attended},
         {QStringLiteral("ttype"), QStringLiteral("N")},
         {QStringLiteral("appTime"), QStringLiteral("08:00")},
         {QStringLiteral("attTime"), attTime.isEmpty() ? QVariant() : QVariant(attTime)},
         {QStringLiteral("finished"), finished.isEmpty() ? QVariant() : QVariant(finished)},
         {QStringLiteral("status"), call == QLatin1String("1") ? QVariant(QStringLiteral("Finished")) : QVariant()}});
    if (!key)
        qFatal("Cannot add a ticket: %s", qPrintable(key.error()));
    return *key;
}

ReportData addReportData(Database& db) {
    ReportData d;
    d.general = addDept(db, QStringLiteral("General"));
    // Names with apostrophes in the department, service and counter give the reports quotes to
    // handle.
    d.obrien = addDept(db, QStringLiteral("O'Brien's Clinic"));
    // This department gets no services or tickets.
    d.closed = addDept(db, QStringLiteral("Closed"), QStringLiteral("Walk-In"), 0);
    d.consult = addService(db, d.general, QStringLiteral("Consult"), QStringLiteral("A"));
    d.oneil = addService(db, d.obrien, QStringLiteral("Dr O'Neil"), QStringLiteral("B"));
    d.room1 = addCounter(db, d.consult, QStringLiteral("Room 1"), QStringLiteral("Room 1"), QStringLiteral("room1"));
    d.ohara = addCounter(db, d.oneil, QStringLiteral("O'Hara Desk"), QStringLiteral("O'Hara"), QStringLiteral("ohara"));
    const QString today = QStringLiteral("2026-03-02");
    const QString yesterday = QStringLiteral("2026-03-01");
    const QString one = QStringLiteral("1");
    const QString zero = QStringLiteral("0");
    d.tickets << addTicket(db, d.consult, 1, QStringLiteral("A"), today, one, d.room1, QStringLiteral("09:00:10"),
                           QStringLiteral("09:05:50"));
    d.tickets << addTicket(db, d.consult, 2, QStringLiteral("A"), today, one, d.room1, QStringLiteral("10:59:59"),
                           QStringLiteral("11:00:01"));
    // A3 is called and attended but has no finish time; A4 is never called.
    d.tickets << addTicket(db, d.consult, 3, QStringLiteral("A"), today, one, d.room1, QStringLiteral("11:10:00"));
    d.tickets << addTicket(db, d.consult, 4, QStringLiteral("A"), today, zero);
    d.tickets << addTicket(db, d.oneil, 1, QStringLiteral("B"), today, one, d.ohara, QStringLiteral("09:10:00"),
                           QStringLiteral("09:30:00"));
    // B2 is called and finished, but attended holds 0 rather than a counter key.
    d.tickets << addTicket(db, d.oneil, 2, QStringLiteral("B"), today, one, 0, QStringLiteral("09:00:00"),
                           QStringLiteral("09:02:00"));
    // This ticket falls on the day before the others, so results can be checked by day.
    d.tickets << addTicket(db, d.consult, 1, QStringLiteral("A"), yesterday, one, d.room1, QStringLiteral("08:00:00"),
                           QStringLiteral("08:03:00"));
    d.tickets << addTicket(db, d.oneil, 3, QStringLiteral("B"), today, zero);
    return d;
}

} // namespace parlowen::test
