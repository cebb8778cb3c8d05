/*
 * Runs the database layer's checks against a TestStation that is built before each test function
 * and each data row and destroyed afterwards, so rows added by one test never reach the next; the
 * exact row counts below depend on that. The checks cover the stored column order of each table
 * and a repeated schema upgrade. They cover the dialect's name matching, which ignores case and
 * trailing blanks, and the lookup helpers, which return zero or an empty string on a miss and keep
 * keys wider than 16 bits. They also cover the error kinds returned by insert and the dialect's
 * minute-difference and hour-minute text fragments.
 */
#include "common/testsupport.h"

#include "core/lookups.h"
#include "core/schema.h"

#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

// Each private slot is a Qt Test function; a slot ending in _data supplies the rows for the slot
// of the same name without that suffix.
class TestCoreDb : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before every test function and before every data row, so each row of a
    // data-driven test gets its own station.
    void init() { m_station = std::make_unique<TestStation>(); }
    // Dropping the station here lets the next init start from nothing.
    void cleanup() { m_station.reset(); }

    void columnOrder_data();
    void columnOrder();
    void schemaUpgradeIsIdempotent();
    void companyRowExistsAfterInstall();
    void dayTextMatches();
    void upperCaseUserFoundInLowerCase();
    void typeWithTrailingBlankMatches();
    void awkwardNamesKeptIntact_data();
    void awkwardNamesKeptIntact();
    void lookups();
    void lookupsNotFound();
    void lookupTakesFirstOfDuplicates();
    void counterNameKeepsDisplayName();
    void lookupsKeepWideKeys();
    void isReferencedByAnyDay();
    void sidecarsGetTheDatabaseModeBack();
    void insertUpdateRemove();
    void uniqueTicketNumberRefused();
    void minuteDifferenceCountsBoundaries_data();
    void minuteDifferenceCountsBoundaries();
    void hourMinuteText();
    void errorsComeBackAsValues();

private:
    // Only valid between init and cleanup, while m_station holds a station.
    Database& db() { return m_station->db(); }
    std::unique_ptr<TestStation> m_station;
};

// Each row pairs a table with its expected columns in stored order, written as a space-separated
// list; the lambda splits on single spaces, so a doubled space would add an empty column name.
void TestCoreDb::columnOrder_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    auto cols = [](const char* list) { return QString::fromLatin1(list).split(QLatin1Char(' ')); };
    QTest::newRow("tblDept") << "tblDept" << cols("deptAuto deptName deptDesc active");
    QTest::newRow("tblService") << "tblService" << cols("servAuto deptAuto servName servDesc active startno endno abrno");
    QTest::newRow("tblServiceNo") << "tblServiceNo" << cols("snoAuto servAuto sdate sno active");
    QTest::newRow("tblCounter") << "tblCounter"
                                << cols("cntAuto servAuto contName displayName username pass active countNameA displayNameA");
    QTest::newRow("tblTicket") << "tblTicket"
                               << cols("tickAuto servAuto tickno tickDate tickTime call no_abr attended ttype appTime "
                                       "attTime finished status ref");
    QTest::newRow("tblCall") << "tblCall"
                             << cols("callAuto servAuto tikno counter status1 tickAuto tickDate drName countNameA displayNameA");
    QTest::newRow("tbluser") << "tbluser" << cols("userAuto username password usertype");
    QTest::newRow("tblcomp") << "tblcomp" << cols("compAuto compName compAddress");
    QTest::newRow("tbltheme") << "tbltheme"
                              << cols("themeauto themename colums rows colwidth rowheight logo displaytime clockfile "
                                      "fonttime sizetime clrtime backgroundclr linecolor altcolr bgimage hdfont hdclrbg "
                                      "hdfntclr hdfntsize fntcrr sizecrr clrcrr bgcrr fntval sizeval clrval bgval type "
                                      "screenclr linewidth videofile onlinevideo volume enablemovie ttlname ttlfont "
                                      "ttlcolor ttlsize scroll tformat enableH Column1 Column2 img1 img2 newsBG");
    QTest::newRow("tblpos") << "tblpos"
                            << cols("posauto themeauto logoleft logotop logowidth logoheight timeleft timetop timewidth "
                                    "timeheight tblleft tbltop tblwidth tblheight videoleft videotop videowidth "
                                    "videoheight meleft metop mewidth meheight ttlleft ttltop ttlwidth ttlheight "
                                    "newsleft newstop newswidth newsheight");
    QTest::newRow("tblheader") << "tblheader" << cols("themeauto caption1 caption2 caption3 caption4 caption5 caption6 spacer");
    QTest::newRow("tblScroll") << "tblScroll"
                               << cols("scrollAuto message msgrtf msgrtf2 active font size color bold italic direction");
    QTest::newRow("tblVideo") << "tblVideo" << cols("vidAuto videoPath videoDesc active");
}

