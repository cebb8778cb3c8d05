/*
 * Runs the parlowenctl tool as a child process through runCtl and checks its exit code, stdout and
 * stderr. Many cases then repeat the check through the station library's readPathFile and
 * openConnection, so that both report the same cause. A case usually builds a TestStation,
 * prepares its database with initialisedFile, damages or replaces path.txt or the database file,
 * and runs commands with --home and --settings. The tests expect exit code 0 on success, 2 for
 * usage errors, 3 when demo finds a catalogue, and 4 when the database cannot be used. Cases that
 * only concern the embedded database skip themselves on other backends.
 */
#include "common/testsupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace parlowen;
using namespace parlowen::test;

class TestCtlCore : public QObject {
    Q_OBJECT

private slots:
    void initDemoSchema();
    void initWritesPathFileForNewFolder();
    void optionsBeforeOrAfterCommand_data();
    void optionsBeforeOrAfterCommand();
    void usageErrors_data();
    void usageErrors();
    void help();
    void unreachableDatabase();
    void badPathFileMakesNoConnection_data();
    void badPathFileMakesNoConnection();
    void onlyInitCreatesDatabase();
    void foreignDatabaseFileNeverWritten_data();
    void foreignDatabaseFileNeverWritten();
    void damagedFileSaysTheRealCause_data();
    void damagedFileSaysTheRealCause();
    void exclusiveLockBoundsTheWholeOpening();
    void databaseFilesArePrivate_data();
    void databaseFilesArePrivate();
};

namespace {

// An embedded database made by 'parlowenctl init' in the folder of a station, closed again (no -wal left).
QString initialisedFile(TestStation& t) {
    // init is run with --home only, and a failed init just logs a warning, so the caller's own
    // checks are what report it.
    const CtlRun init = runCtl({QStringLiteral("init"), QStringLiteral("--home"), t.home()});
    if (init.exitCode != 0)
        qWarning("init: %s", qPrintable(init.err));
    // The path is returned whether or not init succeeded.
    return t.home() + QStringLiteral("/queue.db");
}

// The bytes are written over the file at the given offset without truncating it. A QVERIFY here
// returns only from this helper: the failure is recorded, but the caller carries on.
void overwrite(const QString& file, qint64 at, const QByteArray& bytes) {
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(at));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

// Each row names a kind of damage and the stderr text expected, with %1 filled in by the database
// file's path. Every kind except 'empty' expects wording without init advice, and 'folder' has
// wording of its own.
void TestCtlCore::damagedFileSaysTheRealCause_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message"); // %1: the database file
    const QString damaged = QStringLiteral("The database file %1 is not a database or is damaged");
    QTest::newRow("another header") << "header" << damaged;
    QTest::newRow("a text file") << "text" << damaged;
    QTest::newRow("zeros") << "zeros" << damaged;
    QTest::newRow("first page overwritten") << "page1" << damaged;
    QTest::newRow("cut short") << "truncated" << damaged;
    QTest::newRow("a folder of its name") << "folder" << QStringLiteral("%1 is a folder, not a database file");
    // The one case where init is the advice: a database file without any tables.
    QTest::newRow("empty file") << "empty"
                                << QStringLiteral("The database file %1 holds no Parlowen tables; 'parlowenctl init' "
                                                  "creates them");
}

