/*
 * Maps station roles to their names and turns a role into stored settings and a desktop autostart
 * entry. The roleNames table is the one list that parse, name and names walk, so a role added
 * there is parsed, named and listed alike. apply writes the keys a role needs into Settings.
 * autostartEntry builds the entry text, quoting each path with execArgument, and autostartFile
 * gives the path the entry goes to.
 */
#include "shell/stationroles.h"

#include "core/settings.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>

namespace parlowen::stationroles {

namespace {

struct RoleName {
    StationRole role;
    const char* name;
};

// The order here is the order names() lists the roles in, as shown in the --role usage message.
constexpr RoleName roleNames[] = {
    {StationRole::Kiosk, "kiosk"},
    {StationRole::Display, "display"},
    {StationRole::Counter, "counter"},
    {StationRole::Admin, "admin"},
};

// Desktop entry values quote blanks and the characters the entry format reserves.
QString execArgument(const QString& text) {
    // A non-empty text with none of these characters is used bare. Anything else is quoted, the
    // empty text included, so an empty path still stays one argument.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    if (!text.isEmpty() && std::none_of(text.begin(), text.end(), [](QChar c) { return reserved.contains(c); }))
        return text;
    QString quoted = text;
    // A backslash becomes four backslashes, and a quote, backtick or dollar gets two before it.
    // Backslashes are replaced first so that the ones added by the later replacements are left
    // alone.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\\\\\"));
    quoted.replace(QLatin1Char('"'), QStringLiteral("\\\\\""));
    quoted.replace(QLatin1Char('`'), QStringLiteral("\\\\`"));
    quoted.replace(QLatin1Char('$'), QStringLiteral("\\\\$"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

// Matches case-insensitively against the table, so "Admin" and "ADMIN" both give
// StationRole::Admin.
std::optional<StationRole> parse(const QString& text) {
    for (const RoleName& r : roleNames)
        if (text.compare(QLatin1String(r.name), Qt::CaseInsensitive) == 0)
            return r.role;
    return std::nullopt;
}

// An enum value outside the table gives an empty name.
QString name(StationRole role) {
    for (const RoleName& r : roleNames)
        if (r.role == role)
            return QLatin1String(r.name);
    return {};
}

QStringList names() {
    QStringList list;
    for (const RoleName& r : roleNames)
        list << QLatin1String(r.name);
    return list;
}

// Collects the role's key-value pairs first, then saves them in list order. The first save that
// fails stops the loop and returns the failure, leaving the earlier keys written and the later
// ones not. Every role sets DisplayAuto, and only a display sets it to "1".
Status apply(Settings& settings, StationRole role, const RoleOptions& options) {
    QList<QPair<SettingKey, QString>> values;
    switch (role) {
    case StationRole::Kiosk:
        values = {{keys::TicketScreen, QStringLiteral("Full Screen")}, {keys::DisplayAuto, QStringLiteral("0")}};
        // An empty department leaves the stored one as it was rather than clearing it.
        if (!options.department.isEmpty())
            values.append({keys::DefaultDept, options.department});
        break;
    case StationRole::Display:
        // A station whose display starts by itself also speaks the calls unless told otherwise.
        values = {{keys::DisplayAuto, QStringLiteral("1")}};
        if (!options.theme.isEmpty())
            values.append({keys::ThemeOnSettingsSave, options.theme});
        break;
    case StationRole::Counter:
        // LoginType takes the same texts, optCounter and optAdmin, that the log-in screen compares
        // a remembered account's type with.
        values = {{keys::DisplayAuto, QStringLiteral("0")}, {keys::LoginType, QStringLiteral("optCounter")}};
        if (!options.counter.isEmpty())
            values.append({keys::LoginCounter, options.counter});
        break;
    case StationRole::Admin:
        values = {{keys::DisplayAuto, QStringLiteral("0")}, {keys::LoginType, QStringLiteral("optAdmin")}};
        break;
    }
    for (const auto& [key, value] : values)
        if (!settings.save(key, value))
            return Status::failure(QStringLiteral("The station settings %1 cannot be written").arg(settings.fileName()));
    return {};
}

// The Exec line is the quoted program, --role and the role name, followed by --home and --settings
// only when they are given. The title capitalizes the role name, so the counter role gives
// Name=Parlowen Counter. All four roles have a non-empty name, so title[0] exists.
QString autostartEntry(StationRole role, const QString& program, const QString& home, const QString& settingsDir) {
    QStringList exec{execArgument(program), QStringLiteral("--role"), name(role)};
    if (!home.isEmpty())
        exec << QStringLiteral("--home") << execArgument(home);
    if (!settingsDir.isEmpty())
        exec << QStringLiteral("--settings") << execArgument(settingsDir);
    QString title = name(role);
    title[0] = title[0].toUpper();
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Parlowen %1\n"
                          "Comment=Starts this station as the Parlowen %2 at log-in\n"
                          "Exec=%3\n"
                          "Icon=parlowen\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(title, name(role), exec.join(QLatin1Char(' ')));
}

QString autostartFile(StationRole role) {
    // GenericConfigLocation is usually ~/.config, giving for example
    // ~/.config/autostart/parlowen-kiosk.desktop. There is one file per role, so a later run for
    // the same role replaces its entry.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath(QStringLiteral("autostart/parlowen-%1.desktop").arg(name(role)));
}

} // namespace parlowen::stationroles
