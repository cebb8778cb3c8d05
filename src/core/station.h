#pragma once

#include "core/clock.h"
#include "core/database.h"
#include "core/prompt.h"
#include "core/settings.h"
#include "core/sound.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace parlowen {

// The counter a station acts as: its key, its service, its names on the call rows and its count of calls since
// the last report. Every counter screen keeps one of its own, read from its counter row when it opens, so a
// console and a terminal open in one program never change each other's; the log-in keeps its own as part of
// the station's values (the counter an operator logged in as, which a command acts for).
struct CounterSession {
    qint32 counterId = 0;
    qint32 counterServiceId = 0;
    QString counterName;
    QString counterDisplayName;
    qint16 callsSinceReport = 0;
};

// Values a station holds for the whole run: the log-in (with its counter session), the display's theme,
// the news speed and the copies per ticket.
struct StationValues : CounterSession {
    bool isAdmin = false;
    QString loginUserName;
    int loginUserId = 0;
    qint32 currentThemeId = 0;
    int scrollSpeed = 30;
    int printCopies = 1;
    // The document named on the program's command line; the message editor loads it when it opens.
    QString commandLineDocument;
};

// One running station: its program folder, settings store, connection values, the shared database
// connection, the ports it speaks through, and the values of the run.
//
// The shared connection is opened once and reopened only when it no longer answers or the connection values
// changed (path.txt read again, SQL Settings saved); connectionReplaced tells whoever holds it. Holders keep a
// std::shared_ptr, so a replaced connection stays valid until they let it go. Long-lived consumers (the
// display's call feed, the announcer, report workers) open their own with openOwnConnection().
class Station final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Station)

public:
    // home: the program folder; settingsDir: the store's folder (empty for the default one).
    Station(QString home, const QString& settingsDir = {});
    ~Station() override;

    // --home, else $PARLOWEN_HOME, else the folder of the executable (for an installed program, the user's own
    // folder ~/.local/share/parlowen).
    static QString programFolder(const QString& fromOption, const QString& executableDir);

    const QString& home() const { return m_home; }
    QString homeFile(const QString& name) const;

    Settings& settings() { return *m_settings; }
    Prompt& prompt() { return *m_prompt; }
    Clock& clock() { return *m_clock; }
    Sound& sound() { return *m_sound; }
    void setPrompt(std::unique_ptr<Prompt> prompt) { m_prompt = std::move(prompt); }
    void setClock(std::unique_ptr<Clock> clock) { m_clock = std::move(clock); }
    void setSound(std::unique_ptr<Sound> sound) { m_sound = std::move(sound); }

    // sqlHost, sqlDatabase, sqlUser, sqlPassword and the file of the embedded database.
    ConnectionInfo& connection() { return m_connection; }

    // Reads path.txt of the program folder into the connection values and returns its fifth field.
    // A missing file or a short record is reported through the prompt; the values read so far stay, but no
    // connection is attempted with them until the file is read whole or the values are typed again.
    QString readPathFile();
    // Why the connection values cannot be used (a bad path.txt); empty when they can.
    const QString& pathFileProblem() const { return m_pathProblem; }
    // The connection values were typed in the SQL Settings dialog: they may be tried again.
    void connectionValuesEdited() { m_pathProblem.clear(); }
    // Makes sure the shared connection is open: keeps the open one while it answers and the connection values
    // are those it was opened with, else opens a new one and emits connectionReplaced. On failure calls the
    // failure handler (the screens show the SQL Settings dialog) and returns false; nothing else is reported.
    // quiet: the caller reports the outcome itself (the dialog's own test).
    bool openConnection(bool quiet = false);
    // Opens a new shared connection even while the old one answers: the database behind it was replaced (a
    // restore), so nothing the old connection holds may serve on.
    bool reopenConnection(bool quiet = false);
    QString lastConnectionError() const { return m_lastConnectionError; }
    // The last opening failed because the database or its tables do not exist ('parlowenctl init' makes them).
    bool lastConnectionFoundNoDatabase() const { return m_noDatabase; }
    void setConnectionFailedHandler(std::function<void()> handler) { m_onConnectionFailed = std::move(handler); }

    // The shared connection, or the one failure every caller reports: "No database connection".
    Result<std::shared_ptr<Database>> database() const;
    static const QString& noConnectionText();
    // A connection of its own with the station's connection values, for a consumer that keeps it for long
    // (a notification subscription, a worker thread). Opening it never touches the shared one.
    Result<std::shared_ptr<Database>> openOwnConnection() const;
    // The connection values an own connection is opened with (for a worker that opens it on its own thread);
    // empty host and file when path.txt could not be read whole.
    ConnectionInfo ownConnectionInfo() const;
    // The waits of the station's connections (the shared one from its next opening, and its own ones).
    void setLimits(const DatabaseLimits& limits) { m_limits = limits; }
    const DatabaseLimits& limits() const { return m_limits; }

    // The shared connection; null until the first successful openConnection. The raw pointer is valid until the
    // connection is replaced: hold sharedDb() (or ask database()) for anything longer than one handler.
    Database* db() const { return m_db.get(); }
    std::shared_ptr<Database> sharedDb() const { return m_db; }

    StationValues& values() { return m_values; }
    const StationValues& values() const { return m_values; }

signals:
    // The shared connection was replaced by a newly opened one (the old one stays valid for its holders).
    void connectionReplaced(std::shared_ptr<parlowen::Database> database);

private:
    ConnectionInfo effectiveConnection() const;

    QString m_home;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<Prompt> m_prompt;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<Sound> m_sound;
    ConnectionInfo m_connection;
    std::shared_ptr<Database> m_db;
    ConnectionInfo m_openedWith; // the values m_db was opened with
    DatabaseLimits m_limits;
    QString m_lastConnectionError;
    QString m_schemaChecked; // the database whose schema this run has checked (and brought up to date)
    QString m_pathProblem;
    bool m_noDatabase = false;
    std::function<void()> m_onConnectionFailed;
    StationValues m_values;
};

// A prompt that writes messages to standard error and answers No; the command-line tool's voice.
class ConsolePrompt final : public Prompt {
public:
    void message(const QString& text, const QString& title, Icon icon) override;
    bool ask(const QString& text, const QString& title) override;
    std::optional<QString> input(const QString& text, const QString& title, const QString& defaultText) override;
};

} // namespace parlowen
