/*
 * Tests the report, clearing and backup classes in-process against a fresh TestStation per case,
 * most loaded with the addReportData fixture. ServiceReport turns a ReportKind and a ReportFilter
 * into a Grid, and averageText reads the average label from either the rows or that grid.
 * DataClearing picks ticket keys from a grid's selected rows and deletes tickets or calls.
 * DatabaseBackup writes data.mdb, checks it and restores it. The backup cases damage files, lock
 * the target or copy the live database to prove that a failed or refused step keeps the previous
 * state.
 */
#include "common/testsupport.h"
#include "reportdata.h"

#include "core/schema.h"
#include "reports/databasebackup.h"
#include "reports/dataclearing.h"
#include "reports/servicereport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <sys/stat.h>

using namespace parlowen;
using namespace parlowen::test;

namespace {

// These dates match the fixture's two ticket days.
const QDate today(2026, 3, 2);
const QDate yesterday(2026, 3, 1);

// The tokens of a report grid, in grid order.
QStringList tokens(const Grid& g) {
    QStringList list;
    for (int r = g.fixedRows(); r < g.rowCount(); ++r)
        list << g.text(r, 4);
    return list;
}

// The tokens are joined in key order; a failed query returns its error text, so the compare shows
// why.
QString tickets(const Database& db) {
    auto rows = db.texts(QStringLiteral("select no_abr from tblTicket order by tickAuto"));
    return rows ? rows->join(QLatin1Char(',')) : rows.error();
}

} // namespace

class TestReports final : public QObject {
    Q_OBJECT

private slots:
    void filterNames_data();
    void filterNames();
    void family_data();
    void family();
    void rowCells();
    void averageText();
    void selectedKeys_data();
    void selectedKeys();
    void deleteTicketsInOneTransaction();
    void deleteCallsBefore();
    void backupAndRestore();
    void restoreRefuses_data();
    void restoreRefuses();
    void backupRefusesTheDatabaseItself();
    void backupOfDamagedDatabaseKeepsThePrevious();
    void backupIsPrivateAndClearsLeftovers_data();
    void backupIsPrivateAndClearsLeftovers();
};

// Each kind lists "All" and then active names in alphabetical order. Counters give "O'Hara Desk"
// before "Room 1", and the inactive "Closed" department is left out.
void TestReports::filterNames_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("department") << int(ReportKind::Department) << QStringList{"All", "General", "O'Brien's Clinic"};
    QTest::newRow("service") << int(ReportKind::Service) << QStringList{"All", "Consult", "Dr O'Neil"};
    QTest::newRow("counter") << int(ReportKind::Counter) << QStringList{"All", "O'Hara Desk", "Room 1"};
    QTest::newRow("pending") << int(ReportKind::Pending) << QStringList{"All", "Consult", "Dr O'Neil"};
}

void TestReports::filterNames() {
    QFETCH(int, kind);
    QFETCH(QStringList, names);
    TestStation ts;
    addReportData(ts.db());
    auto list = ServiceReport(ts.db(), ReportKind(kind)).filterNames();
    QVERIFY2(list.ok(), qPrintable(list.error()));
    QCOMPARE(*list, names);
}

