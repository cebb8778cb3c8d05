/*
 * Implements the wait, link and web-role command-line commands and the table that registers them.
 * wait builds a WaitEstimator on the station's database and prints estimates for every active
 * service, one service or one ticket, as text lines or as JSON. link prints the public address of
 * an existing ticket. web-role only reads the connection details and prints a SQL script with a
 * matching path.txt line. Handlers report bad options through usage, failed queries through
 * databaseError, and a ticket or service that is not there through refuse.
 */
#include "ticketing/visitorcommands.h"

#include "core/lookups.h"
#include "core/station.h"
#include "ticketing/ticketcodes.h"
#include "ticketing/waitestimate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace parlowen {

namespace {

// Minutes are rounded to one decimal (7.46 becomes 7.5); low and high are JSON null when the
// estimate has no range. The ticket fields are added only when ticket is true.
QJsonObject jsonOf(const WaitEstimate& e, bool ticket) {
    QJsonObject o;
    o.insert(QStringLiteral("service"), e.service);
    o.insert(QStringLiteral("waiting"), e.waiting);
    o.insert(QStringLiteral("counters"), e.counters);
    o.insert(QStringLiteral("serviceMinutes"), std::round(e.serviceMinutes * 10.0) / 10.0);
    o.insert(QStringLiteral("low"), e.range ? QJsonValue(e.range->low) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("high"), e.range ? QJsonValue(e.range->high) : QJsonValue(QJsonValue::Null));
    if (ticket) {
        o.insert(QStringLiteral("ticket"), e.ticketKey);
        o.insert(QStringLiteral("token"), e.token);
        o.insert(QStringLiteral("status"), e.state);
        o.insert(QStringLiteral("ahead"), e.ahead);
    }
    return o;
}

// The same one-decimal rounding as the JSON, so 12.0 prints as 12 and 7.46 as 7.5.
QString minutesText(double minutes) {
    return QString::number(std::round(minutes * 10.0) / 10.0);
}

QString lineOf(const WaitEstimate& e) {
    return QStringLiteral("%1: %2 waiting, %3 counter(s) serving, %4 min per visit, %5")
        .arg(e.service)
        .arg(e.waiting)
        .arg(e.counters)
        .arg(minutesText(e.serviceMinutes), e.rangeText());
}

// --ticket is checked before connecting, so a key that is not a positive integer fails without a
// database.
int wait(CliContext& ctx) {
    const bool byTicket = ctx.has(QStringLiteral("ticket"));
    qint64 ticketKey = 0;
    if (byTicket) {
        bool ok = false;
        ticketKey = ctx.option(QStringLiteral("ticket")).trimmed().toLongLong(&ok);
        if (!ok || ticketKey <= 0)
            return ctx.usage(QStringLiteral("--ticket takes a ticket key"));
    }
    if (!ctx.connect())
        return exitcode::DatabaseError;
    Station& station = ctx.station();
    const Database& db = *station.db();
    const WaitEstimator estimator(db, station.clock());

    // A failed query and an unknown ticket are told apart: the outer result carries the query's
    // failure, the inner optional whether the ticket exists.
    if (byTicket) {
        auto e = estimator.forTicket(ticketKey);
        if (!e)
            return ctx.databaseError(e.error());
        if (!e->has_value())
            return ctx.refuse(QStringLiteral("No such ticket"));
        const WaitEstimate& w = **e;
        if (ctx.json())
            ctx.out() << QJsonDocument(jsonOf(w, true)).toJson(QJsonDocument::Indented);
        else
            ctx.out() << QStringLiteral("%1 (%2): %3, %4 ahead, %5")
                             .arg(w.token, w.service, w.state)
                             .arg(w.ahead)
                             .arg(w.rangeText())
                      << Qt::endl;
        return exitcode::Success;
    }

    QList<WaitEstimate> list;
    if (ctx.has(QStringLiteral("service"))) {
        const QString name = ctx.option(QStringLiteral("service"));
        // A key of 0 is taken to mean no service has that name, and it is refused below.
        auto key = getServiceId(db, name);
        if (!key)
            return ctx.databaseError(key.error());
        if (*key == 0)
            return ctx.refuse(QStringLiteral("No service is named \"%1\"").arg(name));
        auto e = estimator.forService(*key);
        if (!e)
            return ctx.databaseError(e.error());
        // JSON for one service is a single object, while the all-services form below is an array.
        if (ctx.json()) {
            ctx.out() << QJsonDocument(jsonOf(*e, false)).toJson(QJsonDocument::Indented);
            return exitcode::Success;
        }
        // In text mode the single estimate goes through the same printing loop as the all-services
        // case.
        list.append(*e);
    } else {
        auto all = estimator.forActiveServices();
        if (!all)
            return ctx.databaseError(all.error());
        list = *all;
        if (ctx.json()) {
            QJsonArray array;
            for (const WaitEstimate& e : std::as_const(list))
                array.append(jsonOf(e, false));
            ctx.out() << QJsonDocument(array).toJson(QJsonDocument::Indented);
            return exitcode::Success;
        }
    }
    for (const WaitEstimate& e : std::as_const(list))
        ctx.out() << lineOf(e) << Qt::endl;
    return exitcode::Success;
}

// A key that does not parse as a positive integer is a usage error, checked before connecting.
int link(CliContext& ctx) {
    bool ok = false;
    const qint64 ticketKey = ctx.option(QStringLiteral("ticket")).trimmed().toLongLong(&ok);
    if (!ok || ticketKey <= 0)
        return ctx.usage(QStringLiteral("link needs --ticket KEY"));
    if (!ctx.connect())
        return exitcode::DatabaseError;
    Station& station = ctx.station();
    const Database& db = *station.db();
    // The ticket must exist before TicketCodes::ensure is asked for its code, so an unknown key is
    // refused.
    auto exists = db.first(QStringLiteral("select tickAuto from tblTicket where tickAuto = ?"), {ticketKey});
    if (!exists)
        return ctx.databaseError(exists.error());
    if (!exists->has_value())
        return ctx.refuse(QStringLiteral("No such ticket"));
    // Without a public address there is nothing to build the link from.
    const QString address = station.settings().publicAddress();
    if (address.isEmpty())
        return ctx.refuse(QStringLiteral("The station has no \"Public address\" (queue/web/public)"));
    auto code = TicketCodes::ensure(db, ticketKey);
    if (!code)
        return ctx.databaseError(code.error());
    ctx.out() << TicketCodes::link(address, *code) << Qt::endl;
    return exitcode::Success;
}

// Reads only the station's path file for the connection details; no statement is run against the
// database.
int webRole(CliContext& ctx) {
    const QString role = ctx.option(QStringLiteral("role"), QStringLiteral("parlowen_web")).trimmed();
    // The role is written into the statements unquoted, so it must be a lower-case identifier of
    // at most 63 characters starting with a letter or '_'.
    static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    if (!plain.match(role).hasMatch())
        return ctx.usage(QStringLiteral("--role takes a lower-case name of letters, digits and '_'"));
    Station& station = ctx.station();
    station.readPathFile();
    const ConnectionInfo& info = station.connection();
    // A connection that names no database falls back to queue; an empty host or a SQLite
    // connection gives the host name dbserver.
    const QString database = info.database.isEmpty() ? QStringLiteral("queue") : info.database;
    const QString host =
        info.host.isEmpty() || info.backend() == Backend::Sqlite ? QStringLiteral("dbserver") : info.host;
    // A fresh password on each run, printed both in the create statement and in the path.txt line.
    const QString password = TicketCodes::generate();
    QTextStream& out = ctx.out();
    out << "-- A role that can only read what parlowen-web shows; run as the database's owner.\n";
    out << "create role " << role << " login password '" << password << "';\n";
    out << "grant connect on database \"" << database << "\" to " << role << ";\n";
    out << "grant usage on schema public to " << role << ";\n";
    // The role gets SELECT on these tables only.
    out << "grant select on tblservice, tblcounter, tblticket, tblcall, tblticketcode, tblservicetime, "
           "tbltheme, parlowen_schema to "
        << role << ";\n";
    out << "-- LISTEN on the channel " << SqlDialect::callChannel()
        << " needs no grant: every role that may connect may listen.\n";
    out << "-- path.txt of parlowen-web's program folder:\n";
    // The path.txt line is host, database, role and password, each followed by a semicolon.
    out << "-- " << host << ';' << database << ';' << role << ';' << password << ';' << Qt::endl;
    return exitcode::Success;
}

} // namespace

