/*
 * Checks how station roles are set up, both through the stationroles functions directly and
 * through the parlowenctl station command run as a child process. Role tests apply a role onto
 * settings that already have an automatic display start and read keys back. The asset test builds
 * a shared folder and a station folder in temporary directories and links the first into the
 * second. The command tests seed a TestStation database with an admin user and two counters, feed
 * the password on standard input, and check the remembered login name and the autostart entry
 * written under a private configuration folder.
 */
#include "common/testsupport.h"
#include "core/installation.h"
#include "core/password.h"
#include "core/settings.h"
#include "shell/stationroles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

using namespace parlowen;
using namespace parlowen::test;

namespace {

// parlowenctl with a line on its standard input and its own configuration folder (for the autostart entry).
CtlRun ctlWithInput(const QStringList& arguments, const QByteArray& input, const QString& configHome) {
    // XDG_CONFIG_HOME is pointed at the caller's folder, so the autostart entry the command writes
    // lands in a temporary folder that the test can inspect.
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    process.setProcessEnvironment(env);
    process.start(ctlPath(), arguments);
    // Closing the write channel right after the input gives the child an end of file after the one
    // line, so a read of the password does not wait for more.
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    CtlRun run;
    // A crash or kill gives -1 instead of whatever exit code the process reported, so it can never
    // equal an expected 0, 2 or 3.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Creates the parent folders first, so nested paths such as "vs/english/token.wav" can be written
// in one call.
void writeFile(const QString& file, const QByteArray& content) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    // QVERIFY only returns from this helper, so a failed open is recorded as a test failure but
    // the caller keeps running.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

} // namespace

class TestStationRoles final : public QObject {
    Q_OBJECT

private slots:
    void roleSettings_data();
    void roleSettings();
    void autostartEntryQuotesFolders();
    void sharedAssetsLinkedWithoutTouchingOwnFiles();
    void stationCommandRemembersAccount_data();
    void stationCommandRemembersAccount();
    void stationCommandUsage_data();
    void stationCommandUsage();
};

// Each row names a role, a settings key written as three slash-separated parts, and the value that
// role must leave there; the "0" rows for kiosk and admin depend on the automatic display start
// saved before the role is applied.
void TestStationRoles::roleSettings_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("kiosk full screen") << "kiosk" << "queue/ticket/screen" << "Full Screen";
    QTest::newRow("kiosk department") << "kiosk" << "queue/dept/default" << "Outpatients";
    QTest::newRow("kiosk starts no display") << "kiosk" << "queue/display/auto" << "0";
    QTest::newRow("display starts itself") << "display" << "queue/display/auto" << "1";
    QTest::newRow("display theme") << "display" << "queue/theme/theme" << "Riverside Hall";
    QTest::newRow("counter console") << "counter" << "queue/login/type" << "optCounter";
    QTest::newRow("counter name") << "counter" << "queue/login/counter" << "Counter 2";
    QTest::newRow("admin starts nothing") << "admin" << "queue/display/auto" << "0";
    QTest::newRow("admin log-in") << "admin" << "queue/login/type" << "optAdmin";
}

// Applies the role to settings that start with the automatic display start on, then reads one key
// back.
void TestStationRoles::roleSettings() {
    QFETCH(QString, role);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    Settings settings(dir.path());
    // A display station left from before: a new role must not keep its automatic start.
    QVERIFY(settings.save(keys::DisplayAuto, QStringLiteral("1")));
    const auto parsed = stationroles::parse(role);
    QVERIFY(parsed.has_value());
    // The three values map, by the rows above, to the counter name ("Counter 2"), the theme
    // ("Riverside Hall") and the default department ("Outpatients").
    QVERIFY(stationroles::apply(settings, *parsed, {QStringLiteral("Counter 2"), QStringLiteral("Riverside Hall"),
                                                    QStringLiteral("Outpatients")})
                .ok());
    // "queue/display/auto" splits into the three arguments that Settings::get takes; the "<unset>"
    // default makes a key that apply never wrote fail the comparison instead of matching.
    const QStringList parts = key.split(QLatin1Char('/'));
    QCOMPARE(settings.get(parts.at(0), parts.at(1), parts.at(2), QStringLiteral("<unset>")), expected);
}

