/*
 * Tests for TokenIssuer, which reads the next free number of a service with getToken and then
 * stores it with getEnd, getEndBulk or issue, answering with an IssueOutcome that is issued, Limit
 * or Failed. Each test gets a fresh TestStation with one department, a TicketPrintout and an
 * issuer built with no printer, so nothing prints unless a test sets one. getEnd takes only a
 * number and stores it for the service last picked with selectEntry, so every kiosk-style test
 * calls selectEntry first. getEndBulk and issue name the service themselves.
 */
#include "common/testsupport.h"

#include "core/schema.h"
#include "reports/dataclearing.h"
#include "ticketing/bulkprinting.h"
#include "ticketing/ticketprinter.h"
#include "ticketing/ticketprintout.h"
#include "ticketing/tokenissuer.h"

#include <QDir>
#include <QSqlQuery>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

namespace {

// Counts the tickets the issuer starts to print and prints none (no document): what a visitor would get.
class CountingPrinter final : public TicketPrinter {
public:
    // Counts each ticket the issuer starts and returns no device, so a test can compare begun with
    // the number of tokens it was told were issued.
    std::unique_ptr<PrintDevice> beginTicket() override {
        ++begun;
        return nullptr;
    }
    int begun = 0;
};

} // namespace

// Numbering, limit and the stored ticket row, on the engine under test.
class TestTokenIssuer : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void numberingRule_data();
    void numberingRule();
    void storedRowColumns();
    void limitAtEndNumber();
    void sixteenBitRangeNeverWraps();
    void futureDateStartsItsOwnSequence();
    void kioskDateReturnsToTodayBulkKeepsIt();
    void copiesPrintedOnlyForStoredNumbers();
    void takenNumberIsRetriedWithTheNextOne();
    void takenLastNumberEndsInLimit();
    void retriedTicketKeepsItsDayAndKind();
    void missingServiceIsReported();
    void fullFileStoresAndPrintsNothing_data();
    void fullFileStoresAndPrintsNothing();
    void readerHoldingTheFileGivesNoFalseToken();
    void limitUsesUpNoNumber();
    void deletedTicketsNumberFromWhatIsLeft();

private:
    qint64 ticketCount(qint64 service);
    std::unique_ptr<TestStation> m_t;
    std::unique_ptr<TicketPrintout> m_printout;
    std::unique_ptr<TokenIssuer> m_issuer;
    qint64 m_dept = 0;
};

// The printout is built on the station and the issuer on both, so they are made in that order.
// m_dept is the department that every test adds its services to.
void TestTokenIssuer::init() {
    m_t = std::make_unique<TestStation>();
    m_printout = std::make_unique<TicketPrintout>(m_t->station());
    m_issuer = std::make_unique<TokenIssuer>(m_t->station(), *m_printout, nullptr);
    m_dept = addDept(m_t->db(), "General");
}

// Releases in the reverse of init's order, so the issuer goes before the printout and station it
// was built from.
void TestTokenIssuer::cleanup() {
    m_issuer.reset();
    m_printout.reset();
    m_t.reset();
}

// count(*) always yields one row, so the result and its row are both dereferenced and column 0 is
// read directly.
qint64 TestTokenIssuer::ticketCount(qint64 service) {
    auto n = m_t->db().first("select count(*) from tblTicket where servAuto = ?", {service});
    return (*n)->number(0);
}

// The token text is the prefix followed by the decimal number, counting up from the service's
// start number. For example, start 100 with prefix B gives B100 and then B101. An empty prefix
// gives bare numbers, and 0 is an accepted start.
void TestTokenIssuer::numberingRule_data() {
    QTest::addColumn<int>("startno");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("tokens");
    QTest::newRow("start 1, prefix A") << 1 << "A" << QStringList{"A1", "A2", "A3"};
    QTest::newRow("start 100") << 100 << "B" << QStringList{"B100", "B101"};
    QTest::newRow("empty prefix") << 5 << "" << QStringList{"5", "6"};
    QTest::newRow("start 0") << 0 << "Z" << QStringList{"Z0", "Z1"};
}