void TestCoreDb::columnOrder() {
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    auto stored = db().columns(table);
    // A table that does not exist fails here, and the failure shows the database's message.
    QVERIFY2(stored.ok(), qPrintable(stored.error()));
    // The sizes are compared first so that at(i) below never reads past the end of the stored
    // list.
    QCOMPARE(stored->size(), columns.size());
    // Names are matched position by position, ignoring case, so tblDept fails if deptName is not
    // at position 1 even when every name is present.
    for (int i = 0; i < columns.size(); ++i)
        QVERIFY2(stored->at(i).compare(columns.at(i), Qt::CaseInsensitive) == 0,
                 qPrintable(QStringLiteral("position %1: %2, expected %3").arg(i).arg(stored->at(i), columns.at(i))));
}

// After install the stored version must already equal currentVersion, and running upgrade again
// must report 0, so an up-to-date database is left untouched.
void TestCoreDb::schemaUpgradeIsIdempotent() {
    auto version = Schema::version(db());
    QVERIFY(version.ok());
    QCOMPARE(*version, Schema::currentVersion());
    auto again = Schema::upgrade(db());
    QVERIFY(again.ok());
    QCOMPARE(*again, 0);
}

void TestCoreDb::companyRowExistsAfterInstall() {
    // Depends on installation having written the row with key 1.
    auto row = db().first(QStringLiteral("select * from tblcomp where compAuto = 1"));
    QVERIFY(row.ok());
    QVERIFY(row->has_value());
    // The identity goes on after the row installation made.
    auto next = db().insert(QStringLiteral("tblcomp"), QStringLiteral("compAuto"), {{QStringLiteral("compName"), QStringLiteral("x")}});
    // insert returns the new key, which must come after the installed key 1.
    QVERIFY2(next.ok(), qPrintable(next.error()));
    QVERIFY(*next > 1);
}

// Four tickets are spread over three days, with the middle day used twice, so equality and range
// filters on the date text give different counts.
void TestCoreDb::dayTextMatches() {
    const qint64 service = addService(db(), addDept(db(), QStringLiteral("D")), QStringLiteral("S"));
    for (const char* day : {"2026-03-01", "2026-03-02", "2026-03-02", "2026-03-03"}) {
        // The select runs before each insert, so tickno takes the values 1, 2, 3 and 4 in turn and
        // no two tickets share a number.
        auto key = db().insert(QStringLiteral("tblTicket"), QStringLiteral("tickAuto"),
                               {{QStringLiteral("servAuto"), service},
                                {QStringLiteral("tickno"), static_cast<int>(db().select(QStringLiteral("select * from tblTicket"))->size()) + 1},
                                {QStringLiteral("tickDate"), QString::fromLatin1(day)},
                                {QStringLiteral("tickTime"), QStringLiteral("09:15:00")},
                                {QStringLiteral("call"), QStringLiteral("0")}});
        QVERIFY2(key.ok(), qPrintable(key.error()));
    }
    // Text equality on the date must return exactly the two middle-day tickets.
    auto rows = db().select(QStringLiteral("select tickDate, tickTime from tblTicket where tickDate = ?"), {QStringLiteral("2026-03-02")});
    QVERIFY(rows.ok());
    QCOMPARE(rows->size(), 2);
    QCOMPARE(rows->at(0).text(0), QStringLiteral("2026-03-02"));
    // Looking a column up by name ignores case: TICKTIME finds tickTime.
    QCOMPARE(rows->at(0).text(QStringLiteral("TICKTIME")), QStringLiteral("09:15:00"));
    // The between filter includes both ends: the two middle-day rows plus the last day's row give
    // 3.
    auto range = db().select(QStringLiteral("select * from tblTicket where tickDate between ? and ?"),
                             {QStringLiteral("2026-03-02"), QStringLiteral("2026-03-03")});
    QVERIFY(range.ok());
    QCOMPARE(range->size(), 3);
}