void TestCtlCore::damagedFileSaysTheRealCause() {
    if (backendUnderTest() != Backend::Sqlite)
        QSKIP("damaged files are the embedded database's");
    QFETCH(QString, damage);
    QFETCH(QString, message);
    TestStation t(false);
    const QString file = initialisedFile(t);
    // The file is more than 4 * 4096 bytes, so cutting it to 2 * 4096 bytes really shortens it.
    QVERIFY(QFileInfo(file).size() > 4 * 4096);
    if (damage == QLatin1String("header")) {
        overwrite(file, 0, QByteArray("Not SQLite data!"));
    } else if (damage == QLatin1String("text") || damage == QLatin1String("zeros") ||
               damage == QLatin1String("empty")) {
        // The file is truncated and then written: 'text' leaves one line of text, 'zeros' leaves
        // 8192 null bytes, and 'empty' leaves a zero-length file.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (damage == QLatin1String("text"))
            f.write("queue notes\n");
        else if (damage == QLatin1String("zeros"))
            f.write(QByteArray(8192, '\0'));
    } else if (damage == QLatin1String("page1")) {
        // The first 100 bytes are kept, and the 3000 bytes after them are replaced by one repeated
        // byte value.
        overwrite(file, 100, QByteArray(3000, '\xa5'));
    } else if (damage == QLatin1String("truncated")) {
        QVERIFY(QFile::resize(file, 2 * 4096));
    } else if (damage == QLatin1String("folder")) {
        // The file is replaced by a folder of the same name.
        QVERIFY(QFile::remove(file));
        QVERIFY(QDir().mkdir(file));
    }
    const CtlRun run = runCtl(
        {QStringLiteral("queue"), QStringLiteral("--home"), t.home(), QStringLiteral("--settings"), t.settingsDir()});
    QCOMPARE(run.exitCode, 4);
    QVERIFY2(run.err.contains(message.arg(file)), qPrintable(run.err));
    // Only an empty file may be met with advice to run init.
    if (damage != QLatin1String("empty"))
        QVERIFY2(!run.err.contains(QStringLiteral("parlowenctl init")), qPrintable(run.err));
    // The program's station says the same.
    t.station().readPathFile();
    // The station has just reread the same path.txt the tool used, so the two error texts can be
    // compared.
    QVERIFY(!t.station().openConnection());
    QVERIFY2(t.station().lastConnectionError().contains(message.arg(file)),
             qPrintable(t.station().lastConnectionError()));
}