void TestTokenIssuer::numberingRule() {
    QFETCH(int, startno);
    QFETCH(QString, prefix);
    QFETCH(QStringList, tokens);
    // The end number 999 is far above every row's last token, so no row reaches the limit.
    const auto service = static_cast<qint32>(addService(m_t->db(), m_dept, "Consult", prefix, startno, 999));
    // Day start numbers of another table take no part in the numbering.
    QVERIFY(m_t->db().exec("insert into tblServiceNo (servAuto, sdate, sno, active) values (?, ?, ?, ?)",
                           {service, "2026-03-02", 50, 1}));
    // Picks the service that the following getEnd calls store to.
    m_issuer->selectEntry(service, "Consult\n");
    for (const QString& expected : tokens) {
        // getToken returns a result that carries an error text when the next number cannot be
        // read.
        auto number = m_issuer->getToken(service);
        QVERIFY2(number.ok(), qPrintable(number.error()));
        const IssueOutcome outcome = m_issuer->getEnd(*number);
        QVERIFY(outcome.issued());
        QCOMPARE(outcome.token.text, expected);
    }
    // One stored row per token, and nothing was shown on the station's prompt: the issuer reports
    // only through its outcomes.
    QCOMPARE(ticketCount(service), tokens.size());
    QVERIFY(m_t->prompt().shown.isEmpty());
}

void TestTokenIssuer::storedRowColumns() {
    const auto service = static_cast<qint32>(addService(m_t->db(), m_dept, "X-Ray", "X", 7, 20));
    // A fixed clock makes the stored date, the time to the second and the HH:mm appointment time
    // predictable.
    m_t->clock().set(QDateTime(QDate(2026, 3, 2), QTime(14, 5, 33)));
    m_issuer->selectEntry(service, "X-Ray\nChest");
    const IssueOutcome outcome = m_issuer->getEnd(*m_issuer->getToken(service));
    QVERIFY(outcome.issued());
    auto row = m_t->db().first("select * from tblTicket where tickAuto = ?", {outcome.token.ticketKey});
    QVERIFY(row.ok() && row->has_value());
    const Row& r = **row;
    // Columns 1 to 5 are checked by position, in the order servAuto, tickno, tickDate, tickTime,
    // call. This relies on tblTicket's column order.
    QCOMPARE(r.number(1), qint64(service));
    QCOMPARE(r.number(2), qint64(7));
    QCOMPARE(r.text(3), QString("2026-03-02"));
    QCOMPARE(r.text(4), QString("14:05:33"));
    QCOMPARE(r.text(5), QString("0"));
    // no_abr holds the token text as printed. attended 0 and kind N are what a plain kiosk ticket
    // gets, and the call-progress columns start out null.
    QCOMPARE(r.text(u"no_abr"), QString("X7"));
    QCOMPARE(r.number(u"attended"), qint64(0));
    QCOMPARE(r.text(u"ttype"), QString("N"));
    QCOMPARE(r.text(u"appTime"), QString("14:05"));
    QVERIFY(r.value(u"attTime").isNull());
    QVERIFY(r.value(u"finished").isNull());
    QVERIFY(r.value(u"status").isNull());
    QVERIFY(r.value(u"ref").isNull());

    // Tickets of other kinds, directed to a counter with an appointment time, number in the same sequence.
    const IssueOutcome report = m_issuer->issue(*m_issuer->getToken(service), service, "X-Ray", {"R", 4, "10:30"});
    QVERIFY(report.issued());
    QCOMPARE(report.token.text, QString("X8"));
    auto stored =
        m_t->db().first("select ttype, attended, appTime from tblTicket where tickAuto = ?", {report.token.ticketKey});
    QCOMPARE((*stored)->text(0), QString("R"));
    QCOMPARE((*stored)->number(1), qint64(4));
    QCOMPARE((*stored)->text(2), QString("10:30"));
}

// Start 1 and end 2: the end number itself is issued, and only the third request is refused.
void TestTokenIssuer::limitAtEndNumber() {
    const auto service = static_cast<qint32>(addService(m_t->db(), m_dept, "Lab", "L", 1, 2));
    QStringList issued;
    for (int i = 0; i < 3; ++i) {
        // getEndBulk is used here, so no selectEntry is needed.
        const IssueOutcome outcome = m_issuer->getEndBulk(*m_issuer->getToken(service), service, "Lab");
        if (outcome.issued())
            issued << outcome.token.text;
        else
            QCOMPARE(outcome.kind, IssueOutcome::Kind::Limit);
    }
    // Only the two issued texts are collected. The refused third request adds nothing.
    QCOMPARE(issued, (QStringList{"L1", "L2"}));
    // The issuer says "Limit" through its outcome; the screen that asked shows it.
    QVERIFY(m_t->prompt().shown.isEmpty());
    QCOMPARE(ticketCount(service), qint64(2));
}