void TestCoreDb::upperCaseUserFoundInLowerCase() {
    QVERIFY(db().insert(QStringLiteral("tbluser"), QStringLiteral("userAuto"),
                        {{QStringLiteral("username"), QStringLiteral("MARIA")},
                         {QStringLiteral("password"), QStringLiteral("x")},
                         {QStringLiteral("usertype"), QStringLiteral("Admin")}})
                .ok());
    // nameEquals builds a where fragment for the column with one placeholder; the name is stored
    // as MARIA and searched as maria, so the match must ignore case.
    auto row = db().first(QStringLiteral("select userAuto from tbluser where ") + db().dialect().nameEquals(QStringLiteral("username")),
                          {QStringLiteral("maria")});
    QVERIFY(row.ok());
    QVERIFY(row->has_value());
}

void TestCoreDb::typeWithTrailingBlankMatches() {
    // The second text argument lands in deptDesc, as the match on that column below shows.
    addDept(db(), QStringLiteral("Casualty"), QStringLiteral("Emergency"));
    addDept(db(), QStringLiteral("Clinic"), QStringLiteral("Walk-In"));
    // The search value has a trailing blank that the stored value lacks, yet exactly one row, the
    // Casualty department, must match.
    auto rows = db().select(QStringLiteral("select deptName from tblDept where ") + db().dialect().nameEquals(QStringLiteral("deptDesc")),
                            {QStringLiteral("Emergency ")});
    QVERIFY(rows.ok());
    QCOMPARE(rows->size(), 1);
    QCOMPARE(rows->at(0).text(0), QStringLiteral("Casualty"));
}

// Names that contain a quote, the LIKE wildcards percent and underscore, a backslash, and
// statement text.
void TestCoreDb::awkwardNamesKeptIntact_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("quote") << QStringLiteral("O'Brien's Clinic");
    QTest::newRow("percent") << QStringLiteral("100% Care");
    QTest::newRow("underscore") << QStringLiteral("X_ray");
    QTest::newRow("backslash") << QStringLiteral("Lab\\Room 2");
    QTest::newRow("statement") << QStringLiteral("'; drop table tblDept; --");
}

void TestCoreDb::awkwardNamesKeptIntact() {
    QFETCH(QString, name);
    // A decoy that a LIKE pattern or a broken quote would match as well.
    addDept(db(), QStringLiteral("X-ray 100 Care"));
    // getDeptId must return this row's key and not the decoy's, whichever name the row supplies.
    const qint64 key = addDept(db(), name);
    auto found = getDeptId(db(), name);
    QVERIFY2(found.ok(), qPrintable(found.error()));
    QCOMPARE(qint64(*found), key);
    auto back = getDeptName(db(), static_cast<qint32>(key));
    QVERIFY(back.ok());
    QCOMPARE(*back, name);
    // Exactly two rows must remain: the decoy and the awkward name. A name executed as a statement
    // would change this count.
    auto all = db().select(QStringLiteral("select * from tblDept"));
    QVERIFY(all.ok());
    QCOMPARE(all->size(), 2);
}