// Each entry gives the name, a one-line summary, the help text, the options (name, value
// placeholder, description) and the handler.
QList<CliCommand> visitorCommands() {
    return {
        {QStringLiteral("wait"),
         QStringLiteral("what a waiting visitor is told: people waiting, counters serving, the waiting range"),
         QStringLiteral("For every active service (or one) the waiting count, the counters serving now, the minutes\n"
                        "per visit and the waiting range; for a ticket its state, people ahead and range.\n"
                        "--json: service, waiting, counters, serviceMinutes, low, high (minutes, null when\n"
                        "unknown), and for a ticket also ticket, token, status and ahead."),
         {{QStringLiteral("service"), QStringLiteral("NAME"), QStringLiteral("one service")},
          {QStringLiteral("ticket"), QStringLiteral("KEY"), QStringLiteral("one ticket")}},
         &wait},
        {QStringLiteral("link"),
         QStringLiteral("print the address a visitor opens to follow a ticket"),
         QStringLiteral("The station's \"Public address\" followed by /t/ and the ticket's code."),
         {{QStringLiteral("ticket"), QStringLiteral("KEY"), QStringLiteral("the ticket")}},
         &link},
        {QStringLiteral("web-role"),
         QStringLiteral("print the statements that create a read-only PostgreSQL role for parlowen-web"),
         QStringLiteral("SELECT on the tables parlowen-web reads and nothing else, with a fresh password, and the\n"
                        "path.txt line that uses it."),
         {{QStringLiteral("role"), QStringLiteral("NAME"), QStringLiteral("role name (default parlowen_web)")}},
         &webRole},
    };
}

} // namespace parlowen
