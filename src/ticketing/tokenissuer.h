#pragma once

#include "core/database.h"
#include "core/result.h"

#include <QDate>
#include <QString>

namespace parlowen {

class Clock;
class Station;
struct StationValues;
class TicketPrinter;
class TicketPrintout;

// Kind of a stored ticket. The kiosk and bulk printing always issue walk-in tickets; other systems (an
// appointment book, a laboratory) create report, appointment and emergency tickets from the command line.
struct TicketKind {
    QString type = QStringLiteral("N"); // "N", "R", "A" or "E"
    qint32 attended = 0;                // the counter the ticket is directed to, 0 for none
    QString appTime;                    // 'HH:mm'; empty: the time of issue
};

// One token handed out.
struct IssuedToken {
    qint64 ticketKey = 0;
    qint16 number = 0;
    QString text; // prefix followed by the number
    qint32 serviceKey = 0;
    QString tickDate; // 'yyyy-MM-dd'
    int retries = 0;  // numbers found taken by another station in the meantime
    int repeats = 0;  // claims run again because the unique key refused the number (stored past the counter)
};

struct IssueOutcome {
    enum class Kind { Issued, Limit, Failed };
    Kind kind = Kind::Failed;
    IssuedToken token;
    QString error; // the database's reason when Failed
    // Issued, but a copy could not be printed: why (the row is stored all the same). Empty when every
    // copy printed or none was asked for.
    QString printError;

    bool issued() const { return kind == Kind::Issued; }
};

// Chooses token numbers, checks the service's daily limit, prints the ticket copies and stores the ticket
// row. Next number = the day's highest number of the service + 1, else the service's start number, else 0.
//
// Stations share nothing but the database: the unique key on (service, day, number) decides which station
// gets a number. A station that finds its number taken applies the numbering rule again and takes the next
// one, so two kiosks (or a kiosk and a bulk run) never hand out the same token. The number is secured in
// the database before the copies are printed, so the paper always shows the stored number; printing still
// never prevents the row from being stored.
class TokenIssuer final {
    Q_DISABLE_COPY_MOVE(TokenIssuer)

public:
    // printer may be null: copies are then skipped (a station without a ticket printer). values: the run's
    // printCopies.
    TokenIssuer(DatabaseSource database, const Clock& clock, const StationValues& values, TicketPrintout& printout,
                TicketPrinter* printer);
    // The station's shared connection, clock and values.
    TokenIssuer(Station& station, TicketPrintout& printout, TicketPrinter* printer);

    void setPrinter(TicketPrinter* printer) { m_printer = printer; }

    // The kiosk's date field: the day of the tokens issued; today unless set.
    QDate date() const;
    void setDate(const QDate& day) { m_date = day; }
    void resetDate() { m_date = QDate(); }

    // The kiosk entry the next token is for: the service key and the caption shown on the kiosk.
    void selectEntry(qint32 serviceKey, const QString& caption);

    // The next free number of the service for the day of the date field; -1 when the day has used every
    // 16-bit number (issuing it is refused as "Limit").
    Result<qint16> getToken(qint32 serviceKey) const;

    // Kiosk path: checks the limit for the selected entry, stores the row, prints the copies, then sets
    // the date field back to today. Nothing is shown from here: the outcome says "Limit" or the failure.
    IssueOutcome getEnd(qint16 number);
    // Bulk path: the same for the given service, with its name as the ticket's caption; the date field stays.
    IssueOutcome getEndBulk(qint16 number, qint32 serviceKey, const QString& serviceName);
    // Any ticket kind, for the given service and caption; the date field stays.
    IssueOutcome issue(qint16 number, qint32 serviceKey, const QString& caption, const TicketKind& kind);

    // Stores the row of the selected entry and sets the date field back to today.
    Result<qint64> addRc(qint16 number, const QString& prefix);
    // Stores the row for the given service; the date field stays.
    Result<qint64> addRcBulk(qint16 number, const QString& prefix, qint32 serviceKey);

    // The highest token number there can be: numbers are 16-bit.
    static constexpr int MaxNumber = 32767;
    static const QString& limitMessage();

private:
    Result<qint64> store(qint16 number, const QString& prefix, qint32 serviceKey, const TicketKind& kind) const;
    IssueOutcome claimAndPrint(qint16 number, qint32 serviceKey, const QString& caption, const TicketKind& kind);

    // The connection the next statements run on, or the failure of having none.
    Result<std::shared_ptr<Database>> database() const;

    DatabaseSource m_database;
    const Clock& m_clock;
    const StationValues& m_values;
    TicketPrintout& m_printout;
    TicketPrinter* m_printer;
    QDate m_date;
    qint32 m_entryKey = 0;
    QString m_entryCaption;
};

} // namespace parlowen
