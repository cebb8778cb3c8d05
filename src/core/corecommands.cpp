/*
 * Defines the core commands init, demo and schema and hands them to the tool through coreCommands.
 * init writes a default path.txt when there is none, opens the database directly from the
 * station's connection settings and applies any schema migrations. demo and schema first connect
 * through the context. demo requires tables and loads the demonstration catalogue and its media.
 * schema lists each table of the schema with its stored columns and row count, as text or JSON.
 */
#include "core/cli.h"
#include "core/demo.h"
#include "core/schema.h"
#include "core/station.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace parlowen {

namespace {

int init(CliContext& ctx) {
    Station& station = ctx.station();
    const QString pathFile = station.homeFile(QStringLiteral("path.txt"));
    if (!QFileInfo::exists(pathFile)) {
        // A new program folder gets the embedded database beside the program.
        QDir().mkpath(station.home());
        QFile file(pathFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
            return ctx.databaseError(QStringLiteral("Cannot write %1").arg(pathFile));
        file.write("sqlite;;;;parlowen.db\n");
        file.close();
        ctx.out() << "Wrote " << pathFile << " naming the embedded database parlowen.db" << Qt::endl;
    }
    // The text is read back at once, so a path.txt written just now passes the same checks as one
    // already in place.
    station.readPathFile();
    if (!station.pathFileProblem().isEmpty())
        return exitcode::DatabaseError; // the path.txt message is already on standard error
    // The one place that creates a database: the embedded file when it is missing, the tables in an empty one.
    auto opened = Database::open(station.connection(), 10, true);
    if (!opened)
        return ctx.databaseError(QStringLiteral("Cannot open the database: ") + opened.error());
    auto version = Schema::version(**opened);
    if (!version)
        return ctx.databaseError(version.error());
    auto tables = (*opened)->tables();
    if (!tables)
        return ctx.databaseError(tables.error());
    // An embedded file that has tables but no schema version is refused before anything is
    // written. A server database in that state is not refused by this check.
    if (*version == 0 && station.connection().backend() == Backend::Sqlite && !tables->isEmpty())
        return ctx.databaseError(QStringLiteral("The database file %1 holds tables of another program; "
                                                "Parlowen does not write to it")
                                     .arg(station.connection().file));
    auto applied = Schema::upgrade(**opened);
    if (!applied)
        return ctx.databaseError(applied.error());
    // upgrade returns the number of migrations it applied. Zero means the stored version was
    // already current, so a second run only prints this line.
    if (*applied == 0)
        ctx.out() << "The schema is up to date (version " << Schema::currentVersion() << ")" << Qt::endl;
    else
        ctx.out() << "Schema version " << Schema::currentVersion() << " ready (" << *applied
                  << (*applied == 1 ? " migration" : " migrations") << " applied)" << Qt::endl;
    return exitcode::Success;
}

int demo(CliContext& ctx) {
    if (!ctx.connect())
        return exitcode::DatabaseError;
    Database& db = *ctx.station().db();
    auto version = Schema::version(db);
    if (!version)
        return ctx.databaseError(version.error());
    // Version 0 means no schema yet, which is a refusal (exit 3) rather than a database error.
    if (*version == 0)
        return ctx.refuse(QStringLiteral("The database has no tables yet; run 'parlowenctl init' first"));
    Status loaded = DemoData::load(db);
    if (!loaded) {
        // Only the catalogueExists message counts as a refusal. Every other load failure is a
        // database error; the two are told apart by comparing the message text.
        if (loaded.error() == DemoData::catalogueExists())
            return ctx.refuse(loaded.error());
        return ctx.databaseError(loaded.error());
    }
    // Media come from the media folder inside the program folder. A failure here exits with a
    // database error after the catalogue was already loaded.
    if (Status media = DemoData::loadMedia(db, ctx.station().homeFile(QStringLiteral("media"))); !media)
        return ctx.databaseError(media.error());
    ctx.out() << "Demo catalogue loaded: administrator ADMIN (password admin); counter log-ins room1, room2, room3, "
                 "pharmacy, lab, cardio, casualty (password 1234)"
              << Qt::endl;
    return exitcode::Success;
}

int schema(CliContext& ctx) {
    if (!ctx.connect())
        return exitcode::DatabaseError;
    Database& db = *ctx.station().db();
    QJsonArray list;
    for (const TableDef& table : Schema::tables()) {
        auto columns = db.columns(table.name);
        if (!columns)
            return ctx.databaseError(columns.error());
        // The server may fold names to lower case; show the system's own spelling where it matches.
        QStringList names;
        // Each stored column name is matched to a schema column ignoring case; an unmatched name
        // is shown as stored.
        for (const QString& stored : *columns) {
            auto known = std::find_if(table.columns.begin(), table.columns.end(), [&](const ColumnDef& c) {
                return c.name.compare(stored, Qt::CaseInsensitive) == 0;
            });
            names << (known != table.columns.end() ? known->name : stored);
        }
        // The table name comes from the schema's own definitions, which is why it is placed into
        // the statement text rather than bound.
        auto count = db.first(QStringLiteral("select count(*) from %1").arg(table.name));
        if (!count)
            return ctx.databaseError(count.error());
        // A count gives one row; the check for no row falls back to 0.
        const qint64 rows = count->has_value() ? (*count)->number(0) : 0;
        // With --json the tables are collected into one array printed at the end. Otherwise each
        // table is printed as it is read, its columns numbered from 0 in stored order.
        if (ctx.json()) {
            list.append(QJsonObject{{QStringLiteral("table"), table.name},
                                    {QStringLiteral("columns"), QJsonArray::fromStringList(names)},
                                    {QStringLiteral("rows"), rows}});
        } else {
            ctx.out() << table.name << " (" << rows << (rows == 1 ? " row" : " rows") << ")" << Qt::endl;
            for (int i = 0; i < names.size(); ++i)
                ctx.out() << "  " << i << " " << names.at(i) << Qt::endl;
        }
    }
    if (ctx.json())
        ctx.out() << QJsonDocument(list).toJson(QJsonDocument::Indented);
    return exitcode::Success;
}

} // namespace

QList<CliCommand> coreCommands() {
    // None of these commands declares options of its own, so each accepts only the global ones.
    return {
        {QStringLiteral("init"),
         QStringLiteral("create or upgrade the schema of the database that path.txt names"),
         QStringLiteral("Creates the embedded database file when needed. Without a path.txt in the program folder it\n"
                        "writes one naming the embedded database parlowen.db. A second run changes nothing."),
         {},
         &init},
        {QStringLiteral("demo"),
         QStringLiteral("load a demonstration catalogue into an empty database"),
         QStringLiteral("Departments of every type, services, counters with operator log-ins, an administrator\n"
                        "account, the company row and the display theme \"Black H\". Refused when a catalogue exists."),
         {},
         &demo},
        {QStringLiteral("schema"),
         QStringLiteral("print every table with its columns in stored order and its row count"),
         QString(),
         {},
         &schema},
    };
}

} // namespace parlowen
