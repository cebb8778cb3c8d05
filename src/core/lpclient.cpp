/*
 * Runs the print system's command-line tools (lp, lpstat, lpoptions) as child processes and reads
 * their answers. Every public method builds an argument list, calls run, and then reads the exit
 * code, standard output or standard error that run collected. run forces the C locale so that the
 * English phrases matched here ("system default destination:", "disabled", "Invalid destination")
 * appear whatever the station's language. The only state the methods share is the time limit. That
 * limit is taken from the environment when the client is built and can be changed afterwards with
 * setTimeLimitMs.
 */
#include "core/lpclient.h"

#include "core/logging.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

namespace parlowen {

LpClient::LpClient()
    : m_timeLimitMs(defaultTimeLimitMs()) {}

int LpClient::defaultTimeLimitMs() {
    bool ok = false;
    // The value is 0 with ok false when the variable is unset or not a number. So "30" gives 30000
    // ms, while "0", "-5" or "abc" all give 15000.
    const int seconds = qEnvironmentVariableIntValue("PARLOWEN_LP_TIMEOUT", &ok);
    return ok && seconds > 0 ? seconds * 1000 : 15000;
}

bool LpClient::isInstalled() {
    // findExecutable searches PATH and returns an empty string when no lp is found there.
    return !QStandardPaths::findExecutable(QStringLiteral("lp")).isEmpty();
}

// The limit applies to starting and then again to finishing. A hung client can therefore hold the
// caller for twice the limit, plus one second after it is killed.
LpClient::Run LpClient::run(const QString& program, const QStringList& arguments, const QByteArray& input) const {
    Run result;
    QProcess process;
    // The client's answers are read in its own words, so it speaks English whatever the station's language.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    // A missing program fails here with started still false. submit turns that into "No printer is
    // installed".
    if (!process.waitForStarted(m_timeLimitMs)) {
        qCWarning(lcPrint) << program << "could not be started:" << process.errorString();
        return result;
    }
    result.started = true;
    if (!input.isEmpty())
        process.write(input);
    // Closing stdin lets a client that reads its input (lp with ticket data) see the end of it.
    // Without this it would wait until the time limit ran out.
    process.closeWriteChannel();
    if (!process.waitForFinished(m_timeLimitMs)) {
        qCWarning(lcPrint) << program << arguments << "did not answer within" << m_timeLimitMs << "ms; ended";
        process.kill();
        // The short wait collects the killed process. finished stays false, which callers read as
        // "did not answer".
        process.waitForFinished(1000);
        return result;
    }
    result.finished = true;
    // A crashed client reports -1, so it never looks like a successful exit 0.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

// The default queue comes from a line such as "system default destination: Receipt". It is empty
// when there is no default, or when lpstat fails or times out and prints nothing.
QString LpClient::defaultQueue() const {
    const Run r = run(QStringLiteral("lpstat"), {QStringLiteral("-d")});
    static const QRegularExpression name(QStringLiteral("system default destination:\\s*(\\S+)"));
    const auto match = name.match(r.out);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString LpClient::queueFor(const QString& printerName) const {
    if (printerName.trimmed().isEmpty())
        return defaultQueue();
    const Run r = run(QStringLiteral("lpstat"), {QStringLiteral("-p"), printerName});
    // lpstat -p exits with 0 only for a destination it knows.
    if (r.finished && r.exitCode == 0)
        return printerName;
    // A name the print system does not know goes to the default printer; when lpstat cannot tell, lp decides.
    if (r.err.contains(QLatin1String("Invalid destination"), Qt::CaseInsensitive) ||
        r.err.contains(QLatin1String("Unknown destination"), Qt::CaseInsensitive))
        return defaultQueue();
    // Any other outcome (lpstat missing, timed out, another message) keeps the name, so lp itself
    // refuses it and says why.
    return printerName;
}

Status LpClient::checkQueue(const QString& queue) const {
    // An empty queue means the default one, which this method does not check.
    if (queue.isEmpty())
        return {};
    const Run r = run(QStringLiteral("lpstat"), {QStringLiteral("-p"), queue});
    static const QRegularExpression disabled(QStringLiteral("^printer\\s+\\S+\\s+disabled"),
                                             QRegularExpression::MultilineOption);
    // The pattern matches a line starting "printer NAME disabled" anywhere in the output. If
    // lpstat failed or timed out, the queue is treated as not stopped.
    if (r.finished && disabled.match(r.out).hasMatch()) {
        qCWarning(lcPrint) << "queue" << queue << "is stopped:" << r.out.trimmed();
        return Status::failure(QStringLiteral("The printer %1 is stopped").arg(queue));
    }
    return {};
}

QString LpClient::defaultMedia(const QString& queue) const {
    QStringList arguments;
    // Without -p, lpoptions lists the options of the default destination.
    if (!queue.isEmpty())
        arguments << QStringLiteral("-p") << queue;
    arguments << QStringLiteral("-l");
    const Run r = run(QStringLiteral("lpoptions"), arguments);
    if (!r.finished || r.exitCode != 0)
        return {};
    // "PageSize/Media Size: Letter *X80MMY200MM A4": the starred choice is the default.
    static const QRegularExpression pageSize(QStringLiteral("^PageSize/[^:]*:(.*)$"),
                                             QRegularExpression::MultilineOption);
    const auto match = pageSize.match(r.out);
    if (!match.hasMatch())
        return {};
    const QStringList choices = match.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The first starred choice wins, without its star: "*X80MMY200MM" gives "X80MMY200MM". When no
    // choice is starred the result is empty.
    for (const QString& choice : choices) {
        if (choice.startsWith(QLatin1Char('*')))
            return choice.mid(1);
    }
    return {};
}

Status LpClient::submit(const QString& queue, const QByteArray& data, const QStringList& options) const {
    QStringList arguments;
    if (!queue.isEmpty())
        arguments << QStringLiteral("-d") << queue;
    // Example: queue "Receipt" with option "media=Custom.80x137mm" runs lp -d Receipt -t Ticket -o
    // media=Custom.80x137mm, with the PDF sent on standard input. -t sets the job title.
    arguments << QStringLiteral("-t") << QStringLiteral("Ticket");
    for (const QString& option : options)
        arguments << QStringLiteral("-o") << option;
    const Run r = run(QStringLiteral("lp"), arguments, data);
    if (!r.started)
        return Status::failure(QStringLiteral("No printer is installed"));
    if (!r.finished)
        return Status::failure(
            QStringLiteral("The print system did not answer within %1 s").arg(QString::number(m_timeLimitMs / 1000.0)));
    if (r.exitCode != 0) {
        qCWarning(lcPrint) << "lp refused the ticket (exit" << r.exitCode << "):" << r.err.trimmed();
        return Status::failure(
            QStringLiteral("The print system refused the ticket (lp ended with exit code %1)").arg(r.exitCode));
    }
    // On success lp's own answer only goes to the debug log.
    qCDebug(lcPrint) << "ticket queued:" << r.out.trimmed();
    return {};
}

} // namespace parlowen