void TestCtlCore::exclusiveLockBoundsTheWholeOpening() {
    if (backendUnderTest() != Backend::Sqlite)
        QSKIP("an exclusive lock on the file is the embedded database's; the server's waits are tested elsewhere");
    TestStation t(false);
    const QString file = initialisedFile(t);
    // Another program holds the file in exclusive locking mode and does not let go.
    {
        // This is a separately named QSqlDatabase connection. It is removed only after the block,
        // once 'holder' and 'q' are out of scope, because Qt warns when a connection still in use
        // is removed.
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        holder.setDatabaseName(file);
        QVERIFY(holder.open());
        QSqlQuery q(holder);
        // Exclusive locking mode plus an open exclusive transaction that has written a table keeps
        // the file locked until this connection closes.
        QVERIFY(q.exec(QStringLiteral("pragma locking_mode=exclusive")));
        QVERIFY(q.exec(QStringLiteral("begin exclusive")));
        QVERIFY(q.exec(QStringLiteral("create table held (x integer)")));
        const QString locked = QStringLiteral("The database file %1 is locked by another program").arg(file);
        // Every step of an opening waits, but the opening as a whole waits once: the lock limit (5 s), not a
        // multiple of it (init waited 25 s, issue 10 to 15 s).
        for (const QString& command : {QStringLiteral("init"), QStringLiteral("queue")}) {
            QElapsedTimer clock;
            clock.start();
            const CtlRun run =
                runCtl({command, QStringLiteral("--home"), t.home(), QStringLiteral("--settings"), t.settingsDir()});
            const qint64 waited = clock.elapsed();
            QCOMPARE(run.exitCode, 4);
            QVERIFY2(run.err.contains(locked), qPrintable(run.err));
            // A limit of 9000 ms is under two 5 s lock limits, so a run that waited the full limit
            // at two separate steps fails here.
            QVERIFY2(waited < 9000, qPrintable(QStringLiteral("%1 waited %2 ms").arg(command).arg(waited)));
        }
        q.finish();
        holder.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    // Once the holder is closed and removed, the same queue command must succeed.
    const CtlRun free = runCtl({QStringLiteral("queue"), QStringLiteral("--home"), t.home()});
    QVERIFY2(free.exitCode == 0, qPrintable(free.err));
}

void TestCtlCore::databaseFilesArePrivate_data() {
    QTest::addColumn<bool>("groupFolder");
    QTest::addColumn<int>("mode");
    // The expected permission bits of the database file for a home folder of a single user.
    QTest::newRow("a folder of one user") << false << 0600;
    // A folder set up for a group of station users (set-group-ID): the group reads and writes too.
    QTest::newRow("a folder of a group of station users") << true << 0660;
}

void TestCtlCore::databaseFilesArePrivate() {
    if (backendUnderTest() != Backend::Sqlite)
        QSKIP("the embedded database's files");
    QFETCH(bool, groupFolder);
    QFETCH(int, mode);
    TestStation t(false);
    // Mode 02770 gives the folder set-group-ID plus full access for its owner and group and none
    // for others.
    if (groupFolder)
        QVERIFY(::chmod(QFile::encodeName(t.home()).constData(), 02770) == 0);
    // Whatever the umask says: the file holds password hashes.
    const mode_t old = ::umask(0);
    const QString file = initialisedFile(t);
    ::umask(old);
    // This returns the permission bits including set-ID and sticky bits, or -1 when stat fails,
    // for example when a -wal or -shm file is missing.
    auto modeOf = [](const QString& name) {
        struct stat st {};
        return ::stat(QFile::encodeName(name).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    QCOMPARE(modeOf(file), mode);
    // The library then opens the initialised file and runs an update that changes nothing. After
    // that, its -wal and -shm files must exist with the same mode as the database.
    ConnectionInfo info = t.station().connection();
    info.file = file;
    auto open = Database::open(info);
    QVERIFY2(open, qPrintable(open.error()));
    QVERIFY((*open)->exec(QStringLiteral("update tblcomp set compName = compName")));
    for (const char* suffix : {"-wal", "-shm"})
        QCOMPARE(modeOf(file + QLatin1String(suffix)), mode);
}

void TestCtlCore::initDemoSchema() {
    TestStation t(false);
    const QStringList home = {QStringLiteral("--home"), t.home(), QStringLiteral("--settings"), t.settingsDir()};

    // init can run twice: the second run succeeds and reports that the schema is up to date.
    CtlRun first = runCtl(QStringList{QStringLiteral("init")} + home);
    QVERIFY2(first.exitCode == 0, qPrintable(first.err));
    CtlRun second = runCtl(QStringList{QStringLiteral("init")} + home);
    QCOMPARE(second.exitCode, 0);
    QVERIFY2(second.out.contains(QStringLiteral("up to date")), qPrintable(second.out));

    CtlRun demo = runCtl(QStringList{QStringLiteral("demo")} + home);
    QVERIFY2(demo.exitCode == 0, qPrintable(demo.err));
    // demo fills the catalogue once, and a second demo is refused with exit code 3.
    CtlRun again = runCtl(QStringList{QStringLiteral("demo")} + home);
    QCOMPARE(again.exitCode, 3);
    QVERIFY(again.err.contains(QStringLiteral("already holds a catalogue")));

    // schema --json prints an array with one object per table, holding 'table', 'columns' and
    // 'rows'. The checks fix the table count, one column's position, the column count of tbltheme
    // and the demo's row counts.
    CtlRun schema = runCtl(QStringList{QStringLiteral("schema"), QStringLiteral("--json")} + home);
    QVERIFY2(schema.exitCode == 0, qPrintable(schema.err));
    const QJsonArray tables = QJsonDocument::fromJson(schema.out.toUtf8()).array();
    QCOMPARE(tables.size(), 13);
    QHash<QString, QJsonObject> byName;
    for (const QJsonValue& v : tables)
        byName.insert(v.toObject().value(QStringLiteral("table")).toString(), v.toObject());
    // Column index 5 of tblTicket is 'call', which matches the '  5 call' line of the text output
    // checked at the end.
    QCOMPARE(byName.value(QStringLiteral("tblTicket")).value(QStringLiteral("columns")).toArray().at(5).toString(),
             QStringLiteral("call"));
    QCOMPARE(byName.value(QStringLiteral("tbltheme")).value(QStringLiteral("columns")).toArray().size(), 47);
    QVERIFY(byName.value(QStringLiteral("tblDept")).value(QStringLiteral("rows")).toInt() >= 4);
    QVERIFY(byName.value(QStringLiteral("tblCounter")).value(QStringLiteral("rows")).toInt() >= 2);
    QCOMPARE(byName.value(QStringLiteral("tbluser")).value(QStringLiteral("rows")).toInt(), 1);
    // "Black H" and the hall theme, each with its zone row.
    QCOMPARE(byName.value(QStringLiteral("tbltheme")).value(QStringLiteral("rows")).toInt(), 2);
    QCOMPARE(byName.value(QStringLiteral("tblpos")).value(QStringLiteral("rows")).toInt(), 2);

    // Demo departments cover the four types, and the theme is the one the settings screen offers first.
    t.station().readPathFile();
    QVERIFY(t.station().openConnection());
    // The distinct department descriptions, sorted, must be exactly the four demo types.
    auto types = t.db().select(QStringLiteral("select distinct deptDesc from tblDept order by deptDesc"));
    QVERIFY(types.ok());
    QStringList names;
    for (const Row& r : *types)
        names << r.text(0);
    QCOMPARE(names, (QStringList{"Appointment", "Emergency", "Report", "Walk-In"}));
    auto theme = t.db().first(QStringLiteral("select themename from tbltheme order by themeauto"));
    QCOMPARE((*theme)->text(0), QStringLiteral("Black H"));
    auto company = t.db().first(QStringLiteral("select compName from tblcomp where compAuto = 1"));
    QVERIFY(!(*company)->text(0).isEmpty());

    // Without --json the same schema is printed as text: a 'name (n rows)' header per table and
    // indented 'index name' lines for columns.
    CtlRun text = runCtl(QStringList{QStringLiteral("schema")} + home);
    QCOMPARE(text.exitCode, 0);
    QVERIFY(text.out.contains(QStringLiteral("tblTicket (0 rows)")));
    QVERIFY(text.out.contains(QStringLiteral("  5 call\n")));
}

void TestCtlCore::initWritesPathFileForNewFolder() {
    if (backendUnderTest() != Backend::Sqlite)
        QSKIP("a new program folder gets the embedded database");
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("station"));
    // This home folder does not exist yet and has no path file, and init creates both path.txt and
    // a database named parlowen.db in it.
    CtlRun run = runCtl({QStringLiteral("init"), QStringLiteral("--home"), home});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(QFile::exists(home + QStringLiteral("/path.txt")));
    QVERIFY(QFile::exists(home + QStringLiteral("/parlowen.db")));
}

void TestCtlCore::optionsBeforeOrAfterCommand_data() {
    QTest::addColumn<bool>("before");
    QTest::newRow("before") << true;
    QTest::newRow("after") << false;
}

void TestCtlCore::optionsBeforeOrAfterCommand() {
    QFETCH(bool, before);
    TestStation t;
    const QStringList opts = {QStringLiteral("--home"), t.home(), QStringLiteral("--json"), QStringLiteral("--settings"),
                              t.settingsDir()};
    // The same options are placed before or after the command word, and 'schema' must honour
    // --json either way.
    CtlRun run = runCtl(before ? opts + QStringList{QStringLiteral("schema")} : QStringList{QStringLiteral("schema")} + opts);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(QJsonDocument::fromJson(run.out.toUtf8()).isArray());
}

void TestCtlCore::usageErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    // Each row is a command line the tool must reject with exit code 2 and some text on stderr.
    // The --now rows include well-formed times in year zero and in a negative year.
    QTest::newRow("no command") << QStringList{};
    QTest::newRow("unknown command") << QStringList{"frobnicate"};
    QTest::newRow("unknown option") << QStringList{"schema", "--colour"};
    QTest::newRow("missing value") << QStringList{"schema", "--home"};
    QTest::newRow("bad clock") << QStringList{"schema", "--now", "noon"};
    QTest::newRow("clock in year zero") << QStringList{"schema", "--now", "0000-03-02 09:00"};
    QTest::newRow("clock in a negative year") << QStringList{"schema", "--now", "-001-03-02 09:00"};
    QTest::newRow("stray word") << QStringList{"schema", "tables"};
}

void TestCtlCore::usageErrors() {
    QFETCH(QStringList, arguments);
    CtlRun run = runCtl(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY(!run.err.isEmpty());
}

void TestCtlCore::help() {
    // --help alone must mention every command and option listed here; after a command it prints
    // that command's usage.
    CtlRun all = runCtl({QStringLiteral("--help")});
    QCOMPARE(all.exitCode, 0);
    for (const char* word : {"init", "demo", "schema", "--home", "--settings", "--now", "--json"})
        QVERIFY2(all.out.contains(QString::fromLatin1(word)), word);
    CtlRun one = runCtl({QStringLiteral("init"), QStringLiteral("--help")});
    QCOMPARE(one.exitCode, 0);
    QVERIFY(one.out.startsWith(QStringLiteral("Usage: parlowenctl init")));
}

void TestCtlCore::unreachableDatabase() {
    TestStation t(false);
    // path.txt points where nothing can be opened: a SQLite file in a missing folder, or port 1 on
    // loopback.
    t.writePathFile(backendUnderTest() == Backend::Sqlite ? QStringLiteral("sqlite;;;;missing/dir/queue.db")
                                                          : QStringLiteral("127.0.0.1:1;nowhere;u;p;"));
    CtlRun run = runCtl({QStringLiteral("schema"), QStringLiteral("--home"), t.home()});
    QCOMPARE(run.exitCode, 4);
    QVERIFY(run.err.contains(QStringLiteral("Cannot open the database")));
}

void TestCtlCore::badPathFileMakesNoConnection_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("kind"); // "file", or what path.txt is instead: a folder, a link to a device or a pipe
    // A comma in the password: the record after it ("tail;") is short, so nothing may be tried with it.
    QTest::newRow("comma in password") << QByteArray("127.0.0.1:1;queue;clerk;se,cret-tail;\n") << "file";
    QTest::newRow("four fields") << QByteArray("127.0.0.1:1;queue;clerk;secret-pw") << "file";
    QTest::newRow("empty") << QByteArray() << "file";
    // These are binary bytes with semicolons among them; the explicit length 15 keeps the embedded
    // null bytes in the array.
    QTest::newRow("binary") << QByteArray("\x7f"
                                          "ELF\x02\x01\x00\x00;;;;\xff\xfe",
                                          15)
                            << "file";
    QTest::newRow("folder") << QByteArray() << "folder";
    // Read at most a small size, and only from a regular file: a device or a pipe never ends.
    QTest::newRow("larger than a connection file") << QByteArray(1024 * 1024, ';') << "file";
    QTest::newRow("link to a zero device") << QByteArray() << "zero";
    QTest::newRow("link to a pipe") << QByteArray() << "fifo";
}

void TestCtlCore::badPathFileMakesNoConnection() {
    QFETCH(QByteArray, content);
    QFETCH(QString, kind);
    TestStation t(false);
    const QString pathFile = t.home() + QStringLiteral("/path.txt");
    // path.txt is removed first and then replaced according to kind: a folder, a symbolic link to
    // a special node in another temporary folder, or a regular file with the row's content.
    QVERIFY(QFile::remove(pathFile));
    QTemporaryDir elsewhere;
    const QString special = elsewhere.path() + QStringLiteral("/special");
    const QByteArray specialName = QFile::encodeName(special);
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(pathFile));
    } else if (kind == QLatin1String("zero")) {
        // A zero device node of our own in a temporary folder (the machine's /dev/zero is never opened).
        if (::mknod(specialName.constData(), S_IFCHR | 0666, makedev(1, 5)) != 0)
            QSKIP("Making a device node needs root");
        QVERIFY(QFile::link(special, pathFile));
    } else if (kind == QLatin1String("fifo")) {
        // A named pipe with no writer: opening it for reading blocks until a writer appears.
        QCOMPARE(::mkfifo(specialName.constData(), 0600), 0);
        QVERIFY(QFile::link(special, pathFile));
    } else {
        QFile file(pathFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const CtlRun run = runCtl({QStringLiteral("queue"), QStringLiteral("--home"), t.home()}, 30000);
    QCOMPARE(run.exitCode, 4);
    // Every bad form of path.txt gives exit code 4 and the same bracketed hint.
    QVERIFY2(run.err.contains(QStringLiteral("[Check the path.txt file]")), qPrintable(run.err));
    // One message, no connection attempt and no field contents (a password) in it.
    QCOMPARE(run.err.trimmed().count(QLatin1Char('\n')), 0);
    // None of the field values written in the rows may be echoed on stderr.
    for (const char* secret : {"tail", "secret", "clerk", "127.0.0.1"})
        QVERIFY2(!run.err.contains(QLatin1String(secret)), qPrintable(run.err));

    // The program's station: no connection is tried, the failure handler (SQL Settings) runs.
    bool handled = false;
    t.station().setConnectionFailedHandler([&] { handled = true; });
    t.station().readPathFile();
    QVERIFY(!t.station().openConnection());
    QVERIFY(handled);
    // The error names path.txt itself, and the station holds no database handle afterwards.
    QVERIFY2(t.station().lastConnectionError().startsWith(QStringLiteral("path.txt in ")),
             qPrintable(t.station().lastConnectionError()));
    QVERIFY(!t.station().db());
    // Values typed in the SQL Settings dialog may be tried again.
    t.station().connectionValuesEdited();
    // connectionValuesEdited clears the recorded path-file problem, so that values edited in the
    // dialog can be tried.
    QVERIFY(t.station().pathFileProblem().isEmpty());
}

void TestCtlCore::onlyInitCreatesDatabase() {
    // A fresh folder's path.txt names a database that does not exist yet (SQLite) or is empty (PostgreSQL).
    TestStation t(false);
    const QStringList home = {QStringLiteral("--home"), t.home(), QStringLiteral("--settings"), t.settingsDir()};
    const QString file = t.home() + QStringLiteral("/queue.db");
    // SQLite reports a missing file by its path, while a server reports an empty database and is
    // matched without a path.
    const QString expected =
        backendUnderTest() == Backend::Sqlite
            ? QStringLiteral("The database file %1 does not exist; 'parlowenctl init' creates it").arg(file)
            : QStringLiteral("holds no Parlowen tables; 'parlowenctl init' creates them");
    // queue, schema and demo must all refuse without creating the file, and no text containing
    // 'relation' may reach stderr.
    for (const QString& command : {QStringLiteral("queue"), QStringLiteral("schema"), QStringLiteral("demo")}) {
        const CtlRun run = runCtl(QStringList{command} + home);
        QCOMPARE(run.exitCode, 4);
        QVERIFY2(run.err.contains(expected), qPrintable(run.err));
        QVERIFY2(!run.err.contains(QStringLiteral("relation")), qPrintable(run.err));
        QVERIFY(!QFile::exists(file));
    }
    // The program's station refuses the same way and says that the database is missing.
    t.station().readPathFile();
    QVERIFY(!t.station().openConnection());
    // lastConnectionFoundNoDatabase separates a missing database from other failures.
    QVERIFY(t.station().lastConnectionFoundNoDatabase());
    QVERIFY2(t.station().lastConnectionError().contains(expected), qPrintable(t.station().lastConnectionError()));

    // After init, both the tool and the station open the database, and the missing-database flag
    // is cleared.
    QCOMPARE(runCtl(QStringList{QStringLiteral("init")} + home).exitCode, 0);
    const CtlRun queue = runCtl(QStringList{QStringLiteral("queue")} + home);
    QVERIFY2(queue.exitCode == 0, qPrintable(queue.err));
    QVERIFY(t.station().openConnection());
    QVERIFY(!t.station().lastConnectionFoundNoDatabase());

    // A deleted database file is not silently replaced by an empty one.
    if (backendUnderTest() == Backend::Sqlite) {
        // Removing the file with its -wal and -shm leaves nothing behind, and queue must report it
        // missing rather than recreate it.
        t.station().readPathFile(); // a new station run
        QVERIFY(QFile::remove(file));
        QFile::remove(file + QStringLiteral("-wal"));
        QFile::remove(file + QStringLiteral("-shm"));
        const CtlRun lost = runCtl(QStringList{QStringLiteral("queue")} + home);
        QCOMPARE(lost.exitCode, 4);
        QVERIFY2(lost.err.contains(expected), qPrintable(lost.err));
        QVERIFY(!QFile::exists(file));
    }
}

void TestCtlCore::foreignDatabaseFileNeverWritten_data() {
    QTest::addColumn<bool>("withTable");
    QTest::newRow("empty file") << false;
    QTest::newRow("another program's database") << true;
}

void TestCtlCore::foreignDatabaseFileNeverWritten() {
    if (backendUnderTest() != Backend::Sqlite)
        QSKIP("a database file is the embedded engine's");
    QFETCH(bool, withTable);
    TestStation t(false);
    const QStringList home = {QStringLiteral("--home"), t.home(), QStringLiteral("--settings"), t.settingsDir()};
    const QString file = t.home() + QStringLiteral("/queue.db");
    {
        // A zero-length file is created first; with withTable, another program's table is then
        // added through the library.
        QFile empty(file);
        QVERIFY(empty.open(QIODevice::WriteOnly));
    }
    if (withTable) {
        ConnectionInfo info{QStringLiteral("sqlite"), {}, {}, {}, file, false};
        auto other = Database::open(info);
        QVERIFY(other);
        QVERIFY((*other)->exec(QStringLiteral("create table notes (body text)")).ok());
    }
    // This reads the whole file for comparison, and an unreadable file gives a fixed marker
    // instead.
    auto bytes = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
    };
    const QByteArray before = bytes();
    // In both rows queue gives the no-tables advice, changes no byte and leaves no -wal file.
    const CtlRun run = runCtl(QStringList{QStringLiteral("queue")} + home);
    QCOMPARE(run.exitCode, 4);
    QVERIFY2(
        run.err.contains(
            QStringLiteral("The database file %1 holds no Parlowen tables; 'parlowenctl init' creates them").arg(file)),
        qPrintable(run.err));
    QCOMPARE(bytes(), before);
    QVERIFY(!QFile::exists(file + QStringLiteral("-wal")));
    const CtlRun init = runCtl(QStringList{QStringLiteral("init")} + home);
    // init refuses a file holding another program's tables and leaves its bytes as they were.
    if (withTable) {
        QCOMPARE(init.exitCode, 4);
        QVERIFY2(init.err.contains(QStringLiteral("holds tables of another program")), qPrintable(init.err));
        QCOMPARE(bytes(), before);
    } else {
        // An empty file is accepted by init as a new database.
        QVERIFY2(init.exitCode == 0, qPrintable(init.err)); // an empty file is a new database for init
    }
}

PARLOWEN_TEST_MAIN(TestCtlCore)
#include "tst_ctlcore.moc"
