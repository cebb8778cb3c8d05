/*
 * Drives BulkPrinting against a fresh TestStation database for each test. init seeds departments
 * and services, then builds the TicketPrintout and the TokenIssuer that BulkPrinting issues
 * through; cleanup tears them down in reverse order. Each test reads a starting token and runs
 * print with a count, sometimes with a per-token callback. It then compares the BulkRun totals
 * with the no_abr texts stored in tblTicket. Tickets get zero copies, except where a test raises
 * printCopies and attaches a PDF printer to check the paper output.
 */
#include "common/pdftext.h"
#include "common/testsupport.h"

#include "ticketing/bulkprinting.h"
#include "ticketing/ticketprinter.h"
#include "ticketing/ticketprintout.h"
#include "ticketing/tokenissuer.h"

#include <QDir>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

// Bulk runs of tokens over the kiosk's allocation, on the database.
class TestBulkPrinting : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void servicesOfActiveWalkInDepartments();
    void runOfThreeThenStartingTokenFour();
    void limitOncePerNumberPastTheEnd();
    void cancelStopsAfterTheCurrentToken();
    void collisionKeepsStoredNumbersOnPaper();
    void startingTokenFollowsTheStoredDay();
    void unknownServiceIssuesNothing();

private:
    QStringList storedTexts(qint64 service);

    // Owns the database, station, clock and prompt that every other member is built on.
    std::unique_ptr<TestStation> m_t;
    std::unique_ptr<TicketPrintout> m_printout;
    std::unique_ptr<TokenIssuer> m_issuer;
    // Service key of "Consultation", kept to query its stored tokens.
    qint64 m_consult = 0;
};

void TestBulkPrinting::init() {
    m_t = std::make_unique<TestStation>();
    Database& db = m_t->db();
    const qint64 general = addDept(db, "General");
    // Consultation numbers run from 1 to 99 with prefix A, which gives the texts A1, A2 and so on.
    m_consult = addService(db, general, "Consultation", "A", 1, 99);
    // The trailing 0 keeps this service out of the bulk list, as servicesOfActiveWalkInDepartments
    // expects.
    addService(db, general, "Closed desk", "Z", 1, 99, 0);
    // The department is flagged 0 but typed "Walk-In", so its service still counts as walk-in.
    addService(db, addDept(db, "Old wing", "Walk-In", 0), "Old desk", "O", 1, 99);
    addService(db, addDept(db, "Results desk", "Report"), "Collect results", "R", 1, 99);
    // Type "walk-in " differs in case and has a trailing blank but still matches; the range 5 to 6
    // leaves only two numbers.
    addService(db, addDept(db, "Second hall", "walk-in "), "Dressing", "D", 5, 6);
    // Zero copies per token, so runs store tokens without paper unless a test raises this.
    m_t->station().values().printCopies = 0;
    m_printout = std::make_unique<TicketPrintout>(m_t->station());
    m_issuer = std::make_unique<TokenIssuer>(m_t->station(), *m_printout, nullptr);
}

void TestBulkPrinting::cleanup() {
    // The issuer was built on the printout and the station, so it is destroyed before them.
    m_issuer.reset();
    m_printout.reset();
    m_t.reset();
}

// Returns the service's stored token texts in number order. On a query error it returns one entry
// holding the error in angle brackets, so the comparison shows the cause instead of dereferencing
// an empty result.
QStringList TestBulkPrinting::storedTexts(qint64 service) {
    auto rows = m_t->db().texts("select no_abr from tblTicket where servAuto = ? order by tickno", {service});
    return rows ? *rows : QStringList{"<" + rows.error() + ">"};
}

void TestBulkPrinting::servicesOfActiveWalkInDepartments() {
    BulkPrinting bulk(m_t->db(), *m_issuer);
    auto names = bulk.addCntr();
    QVERIFY2(names, qPrintable(names.error()));
    // The department's active flag is not asked; its type matches as names do (case, trailing blanks).
    QCOMPARE(*names, (QStringList{"Consultation", "Old desk", "Dressing"}));
}

void TestBulkPrinting::runOfThreeThenStartingTokenFour() {
    BulkPrinting bulk(m_t->db(), *m_issuer);
    // The lookup by name ignores case: "consultation" finds Consultation.
    auto start = bulk.startingToken("consultation");
    QVERIFY(start);
    QCOMPARE(*start, 1);
    QList<int> steps;
    // The callback gets the count of numbers attempted so far and returns whether to go on.
    // Returning outcome.issued() would stop the run at its first failed token.
    const BulkRun run = bulk.print("Consultation", *start, 3, [&](int done, const IssueOutcome& outcome) {
        steps << done;
        return outcome.issued();
    });
    QVERIFY(!run.failed());
    QCOMPARE(run.issued.size(), 3);
    QCOMPARE(run.limits, 0);
    QVERIFY(!run.cancelled);
    QCOMPARE(steps, (QList<int>{1, 2, 3}));
    QCOMPARE(storedTexts(m_consult), (QStringList{"A1", "A2", "A3"}));
    // With A1 to A3 stored, the next start is 3 + 1 = 4.
    QCOMPARE(*bulk.startingToken("Consultation"), 4);
    QVERIFY(m_t->prompt().shown.isEmpty());
}

