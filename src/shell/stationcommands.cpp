/*
 * Implements the station command of parlowenctl, which sets a PC up as a kiosk, display, counter
 * or back-office station. station checks the options first. When --user is given, rememberAccount
 * reads a password line from stdin, signs on with it and stores the account. Only after that are
 * the role's settings written through stationroles::apply, and with --autostart writeAutostart
 * adds a desktop entry. Every step returns an exit code, and the first code other than Success
 * ends the command; stationCommands lists the command with its help text and options.
 */
#include "shell/stationcommands.h"

#include "core/settings.h"
#include "core/station.h"
#include "shell/login.h"
#include "shell/stationroles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

namespace parlowen {

namespace {

// Reads one line of stdin as the password. fgets stops at a newline or after 1023 bytes, and end
// of input or a read error before any byte gives an empty string. The bytes are decoded in the
// local 8-bit encoding.
QString readPasswordLine() {
    char buffer[1024];
    if (!fgets(buffer, sizeof buffer, stdin))
        return {};
    QString line = QString::fromLocal8Bit(buffer);
    // Strips every trailing newline and carriage return, so "secret\r\n" gives "secret"; blanks
    // stay part of the password.
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

// Signs on with the account as the log-in screen would, and remembers it as "Memorize " does, so the station
// logs in by itself at its next start.
int rememberAccount(CliContext& ctx, StationRole role, const QString& user, const QString& counter) {
    // The password is read before the connection is tried, so stdin is consumed even when the
    // database cannot be reached.
    const QString password = readPasswordLine();
    if (!ctx.connect())
        return exitcode::DatabaseError;
    Login login(ctx.station());
    if (role == StationRole::Counter) {
        // A failed result means a database error and leads to databaseError; a false value means a
        // wrong name or password and leads to a refusal.
        auto signedIn = login.signInCounter(counter, user, password);
        if (!signedIn)
            return ctx.databaseError(signedIn.error());
        if (!*signedIn)
            return ctx.refuse(QStringLiteral("Invalid user name or password for the counter \"%1\"").arg(counter));
        // The account is stored only after it was accepted, with the remember switch on, so a
        // mistyped password is never memorized.
        login.rememberCounter(true, counter, user, password);
    } else {
        auto signedIn = login.signInAdmin(user, password);
        if (!signedIn)
            return ctx.databaseError(signedIn.error());
        if (!*signedIn)
            return ctx.refuse(QStringLiteral("Invalid user name or password"));
        login.rememberAdmin(true, user, password);
    }
    return exitcode::Success;
}

// Writes the autostart desktop entry for the role. The program path is the executable's folder
// joined with parlowen, and --home comes from the station. The --settings folder is made absolute
// so the entry does not depend on the directory the command ran in.
int writeAutostart(CliContext& ctx, StationRole role) {
    const QString file = stationroles::autostartFile(role);
    const QString program = QDir(ctx.executableDir()).filePath(QStringLiteral("parlowen"));
    const Station& station = ctx.station();
    const QString settingsDir = ctx.has(QStringLiteral("settings"))
                                    ? QDir(ctx.option(QStringLiteral("settings"))).absolutePath()
                                    : QString();
    // The autostart folder may not exist yet on a fresh account, so it is created first; if that
    // fails, the failure shows up when the file is opened.
    QDir().mkpath(QFileInfo(file).absolutePath());
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
    // write leaves any earlier entry as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text) ||
        out.write(stationroles::autostartEntry(role, program, station.home(), settingsDir).toUtf8()) < 0 ||
        !out.commit())
        return ctx.databaseError(QStringLiteral("The autostart entry %1 cannot be written").arg(file));
    ctx.out() << "Starts at log-in: " << file << Qt::endl;
    return exitcode::Success;
}

// Handles the station command. Role names match case-insensitively, so --role Counter works. A
// counter role also needs a non-blank --counter, and --password-stdin without --user is a usage
// error. All these checks run before anything is written.
int station(CliContext& ctx) {
    const QString roleText = ctx.option(QStringLiteral("role"));
    const auto role = stationroles::parse(roleText);
    if (!role)
        return ctx.usage(QStringLiteral("--role must be one of %1").arg(stationroles::names().join(QStringLiteral(", "))));
    const QString counter = ctx.option(QStringLiteral("counter"));
    if (*role == StationRole::Counter && counter.trimmed().isEmpty())
        return ctx.usage(QStringLiteral("A counter station needs --counter NAME"));
    const bool withAccount = ctx.has(QStringLiteral("user"));
    if (ctx.has(QStringLiteral("password-stdin")) && !withAccount)
        return ctx.usage(QStringLiteral("--password-stdin goes with --user NAME"));

    Station& s = ctx.station();
    // The account is signed on before the settings are touched, so a refused or failing sign-on
    // leaves the station's role settings unchanged.
    if (withAccount) {
        const int signedIn = rememberAccount(ctx, *role, ctx.option(QStringLiteral("user")), counter);
        if (signedIn != exitcode::Success)
            return signedIn;
    }
    // An empty theme, department or counter option is skipped by apply, which leaves the stored
    // value in place.
    const stationroles::RoleOptions options{counter, ctx.option(QStringLiteral("theme")),
                                            ctx.option(QStringLiteral("department"))};
    if (const Status applied = stationroles::apply(s.settings(), *role, options); !applied)
        return ctx.databaseError(applied.error());
    ctx.out() << "This station is a " << stationroles::name(*role) << " station (settings " << s.settings().fileName()
              << ")" << Qt::endl;
    // Without an account the station only has its role, so the hint tells how it comes to log in
    // by itself.
    if (!withAccount)
        ctx.out() << "Log in once with \"Memorize \" ticked (or give --user NAME --password-stdin) so it signs on by "
                     "itself"
                  << Qt::endl;
    // The autostart entry is written last, only after the settings were stored; its result becomes
    // the command's exit code.
    if (ctx.has(QStringLiteral("autostart")))
        return writeAutostart(ctx, *role);
    return exitcode::Success;
}

} // namespace

// Holds one command entry: its name, a one-line summary, the long help, the options with their
// value placeholders (empty for switches), and the handler.
QList<CliCommand> stationCommands() {
    return {
        {QStringLiteral("station"),
         QStringLiteral("set this station up as a kiosk, display, counter or back office"),
         QStringLiteral(
             "Writes the station settings of the role: a kiosk full screen (--department: its service list), a\n"
             "display that starts by itself after the log-in (--theme: its theme) and speaks the calls, the call\n"
             "console of a counter (--counter), or a back office that starts nothing by itself. --user NAME with\n"
             "--password-stdin signs on once and remembers the account, so the program logs in by itself;\n"
             "--autostart adds an entry to ~/.config/autostart that starts 'parlowen --role ROLE' at log-in."),
         {{QStringLiteral("role"), QStringLiteral("ROLE"), QStringLiteral("kiosk, display, counter or admin")},
          {QStringLiteral("counter"), QStringLiteral("NAME"), QStringLiteral("the counter of a counter station")},
          {QStringLiteral("theme"), QStringLiteral("NAME"), QStringLiteral("the display's theme")},
          {QStringLiteral("department"), QStringLiteral("NAME"), QStringLiteral("the kiosk's department")},
          {QStringLiteral("user"), QStringLiteral("NAME"), QStringLiteral("the account the station signs on with")},
          {QStringLiteral("password-stdin"), QString(), QStringLiteral("read that account's password from stdin")},
          {QStringLiteral("autostart"), QString(), QStringLiteral("start the program in its role at log-in")}},
         &station},
    };
}

} // namespace parlowen