// The stored numbers are 16-bit: 32766 and 32767 are issued, and the next number read comes back
// negative rather than wrapping to a small positive value.
void TestTokenIssuer::sixteenBitRangeNeverWraps() {
    // A range set past the 16-bit numbers ends at 32767.
    const auto service = static_cast<qint32>(addService(m_t->db(), m_dept, "Big", "G", 32766, 40000));
    QCOMPARE(m_issuer->getEndBulk(*m_issuer->getToken(service), service, "Big").token.text, QString("G32766"));
    QCOMPARE(m_issuer->getEndBulk(*m_issuer->getToken(service), service, "Big").token.text, QString("G32767"));
    // getToken itself succeeds on the overflowed number. It is the storing call that refuses it
    // with Limit.
    auto next = m_issuer->getToken(service);
    QVERIFY(next.ok());
    QVERIFY(*next < 0);
    QCOMPARE(m_issuer->getEndBulk(*next, service, "Big").kind, IssueOutcome::Kind::Limit);
    // The issuer says "Limit" through its outcome; the screen that asked shows it.
    QVERIFY(m_t->prompt().shown.isEmpty());
    // Checks across the whole table that no negative number was stored.
    auto negative = m_t->db().first("select count(*) from tblTicket where tickno < 0");
    QCOMPARE((*negative)->number(0), qint64(0));
}

// Each date has its own sequence for a service.
void TestTokenIssuer::futureDateStartsItsOwnSequence() {
    const auto service = static_cast<qint32>(addService(m_t->db(), m_dept, "Dental", "D", 1, 99));
    m_issuer->selectEntry(service, "Dental\n");
    QCOMPARE(m_issuer->getEnd(*m_issuer->getToken(service)).token.text, QString("D1"));
    QCOMPARE(m_issuer->getEnd(*m_issuer->getToken(service)).token.text, QString("D2"));
    // Moves the issuer to the next day, where no ticket exists yet, so numbering starts again at
    // the start number.
    m_issuer->setDate(QDate(2026, 3, 3));
    const IssueOutcome tomorrow = m_issuer->getEnd(*m_issuer->getToken(service));
    QCOMPARE(tomorrow.token.text, QString("D1"));
    QCOMPARE(tomorrow.token.tickDate, QString("2026-03-03"));
    // D3 on today's date: after storing, getEnd returns the issuer to today, and today's sequence
    // continues from D2.
    QCOMPARE(m_issuer->getEnd(*m_issuer->getToken(service)).token.text, QString("D3"));
}

// The kiosk path (getEnd) returns the issuer's date to today after storing, while the bulk path
// keeps the date it was given.
void TestTokenIssuer::kioskDateReturnsToTodayBulkKeepsIt() {
    const auto service = static_cast<qint32>(addService(m_t->db(), m_dept, "Dental", "D", 1, 99));
    const QDate later(2026, 3, 9);
    // The date set here applies to the next bulk ticket and stays in force after it.
    m_issuer->setDate(later);
    QVERIFY(m_issuer->getEndBulk(*m_issuer->getToken(service), service, "Dental").issued());
    QCOMPARE(m_issuer->date(), later);
    m_issuer->selectEntry(service, "Dental\n");
    QVERIFY(m_issuer->getEnd(*m_issuer->getToken(service)).issued());
    QCOMPARE(m_issuer->date(), QDate(2026, 3, 2));

    // addRc resets the date, addRcBulk does not.
    m_issuer->setDate(later);
    // Both calls store a row dated with the set later date (rows 2 and 3 below). Only addRc
    // returns the issuer to today afterwards, which shows the reset comes after the row is stored.
    QVERIFY(m_issuer->addRcBulk(40, "D", service).ok());
    QCOMPARE(m_issuer->date(), later);
    QVERIFY(m_issuer->addRc(41, "D").ok());
    QCOMPARE(m_issuer->date(), QDate(2026, 3, 2));
    // Rows in key order: the later-day bulk ticket, today's kiosk ticket, then the addRcBulk and
    // addRc rows.
    auto days = m_t->db().select("select tickno, tickDate from tblTicket order by tickAuto");
    QCOMPARE(days->size(), 4);
    QCOMPARE(days->at(2).text(1), QString("2026-03-09"));
    QCOMPARE(days->at(3).text(1), QString("2026-03-09"));
}