void TestReports::family_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("showAll");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("average"); // "<keep>": no rows, the label keeps its text

    const int dept = int(ReportKind::Department);
    const int serv = int(ReportKind::Service);
    const int cnt = int(ReportKind::Counter);
    const int pend = int(ReportKind::Pending);
    // An empty name matches nothing, and with no rows the label is left as it was.
    QTest::newRow("empty filter shows nothing") << dept << "" << today << today << false << QStringList{} << "<keep>";
    QTest::newRow("department All") << dept << "All" << today << today << false
                                    << QStringList{"A1", "A2", "A3", "B1", "B2"} << "Average Time : 5.6";
    QTest::newRow("name ignores case and trailing blanks")
        << dept << "general " << today << today << false << QStringList{"A1", "A2", "A3"} << "Average Time : 2";
    QTest::newRow("apostrophe department")
        << dept << "O'Brien's Clinic" << today << today << false << QStringList{"B1", "B2"} << "Average Time : 11";
    QTest::newRow("Show All lists uncalled, blank average")
        << dept << "All" << today << today << true << QStringList{"A1", "A2", "A3", "A4", "B1", "B2", "B3"} << "";
    QTest::newRow("two days in key order")
        << dept << "All" << yesterday << today << false << QStringList{"A1", "A2", "A3", "B1", "B2", "A1"}
        << "Average Time : 5.16666666666667";
    QTest::newRow("reversed range") << dept << "All" << today << yesterday << false << QStringList{} << "<keep>";
    QTest::newRow("unknown name") << dept << "Nowhere" << today << today << false << QStringList{} << "<keep>";
    QTest::newRow("apostrophe service") << serv << "Dr O'Neil" << today << today << false << QStringList{"B1", "B2"}
                                        << "Average Time : 11";
    QTest::newRow("service Show All") << serv << "Consult" << today << today << true
                                      << QStringList{"A1", "A2", "A3", "A4"} << "";
    QTest::newRow("counter leaves out unattended")
        << cnt << "All" << today << today << false << QStringList{"A1", "A2", "A3", "B1"} << "Average Time : 6.5";
    QTest::newRow("counter ignores Show All")
        << cnt << "All" << today << today << true << QStringList{"A1", "A2", "A3", "B1"} << "Average Time : 6.5";
    QTest::newRow("apostrophe counter") << cnt << "O'Hara Desk" << today << today << false << QStringList{"B1"}
                                        << "Average Time : 20";
    // Pending lists only uncalled tickets; they have no durations, so the average is 0.
    QTest::newRow("pending All") << pend << "All" << today << today << false << QStringList{"A4", "B3"}
                                 << "Average Time : 0";
    QTest::newRow("pending ignores Show All")
        << pend << "Consult" << today << today << true << QStringList{"A4"} << "Average Time : 0";
}

void TestReports::family() {
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(bool, showAll);
    QFETCH(QStringList, expected);
    QFETCH(QString, average);
    TestStation ts;
    addReportData(ts.db());
    const ServiceReport report(ts.db(), ReportKind(kind));
    // Show All reaches the filter only where the kind shows that option, which is why the counter
    // and pending rows ignore it.
    const ReportFilter filter{name, from, to, showAll && report.member().showAllShown};
    const ServiceReport::Filled filled = report.fill(filter);
    QVERIFY2(filled.error.isEmpty(), qPrintable(filled.error));
    const Grid g = filled.grid();
    QCOMPARE(tokens(g), expected);
    // Running numbers follow the rows.
    for (int r = 1; r < g.rowCount(); ++r)
        QCOMPARE(g.text(r, 1), QString::number(r));
    const std::optional<QString> label = ServiceReport::averageText(*filled.rows, filter.showAll);
    QCOMPARE(label.value_or(QStringLiteral("<keep>")), average);
    // The average reads the same from the rows and from the grid the export writes.
    QCOMPARE(ServiceReport::averageText(g, filter.showAll), label);
}

// With Show All, the grid has 11 columns; column 0 is 1 wide and column 10 is 5000 wide. Cells 2
// to 9 run from the department to the duration, and findKey locates a ticket's row by its key.
void TestReports::rowCells() {
    TestStation ts;
    const ReportData d = addReportData(ts.db());
    const Grid g = ServiceReport(ts.db(), ReportKind::Department).fill({"All", today, today, true}).grid();
    QCOMPARE(g.columnCount(), 11);
    QCOMPARE(g.text(0, 1), QStringLiteral("SN"));
    QCOMPARE(g.text(0, 9), QStringLiteral("Duration"));
    QCOMPARE(g.columnWidth(0), 1);
    QCOMPARE(g.columnWidth(10), 5000);
    auto row = [&](qint64 key) {
        const int r = g.findKey(QString::number(key));
        QStringList cells;
        for (int c = 2; c <= 9; ++c)
            cells << g.text(r, c);
        return cells;
    };
    // Minute boundaries crossed: 10:59:59 to 11:00:01 is one minute, 09:00:10 to 09:05:50 five.
    QCOMPARE(row(d.tickets[0]),
             (QStringList{"General", "Consult", "A1", "2026-03-02", "room1", "09:00:10", "09:05:50", "5"}));
    QCOMPARE(row(d.tickets[1]).at(7), QStringLiteral("1"));
    // Called, not finished: no duration. Waiting: no counter, no times.
    QCOMPARE(row(d.tickets[2]), (QStringList{"General", "Consult", "A3", "2026-03-02", "room1", "11:10:00", "", ""}));
    // A waiting ticket shows only its department, service, token and day.
    QCOMPARE(row(d.tickets[3]), (QStringList{"General", "Consult", "A4", "2026-03-02", "", "", "", ""}));
    // No attending counter: an empty Counter cell.
    QCOMPARE(row(d.tickets[5]),
             (QStringList{"O'Brien's Clinic", "Dr O'Neil", "B2", "2026-03-02", "", "09:00:00", "09:02:00", "2"}));
    // The last row is B3, the fixture's last key.
    QCOMPARE(g.key(g.rowCount() - 1), d.tickets[7]);
}