void TestBulkPrinting::limitOncePerNumberPastTheEnd() {
    // "Dressing" runs from 5 to 6: two numbers left for a run of five.
    const qint64 dressing =
        m_t->db().first("select servAuto from tblService where servName = 'Dressing'")->value().number(0);
    BulkPrinting bulk(m_t->db(), *m_issuer);
    auto start = bulk.startingToken("Dressing");
    QCOMPARE(*start, 5);
    int limits = 0;
    // Start 5, count 5: 5 gives D5 and 6 gives D6, while 7, 8 and 9 are past the end and each one
    // reports Limit.
    const BulkRun run = bulk.print("Dressing", *start, 5, [&](int, const IssueOutcome& outcome) {
        limits += outcome.kind == IssueOutcome::Kind::Limit;
        return true;
    });
    QCOMPARE(run.issued.size(), 2);
    QCOMPARE(run.limits, 3);
    QCOMPARE(limits, 3);
    // done counts every number attempted, refused ones included: 2 issued + 3 limits = 5.
    QCOMPARE(run.done, 5);
    QCOMPARE(storedTexts(dressing), (QStringList{"D5", "D6"}));
    // The issuer itself said nothing: the screen says "Limit" once per number.
    QVERIFY(m_t->prompt().shown.isEmpty());
}

void TestBulkPrinting::cancelStopsAfterTheCurrentToken() {
    BulkPrinting bulk(m_t->db(), *m_issuer);
    // After the first token done is 1, so the run goes on; after the second done is 2, so the
    // callback returns false and the run stops with two tokens stored.
    const BulkRun run = bulk.print("Consultation", 1, 10, [](int done, const IssueOutcome&) { return done < 2; });
    QVERIFY(run.cancelled);
    QCOMPARE(run.issued.size(), 2);
    QCOMPARE(storedTexts(m_consult), (QStringList{"A1", "A2"}));
}

void TestBulkPrinting::collisionKeepsStoredNumbersOnPaper() {
    QTemporaryDir out;
    m_t->station().values().printCopies = 1;
    PdfTicketPrinter printer(QDir(out.path()).filePath("bulk.pdf"), PdfPrintDevice::roll(80));
    m_issuer->setPrinter(&printer);
    BulkPrinting bulk(m_t->db(), *m_issuer);
    const int start = *bulk.startingToken("Consultation");
    // A kiosk takes number 2 after the run read its starting token.
    QVERIFY(m_t->db().exec("insert into tblTicket (servAuto, tickno, tickDate, call, no_abr, ttype)"
                           " values (?, 2, '2026-03-02', '0', 'A2', 'N')",
                           {m_consult}));
    // The run tries 1 (A1), then 2, which is taken, so it retries with 3 (A3, retries 1) and
    // continues with 4 (A4).
    const BulkRun run = bulk.print("Consultation", start, 3);
    QCOMPARE(run.issued.size(), 3);
    QStringList texts;
    for (const IssuedToken& token : run.issued)
        texts << token.text;
    // Nothing shared with the kiosk; the run goes on from the number it got.
    QCOMPARE(texts, (QStringList{"A1", "A3", "A4"}));
    QCOMPARE(storedTexts(m_consult), (QStringList{"A1", "A2", "A3", "A4"}));
    QCOMPARE(run.issued.at(1).retries, 1);
    QCOMPARE(printer.files().size(), 3);
    // One PDF per issued token, in issue order, each carrying its own token text.
    for (int i = 0; i < 3; ++i)
        QVERIFY2(pdfLayoutText(printer.files().at(i)).contains(texts.at(i)), qPrintable(texts.at(i)));
}

void TestBulkPrinting::startingTokenFollowsTheStoredDay() {
    BulkPrinting bulk(m_t->db(), *m_issuer);
    // Four tokens A1 to A4, so the next start is 5.
    QCOMPARE(bulk.print("Consultation", 1, 4).issued.size(), 4);
    QCOMPARE(*bulk.startingToken("Consultation"), 5);
    // A kiosk on this station set to tomorrow: the run starts tomorrow's own sequence.
    m_issuer->setDate(m_t->clock().today().addDays(1));
    // Nothing is stored yet for the next day, so its sequence starts again at 1.
    QCOMPARE(*bulk.startingToken("Consultation"), 1);
    const BulkRun run = bulk.print("Consultation", 1, 2);
    QCOMPARE(run.issued.size(), 2);
    // The stored day is the issuer's date, the day after the test clock's today.
    QCOMPARE(run.issued.at(0).tickDate, QString("2026-03-03"));
    QCOMPARE(run.issued.at(1).text, QString("A2"));
}

void TestBulkPrinting::unknownServiceIssuesNothing() {
    BulkPrinting bulk(m_t->db(), *m_issuer);
    // An unknown service gives 0 rather than an error.
    QCOMPARE(*bulk.startingToken("Nowhere"), 0);
    const BulkRun run = bulk.print("Nowhere", 1, 3);
    // The run fails before any number is attempted, so done stays 0 and no row is written.
    QVERIFY(run.failed());
    QCOMPARE(run.done, 0);
    QCOMPARE(m_t->db().first("select count(*) from tblTicket")->value().number(0), qint64(0));
}

PARLOWEN_TEST_MAIN(TestBulkPrinting)
#include "tst_bulkprinting.moc"
