/*
 * Parses the tool's command line, prints its help texts and runs the chosen command with a
 * CliContext. runCli parses the arguments against the global options and those of every command.
 * It then narrows them to the chosen command, validates --now and rejects stray words before
 * calling the command's run function. cliDraws runs the same parse only to ask the command whether
 * it draws. CliContext builds its Station on first use, and JsonArrayStream writes an indented
 * JSON array one element at a time.
 */
#include "core/cli.h"

#include <QJsonDocument>

#include "core/clock.h"
#include "core/installation.h"
#include "core/station.h"

#include <QFileInfo>

#include <cstdio>

namespace parlowen {

namespace {

// The list is built once on the first call and shared; these options are accepted with every
// command.
const QList<CliOption>& globalOptions() {
    static const QList<CliOption> options = {
        {QStringLiteral("home"), QStringLiteral("DIR"),
         QStringLiteral("program folder holding path.txt (else $PARLOWEN_HOME, else the program's folder)")},
        {QStringLiteral("settings"), QStringLiteral("DIR"),
         QStringLiteral("folder of the station settings store (else $PARLOWEN_SETTINGS, else ~/.config/parlowen)")},
        {QStringLiteral("now"), QStringLiteral("\"yyyy-MM-dd HH:mm[:ss]\""),
         QStringLiteral("a fixed clock for this run")},
        {QStringLiteral("json"), QString(), QStringLiteral("print data as JSON")},
        {QStringLiteral("help"), QString(), QStringLiteral("describe the tool or a command")},
    };
    return options;
}

QString optionLine(const CliOption& o) {
    QString left = QStringLiteral("  --") + o.name;
    if (!o.valueName.isEmpty())
        left += QLatin1Char(' ') + o.valueName;
    // The option and its value name are padded to 34 characters so the help texts line up in a
    // column. leftJustified does not cut, so a longer left part pushes its text to the right.
    return left.leftJustified(34) + QLatin1Char(' ') + o.help + QLatin1Char('\n');
}

// Lists each option in brackets, so a command x with an option day taking DAY reads 'parlowenctl x
// [--day DAY]'.
QString synopsis(const CliCommand& c) {
    QString s = QStringLiteral("parlowenctl ") + c.name;
    for (const CliOption& o : c.options)
        s += QStringLiteral(" [--") + o.name + (o.valueName.isEmpty() ? QString() : QLatin1Char(' ') + o.valueName) +
             QLatin1Char(']');
    return s;
}

QString toolHelp(const QList<CliCommand>& commands) {
    QString text =
        QStringLiteral("Usage: parlowenctl COMMAND [OPTIONS]\n\n"
                       "Drives the Parlowen queue system without a display: the same logic as the screens.\n\n"
                       "Commands:\n");
    for (const CliCommand& c : commands)
        text += QStringLiteral("  ") + c.name.leftJustified(12) + c.summary + QLatin1Char('\n');
    text += QStringLiteral("\nOptions of every command (before or after the command word):\n");
    for (const CliOption& o : globalOptions())
        text += optionLine(o);
    text += QStringLiteral("\nExit codes: 0 success, 2 usage error, 3 refused by a rule, 4 database error,\n"
                           "5 stored but not printed.\n"
                           "'parlowenctl COMMAND --help' describes one command.\n");
    return text;
}

QString commandHelp(const CliCommand& c) {
    QString text = QStringLiteral("Usage: ") + synopsis(c) + QStringLiteral("\n\n") + c.summary + QLatin1Char('\n');
    if (!c.help.isEmpty())
        text += QLatin1Char('\n') + c.help + QLatin1Char('\n');
    if (!c.options.isEmpty()) {
        text += QStringLiteral("\nOptions:\n");
        for (const CliOption& o : c.options)
            text += optionLine(o);
    }
    text += QStringLiteral("\nGlobal options:\n");
    for (const CliOption& o : globalOptions())
        text += optionLine(o);
    return text;
}

} // namespace

CliContext::CliContext(QHash<QString, QString> options, QStringList flags, QStringList arguments, QString executableDir)
    : m_options(std::move(options))
    , m_flags(std::move(flags))
    , m_arguments(std::move(arguments))
    , m_executableDir(std::move(executableDir))
    , m_out(stdout)
    , m_err(stderr) {}

CliContext::~CliContext() = default;

bool CliContext::has(const QString& name) const {
    return m_flags.contains(name) || m_options.contains(name);
}

QString CliContext::option(const QString& name, const QString& fallback) const {
    return m_options.value(name, fallback);
}

// The station is made on the first call and kept for the life of the context. --home and
// --settings choose its folders, --now replaces its clock with a FixedClock, and the station
// folder is prepared once, right after creation.
Station& CliContext::station() {
    if (!m_station) {
        m_station = std::make_unique<Station>(Station::programFolder(option(QStringLiteral("home")), m_executableDir),
                                              option(QStringLiteral("settings")));
        if (has(QStringLiteral("now")))
            m_station->setClock(std::make_unique<FixedClock>(FixedClock::parse(option(QStringLiteral("now")))));
        installation::prepareStationFolder(m_station->home(), m_executableDir);
    }
    return *m_station;
}

bool CliContext::connect() {
    // Goes through station(), so connecting also creates the station and applies --now when that
    // has not happened yet.
    Station& s = station();
    if (!QFileInfo::exists(s.homeFile(QStringLiteral("path.txt")))) {
        m_err << "No path.txt in the program folder " << s.home() << Qt::endl;
        return false;
    }
    s.readPathFile();
    if (!s.pathFileProblem().isEmpty())
        return false; // readPathFile has said what is wrong with the file
    if (!s.openConnection()) {
        m_err << "Cannot open the database: " << s.lastConnectionError() << Qt::endl;
        return false;
    }
    return true;
}

int CliContext::refuse(const QString& message) {
    // Standard output is flushed first so that anything the command has already printed appears
    // before the message.
    m_out.flush();
    m_err << message << Qt::endl;
    return exitcode::Refused;
}

int CliContext::databaseError(const QString& message) {
    m_out.flush();
    m_err << message << Qt::endl;
    return exitcode::DatabaseError;
}

int CliContext::usage(const QString& message) {
    m_out.flush();
    m_err << message << Qt::endl << "Try 'parlowenctl --help'." << Qt::endl;
    return exitcode::Usage;
}

JsonArrayStream::JsonArrayStream(QTextStream& out)
    : m_out(out) {
    m_out << "[\n";
}

// Every element but the first is preceded by a comma and a newline. The element itself ends
// without a newline, so the separator or finish() completes the line.
void JsonArrayStream::add(const QJsonObject& object) {
    const QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Indented);
    if (!m_first)
        m_out << ",\n";
    m_first = false;
    // One level deeper than a document of its own: every line indented by four more spaces.
    qsizetype start = 0;
    // Each line is written without its own newline; the newline goes before the next line instead.
    // Because toJson ends with a newline, the loop stops at the text's end without writing an
    // empty last line.
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        if (start > 0)
            m_out << '\n';
        m_out << "    " << QString::fromUtf8(text.constData() + start, end - start);
        start = end + 1;
    }
}