// With end number 1, printing is tied to storing. Zero copies store a row but print nothing. Two
// copies of the next stored ticket give two files. A refused number gives no file.
void TestTokenIssuer::copiesPrintedOnlyForStoredNumbers() {
    const auto service = static_cast<qint32>(addService(m_t->db(), m_dept, "Pharmacy", "P", 1, 1));
    QTemporaryDir dir;
    PdfTicketPrinter printer(QDir(dir.path()).filePath("t.pdf"), PdfPrintDevice::roll(80));
    m_issuer->setPrinter(&printer);

    // The copy count is read from the station's values at the time each ticket is issued.
    m_t->station().values().printCopies = 0;
    m_issuer->selectEntry(service, "Pharmacy\n");
    QVERIFY(m_issuer->getEnd(*m_issuer->getToken(service)).issued());
    QVERIFY(printer.files().isEmpty());
    QCOMPARE(ticketCount(service), qint64(1));

    // Raising endno lets number 2 through, and it is printed twice.
    m_t->station().values().printCopies = 2;
    QVERIFY(m_t->db().exec("update tblService set endno = 3 where servAuto = ?", {service}));
    QVERIFY(m_issuer->getEnd(*m_issuer->getToken(service)).issued());
    QCOMPARE(printer.files().size(), 2);
    // The second copy is written beside the first with a -2 suffix.
    QVERIFY(QFileInfo::exists(QDir(dir.path()).filePath("t-2.pdf")));

    // Lowering endno to 2 makes the next number, 3, fall past the limit, so the file count stays
    // at 2.
    QVERIFY(m_t->db().exec("update tblService set endno = 2 where servAuto = ?", {service}));
    QCOMPARE(m_issuer->getEnd(*m_issuer->getToken(service)).kind, IssueOutcome::Kind::Limit);
    QCOMPARE(printer.files().size(), 2);
}

// Two stations share one database. The first to store a number keeps it, and the other's store is
// retried with a number read again from what is stored.
void TestTokenIssuer::takenNumberIsRetriedWithTheNextOne() {
    const auto service = static_cast<qint32>(addService(m_t->db(), m_dept, "Consult", "C", 1, 99));
    auto other = m_t->otherStation();
    TicketPrintout otherPrintout(*other);
    TokenIssuer otherIssuer(*other, otherPrintout, nullptr);

    // Both kiosks read the same next number; the second one to store it moves on.
    const qint16 mine = *m_issuer->getToken(service);
    // Both issuers read 1 before either stores.
    const qint16 theirs = *otherIssuer.getToken(service);
    QCOMPARE(mine, theirs);
    QVERIFY(otherIssuer.getEndBulk(theirs, service, "Consult").issued());
    QVERIFY(otherIssuer.getEndBulk(*otherIssuer.getToken(service), service, "Consult").issued());
    m_issuer->selectEntry(service, "Consult\n");
    // Number 1 is taken and 2 has also been stored. The single retry reads the next number after
    // the highest stored, so it lands on 3 and not on 2.
    const IssueOutcome outcome = m_issuer->getEnd(mine);
    QVERIFY(outcome.issued());
    QCOMPARE(outcome.token.text, QString("C3"));
    // retries counts the collisions before the row was kept.
    QCOMPARE(outcome.token.retries, 1);
    QVERIFY(m_t->prompt().shown.isEmpty());
}

// With end number 1, the other station takes the only number. The retry would be 2, past the end,
// so the outcome is Limit rather than a failure.
void TestTokenIssuer::takenLastNumberEndsInLimit() {
    const auto service = static_cast<qint32>(addService(m_t->db(), m_dept, "Consult", "C", 1, 1));
    auto other = m_t->otherStation();
    TicketPrintout otherPrintout(*other);
    TokenIssuer otherIssuer(*other, otherPrintout, nullptr);
    const qint16 mine = *m_issuer->getToken(service);
    QVERIFY(otherIssuer.getEndBulk(*otherIssuer.getToken(service), service, "Consult").issued());
    // This call loses number 1 and then reaches the limit on its retry.
    QCOMPARE(m_issuer->getEndBulk(mine, service, "Consult").kind, IssueOutcome::Kind::Limit);
    // The issuer says "Limit" through its outcome; the screen that asked shows it.
    QVERIFY(m_t->prompt().shown.isEmpty());
    QCOMPARE(ticketCount(service), qint64(1));
}

