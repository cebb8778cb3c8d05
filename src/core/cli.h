#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <memory>

namespace parlowen {

class Station;

// Exit codes of the command-line tool.
namespace exitcode {
inline constexpr int Success = 0;
inline constexpr int Usage = 2;
inline constexpr int Refused = 3;
inline constexpr int DatabaseError = 4;
// The ticket row is stored, but its ticket could not be printed (the reason is on standard error).
inline constexpr int NotPrinted = 5;
} // namespace exitcode

struct CliOption {
    QString name;      // without the leading dashes
    QString valueName; // empty for a switch
    QString help;
};

class CliContext;

struct CliCommand {
    using Draws = std::function<bool(const QHash<QString, QString>& options)>;
    CliCommand(QString name_, QString summary_, QString help_, QList<CliOption> options_,
               std::function<int(CliContext&)> run_, Draws draws_ = {})
        : name(std::move(name_))
        , summary(std::move(summary_))
        , help(std::move(help_))
        , options(std::move(options_))
        , run(std::move(run_))
        , draws(std::move(draws_)) {}

    QString name;
    QString summary;
    QString help; // further lines after the synopsis
    QList<CliOption> options;
    std::function<int(CliContext&)> run;
    // Whether the command, with these options, lays out text or pictures with real fonts (tickets on paper or
    // PDF, a spreadsheet's fitted widths): only then does the tool start the graphical toolkit. Empty: never.
    Draws draws;
};

// What a command sees: its options, the station it acts as, and the output streams.
class CliContext final {
    Q_DISABLE_COPY_MOVE(CliContext)

public:
    CliContext(QHash<QString, QString> options, QStringList flags, QStringList arguments, QString executableDir);
    ~CliContext();

    bool has(const QString& name) const;
    QString option(const QString& name, const QString& fallback = {}) const;
    bool json() const { return has(QStringLiteral("json")); }
    const QStringList& arguments() const { return m_arguments; }
    // The folder of the running tool (where the other programs are, for an installed station /usr/bin).
    const QString& executableDir() const { return m_executableDir; }

    // The station this command acts as: program folder, settings store and clock of the global options.
    Station& station();
    // Reads path.txt and opens the shared database; prints the reason and returns false when it cannot.
    bool connect();

    QTextStream& out() { return m_out; }
    QTextStream& err() { return m_err; }

    // Prints the system's message on standard error and returns the exit code of a refusal by a rule.
    int refuse(const QString& message);
    int databaseError(const QString& message);
    int usage(const QString& message);

private:
    QHash<QString, QString> m_options;
    QStringList m_flags;
    QStringList m_arguments;
    QString m_executableDir;
    std::unique_ptr<Station> m_station;
    QTextStream m_out;
    QTextStream m_err;
};

// A JSON array written element by element as the rows come, byte for byte what QJsonDocument writes for the
// whole array in its indented form: a listing of a million rows never holds more than one.
class JsonArrayStream final {
    Q_DISABLE_COPY_MOVE(JsonArrayStream)

public:
    explicit JsonArrayStream(QTextStream& out);
    void add(const QJsonObject& object);
    // Closes the array; called once, after the last element.
    void finish();

private:
    QTextStream& m_out;
    bool m_first = true;
};

// Whether the command the arguments name draws (see CliCommand::draws); false for anything it cannot parse,
// which runCli then refuses.
bool cliDraws(const QStringList& arguments, const QList<CliCommand>& commands);

// Parses the arguments (options before or after the command word) and runs the command.
int runCli(const QStringList& arguments, const QList<CliCommand>& commands, const QString& executableDir);

// init, demo, schema.
QList<CliCommand> coreCommands();

} // namespace parlowen
