/*
 * Provides the command-line tool's themes command. Without --select it lists each theme from
 * Themes::all, with its zone boxes read through Zones and the counters kept for it in the station
 * settings, either as indented JSON or as text. With --select it stores a theme name as this
 * station's theme, but only after checking that a theme of that name exists. Each run connects to
 * the database first and returns any database error through ctx.databaseError.
 */
#include "design/designcommands.h"

#include "core/database.h"
#include "core/lookups.h"
#include "core/station.h"
#include "design/themes.h"
#include "design/zones.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace parlowen {

namespace {

QJsonObject boxJson(const QRect& box) {
    return {{QStringLiteral("left"), box.x()},
            {QStringLiteral("top"), box.y()},
            {QStringLiteral("width"), box.width()},
            {QStringLiteral("height"), box.height()}};
}

// Example: a box at 100,200 that is 300 wide and 50 high reads "100,200 300x50".
QString boxText(const QRect& box) {
    return QStringLiteral("%1,%2 %3x%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height());
}

int themes(CliContext& ctx) {
    if (!ctx.connect())
        return exitcode::DatabaseError;
    Station& station = ctx.station();
    const Database& db = *station.db();
    Settings& settings = station.settings();

    if (ctx.has(QStringLiteral("select"))) {
        const QString name = ctx.option(QStringLiteral("select"));
        auto key = getThemeId(db, name);
        if (!key)
            return ctx.databaseError(key.error());
        // A key of 0 means no theme has that name, so nothing is saved.
        if (*key == 0)
            return ctx.refuse(QStringLiteral("There is no theme named \"%1\"").arg(name));
        // The name is stored under ThemeOnSettingsSave, while the listing marks the theme named by
        // ThemeAtStart.
        settings.save(keys::ThemeOnSettingsSave, name);
        ctx.out() << "This station's display uses the theme \"" << name << "\" (key " << *key << ")" << Qt::endl;
        return exitcode::Success;
    }

    auto list = Themes(db).all();
    if (!list)
        return ctx.databaseError(list.error());
    const QString selected = settings.get(keys::ThemeAtStart);
    QJsonArray json;
    for (const ThemeSummary& t : *list) {
        // A zone lookup failing for any theme stops the whole listing with a database error; a
        // theme without a zone row gives an empty optional instead.
        auto zones = Zones(db).load(t.key, ZoneLayout());
        if (!zones)
            return ctx.databaseError(zones.error());
        // The station's theme is matched by name, ignoring case and surrounding spaces, so " Hall
        // " matches a stored "hall".
        const bool isSelected = t.name.trimmed().compare(selected.trimmed(), Qt::CaseInsensitive) == 0;
        // The counter list is kept in the settings per theme key; an empty one prints no counters
        // line.
        const QString counters = settings.counterList(static_cast<int>(t.key));
        if (ctx.json()) {
            // The keys use the table's column spellings, "colums" included, so the JSON names
            // match the stored ones.
            QJsonObject theme{{QStringLiteral("themeauto"), t.key},     {QStringLiteral("themename"), t.name},
                              {QStringLiteral("type"), t.type},         {QStringLiteral("colums"), t.columns},
                              {QStringLiteral("rows"), t.rows},         {QStringLiteral("selected"), isSelected},
                              {QStringLiteral("counterList"), counters}};
            // A theme without a zone row gets zones null in JSON, and the text form says so
            // instead of printing boxes.
            if (zones->has_value()) {
                QJsonObject boxes;
                for (int z = 0; z < ZoneLayout::Count; ++z)
                    boxes.insert(ZoneLayout::prefix(static_cast<ZoneLayout::Zone>(z)), boxJson((*zones)->boxes[z]));
                theme.insert(QStringLiteral("zones"), boxes);
            } else {
                theme.insert(QStringLiteral("zones"), QJsonValue::Null);
            }
            json.append(theme);
            // JSON output collects every theme first and prints the array once, after the loop.
            continue;
        }
        ctx.out() << t.key << " " << t.name << " (" << t.type << ", " << t.columns << " columns, " << t.rows << " rows)"
                  << (isSelected ? " [this station]" : "") << Qt::endl;
        if (!zones->has_value()) {
            ctx.out() << "  no zone row: the display keeps its built-in places" << Qt::endl;
        } else {
            for (int z = 0; z < ZoneLayout::Count; ++z) {
                const auto zone = static_cast<ZoneLayout::Zone>(z);
                // Each zone prefix is padded to six characters so that the boxes line up in a
                // column.
                ctx.out() << "  " << ZoneLayout::prefix(zone).leftJustified(6) << boxText((*zones)->boxes[z])
                          << Qt::endl;
            }
        }
        if (!counters.isEmpty())
            ctx.out() << "  counters " << counters << Qt::endl;
    }
    // An empty list in JSON prints an empty array instead of the "No themes" line.
    if (ctx.json())
        ctx.out() << QJsonDocument(json).toJson(QJsonDocument::Indented);
    else if (list->isEmpty())
        ctx.out() << "No themes" << Qt::endl;
    return exitcode::Success;
}

} // namespace

QList<CliCommand> designCommands() {
    return {
        {QStringLiteral("themes"),
         QStringLiteral("list the display themes with their zone rows, or choose this station's theme"),
         QStringLiteral("Each theme with its key, type, board shape and the zone boxes of its tblpos row (left,top\n"
                        "widthxheight in twips at half the display scale; the display doubles them). The theme this\n"
                        "station's display uses is marked, with the counters chosen for it. --select NAME makes NAME\n"
                        "the station's theme (the Settings screen's Theme)."),
         {{QStringLiteral("select"), QStringLiteral("NAME"), QStringLiteral("make NAME this station's theme")}},
         &themes},
    };
}

} // namespace parlowen