// A retried store keeps everything but the number: the later day, the report kind, the directed
// counter and the appointment time all survive the collision.
void TestTokenIssuer::retriedTicketKeepsItsDayAndKind() {
    const auto service = static_cast<qint32>(addService(m_t->db(), m_dept, "Consult", "K", 5, 99));
    auto other = m_t->otherStation();
    TicketPrintout otherPrintout(*other);
    TokenIssuer otherIssuer(*other, otherPrintout, nullptr);
    const QDate later(2026, 3, 9);
    m_issuer->setDate(later);
    otherIssuer.setDate(later);

    // A report ticket for a later day loses its number to the other station and is stored with the next.
    const qint16 mine = *m_issuer->getToken(service);
    // Start number 5, and nothing is stored yet on the later day.
    QCOMPARE(mine, qint16(5));
    QVERIFY(otherIssuer.getEndBulk(*otherIssuer.getToken(service), service, "Consult").issued());
    // Number 5 was taken by the other station, so the row is stored as 6 after one retry.
    const IssueOutcome outcome = m_issuer->issue(mine, service, "Consult", {"R", 4, "10:30"});
    QVERIFY(outcome.issued());
    QCOMPARE(outcome.token.retries, 1);
    QCOMPARE(outcome.token.number, qint16(6));
    QCOMPARE(outcome.token.text, QString("K6"));
    QCOMPARE(outcome.token.tickDate, QString("2026-03-09"));
    auto row = m_t->db().first("select servAuto, tickno, tickDate, call, no_abr, attended, ttype, appTime"
                               " from tblTicket where tickAuto = ?",
                               {outcome.token.ticketKey});
    QVERIFY(row && row->has_value());
    const Row& r = **row;
    QCOMPARE(r.number(0), qint64(service));
    QCOMPARE(r.number(1), qint64(6));
    QCOMPARE(r.text(2), QString("2026-03-09"));
    QCOMPARE(r.text(3), QString("0"));
    QCOMPARE(r.text(4), QString("K6"));
    QCOMPARE(r.number(5), qint64(4));
    QCOMPARE(r.text(6), QString("R"));
    QCOMPARE(r.text(7), QString("10:30"));
    QVERIFY(m_t->prompt().shown.isEmpty());
}

// Key 4321 names no service in this database.
void TestTokenIssuer::missingServiceIsReported() {
    m_issuer->selectEntry(4321, "Gone\n");
    // The number passed is not checked against a service that does not exist: the missing service
    // is reported first, with nothing stored.
    const IssueOutcome outcome = m_issuer->getEnd(0);
    QCOMPARE(outcome.kind, IssueOutcome::Kind::Failed);
    QCOMPARE(outcome.error, QString("The service no longer exists"));
    QVERIFY(m_t->prompt().shown.isEmpty());
    auto n = m_t->db().first("select count(*) from tblTicket");
    QCOMPARE((*n)->number(0), qint64(0));
}

// The same fill test runs through the kiosk path and through BulkPrinting.
void TestTokenIssuer::fullFileStoresAndPrintsNothing_data() {
    QTest::addColumn<bool>("bulk");
    QTest::newRow("kiosk") << false;
    QTest::newRow("bulk") << true;
}