void JsonArrayStream::finish() {
    // For an empty array nothing was added, so the output is just '[' and ']' on two lines.
    if (!m_first)
        m_out << '\n';
    m_out << "]\n";
}

namespace {

// The command word, options and switches of a command line; a message when it cannot be read.
struct ParsedLine {
    QHash<QString, QString> options;
    QStringList flags;
    QStringList words;
    QString error;
};

// Returns at the first bad option with its message in error; the lists then hold only what came
// before it.
ParsedLine parseLine(const QStringList& arguments, const QList<CliCommand>& commands) {
    ParsedLine line;
    QHash<QString, QString>& options = line.options;
    QStringList& flags = line.flags;
    QStringList& words = line.words;
    QString error;
    QTextStream err(&error);
    // Which options take a value: the global ones and those of every command.
    QHash<QString, bool> takesValue;
    // The map is filled with the global options first and then with every command's. A name
    // declared twice keeps the answer of the last insertion.
    for (const CliOption& o : globalOptions())
        takesValue.insert(o.name, !o.valueName.isEmpty());
    for (const CliCommand& c : commands) {
        for (const CliOption& o : c.options)
            takesValue.insert(o.name, !o.valueName.isEmpty());
    }

    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        // Anything not starting with '--', including '--' alone and single-dash text such as '-h',
        // becomes a word. runCli later treats it as the command word or refuses it.
        if (!a.startsWith(QLatin1String("--")) || a == QLatin1String("--")) {
            words << a;
            continue;
        }
        QString name = a.mid(2);
        QString value;
        bool inlineValue = false;
        // The split is at the first '=': '--a=b=c' gives the name a and the value b=c.
        const int eq = name.indexOf(QLatin1Char('='));
        if (eq >= 0) {
            value = name.mid(eq + 1);
            name.truncate(eq);
            inlineValue = true;
        }
        if (!takesValue.contains(name)) {
            err << "Unknown option --" << name << Qt::endl << "Try 'parlowenctl --help'." << Qt::endl;
            line.error = error;
            return line;
        }
        if (takesValue.value(name)) {
            if (!inlineValue) {
                if (i + 1 >= arguments.size()) {
                    err << "The option --" << name << " needs a value" << Qt::endl;
                    line.error = error;
                    return line;
                }
                // The next argument is taken as the value whatever it looks like, even when it
                // starts with '--'.
                value = arguments.at(++i);
            }
            // An option given twice keeps its last value, while a switch given twice is listed
            // twice.
            options.insert(name, value);
        } else {
            if (inlineValue) {
                err << "The option --" << name << " takes no value" << Qt::endl;
                line.error = error;
                return line;
            }
            flags << name;
        }
    }
    return line;
}

} // namespace

