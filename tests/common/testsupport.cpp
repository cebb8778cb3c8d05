/*
 * Sets up and tears down the world each test runs in. The backend comes from environment
 * variables. For PostgreSQL, one database per test executable is created once per process, and its
 * public schema is emptied on every use. TestStation writes path.txt into a temporary home, builds
 * a Station with a recording prompt and a fixed clock, and can create the schema. otherStation
 * adds a second station on the same home and database. Further helpers stop and start the test
 * server through pg_ctl, run parlowenctl, and insert rows, ending the run on any failure.
 */
#include "testsupport.h"

#include "core/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <unistd.h>

namespace parlowen::test {

namespace {

struct PgServer {
    QString host;
    QString user;
    QString password;
};

// PARLOWEN_TEST_PG holds "host;user;password". Parts that are missing become empty strings through
// value().
PgServer pgServer() {
    const QStringList parts = qEnvironmentVariable("PARLOWEN_TEST_PG").split(QLatin1Char(';'));
    return {parts.value(0), parts.value(1), parts.value(2)};
}

// Each test executable has a database of its own on the server, so executables can run side by side.
QString pgDatabaseName() {
    // For example, "Queue-Tests" becomes "queue_tests" and then "parlowen_t_queue_tests". Only
    // [a-z0-9_] survive, which matters because the name is pasted unquoted into "create database".
    QString name = QCoreApplication::applicationName().toLower();
    name.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    return QStringLiteral("parlowen_t_") + name;
}

QString preparePgDatabase() {
    const PgServer server = pgServer();
    const QString name = pgDatabaseName();
    // Checking for and creating the database happens once per process, but every call still resets
    // the schema below.
    static bool created = false;
    if (!created) {
        // Connects to the "postgres" database, because the test database may not exist yet.
        ConnectionInfo admin{server.host, QStringLiteral("postgres"), server.user, server.password, {}, false};
        auto db = Database::open(admin);
        if (!db)
            qFatal("Cannot reach the PostgreSQL test server: %s", qPrintable(db.error()));
        // A query error is fatal. An empty optional (no row) means the database is missing and is
        // created.
        auto exists = (*db)->first(QStringLiteral("select 1 from pg_database where datname = ?"), {name});
        if (!exists)
            qFatal("%s", qPrintable(exists.error()));
        if (!exists->has_value()) {
            auto made = (*db)->exec(QStringLiteral("create database %1").arg(name));
            if (!made)
                qFatal("Cannot create the test database: %s", qPrintable(made.error()));
        }
        created = true;
    }
    ConnectionInfo info{server.host, name, server.user, server.password, {}, false};
    auto db = Database::open(info);
    if (!db)
        qFatal("Cannot open the test database: %s", qPrintable(db.error()));
    // Dropping and recreating public removes all tables from earlier tests, so each TestStation
    // starts from an empty database.
    for (const char* sql : {"drop schema public cascade", "create schema public"}) {
        auto done = (*db)->exec(QString::fromLatin1(sql));
        if (!done)
            qFatal("Cannot reset the test database: %s", qPrintable(done.error()));
    }
    // Five ';'-separated fields with the last left empty, written to path.txt like the SQLite
    // line.
    return QStringList{server.host, name, server.user, server.password, QString()}.join(QLatin1Char(';'));
}

} // namespace

// Any other value, including an unset variable, selects SQLite.
Backend backendUnderTest() {
    return qEnvironmentVariable("PARLOWEN_TEST_BACKEND") == QLatin1String("postgres") ? Backend::Postgres
                                                                                      : Backend::Sqlite;
}

// PostgreSQL tests can run only when the server variable is set.
bool backendAvailable() {
    return backendUnderTest() == Backend::Sqlite || !qEnvironmentVariableIsEmpty("PARLOWEN_TEST_PG");
}

void RecordingPrompt::message(const QString& text, const QString& title, Icon icon) {
    shown.append({text, title, icon, {}});
}

void RecordingPrompt::detailedMessage(const QString& text, const QString& detail, const QString& title, Icon icon) {
    shown.append({text, title, icon, detail});
}

// Queued answers are used in order. Once the queue is empty, every question gets defaultAnswer.
bool RecordingPrompt::ask(const QString& text, const QString& title) {
    shown.append({text, title, Icon::Question, {}});
    return answers.isEmpty() ? defaultAnswer : answers.dequeue();
}

// Returns no value once the queued inputs run out. The third argument is ignored.
std::optional<QString> RecordingPrompt::input(const QString& text, const QString& title, const QString&) {
    shown.append({text, title, Icon::None, {}});
    return inputs.isEmpty() ? std::nullopt : inputs.dequeue();
}

QStringList RecordingPrompt::texts() const {
    QStringList all;
    for (const Shown& s : shown)
        all << s.text;
    return all;
}

TestStation::TestStation(bool createSchema) {
    // path.txt must exist before the Station is built, since readPathFile below reads it from
    // m_home.
    m_pathLine = backendUnderTest() == Backend::Sqlite ? QStringLiteral("sqlite;;;;queue.db") : preparePgDatabase();
    writePathFile(m_pathLine + QLatin1Char('\n'));
    m_station = std::make_unique<Station>(m_home.path(), m_settings.path());
    auto prompt = std::make_unique<RecordingPrompt>();
    // m_prompt and m_clock keep raw pointers to the objects handed to the station, so tests can
    // read and set them while m_station lives.
    m_prompt = prompt.get();
    m_station->setPrompt(std::move(prompt));
    auto clock = std::make_unique<FixedClock>(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    m_clock = clock.get();
    m_station->setClock(std::move(clock));
    m_station->readPathFile();
    if (createSchema) {
        // Creating a database is the installer's step ('parlowenctl init'); stations only open one.
        auto created = Database::open(m_station->connection(), 10, true);
        if (!created)
            qFatal("Cannot create the test database: %s", qPrintable(created.error()));
        auto upgraded = Schema::upgrade(**created);
        if (!upgraded)
            qFatal("Cannot create the schema: %s", qPrintable(upgraded.error()));
        // Destroys the connection used to create the schema before the station opens its own
        // through openConnection.
        created->reset();
        if (!m_station->openConnection())
            qFatal("Cannot open the test database: %s", qPrintable(m_station->lastConnectionError()));
    }
}

TestStation::~TestStation() = default;

// Shares m_home, and so path.txt and the database, but uses a fresh settings folder. That folder
// is kept in m_extraSettings so it outlives the returned station. Its clock is a separate
// FixedClock started at the main clock's current time.
std::unique_ptr<Station> TestStation::otherStation() {
    auto dir = std::make_shared<QTemporaryDir>();
    m_extraSettings.append(dir);
    auto other = std::make_unique<Station>(m_home.path(), dir->path());
    other->setPrompt(std::make_unique<RecordingPrompt>());
    other->setClock(std::make_unique<FixedClock>(m_clock->now()));
    other->readPathFile();
    if (!other->openConnection())
        qFatal("Cannot open the test database: %s", qPrintable(other->lastConnectionError()));
    return other;
}

void TestStation::writePathFile(const QString& content) {
    QFile file(QDir(m_home.path()).filePath(QStringLiteral("path.txt")));
    // Truncate replaces any earlier content, so tests can overwrite the path line.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("Cannot write path.txt");
    file.write(content.toUtf8());
}

QString testServerDir() {
    // Empty for SQLite and when PARLOWEN_TEST_PGDIR is unset, which makes pgCtl return false
    // without running anything.
    return backendUnderTest() == Backend::Postgres ? qEnvironmentVariable("PARLOWEN_TEST_PGDIR") : QString();
}

namespace {

bool pgCtl(const QStringList& arguments) {
    const QString dir = testServerDir();
    if (dir.isEmpty())
        return false;
    // Uses the last installed version folder by name.
    const QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    if (versions.isEmpty())
        return false;
    // -w makes pg_ctl wait until the start or stop is done. The data folder and log sit under the
    // test server folder.
    QStringList command{QStringLiteral("/usr/lib/postgresql/%1/bin/pg_ctl").arg(versions.constLast()),
                        QStringLiteral("-D"),
                        dir + QStringLiteral("/data"),
                        QStringLiteral("-l"),
                        dir + QStringLiteral("/server.log"),
                        QStringLiteral("-w")};
    command << arguments;
    // The server's files belong to the postgres account when the tests run as root.
    if (getuid() == 0)
        command = QStringList{QStringLiteral("runuser"), QStringLiteral("-u"), QStringLiteral("postgres"),
                              QStringLiteral("--")} +
                  command;
    QProcess ctl;
    ctl.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // takeFirst splits off the program, which is runuser when running as root. Stderr goes to the
    // test's own output, and the call fails on a crash, a non-zero exit or a wait over 60 seconds.
    ctl.start(command.takeFirst(), command);
    return ctl.waitForFinished(60000) && ctl.exitStatus() == QProcess::NormalExit && ctl.exitCode() == 0;
}

} // namespace

bool stopTestServer(const QString& mode) {
    // mode is passed to pg_ctl -m as the shutdown mode.
    return pgCtl({QStringLiteral("-m"), mode, QStringLiteral("stop")});
}

bool startTestServer() {
    // restart reads the options the server last ran with (port, socket folder) from postmaster.opts, also
    // when the server is stopped.
    return pgCtl({QStringLiteral("restart")});
}

QString ctlPath() {
    const QString bin = qEnvironmentVariable("PARLOWEN_BIN");
    // PARLOWEN_BIN overrides the folder. Otherwise parlowenctl is expected next to the test
    // executable.
    return QDir(bin.isEmpty() ? QCoreApplication::applicationDirPath() : bin).filePath(QStringLiteral("parlowenctl"));
}

CtlRun runCtl(const QStringList& arguments, int timeoutMs) {
    QProcess process;
    process.start(ctlPath(), arguments);
    CtlRun run;
    // A hung run is killed and reaped, then reported through err with out left empty.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("parlowenctl did not finish: ") + process.errorString();
        return run;
    }
    // A crash gives -1, so it cannot be taken for a normal exit code.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

namespace {

// Ends the run on a failed insert, so the add helpers can return the new key directly.
qint64 inserted(const Result<qint64>& key) {
    if (!key)
        qFatal("Test data insert failed: %s", qPrintable(key.error()));
    return *key;
}

} // namespace

qint64 addDept(Database& db, const QString& name, const QString& type, int active) {
    // type is stored in deptDesc.
    return inserted(db.insert(
        QStringLiteral("tblDept"), QStringLiteral("deptAuto"),
        {{QStringLiteral("deptName"), name}, {QStringLiteral("deptDesc"), type}, {QStringLiteral("active"), active}}));
}

qint64 addService(Database& db, qint64 dept, const QString& name, const QString& prefix, int start, int end, int active,
                  const QString& description) {
    // prefix goes to abrno and start and end to startno and endno, keyed to the department dept.
    return inserted(db.insert(QStringLiteral("tblService"), QStringLiteral("servAuto"),
                              {{QStringLiteral("deptAuto"), dept},
                               {QStringLiteral("servName"), name},
                               {QStringLiteral("servDesc"), description},
                               {QStringLiteral("active"), active},
                               {QStringLiteral("startno"), start},
                               {QStringLiteral("endno"), end},
                               {QStringLiteral("abrno"), prefix}}));
}

qint64 addCounter(Database& db, qint64 service, const QString& name, const QString& displayName, const QString& user,
                  const QString& pass, int active) {
    // The two A columns are filled with empty strings.
    return inserted(db.insert(QStringLiteral("tblCounter"), QStringLiteral("cntAuto"),
                              {{QStringLiteral("servAuto"), service},
                               {QStringLiteral("contName"), name},
                               {QStringLiteral("displayName"), displayName},
                               {QStringLiteral("username"), user},
                               {QStringLiteral("pass"), pass},
                               {QStringLiteral("active"), active},
                               {QStringLiteral("countNameA"), QString()},
                               {QStringLiteral("displayNameA"), QString()}}));
}

} // namespace parlowen::test