void TestCoreDb::lookups() {
    const qint64 dept = addDept(db(), QStringLiteral("Radiology"));
    const qint64 service = addService(db(), dept, QStringLiteral("X-Ray"), QStringLiteral("X"));
    const qint64 counter = addCounter(db(), service, QStringLiteral("Desk 1"), QStringLiteral("Room 9"));
    auto ticket = db().insert(QStringLiteral("tblTicket"), QStringLiteral("tickAuto"),
                              {{QStringLiteral("servAuto"), service},
                               {QStringLiteral("tickno"), 7},
                               {QStringLiteral("tickDate"), QStringLiteral("2026-03-02")},
                               {QStringLiteral("call"), QStringLiteral("0")},
                               {QStringLiteral("no_abr"), QStringLiteral("X7")}});
    QVERIFY(ticket.ok());
    auto theme = db().insert(QStringLiteral("tbltheme"), QStringLiteral("themeauto"), {{QStringLiteral("themename"), QStringLiteral("Black H")}});
    QVERIFY(theme.ok());

    // The search ignores case and the trailing blank, so "radiology " finds Radiology.
    QCOMPARE(qint64(*getDeptId(db(), QStringLiteral("radiology "))), dept);
    QCOMPARE(*getDeptName(db(), static_cast<qint32>(dept)), QStringLiteral("Radiology"));
    QCOMPARE(qint64(*getServiceId(db(), QStringLiteral("X-RAY"))), service);
    QCOMPARE(*getServiceName(db(), static_cast<qint32>(service)), QStringLiteral("X-Ray"));
    // Counters are found by contName, here matched with different case.
    QCOMPARE(qint64(*getCounterId(db(), QStringLiteral("desk 1"))), counter);
    // getTokenText is keyed by the ticket's key and returns that ticket's no_abr text.
    QCOMPARE(*getTokenText(db(), static_cast<qint32>(*ticket)), QStringLiteral("X7"));
    QCOMPARE(qint64(*getThemeId(db(), QStringLiteral("Black H"))), *theme);
}

void TestCoreDb::lookupsNotFound() {
    // A miss returns an ok result holding 0 or an empty string, not an error, which is why each
    // result is dereferenced without an ok check.
    QCOMPARE(*getDeptId(db(), QStringLiteral("none")), qint32(0));
    QCOMPARE(*getDeptName(db(), 42), QString());
    QCOMPARE(*getServiceId(db(), QStringLiteral("none")), qint32(0));
    QCOMPARE(*getServiceName(db(), 42), QString());
    QCOMPARE(*getCounterId(db(), QStringLiteral("none")), qint32(0));
    QCOMPARE(*getTokenText(db(), 42), QString());
    QCOMPARE(*getThemeId(db(), QStringLiteral("KU6")), qint32(0));
    // A stale display name is planted first, so the final check shows that a missed counter lookup
    // clears the station's cached display name instead of leaving the old one.
    m_station->station().values().counterDisplayName = QStringLiteral("stale");
    QCOMPARE(*getCounterName(m_station->station(), 42), QString());
    QCOMPARE(m_station->station().values().counterDisplayName, QString());
}

// Two services share one name; the lookup must return the key inserted first.
void TestCoreDb::lookupTakesFirstOfDuplicates() {
    const qint64 dept = addDept(db(), QStringLiteral("D"));
    const qint64 first = addService(db(), dept, QStringLiteral("Twin"));
    addService(db(), dept, QStringLiteral("Twin"));
    QCOMPARE(qint64(*getServiceId(db(), QStringLiteral("Twin"))), first);
}