void TestReports::averageText() {
    // numberText keeps 15 significant digits and drops trailing zeros, so 37 / 3 prints as
    // 12.3333333333333, 2.5 as 2.5 and 0 as 0.
    QCOMPARE(ServiceReport::numberText(37.0 / 3), QStringLiteral("12.3333333333333"));
    QCOMPARE(ServiceReport::numberText(0), QStringLiteral("0"));
    QCOMPARE(ServiceReport::numberText(2.5), QStringLiteral("2.5"));
    Grid g = ServiceReport::layout();
    g.addListRow(1, {"", "", "", "", "", "", "", "7"});
    g.addListRow(2, {"", "", "", "", "", "", "", "not a number"});
    // A cell that is not a number counts as zero yet still counts as a row, giving (7 + 0) / 2 =
    // 3.5.
    QCOMPARE(ServiceReport::averageText(g, false).value(), QStringLiteral("Average Time : 3.5"));
    // Show All gives an empty label, while a grid without rows gives none at all.
    QCOMPARE(ServiceReport::averageText(g, true).value(), QString());
    QVERIFY(!ServiceReport::averageText(ServiceReport::layout(), false).has_value());
}

void TestReports::selectedKeys_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QList<qint64>>("keys");
    // Rows are walked from end down to start, so start > end yields nothing.
    QTest::newRow("rows 3 to 5, walked from the end") << 3 << 5 << QList<qint64>{50, 40, 30};
    QTest::newRow("bottom to top walks none") << 5 << 3 << QList<qint64>{};
    QTest::newRow("header row skipped") << 0 << 2 << QList<qint64>{20, 10};
    QTest::newRow("blank row skipped") << 5 << 7 << QList<qint64>{70, 50};
    QTest::newRow("one row") << 4 << 4 << QList<qint64>{40};
}

void TestReports::selectedKeys() {
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QList<qint64>, keys);
    Grid g = ServiceReport::layout();
    // Rows 1 to 7 get keys 10 to 70.
    for (int i = 1; i <= 7; ++i)
        g.addListRow(i * 10, {});
    // Row 6 (key 60) loses its column-0 text, and a row so blanked is skipped.
    g.setText(6, 0, QString()); // a blank row
    QCOMPARE(DataClearing::selectedKeys(g, start, end), keys);
}

void TestReports::deleteTicketsInOneTransaction() {
    TestStation ts;
    const ReportData d = addReportData(ts.db());
    const DataClearing clearing(ts.db());
    auto deleted = clearing.deleteTickets({d.tickets[4], d.tickets[3], d.tickets[2]});
    QVERIFY2(deleted.ok(), qPrintable(deleted.error()));
    QCOMPARE(*deleted, 3);
    // Deleting B1, A4 and A3 reports 3 and leaves the other five tickets in key order.
    QCOMPARE(tickets(ts.db()), QStringLiteral("A1,A2,B2,A1,B3"));

    // A refusal in the middle of the batch leaves every ticket of it in place.
    const qint64 guarded = d.tickets[5];
    // A trigger refuses the delete of one ticket; SQLite raises in the trigger, while PostgreSQL
    // needs a function for its trigger.
    const QStringList refuse =
        ts.db().backend() == Backend::Sqlite
            ? QStringList{QStringLiteral("create trigger refuse before delete on tblTicket when old.tickAuto = %1 "
                                         "begin select raise(abort, 'refused'); end")
                              .arg(guarded)}
            : QStringList{QStringLiteral("create function refuse() returns trigger language plpgsql as $$ begin "
                                         "if old.tickAuto = %1 then raise exception 'refused'; end if; return old; "
                                         "end $$")
                              .arg(guarded),
                          QStringLiteral("create trigger refuse before delete on tblTicket for each row execute "
                                         "function refuse()")};
    for (const QString& sql : refuse)
        QVERIFY(ts.db().exec(sql).ok());
    // The guarded ticket sits between two deletable ones; since all three stay, the batch is one
    // transaction.
    deleted = clearing.deleteTickets({d.tickets[7], guarded, d.tickets[0]});
    QVERIFY(!deleted.ok());
    QVERIFY2(deleted.error().contains(QLatin1String("refused")), qPrintable(deleted.error()));
    QCOMPARE(tickets(ts.db()), QStringLiteral("A1,A2,B2,A1,B3"));
    // Deleting tickets leaves their call rows.
    QVERIFY(ts.db()
                .insertRow(QStringLiteral("tblCall"), {{"servAuto", d.room1},
                                                       {"tikno", "A1"},
                                                       {"counter", "Room 1"},
                                                       {"status1", "1"},
                                                       {"tickAuto", d.tickets[0]},
                                                       {"tickDate", "2026-03-02"}})
                .ok());
    // The delete reports one ticket, yet its tblCall row survives.
    QCOMPARE(*clearing.deleteTickets({d.tickets[0]}), 1);
    QCOMPARE(ts.db().texts(QStringLiteral("select tikno from tblCall"))->join(QLatin1Char(',')), QStringLiteral("A1"));
}