// Uses one folder with a space and one with a double quote and a dollar sign, to check how the
// Exec line quotes its arguments.
void TestStationRoles::autostartEntryQuotesFolders() {
    const QString entry = stationroles::autostartEntry(StationRole::Display, QStringLiteral("/usr/bin/parlowen"),
                                                       QStringLiteral("/srv/hall one"), QStringLiteral("/srv/cfg\"$x"));
    // Each folder is wrapped in double quotes, and the quote and the dollar sign inside the second
    // folder each appear with two backslashes in front.
    QVERIFY2(entry.contains(QStringLiteral(
                 "Exec=/usr/bin/parlowen --role display --home \"/srv/hall one\" --settings \"/srv/cfg\\\\\"\\\\$x\"\n")),
             qPrintable(entry));
    QVERIFY(entry.startsWith(QStringLiteral("[Desktop Entry]\nType=Application\n")));
    QVERIFY(entry.contains(QStringLiteral("Name=Parlowen Display\n")));
    // An unknown role name gives an empty optional rather than a default role.
    QVERIFY(!stationroles::parse(QStringLiteral("printer")).has_value());
}

// The station must get links for the shared files it lacks and keep its own copies of the rest.
void TestStationRoles::sharedAssetsLinkedWithoutTouchingOwnFiles() {
    QTemporaryDir shared;
    QTemporaryDir station;
    writeFile(shared.filePath(QStringLiteral("logo.jpg")), "shared logo");
    writeFile(shared.filePath(QStringLiteral("vs/english/token.wav")), "token");
    writeFile(shared.filePath(QStringLiteral("vs/english/please.wav")), "please");
    // The hall's own logo and a clip it recorded itself.
    writeFile(station.filePath(QStringLiteral("logo.jpg")), "our logo");
    writeFile(station.filePath(QStringLiteral("vs/english/please.wav")), "recorded");
    // A link of an older installation to an asset that is gone.
    QVERIFY(QFile::link(shared.filePath(QStringLiteral("gone.gif")), station.filePath(QStringLiteral("gone.gif"))));

    // An empty result is what the test takes as success, both here and on the second run.
    QVERIFY(installation::linkSharedAssets(station.path(), shared.path()).isEmpty());

    // Reads through any link, so a linked file reports the shared content and a missing or
    // dangling one reports "<missing>".
    const auto content = [&](const QString& name) {
        QFile f(station.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    QCOMPARE(content(QStringLiteral("logo.jpg")), QByteArray("our logo"));
    QCOMPARE(content(QStringLiteral("vs/english/please.wav")), QByteArray("recorded"));
    QCOMPARE(content(QStringLiteral("vs/english/token.wav")), QByteArray("token"));
    // token.wav exists only in the shared folder, so it must arrive as a symlink, while please.wav
    // keeps the station's own recording.
    QVERIFY(QFileInfo(station.filePath(QStringLiteral("vs/english/token.wav"))).isSymLink());
    QVERIFY(!QFileInfo(station.filePath(QStringLiteral("vs"))).isSymLink()); // clips can be added beside
    // The dangling link must no longer be a symlink afterwards; the test does not say whether it
    // was removed or replaced.
    QVERIFY(!QFileInfo(station.filePath(QStringLiteral("gone.gif"))).isSymLink());

    // A second start changes nothing.
    QVERIFY(installation::linkSharedAssets(station.path(), shared.path()).isEmpty());
    QCOMPARE(content(QStringLiteral("logo.jpg")), QByteArray("our logo"));
}

// The password column is the line sent on standard input, newline included. Exit code 3 is
// expected for a wrong password and for the operator of a counter other than the one named by
// --counter; in both cases nothing is remembered.
void TestStationRoles::stationCommandRemembersAccount_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("rememberedName");
    QTest::newRow("kiosk admin") << "kiosk" << "ADMIN" << QByteArray("secret\n") << 0 << "ADMIN";
    QTest::newRow("wrong password") << "kiosk" << "ADMIN" << QByteArray("wrong\n") << 3 << "";
    QTest::newRow("counter operator") << "counter" << "room2" << QByteArray("1234\n") << 0 << "room2";
    QTest::newRow("operator of another counter") << "counter" << "room1" << QByteArray("1234\n") << 3 << "";
}

// Runs the full station command against a seeded database and checks what it leaves in the station
// settings and in the autostart folder.
void TestStationRoles::stationCommandRemembersAccount() {
    QFETCH(QString, role);
    QFETCH(QString, user);
    QFETCH(QByteArray, password);
    QFETCH(int, exitCode);
    QFETCH(QString, rememberedName);
    TestStation t;
    // Adds the admin account whose password hash matches "secret", which the kiosk rows log in
    // with.
    QVERIFY(t.db().insert(QStringLiteral("tbluser"), QStringLiteral("userAuto"),
                          {{QStringLiteral("username"), QStringLiteral("ADMIN")},
                           {QStringLiteral("password"), password::hash(QStringLiteral("secret"))},
                           {QStringLiteral("usertype"), QStringLiteral("Admin")}})
                .ok());
    const qint64 dept = addDept(t.db(), QStringLiteral("Outpatients"));
    const qint64 service = addService(t.db(), dept, QStringLiteral("Consultation"), QStringLiteral("A"));
    // Both counters belong to the same service and share the password "1234", so only the counter
    // name decides whether room1 or room2 is accepted for "Counter 2".
    addCounter(t.db(), service, QStringLiteral("Counter 1"), QStringLiteral("Room 1"), QStringLiteral("room1"),
               QStringLiteral("1234"));
    addCounter(t.db(), service, QStringLiteral("Counter 2"), QStringLiteral("Room 2"), QStringLiteral("room2"),
               QStringLiteral("1234"));
    QTemporaryDir config;
    const CtlRun run = ctlWithInput({QStringLiteral("station"), QStringLiteral("--role"), role, QStringLiteral("--home"),
                                     t.home(), QStringLiteral("--settings"), t.settingsDir(), QStringLiteral("--counter"),
                                     QStringLiteral("Counter 2"), QStringLiteral("--user"), user,
                                     QStringLiteral("--password-stdin"), QStringLiteral("--autostart")},
                                    password, config.path());
    // On a mismatch the child's standard error is shown as the failure message.
    QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
    Settings settings(t.settingsDir());
    // A failed log-in must leave the login name empty, which is what the two failing rows expect.
    QCOMPARE(settings.get(keys::LoginName), rememberedName);
    const QString entry = config.filePath(QStringLiteral("autostart/parlowen-%1.desktop").arg(role));
    // The autostart entry must exist exactly when the command succeeded, so a rejected account
    // also leaves no autostart entry behind.
    QCOMPARE(QFileInfo::exists(entry), exitCode == 0);
    if (exitCode != 0)
        return;
    QCOMPARE(settings.get(keys::LoginRemember), QStringLiteral("1"));
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The entry must start the same role and use the station's own settings folder, not a default
    // one.
    QVERIFY2(text.contains(QStringLiteral(" --role %1 --home ").arg(role)), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("--settings ") + t.settingsDir()), qPrintable(text));
}

// Each row gives arguments that are wrong on their own, and a piece of the message expected on
// standard error.
void TestStationRoles::stationCommandUsage_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("no role") << QStringList{} << "--role must be one of kiosk, display, counter, admin";
    QTest::newRow("unknown role") << QStringList{"--role", "printer"} << "--role must be one of";
    QTest::newRow("counter without name") << QStringList{"--role", "counter"} << "A counter station needs --counter";
    QTest::newRow("password without user") << QStringList{"--role", "kiosk", "--password-stdin"}
                                           << "--password-stdin goes with --user";
}

// Usage errors must end with exit code 2 and must not create station.ini, so a wrong call leaves
// the settings folder untouched.
void TestStationRoles::stationCommandUsage() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QTemporaryDir settings;
    const CtlRun run = runCtl(QStringList{QStringLiteral("station"), QStringLiteral("--settings"), settings.path()} +
                              arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(!QFileInfo::exists(settings.filePath(QStringLiteral("station.ini"))));
}

PARLOWEN_TEST_MAIN(TestStationRoles)
#include "tst_stationroles.moc"