void TestCoreDb::counterNameKeepsDisplayName() {
    const qint64 service = addService(db(), addDept(db(), QStringLiteral("D")), QStringLiteral("S"));
    const qint64 counter = addCounter(db(), service, QStringLiteral("Counter 4"), QStringLiteral("Room 4"));
    // getCounterName returns contName and, as a side effect, stores the counter's displayName in
    // the station's values.
    auto name = getCounterName(m_station->station(), static_cast<qint32>(counter));
    QVERIFY(name.ok());
    QCOMPARE(*name, QStringLiteral("Counter 4"));
    QCOMPARE(m_station->station().values().counterDisplayName, QStringLiteral("Room 4"));
}

void TestCoreDb::lookupsKeepWideKeys() {
    // Keys past 16 bits come back whole: a narrowed key would name another row or a negative one.
    QVERIFY(
        db().exec(QStringLiteral(
                      "insert into tblDept (deptAuto, deptName, deptDesc, active) values (70000, 'Big', 'Walk-In', 1)"))
            .ok());
    // 70000 is above 65535; cut to 16 bits it would read 4464 and name a different row.
    QCOMPARE(*getDeptId(db(), QStringLiteral("Big")), qint32(70000));
    QCOMPARE(*getDeptName(db(), 70000), QStringLiteral("Big"));
    QVERIFY(
        db().exec(QStringLiteral(
                      "insert into tblService (servAuto, deptAuto, servName, active) values (40000, 70000, 'Wide', 1)"))
            .ok());
    // 40000 fits in 16 bits only as an unsigned value; read as signed 16 bits it would be -25536.
    QCOMPARE(*getServiceId(db(), QStringLiteral("Wide")), qint32(40000));
    QCOMPARE(*getServiceName(db(), 40000), QStringLiteral("Wide"));
    QVERIFY(db().exec(QStringLiteral(
                          "insert into tblCounter (cntAuto, servAuto, contName, active) values (70000, 1, 'Far', 1)"))
                .ok());
    QCOMPARE(*getCounterId(db(), QStringLiteral("Far")), qint32(70000));
    // The counter name is looked up through the station, and the same width rule holds there.
    QCOMPARE(*getCounterName(m_station->station(), 70000), QStringLiteral("Far"));
}

void TestCoreDb::sidecarsGetTheDatabaseModeBack() {
    // Only the embedded engine keeps the -wal and -shm side files next to the database file.
    if (backendUnderTest() != Backend::Sqlite)
        QSKIP("the -wal and -shm files are the embedded engine's");
    // The write-ahead files as a read-only spell of the database file leaves them.
    Station& station = m_station->station();
    const QString file = station.connection().file;
    const QString shm = file + QStringLiteral("-shm");
    const QString wal = file + QStringLiteral("-wal");
    // Both side files must already exist, which means the open connection is using write-ahead
    // logging.
    QVERIFY(QFile::exists(shm) && QFile::exists(wal));
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(shm, readOnly));
    QVERIFY(QFile::setPermissions(wal, readOnly));
    // The mode of the main database file is the mode the side files are expected to get back, and
    // it must allow the owner to write.
    const QFileDevice::Permissions mode = QFile::permissions(file);
    QVERIFY(mode & QFileDevice::WriteOwner);

    // Opening a second station over the same file must reset both side files to the main file's
    // mode.
    auto other = m_station->otherStation();
    QCOMPARE(QFile::permissions(shm), mode);
    QCOMPARE(QFile::permissions(wal), mode);
    // A write through the second station shows that the reset side files are usable again.
    QVERIFY(other->db()->exec(QStringLiteral("update tblcomp set compName = 'Open again'")).ok());
}