void TestReports::deleteCallsBefore() {
    TestStation ts;
    // The five call rows share one ticket; only their days differ.
    for (const char* day : {"2026-02-28", "2026-03-01", "2026-03-02", "2026-03-02", "2026-03-03"})
        QVERIFY(ts.db()
                    .insertRow(QStringLiteral("tblCall"), {{"servAuto", 1},
                                                           {"tikno", "A1"},
                                                           {"counter", "Room"},
                                                           {"status1", "1"},
                                                           {"tickAuto", 1},
                                                           {"tickDate", day}})
                    .ok());
    ts.db().insert(QStringLiteral("tblDept"), QStringLiteral("deptAuto"), {{"deptName", "Kept"}}).value();
    auto deleted = DataClearing(ts.db()).deleteCallsBefore(today);
    QVERIFY2(deleted.ok(), qPrintable(deleted.error()));
    // Only the two days strictly before today go, and rows dated today are kept.
    QCOMPARE(*deleted, 2);
    auto days = ts.db().select(QStringLiteral("select tickDate from tblCall order by callAuto"));
    QStringList left;
    for (const Row& r : *days)
        left << r.text(0);
    QCOMPARE(left, (QStringList{"2026-03-02", "2026-03-02", "2026-03-03"}));
    // Nothing older: no row, no error.
    QCOMPARE(*DataClearing(ts.db()).deleteCallsBefore(today), 0);
}

void TestReports::backupAndRestore() {
    TestStation ts;
    addReportData(ts.db());
    QTemporaryDir target;
    const DatabaseBackup backup(ts.station().connection());
    // backup() returns the path it wrote: data.mdb inside the given folder, written via a ".part"
    // file that must be gone afterwards.
    auto written = backup.backup(target.path());
    QVERIFY2(written.ok(), qPrintable(written.error()));
    QCOMPARE(*written, QDir(target.path()).filePath(QStringLiteral("data.mdb")));
    QVERIFY(!QFile::exists(*written + QStringLiteral(".part")));
    QVERIFY2(backup.check(*written).ok(), qPrintable(backup.check(*written).error()));

    // A second backup replaces the first.
    QVERIFY(ts.db().exec(QStringLiteral("delete from tblTicket where no_abr = 'B3'")).ok());
    // Because the restore below lacks B3, this second backup must have replaced the first.
    QVERIFY(backup.backup(target.path()).ok());
    QVERIFY(ts.db().exec(QStringLiteral("delete from tblTicket")).ok());
    QVERIFY(ts.db().exec(QStringLiteral("update tblDept set deptName = 'Changed'")).ok());
    const Status restored = backup.restore(*written);
    QVERIFY2(restored.ok(), qPrintable(restored.error()));
    // The station's own connection sees the restored rows.
    ts.station().openConnection();
    QCOMPARE(tickets(ts.db()), QStringLiteral("A1,A2,A3,A4,B1,B2,A1"));
    QCOMPARE(ts.db().texts(QStringLiteral("select deptName from tblDept order by deptAuto"))->join(QLatin1Char(',')),
             QStringLiteral("General,O'Brien's Clinic,Closed"));
    // The restore also brings back the current schema version.
    QCOMPARE(*Schema::version(ts.db()), Schema::currentVersion());
    // New tickets continue after the restored keys.
    auto key = ts.db().insert(QStringLiteral("tblTicket"), QStringLiteral("tickAuto"),
                              {{"servAuto", 1}, {"tickno", 9}, {"tickDate", "2026-03-02"}});
    QVERIFY2(key.ok(), qPrintable(key.error()));
}