// A disk that fills while tokens are issued: the token whose row could not be kept is neither reported nor
// printed, and once there is room again the next token carries the next number.
void TestTokenIssuer::fullFileStoresAndPrintsNothing() {
    // Only the embedded engine can be made to run out of room by capping the page count of its
    // file.
    if (backendUnderTest() != Backend::Sqlite)
        QSKIP("The embedded database file is the one that fills; a server refuses before it reports");
    QFETCH(bool, bulk);
    Database& db = m_t->db();
    // End number 30000 is well above the 5000 attempts, so the limit cannot stop the run before
    // the file fills.
    const auto service = static_cast<qint32>(addService(db, m_dept, "Consult", "C", 1, 30000));
    CountingPrinter printer;
    m_t->station().values().printCopies = 1;
    m_issuer->setPrinter(&printer);
    // The file may not grow past its present size: the first token that needs a new page finds it full.
    auto pages = db.first("pragma page_count");
    QVERIFY(pages && pages->has_value());
    QVERIFY(db.exec(QString("pragma max_page_count = %1").arg((*pages)->number(0))));

    int reported = 0;
    QString failure;
    // The bulk run reports the tokens it issued and the first error text. The kiosk loop below
    // does the same by hand.
    if (bulk) {
        BulkPrinting printing(db, *m_issuer);
        const BulkRun run = printing.print("Consult", 1, 5000);
        reported = static_cast<int>(run.issued.size());
        failure = run.error;
    } else {
        m_issuer->selectEntry(service, "Consult\n");
        // Stops at the first token not issued. A Limit is recorded as the text "Limit" so the
        // later check can tell it apart from a storage failure.
        for (int i = 0; i < 5000 && failure.isEmpty(); ++i) {
            const IssueOutcome outcome = m_issuer->getEnd(*m_issuer->getToken(service));
            if (outcome.issued())
                ++reported;
            else
                failure = outcome.kind == IssueOutcome::Kind::Failed ? outcome.error : QString("Limit");
        }
    }
    QVERIFY2(!failure.isEmpty(), "the file never filled");
    // The run must end in a storage failure, not a limit.
    QVERIFY(failure != "Limit");
    QVERIFY(reported > 0);
    // Every token reported is stored and printed, and no other.
    QCOMPARE(ticketCount(service), qint64(reported));
    // Equal counts show that printing starts only after a row is kept.
    QCOMPARE(printer.begun, reported);
    auto top = db.first("select max(tickno) from tblTicket where servAuto = ?", {service});
    // The highest number equals the count, so the stored numbers run 1 to reported with no gap.
    QCOMPARE((*top)->number(0), qint64(reported));

    // Lifts the cap so that the next store has room.
    QVERIFY(db.exec("pragma max_page_count = 1073741823"));
    m_issuer->selectEntry(service, "Consult\n");
    const IssueOutcome next = m_issuer->getEnd(*m_issuer->getToken(service));
    QVERIFY2(next.issued(), qPrintable(next.error));
    // The number whose row failed was not used up: the next token takes it.
    QCOMPARE(int(next.token.number), reported + 1);
    QCOMPARE(ticketCount(service), qint64(reported + 1));
}

// In rollback-journal mode a reader's open transaction keeps a writer from committing: the issue waits its
// limit and fails. Its row was never kept, so no token may be reported, and the number is still free.
void TestTokenIssuer::readerHoldingTheFileGivesNoFalseToken() {
    // A reader's open transaction in rollback-journal mode holds off a writer. The issue must then
    // fail without reporting or printing a token, and the number must stay free.
    if (backendUnderTest() != Backend::Sqlite)
        QSKIP("A reader holds a writer off only in the embedded engine's rollback-journal mode");
    QTemporaryDir dir;
    ConnectionInfo info;
    info.host = "sqlite";
    info.file = QDir(dir.path()).filePath("journal.db");
    qint32 service = 0;
    {
        // This first connection creates the schema, the department and the service in a fresh
        // file. It lives only inside this scope.
        auto made = Database::open(info, DatabaseLimits{}, true);
        QVERIFY2(made, qPrintable(made.error()));
        QVERIFY(Schema::upgrade(**made));
        service = static_cast<qint32>(addService(**made, addDept(**made, "General"), "Consult", "C", 1, 99));
    }
    DatabaseLimits limits;
    // A short lock wait keeps the blocked issue from stalling the test for long.
    limits.lockWaitMs = 300;
    auto opened = Database::open(info, limits);
    QVERIFY2(opened, qPrintable(opened.error()));
    std::shared_ptr<Database> db = *opened;
    auto mode = db->first("pragma journal_mode=delete");
    QCOMPARE((*mode)->text(0), QString("delete"));

    // A second, separately named Qt connection to the same file acts as the reader.
    QSqlDatabase reader = QSqlDatabase::addDatabase("QSQLITE", "journal-reader");
    {
        reader.setDatabaseName(info.file);
        QVERIFY(reader.open());
        QSqlQuery read(reader);
        // After a select inside begin, the reader holds its lock until the rollback. finish ends
        // the statement but leaves the transaction open.
        QVERIFY(read.exec("begin"));
        QVERIFY(read.exec("select count(*) from tblTicket") && read.next());
        // CountingPrinter is used so the test can see whether printing was attempted at all.
        read.finish();

        CountingPrinter printer;
        m_t->station().values().printCopies = 1;
        // This constructor takes a function that hands out the connection, along with the clock,
        // station values, printout and printer, so the issuer writes through the lock-limited
        // connection opened above.
        TokenIssuer issuer([db]() { return Result<std::shared_ptr<Database>>(db); }, m_t->clock(),
                           m_t->station().values(), *m_printout, &printer);
        // Empty kind arguments: a plain ticket.
        const IssueOutcome held = issuer.issue(*issuer.getToken(service), service, "Consult", {});
        QCOMPARE(held.kind, IssueOutcome::Kind::Failed);
        QVERIFY(held.token.text.isEmpty());
        QCOMPARE(printer.begun, 0);

        // Releasing the reader's lock lets the writer through. A count of zero shows the failed
        // issue left no row.
        QVERIFY(read.exec("rollback"));
        auto count = db->first("select count(*) from tblTicket");
        QCOMPARE((*count)->number(0), qint64(0));
        // Number 1 is still free, so the retried issue gets C1 and is printed once.
        const IssueOutcome next = issuer.issue(*issuer.getToken(service), service, "Consult", {});
        QVERIFY2(next.issued(), qPrintable(next.error));
        QCOMPARE(next.token.text, QString("C1"));
        QCOMPARE(printer.begun, 1);
    }
    // The handle is dropped before removeDatabase so that no QSqlDatabase still refers to the
    // named connection when it is removed.
    reader.close();
    reader = QSqlDatabase();
    QSqlDatabase::removeDatabase("journal-reader");
}