void TestCoreDb::isReferencedByAnyDay() {
    const qint64 dept = addDept(db(), QStringLiteral("D"));
    const qint64 used = addService(db(), dept, QStringLiteral("Used"));
    const qint64 unused = addService(db(), dept, QStringLiteral("Unused"));
    // One ticket points at the used service; the unused service has no ticket.
    QVERIFY(db().insert(QStringLiteral("tblTicket"), QStringLiteral("tickAuto"),
                        {{QStringLiteral("servAuto"), used},
                         {QStringLiteral("tickno"), 1},
                         {QStringLiteral("tickDate"), QStringLiteral("2019-01-01")},
                         {QStringLiteral("call"), QStringLiteral("1")}})
                .ok());
    // The table name is passed in lower case here, so isReferenced must accept tblticket for
    // tblTicket.
    QCOMPARE(*isReferenced(db(), QStringLiteral("tblticket"), QStringLiteral("servAuto"), static_cast<qint32>(used)), true);
    QCOMPARE(*isReferenced(db(), QStringLiteral("tblticket"), QStringLiteral("servAuto"), static_cast<qint32>(unused)), false);
    // Any table and column pair can be checked: services refer to their department through
    // deptAuto.
    QCOMPARE(*isReferenced(db(), QStringLiteral("tblService"), QStringLiteral("deptAuto"), static_cast<qint32>(dept)), true);
}

void TestCoreDb::insertUpdateRemove() {
    const qint64 key = addDept(db(), QStringLiteral("Before"));
    // update returns the number of rows it changed, here 1, for the row with this key.
    auto changed = db().update(QStringLiteral("tblDept"), QStringLiteral("deptAuto"), key, {{QStringLiteral("deptName"), QStringLiteral("After")}});
    QVERIFY(changed.ok());
    QCOMPARE(*changed, 1);
    auto row = db().first(QStringLiteral("select * from tblDept where deptAuto = ?"), {key});
    QVERIFY(row.ok() && row->has_value());
    // Column 1 is deptName, because deptAuto comes first in the stored order checked by
    // columnOrder.
    QCOMPARE((*row)->text(1), QStringLiteral("After"));
    // The update touched only deptName, so active still reads 1; number looks the column up by
    // name, ignoring case.
    QCOMPARE((*row)->number(QStringLiteral("ACTIVE")), 1);
    // remove also returns the count of deleted rows, and the table must then be empty.
    auto removed = db().remove(QStringLiteral("tblDept"), QStringLiteral("deptAuto"), key);
    QVERIFY(removed.ok());
    QCOMPARE(*removed, 1);
    QCOMPARE(db().select(QStringLiteral("select * from tblDept"))->size(), 0);
}

void TestCoreDb::uniqueTicketNumberRefused() {
    const qint64 service = addService(db(), addDept(db(), QStringLiteral("D")), QStringLiteral("S"));
    // The same fields are inserted twice, so the second insert must collide with the first.
    const Fields ticket = {{QStringLiteral("servAuto"), service},
                           {QStringLiteral("tickno"), 5},
                           {QStringLiteral("tickDate"), QStringLiteral("2026-03-02")},
                           {QStringLiteral("call"), QStringLiteral("0")}};
    auto first = db().insert(QStringLiteral("tblTicket"), QStringLiteral("tickAuto"), ticket);
    QVERIFY(first.ok());
    // A successful insert carries ErrorKind::None.
    QCOMPARE(first.errorKind(), ErrorKind::None);
    auto again = db().insert(QStringLiteral("tblTicket"), QStringLiteral("tickAuto"), ticket);
    QVERIFY(!again.ok());
    QVERIFY(!again.error().isEmpty());
    // The duplicate is refused with a non-empty message and the UniqueViolation kind, which lets
    // callers tell it apart from other failures.
    QCOMPARE(again.errorKind(), ErrorKind::UniqueViolation);
    // Any other failure is of another kind.
    auto missing = db().insert(QStringLiteral("tblNoSuchTable"), QStringLiteral("tickAuto"), ticket);
    QCOMPARE(missing.errorKind(), ErrorKind::Failed);
}