void TestReports::restoreRefuses_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("text file") << "text"
                               << "The file is not a Parlowen database";
    QTest::newRow("missing file") << "missing"
                                  << "does not exist";
    QTest::newRow("unknown schema version") << "version"
                                            << "schema version 99, which this program does not know";
    QTest::newRow("another SQLite database") << "foreign"
                                             << "The file is not a Parlowen database";
    // A backup that no longer reads back whole (a damaged disk, a copy cut short) is never restored.
    QTest::newRow("damaged backup") << "damaged"
                                    << "The file is a damaged";
}

void TestReports::restoreRefuses() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    TestStation ts;
    addReportData(ts.db());
    QTemporaryDir dir;
    const DatabaseBackup backup(ts.station().connection());
    QString file = QDir(dir.path()).filePath(QStringLiteral("data.mdb"));
    if (kind == QLatin1String("text")) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Not a database at all\n");
    } else if (kind == QLatin1String("missing")) {
        file = QDir(dir.path()).filePath(QStringLiteral("none.mdb"));
    } else if (kind == QLatin1String("damaged")) {
        // The SQLite case overwrites the copy's last 4096-byte page; the PostgreSQL case cuts the
        // dump to two thirds. Both need more than three pages.
        QVERIFY(backup.backup(dir.path()).ok());
        QFile f(file);
        const qint64 size = f.size();
        QVERIFY(size > 3 * 4096);
        if (ts.db().backend() == Backend::Sqlite) {
            // The last page of the copy overwritten.
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(size - 4096));
            f.write(QByteArray(4096, '\xa5'));
        } else {
            QVERIFY(f.resize(size * 2 / 3)); // the dump cut short
        }
    } else if (kind == QLatin1String("version")) {
        // Version 99 is present only while the backup is taken, then removed from the live
        // database.
        QVERIFY(ts.db().exec(QStringLiteral("insert into parlowen_schema (version) values (99)")).ok());
        QVERIFY(backup.backup(dir.path()).ok());
        QVERIFY(ts.db().exec(QStringLiteral("delete from parlowen_schema where version = 99")).ok());
    } else {
        // A separate SQLite file with an unrelated table; a PostgreSQL station rejects any
        // embedded backup with its own message.
        ConnectionInfo other{QStringLiteral("sqlite"), {}, {}, {}, file, false};
        auto db = Database::open(other, 10, true); // another program's database file
        QVERIFY(db.ok());
        QVERIFY((*db)->exec(QStringLiteral("create table notes (line text)")).ok());
        if (ts.db().backend() == Backend::Postgres)
            message = QStringLiteral("backup of an embedded database");
    }
    const Status checked = backup.restore(file);
    QVERIFY(!checked.ok());
    QVERIFY2(checked.error().contains(message), qPrintable(checked.error()));
    // Nothing changed.
    QCOMPARE(tickets(ts.db()), QStringLiteral("A1,A2,A3,A4,B1,B2,A1,B3"));
}