bool cliDraws(const QStringList& arguments, const QList<CliCommand>& commands) {
    const ParsedLine line = parseLine(arguments, commands);
    // Also false with --help, and when the command has no draws function.
    if (!line.error.isEmpty() || line.words.isEmpty() || line.flags.contains(QStringLiteral("help")))
        return false;
    auto command = std::find_if(commands.begin(), commands.end(),
                                [&](const CliCommand& c) { return c.name == line.words.constFirst(); });
    return command != commands.end() && command->draws && command->draws(line.options);
}

int runCli(const QStringList& arguments, const QList<CliCommand>& commands, const QString& executableDir) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    ParsedLine line = parseLine(arguments, commands);
    if (!line.error.isEmpty()) {
        err << line.error;
        return exitcode::Usage;
    }
    QHash<QString, QString>& options = line.options;
    QStringList& flags = line.flags;
    QStringList& words = line.words;

    // Without a command word, --help prints the tool help on standard output with success.
    // Otherwise the same text goes to standard error as a usage error.
    if (words.isEmpty()) {
        if (flags.contains(QStringLiteral("help"))) {
            out << toolHelp(commands);
            return exitcode::Success;
        }
        err << toolHelp(commands);
        return exitcode::Usage;
    }
    // The first word is the command. Options may stand on either side of it because parseLine has
    // already taken them out.
    const QString word = words.takeFirst();
    auto command = std::find_if(commands.begin(), commands.end(), [&](const CliCommand& c) { return c.name == word; });
    if (command == commands.end()) {
        err << "Unknown command '" << word << "'" << Qt::endl << "Try 'parlowenctl --help'." << Qt::endl;
        return exitcode::Usage;
    }
    if (flags.contains(QStringLiteral("help"))) {
        out << commandHelp(*command);
        return exitcode::Success;
    }
    // parseLine accepted any option known to some command; this narrows it to the global options
    // and the chosen command's own.
    auto known = [&](const QString& name) {
        auto isNamed = [&](const CliOption& o) { return o.name == name; };
        return std::any_of(globalOptions().begin(), globalOptions().end(), isNamed) ||
               std::any_of(command->options.begin(), command->options.end(), isNamed);
    };
    for (const QString& name : options.keys() + flags) {
        if (!known(name)) {
            err << "The command " << word << " has no option --" << name << Qt::endl;
            return exitcode::Usage;
        }
    }
    // A malformed --now is a usage error here, before the command runs, rather than an invalid
    // FixedClock inside station().
    if (options.contains(QStringLiteral("now")) && !FixedClock::parse(options.value(QStringLiteral("now"))).isValid()) {
        err << "--now needs \"yyyy-MM-dd HH:mm\" or \"yyyy-MM-dd HH:mm:ss\"" << Qt::endl;
        return exitcode::Usage;
    }
    // No command takes words of its own: a stray word is a mistyped option or value, never ignored.
    if (!words.isEmpty()) {
        err << "Unexpected argument '" << words.constFirst() << "'" << Qt::endl;
        return exitcode::Usage;
    }
    // words is empty by now, so the context's arguments are always an empty list.
    CliContext context(std::move(options), std::move(flags), std::move(words), executableDir);
    const int code = command->run(context);
    // The context writes through its own streams, separate from out and err here, so they are
    // flushed before the exit code is returned.
    context.out().flush();
    context.err().flush();
    return code;
}

} // namespace parlowen
