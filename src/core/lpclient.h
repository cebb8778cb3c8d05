#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace parlowen {

// The print system's command-line client (CUPS: lp, lpstat, lpoptions). Every call has a time limit: a client
// that does not answer in time is ended and the ticket counts as not printed, so a hung print server never
// holds the kiosk. Failures come back as plain sentences; the client's own words go to the log.
class LpClient final {
public:
    LpClient();

    // 15 seconds, or PARLOWEN_LP_TIMEOUT seconds when that is set to a positive number.
    static int defaultTimeLimitMs();
    int timeLimitMs() const { return m_timeLimitMs; }
    void setTimeLimitMs(int ms) { m_timeLimitMs = ms; }

    // Whether lp is on the search path.
    static bool isInstalled();

    // The queue a ticket for the named printer goes to: that queue when the print system knows it, else its
    // default queue. Empty when there is none the print system names (lp then chooses, or says why not).
    QString queueFor(const QString& printerName) const;
    // A queue that is stopped (disabled) keeps tickets without printing them: said as a failure.
    Status checkQueue(const QString& queue) const;
    // The media name the queue prints on by default (its PageSize), empty when it does not say.
    QString defaultMedia(const QString& queue) const;

    // Hands the data to the queue (empty: the default queue) with the given -o options.
    Status submit(const QString& queue, const QByteArray& data, const QStringList& options) const;

private:
    struct Run {
        bool started = false;
        bool finished = false;
        int exitCode = -1;
        QString out;
        QString err;
    };
    Run run(const QString& program, const QStringList& arguments, const QByteArray& input = {}) const;
    QString defaultQueue() const;

    int m_timeLimitMs;
};

} // namespace parlowen