// SQLite only: a second backup from a live file with a damaged page must fail and keep the first
// backup byte for byte.
void TestReports::backupOfDamagedDatabaseKeepsThePrevious() {
    TestStation ts;
    if (ts.db().backend() != Backend::Sqlite)
        QSKIP("The server keeps its own pages; pg_dump reads every row and a dump must read back whole (restore "
              "refusals)");
    addReportData(ts.db());
    QTemporaryDir target;
    const DatabaseBackup backup(ts.station().connection());
    auto first = backup.backup(target.path());
    QVERIFY2(first.ok(), qPrintable(first.error()));
    QFile previous(*first);
    QVERIFY(previous.open(QIODevice::ReadOnly));
    const QByteArray good = previous.readAll();
    previous.close();

    // Page 4 of the live file overwritten behind the database's back.
    QVERIFY(ts.db().exec(QStringLiteral("pragma wal_checkpoint(truncate)")).ok());
    const QString live = ts.station().connection().file;
    {
        QFile f(live);
        QVERIFY(f.size() > 5 * 4096);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // The offset 3 * 4096 is the start of page 4, given 4096-byte pages.
        QVERIFY(f.seek(3 * 4096));
        f.write(QByteArray(4096, '\x5a'));
    }
    auto second = backup.backup(target.path());
    QVERIFY(!second.ok());
    QVERIFY2(second.error().contains(QStringLiteral("is damaged; no backup was made and the previous backup is kept")),
             qPrintable(second.error()));
    // The previous backup is untouched and still restorable; nothing half-made is left beside it.
    QVERIFY(previous.open(QIODevice::ReadOnly));
    QCOMPARE(previous.readAll(), good);
    QVERIFY2(backup.check(*first).ok(), qPrintable(backup.check(*first).error()));
    // Only data.mdb remains, so the failed run left no partial or hidden file.
    QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("data.mdb")});
}

void TestReports::backupIsPrivateAndClearsLeftovers_data() {
    QTest::addColumn<bool>("groupFolder");
    QTest::addColumn<int>("mode");
    // A plain folder yields 0600; a set-group-ID folder lets the group read too, yielding 0640.
    QTest::newRow("a folder of one user") << false << 0600;
    // A folder set up for a group of station users (set-group-ID): the group may read the backup.
    QTest::newRow("a folder of a group of station users") << true << 0640;
}

void TestReports::backupIsPrivateAndClearsLeftovers() {
    QFETCH(bool, groupFolder);
    QFETCH(int, mode);
    TestStation ts;
    addReportData(ts.db());
    QTemporaryDir target;
    // 02770 gives the folder set-group-ID with group read, write and search.
    if (groupFolder)
        QVERIFY(::chmod(QFile::encodeName(target.path()).constData(), 02770) == 0);
    // What a run killed half-way leaves behind.
    for (const char* leftover : {"data.mdb.part", "data.mdb.part-journal"}) {
        QFile f(QDir(target.path()).filePath(QString::fromLatin1(leftover)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("half a copy");
    }
    // With umask 0, any restriction on the file comes from the backup code itself; the old mask is
    // put back right after.
    const mode_t old = ::umask(0); // the file holds password hashes, whatever the umask says
    const DatabaseBackup backup(ts.station().connection());
    auto written = backup.backup(target.path());
    ::umask(old);
    QVERIFY2(written.ok(), qPrintable(written.error()));
    // The leftovers of an interrupted run are removed, leaving only data.mdb.
    QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("data.mdb")});
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(*written).constData(), &st), 0);
    // Masking with 07777 also compares the setuid, setgid and sticky bits.
    QCOMPARE(int(st.st_mode & 07777), mode);
    QVERIFY2(backup.check(*written).ok(), qPrintable(backup.check(*written).error()));
}

// Each path that would overwrite or read the live database file must be refused with these exact
// messages, trailing blank included.
void TestReports::backupRefusesTheDatabaseItself() {
    TestStation ts;
    if (ts.db().backend() != Backend::Sqlite)
        QSKIP("Only the embedded database is a file of its own");
    const ConnectionInfo& info = ts.station().connection();
    const DatabaseBackup backup(info);
    // A folder whose data.mdb would be the database file, and the database file named as the folder.
    QVERIFY(QFile::copy(info.file, QDir(ts.home()).filePath(QStringLiteral("copy.db"))));
    ConnectionInfo named = info;
    named.file = QDir(ts.home()).filePath(QStringLiteral("data.mdb"));
    QVERIFY(QFile::rename(QDir(ts.home()).filePath(QStringLiteral("copy.db")), named.file));
    // This connection's file is home/data.mdb, so backing up into home would overwrite the
    // database being read.
    auto refused = DatabaseBackup(named).backup(ts.home());
    QCOMPARE(refused.error(), QStringLiteral("Select a different folder "));
    QCOMPARE(backup.backup(info.file).error(), QStringLiteral("Select a different folder "));
    QCOMPARE(backup.restore(info.file).error(), QStringLiteral("Source file should not be same"));
}

PARLOWEN_TEST_MAIN(TestReports)
#include "tst_reports.moc"
