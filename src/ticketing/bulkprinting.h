#pragma once

#include "core/result.h"
#include "ticketing/tokenissuer.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace parlowen {

class Database;

// What a bulk run came to: the tokens stored (with the numbers actually stored), how many numbers were
// refused as past the service's limit, whether the run was stopped before its end, and the database's
// reason when a token could be neither stored nor refused.
struct BulkRun {
    QList<IssuedToken> issued;
    int limits = 0;
    int done = 0; // numbers handled, issued or refused
    bool cancelled = false;
    QString error;

    bool failed() const { return !error.isEmpty(); }
};

// Bulk printing: a run of consecutive tokens of one walk-in service, printed and stored in advance with
// the kiosk's allocation rule. Every token goes through the issuer's bulk path, so the unique key on
// service, day and number decides against a kiosk issuing at the same moment: a number taken meanwhile is
// replaced by the next free one and the printed ticket shows the number stored.
class BulkPrinting final {
    Q_DISABLE_COPY_MOVE(BulkPrinting)

public:
    // Called after each number of a run with the count handled so far and what happened to the number;
    // returns false to stop the run after it (the progress dialog's Cancel).
    using Step = std::function<bool(int done, const IssueOutcome& outcome)>;

    BulkPrinting(const Database& db, TokenIssuer& issuer);

    // The names of the active services of "Walk-In" departments, in the order the database returns them.
    Result<QStringList> addCntr() const;
    // The first number the next run of the service uses, for the day the issuer stores: the day's highest
    // number + 1, else the service's start number, else 0 (no such service).
    Result<int> startingToken(const QString& serviceName) const;
    // Issues count tokens from start on (start + 0, start + 1, ...) for the service.
    BulkRun print(const QString& serviceName, int start, int count, const Step& step = {});

private:
    const Database& m_db;
    TokenIssuer& m_issuer;
};

} // namespace parlowen
