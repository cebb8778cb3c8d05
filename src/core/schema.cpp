#include "core/schema.h"

#include <QStringList>

namespace parlowen {

namespace {

using T = ColumnType;

QList<TableDef> buildTables() {
    QList<TableDef> t;
    t.append({QStringLiteral("tblDept"),
              {{QStringLiteral("deptAuto"), T::Key},
               {QStringLiteral("deptName"), T::Text},
               {QStringLiteral("deptDesc"), T::Text},
               {QStringLiteral("active"), T::Flag}}});
    t.append({QStringLiteral("tblService"),
              {{QStringLiteral("servAuto"), T::Key},
               {QStringLiteral("deptAuto"), T::Integer},
               {QStringLiteral("servName"), T::Text},
               {QStringLiteral("servDesc"), T::Text},
               {QStringLiteral("active"), T::Flag},
               {QStringLiteral("startno"), T::Integer},
               {QStringLiteral("endno"), T::Integer},
               {QStringLiteral("abrno"), T::Text}}});
    t.append({QStringLiteral("tblServiceNo"),
              {{QStringLiteral("snoAuto"), T::Key},
               {QStringLiteral("servAuto"), T::Integer},
               {QStringLiteral("sdate"), T::Day},
               {QStringLiteral("sno"), T::Integer},
               {QStringLiteral("active"), T::Flag}}});
    t.append({QStringLiteral("tblCounter"),
              {{QStringLiteral("cntAuto"), T::Key},
               {QStringLiteral("servAuto"), T::Integer},
               {QStringLiteral("contName"), T::Text},
               {QStringLiteral("displayName"), T::Text},
               {QStringLiteral("username"), T::Text},
               {QStringLiteral("pass"), T::Text},
               {QStringLiteral("active"), T::Flag},
               {QStringLiteral("countNameA"), T::Text},
               {QStringLiteral("displayNameA"), T::Text}}});
    t.append({QStringLiteral("tblTicket"),
              {{QStringLiteral("tickAuto"), T::Key},
               {QStringLiteral("servAuto"), T::Integer},
               {QStringLiteral("tickno"), T::Integer},
               {QStringLiteral("tickDate"), T::Day},
               {QStringLiteral("tickTime"), T::TimeOfDay},
               {QStringLiteral("call"), T::Char},
               {QStringLiteral("no_abr"), T::Text},
               {QStringLiteral("attended"), T::Integer},
               {QStringLiteral("ttype"), T::Char},
               {QStringLiteral("appTime"), T::ShortText},
               {QStringLiteral("attTime"), T::TimeOfDay},
               {QStringLiteral("finished"), T::TimeOfDay},
               {QStringLiteral("status"), T::Text},
               {QStringLiteral("ref"), T::Text}}});
    t.append({QStringLiteral("tblCall"),
              {{QStringLiteral("callAuto"), T::Key},
               {QStringLiteral("servAuto"), T::Integer},
               {QStringLiteral("tikno"), T::Text},
               {QStringLiteral("counter"), T::Text},
               {QStringLiteral("status1"), T::Char},
               {QStringLiteral("tickAuto"), T::Integer},
               {QStringLiteral("tickDate"), T::Day},
               {QStringLiteral("drName"), T::Text},
               {QStringLiteral("countNameA"), T::Text},
               {QStringLiteral("displayNameA"), T::Text}}});
    t.append({QStringLiteral("tbluser"),
              {{QStringLiteral("userAuto"), T::Key},
               {QStringLiteral("username"), T::Text},
               {QStringLiteral("password"), T::Text},
               {QStringLiteral("usertype"), T::Text}}});
    t.append({QStringLiteral("tblcomp"),
              {{QStringLiteral("compAuto"), T::Key},
               {QStringLiteral("compName"), T::Text},
               {QStringLiteral("compAddress"), T::Text}}});

    // Theme columns 0 to 38 are read by position, the eight after them by name.
    const QList<QPair<const char*, ColumnType>> theme = {
        {"themeauto", T::Key},      {"themename", T::Text},    {"colums", T::Integer},     {"rows", T::Integer},
        {"colwidth", T::Text},      {"rowheight", T::Integer}, {"logo", T::Text},          {"displaytime", T::Flag},
        {"clockfile", T::Text},     {"fonttime", T::Text},     {"sizetime", T::Integer},   {"clrtime", T::Integer},
        {"backgroundclr", T::Integer}, {"linecolor", T::Integer}, {"altcolr", T::Integer}, {"bgimage", T::Text},
        {"hdfont", T::Text},        {"hdclrbg", T::Integer},   {"hdfntclr", T::Integer},   {"hdfntsize", T::Integer},
        {"fntcrr", T::Text},        {"sizecrr", T::Integer},   {"clrcrr", T::Integer},     {"bgcrr", T::Integer},
        {"fntval", T::Text},        {"sizeval", T::Integer},   {"clrval", T::Integer},     {"bgval", T::Integer},
        {"type", T::Text},          {"screenclr", T::Integer}, {"linewidth", T::Integer},  {"videofile", T::Text},
        {"onlinevideo", T::Text},   {"volume", T::Integer},    {"enablemovie", T::Flag},   {"ttlname", T::Text},
        {"ttlfont", T::Text},       {"ttlcolor", T::Integer},  {"ttlsize", T::Integer},    {"scroll", T::Flag},
        {"tformat", T::Text},       {"enableH", T::Flag},      {"Column1", T::Text},       {"Column2", T::Text},
        {"img1", T::Text},          {"img2", T::Text},         {"newsBG", T::Integer},
    };
    TableDef themeTable{QStringLiteral("tbltheme"), {}};
    for (const auto& [name, type] : theme)
        themeTable.columns.append({QString::fromLatin1(name), type});
    t.append(themeTable);

    TableDef pos{QStringLiteral("tblpos"), {{QStringLiteral("posauto"), T::Key}, {QStringLiteral("themeauto"), T::Integer}}};
    for (const char* zone : {"logo", "time", "tbl", "video", "me", "ttl", "news"}) {
        for (const char* side : {"left", "top", "width", "height"})
            pos.columns.append({QString::fromLatin1(zone) + QString::fromLatin1(side), T::Integer});
    }
    t.append(pos);

    TableDef header{QStringLiteral("tblheader"), {{QStringLiteral("themeauto"), T::Integer}}};
    for (int i = 1; i <= 6; ++i)
        header.columns.append({QStringLiteral("caption%1").arg(i), T::Text});
    header.columns.append({QStringLiteral("spacer"), T::Text});
    t.append(header);

    t.append({QStringLiteral("tblScroll"),
              {{QStringLiteral("scrollAuto"), T::Key},
               {QStringLiteral("message"), T::Text},
               {QStringLiteral("msgrtf"), T::Text},
               {QStringLiteral("msgrtf2"), T::Text},
               {QStringLiteral("active"), T::Flag},
               {QStringLiteral("font"), T::Text},
               {QStringLiteral("size"), T::Integer},
               {QStringLiteral("color"), T::Integer},
               {QStringLiteral("bold"), T::Flag},
               {QStringLiteral("italic"), T::Flag},
               {QStringLiteral("direction"), T::Text}}});
    t.append({QStringLiteral("tblVideo"),
              {{QStringLiteral("vidAuto"), T::Key},
               {QStringLiteral("videoPath"), T::Text},
               {QStringLiteral("videoDesc"), T::Text},
               {QStringLiteral("active"), T::Flag}}});
    return t;
}

QString createTable(const SqlDialect& dialect, const TableDef& table) {
    QStringList columns;
    for (const ColumnDef& c : table.columns)
        columns << c.name + QLatin1Char(' ') + dialect.typeName(c.type);
    return QStringLiteral("create table %1 (%2)").arg(table.name, columns.join(QLatin1String(", ")));
}

// One migration: the statements that take a database from version (index) to version (index + 1).
using Migration = QStringList (*)(const SqlDialect&);

QStringList initialSchema(const SqlDialect& dialect) {
    QStringList statements;
    for (const TableDef& table : Schema::tables())
        statements << createTable(dialect, table);
    statements
        // No two stations may store the same token number of a service and day.
        << QStringLiteral("create unique index uqTicketNumber on tblTicket (servAuto, tickDate, tickno)")
        // The waiting tickets of today per service, and those directed to a counter.
        << QStringLiteral("create index ixTicketWaitingService on tblTicket (tickDate, call, servAuto, tickAuto)")
        << QStringLiteral("create index ixTicketWaitingCounter on tblTicket (tickDate, call, attended, tickAuto)")
        // The display's poll: today's calls not yet shown, newest first.
        << QStringLiteral("create index ixCallPending on tblCall (tickDate, status1, callAuto)")
        << QStringLiteral("create index ixCallTicket on tblCall (tickAuto)")
        << QStringLiteral("create index ixServiceDept on tblService (deptAuto)")
        << QStringLiteral("create index ixCounterService on tblCounter (servAuto)")
        << QStringLiteral("insert into tblcomp (compAuto, compName, compAddress) values (1, '', '')");
    return statements;
}

// Version 2: the objects only one engine has; today the notification of new and recalled call rows on the
// server, so displays wake at once instead of polling.
QStringList engineObjects(const SqlDialect& dialect) {
    return dialect.engineObject(EngineObject::CallNotification);
}

// Version 3: a day that has served a million tickets answers as fast as a fresh one.
QStringList flatQueues(const SqlDialect& dialect) {
    return {
        // Next of the console and the terminal's walk-ins: the first waiting number of a service is the first
        // entry of its part of the index, however many tickets of the day are already called; the pending
        // count of a service is read from the index alone.
        QStringLiteral("create index ixTicketWaitingNumber on tblTicket (tickDate, call, servAuto, tickno)"),
        // The same for the tickets directed to a counter (emergencies, appointments, reports, its count).
        QStringLiteral("create index ixTicketDirectedNumber on tblTicket (tickDate, call, attended, tickno)"),
        // The last number handed out per service and day: a kiosk claims the next one by changing this row, so
        // kiosks of one service queue on it for a moment instead of racing for the same number and trying again.
        QStringLiteral("create table tblTokenCounter (servAuto %1 not null, tickDate %2 not null, lastno %1 not null, "
                       "primary key (servAuto, tickDate))")
            .arg(dialect.typeName(ColumnType::Integer), dialect.typeName(ColumnType::Day)),
    };
}

// Version 4: what a waiting visitor is told. Each service's usual minutes per visitor, used for the waiting
// estimate until the day has finished visits of its own; and the unguessable code of each ticket, which is
// the ticket's address on a phone.
QStringList visitorTables(const SqlDialect& dialect) {
    return {QStringLiteral("create table tblServiceTime (servAuto %1 not null primary key, minutes %1 not null)")
                .arg(dialect.typeName(ColumnType::Integer)),
            QStringLiteral("create table tblTicketCode (tickAuto %1 not null primary key, code %2 not null)")
                .arg(dialect.typeName(ColumnType::Integer), dialect.typeName(ColumnType::Text)),
            QStringLiteral("create unique index uqTicketCode on tblTicketCode (code)")};
}

const QList<Migration>& migrations() {
    static const QList<Migration> list = {&initialSchema, &engineObjects, &flatQueues, &visitorTables};
    return list;
}

const QString versionTable = QStringLiteral("parlowen_schema");

} // namespace

const QList<TableDef>& Schema::tables() {
    static const QList<TableDef> all = buildTables();
    return all;
}

const TableDef* Schema::table(const QString& name) {
    for (const TableDef& t : tables()) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

int Schema::currentVersion() {
    return static_cast<int>(migrations().size());
}

Result<int> Schema::version(const Database& db) {
    const auto tables = db.tables();
    if (!tables)
        return Result<int>::failureFrom(tables);
    const QStringList& existing = *tables;
    const bool hasVersion = std::any_of(existing.begin(), existing.end(), [](const QString& t) {
        return t.compare(versionTable, Qt::CaseInsensitive) == 0;
    });
    if (!hasVersion) {
        const bool hasTables = std::any_of(existing.begin(), existing.end(), [](const QString& t) {
            return t.compare(QLatin1String("tblTicket"), Qt::CaseInsensitive) == 0;
        });
        if (hasTables)
            return Result<int>::failure(
                QStringLiteral("The database holds queue tables that were not created by this program"));
        return 0;
    }
    auto row = db.first(QStringLiteral("select max(version) from %1").arg(versionTable));
    if (!row)
        return Result<int>::failure(row.error());
    return row->has_value() ? static_cast<int>((*row)->number(0)) : 0;
}

QString Schema::missingMessage(const ConnectionInfo& info) {
    if (info.backend() == Backend::Sqlite)
        return QStringLiteral("The database file %1 holds no Parlowen tables; 'parlowenctl init' creates them")
            .arg(info.file);
    return QStringLiteral("The database %1 on %2 holds no Parlowen tables; 'parlowenctl init' creates them")
        .arg(info.database, info.host);
}

Result<int> Schema::upgrade(const Database& db) {
    return upgrade(db, currentVersion());
}

Result<int> Schema::upgrade(const Database& db, int toVersion) {
    toVersion = qBound(0, toVersion, currentVersion());
    auto current = version(db);
    if (!current)
        return current;
    if (*current > currentVersion())
        return Result<int>::failure(
            QStringLiteral("The database is of version %1, newer than this program knows (%2); update the program")
                .arg(*current)
                .arg(currentVersion()));
    int applied = 0;
    for (int v = *current; v < toVersion; ++v) {
        const QStringList statements = migrations().at(v)(db.dialect());
        Status status = db.transaction([&]() -> Status {
            if (v == 0) {
                auto made = db.exec(QStringLiteral("create table %1 (version integer not null)").arg(versionTable));
                if (!made)
                    return Status::failure(made.error());
            }
            for (const QString& sql : statements) {
                auto done = db.exec(sql);
                if (!done)
                    return Status::failure(done.error() + QStringLiteral(" (") + sql + QLatin1Char(')'));
            }
            return Status::of(db.exec(QStringLiteral("insert into %1 (version) values (?)").arg(versionTable), {v + 1}));
        });
        if (!status)
            return Result<int>::failure(status.error());
        ++applied;
    }
    if (applied > 0 && db.backend() == Backend::Postgres) {
        // The company row was given key 1 by hand; the identity must continue after it.
        (void)db.exec(QStringLiteral("select setval(pg_get_serial_sequence('tblcomp', 'compauto'), "
                                     "greatest((select max(compAuto) from tblcomp), 1))"));
    }
    return applied;
}

} // namespace parlowen