// A number refused as past the limit is not used up: once the limit is raised, the numbering goes on from the
// last token stored.
void TestTokenIssuer::limitUsesUpNoNumber() {
    // Start 1 and end 2.
    const auto service = static_cast<qint32>(addService(m_t->db(), m_dept, "Consult", "C", 1, 2));
    m_issuer->selectEntry(service, "Consult\n");
    QCOMPARE(m_issuer->getEnd(*m_issuer->getToken(service)).token.text, QString("C1"));
    QCOMPARE(m_issuer->getEnd(*m_issuer->getToken(service)).token.text, QString("C2"));
    // Asking for 3 repeatedly stays at Limit: a refusal does not move the numbering on.
    QCOMPARE(m_issuer->getEnd(3).kind, IssueOutcome::Kind::Limit);
    QCOMPARE(m_issuer->getEnd(3).kind, IssueOutcome::Kind::Limit);
    // With the limit raised to 5, the next number read is 3, directly after the last stored token.
    QVERIFY(m_t->db().exec("update tblService set endno = 5 where servAuto = ?", {service}));
    const IssueOutcome third = m_issuer->getEnd(*m_issuer->getToken(service));
    QVERIFY(third.issued());
    QCOMPARE(third.token.text, QString("C3"));
}

// Deleted tickets give their numbers back as the rule always did: the next number follows the highest kept.
void TestTokenIssuer::deletedTicketsNumberFromWhatIsLeft() {
    // Four tickets C1 to C4 are stored, and the two highest are then deleted.
    const auto service = static_cast<qint32>(addService(m_t->db(), m_dept, "Consult", "C", 1, 99));
    m_issuer->selectEntry(service, "Consult\n");
    QList<qint64> keys;
    for (int i = 0; i < 4; ++i)
        keys << m_issuer->getEnd(*m_issuer->getToken(service)).token.ticketKey;
    // deleteTickets returns how many rows went, and valueOr(-1) turns a failure into -1. Keys 2
    // and 3 are C3 and C4.
    QCOMPARE(DataClearing(m_t->db()).deleteTickets({keys.at(2), keys.at(3)}).valueOr(-1), 2);
    const IssueOutcome next = m_issuer->getEnd(*m_issuer->getToken(service));
    QVERIFY(next.issued());
    // The highest row left is C2, so the next number is 3 again.
    QCOMPARE(next.token.text, QString("C3"));
}

PARLOWEN_TEST_MAIN(TestTokenIssuer)
#include "tst_tokenissuer.moc"