// The expected values count minute boundaries crossed, not elapsed time. From 10:15:05 to 10:15:59
// is 54 seconds but 0 minutes; from 10:59:59 to 11:00:01 is 2 seconds but 1 minute; going
// backwards from 10:05 to 10:00:30 crosses 5 boundaries and gives -5.
void TestCoreDb::minuteDifferenceCountsBoundaries_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("minutes");
    QTest::newRow("same minute") << "10:15:05" << "10:15:59" << 0;
    QTest::newRow("boundary crossed") << "10:59:59" << "11:00:01" << 1;
    QTest::newRow("whole hour") << "09:00:00" << "10:00:00" << 60;
    QTest::newRow("backwards") << "10:05:00" << "10:00:30" << -5;
}

void TestCoreDb::minuteDifferenceCountsBoundaries() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, minutes);
    const qint64 service = addService(db(), addDept(db(), QStringLiteral("D")), QStringLiteral("S"));
    QVERIFY(db().insert(QStringLiteral("tblTicket"), QStringLiteral("tickAuto"),
                        {{QStringLiteral("servAuto"), service},
                         {QStringLiteral("tickno"), 1},
                         {QStringLiteral("tickDate"), QStringLiteral("2026-03-02")},
                         {QStringLiteral("call"), QStringLiteral("1")},
                         {QStringLiteral("attTime"), from},
                         {QStringLiteral("finished"), to}})
                .ok());
    // The minuteDiff fragment goes into the select list and measures from its first column to its
    // second.
    auto row = db().first(QStringLiteral("select ") + db().dialect().minuteDiff(QStringLiteral("attTime"), QStringLiteral("finished")) +
                          QStringLiteral(" from tblTicket"));
    QVERIFY2(row.ok(), qPrintable(row.error()));
    // Only one ticket exists, so first returns the row that was just inserted.
    QCOMPARE((*row)->number(0), minutes);
}

void TestCoreDb::hourMinuteText() {
    const qint64 service = addService(db(), addDept(db(), QStringLiteral("D")), QStringLiteral("S"));
    QVERIFY(db().insert(QStringLiteral("tblTicket"), QStringLiteral("tickAuto"),
                        {{QStringLiteral("servAuto"), service},
                         {QStringLiteral("tickno"), 1},
                         {QStringLiteral("tickDate"), QStringLiteral("2026-03-02")},
                         {QStringLiteral("tickTime"), QStringLiteral("08:05:09")},
                         {QStringLiteral("call"), QStringLiteral("0")},
                         {QStringLiteral("appTime"), QStringLiteral("10:30")}})
                .ok());
    const SqlDialect& d = db().dialect();
    // %2 appears twice in the template, so one arg fills both the selected column and the filter,
    // and the filter compares the hour-minute text itself.
    auto row = db().first(QStringLiteral("select %1, %2, %3 from tblTicket where %2 <= ?")
                              .arg(d.hourMinuteText(QStringLiteral("tickTime")), d.hourMinuteText(QStringLiteral("appTime")),
                                   d.dayText(QStringLiteral("tickDate"))),
                          {QStringLiteral("10:30")});
    QVERIFY2(row.ok(), qPrintable(row.error()));
    QVERIFY(row->has_value());
    // Seconds are dropped: 08:05:09 becomes 08:05.
    QCOMPARE((*row)->text(0), QStringLiteral("08:05"));
    QCOMPARE((*row)->text(1), QStringLiteral("10:30"));
    QCOMPARE((*row)->text(2), QStringLiteral("2026-03-02"));
}

void TestCoreDb::errorsComeBackAsValues() {
    // A bad statement returns a failed result carrying a message instead of throwing.
    auto bad = db().select(QStringLiteral("select nothing from tblNowhere"));
    QVERIFY(!bad.ok());
    QVERIFY(!bad.error().isEmpty());
    // The same database keeps serving after the failure: a lookup that finds no row is still ok.
    auto lookup = getDeptName(db(), 1);
    QVERIFY(lookup.ok());
}

// The macro supplies the test program's main for this class.
PARLOWEN_TEST_MAIN(TestCoreDb)
#include "tst_coredb.moc"
