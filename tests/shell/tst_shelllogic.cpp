/*
 * Exercises the shell logic without windows against a fresh TestStation per test: administrator
 * and counter sign-in, upgrading of plain stored passwords to hashes, remembered log-in details,
 * user account upkeep, case-insensitive Unicode name lookups, password changes, run values loaded
 * at start, and starting the announcer. Rows are seeded through the database helpers, then the
 * logic is called. Its result is checked together with the station's run values and with the
 * stored rows read back through stored(). Each data-driven test pairs a _data function, whose
 * columns are fetched by name, with the test of the same name.
 */
#include "common/testsupport.h"

#include "core/lookups.h"
#include "core/password.h"
#include "shell/login.h"
#include "shell/passwordchange.h"
#include "shell/stationstart.h"
#include "shell/useraccounts.h"

#include <QFile>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

class TestShellLogic : public QObject {
    Q_OBJECT

private slots:
    void init() { m_ts = std::make_unique<TestStation>(); }
    void cleanup() { m_ts.reset(); }

    void adminSignIn_data();
    void adminSignIn();
    void plainStoredPasswordUpgradedOnce();
    void counterSignIn_data();
    void counterSignIn();
    void plainCounterPasswordUpgraded();
    void activeCountersOnly();
    void rememberAdmin();
    void rememberCounter();
    void userAccounts();
    void lastAccountIsNeverRemoved();
    void unicodeNamesIgnoreCase_data();
    void unicodeNamesIgnoreCase();
    void passwordChange_data();
    void passwordChange();
    void runValuesAtStart();
    void announcerStartedWithoutWaiting();

private:
    Database& db() { return m_ts->db(); }
    Station& station() { return m_ts->station(); }
    // Inserts a user of type Admin with the password column exactly as given, so the caller
    // chooses between a hash and plain text. A failed insert aborts the whole run through qFatal
    // rather than failing only the current test.
    qint64 addUser(const QString& name, const QString& stored) {
        auto key =
            db().insert("tbluser", "userAuto", {{"username", name}, {"password", stored}, {"usertype", "Admin"}});
        if (!key)
            qFatal("%s", qPrintable(key.error()));
        return *key;
    }
    QString stored(const QString& sql, qint64 key) {
        auto row = db().first(sql, {key});
        return row && row->has_value() ? (*row)->text(0) : QStringLiteral("<none>");
    }
    std::unique_ptr<TestStation> m_ts;
};

void TestShellLogic::adminSignIn_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    // The user is stored as ADMIN. The rows show that sign-in ignores case and a trailing blank in
    // the name, while the password must match exactly and an empty one is refused.
    QTest::newRow("exact") << "ADMIN"
                           << "secret" << true;
    QTest::newRow("lower-case name") << "admin"
                                     << "secret" << true;
    QTest::newRow("trailing blank") << "Admin "
                                    << "secret" << true;
    QTest::newRow("wrong password") << "admin"
                                    << "Secret" << false;
    QTest::newRow("empty password") << "admin"
                                    << "" << false;
    QTest::newRow("unknown user") << "nobody"
                                  << "secret" << false;
    // A name and password built from quotes must be refused like any unknown user.
    QTest::newRow("quote in name") << "admin' or '1'='1"
                                   << "x' or '1'='1" << false;
}

void TestShellLogic::adminSignIn() {
    QFETCH(QString, user);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    // A second user with its own password makes the test show the password is checked against the
    // named user only.
    addUser("OTHER", password::hash("secret2"));
    const qint64 key = addUser("ADMIN", password::hash("secret"));
    Login login(station());
    auto result = login.signInAdmin(user, typed);
    // ok() only says the lookup ran; the bool inside is the accept decision, and isAdmin must
    // follow it.
    QVERIFY2(result.ok(), qPrintable(result.error()));
    QCOMPARE(*result, accepted);
    QCOMPARE(station().values().isAdmin, accepted);
    if (accepted) {
        // loginUserName keeps the name as typed, for example "Admin " with its blank, not the
        // stored ADMIN.
        QCOMPARE(station().values().loginUserName, user);
        QCOMPARE(station().values().loginUserId, int(key));
    }
}

// A wrong password leaves the plain text in place. Only a correct sign-in rewrites it as a hash,
// and a later sign-in keeps that same hash instead of hashing again.
void TestShellLogic::plainStoredPasswordUpgradedOnce() {
    const qint64 key = addUser("CLERK", "plain");
    Login login(station());
    // valueOr(true) turns an error into acceptance, so the check fails on an error as well as on a
    // wrong accept.
    QCOMPARE(login.signInAdmin("clerk", "wrong").valueOr(true), false);
    QCOMPARE(stored("select password from tbluser where userAuto = ?", key), QString("plain"));

    QCOMPARE(login.signInAdmin("clerk", "plain").valueOr(false), true);
    const QString hashed = stored("select password from tbluser where userAuto = ?", key);
    QVERIFY(password::isHash(hashed));
    QVERIFY(password::verify("plain", hashed));
    // The hash itself typed as a password does not sign on.
    QCOMPARE(login.signInAdmin("clerk", hashed).valueOr(true), false);
    QCOMPARE(login.signInAdmin("clerk", "plain").valueOr(false), true);
    // The unchanged string shows that the second correct sign-in did not hash again.
    QCOMPARE(stored("select password from tbluser where userAuto = ?", key), hashed);
}

void TestShellLogic::counterSignIn_data() {
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    // Counter and user names match regardless of case. The user must belong to the chosen counter,
    // that counter must be active, and an empty counter name is refused.
    QTest::newRow("exact") << "Counter 1"
                           << "room1"
                           << "1234" << true;
    QTest::newRow("any case") << "COUNTER 1"
                              << "ROOM1"
                              << "1234" << true;
    QTest::newRow("wrong password") << "Counter 1"
                                    << "room1"
                                    << "4321" << false;
    QTest::newRow("operator of another counter") << "Counter 1"
                                                 << "room2"
                                                 << "1234" << false;
    QTest::newRow("inactive counter") << "Old Desk"
                                      << "old"
                                      << "1234" << false;
    QTest::newRow("no counter chosen") << ""
                                       << "room1"
                                       << "1234" << false;
}

void TestShellLogic::counterSignIn() {
    QFETCH(QString, counter);
    QFETCH(QString, user);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    const qint64 dept = addDept(db(), "General");
    const qint64 service = addService(db(), dept, "Consultation", "A");
    const qint64 c1 = addCounter(db(), service, "Counter 1", "Room 1", "room1", password::hash("1234"));
    addCounter(db(), service, "Counter 2", "Room 2", "room2", password::hash("1234"));
    // The trailing 0 makes Old Desk inactive, the same argument that keeps Closed off the list in
    // activeCountersOnly.
    addCounter(db(), service, "Old Desk", "Old", "old", password::hash("1234"), 0);
    // isAdmin starts true so that an accepted counter sign-in can be seen clearing it.
    station().values().isAdmin = true;
    Login login(station());
    auto result = login.signInCounter(counter, user, typed);
    QVERIFY2(result.ok(), qPrintable(result.error()));
    QCOMPARE(*result, accepted);
    if (accepted) {
        QCOMPARE(qint64(station().values().counterId), c1);
        QCOMPARE(qint64(station().values().counterServiceId), service);
        QCOMPARE(station().values().isAdmin, false);
    } else {
        QCOMPARE(station().values().counterId, qint32(0));
    }
}

void TestShellLogic::plainCounterPasswordUpgraded() {
    const qint64 service = addService(db(), addDept(db(), "General"), "Consultation");
    // The pass column holds plain 9999 at first. After the first sign-in it holds a hash, and the
    // same typed password must still match that hash.
    const qint64 c = addCounter(db(), service, "Desk", "Desk", "desk", "9999");
    Login login(station());
    QCOMPARE(login.signInCounter("Desk", "desk", "9999").valueOr(false), true);
    const QString hashed = stored("select pass from tblCounter where cntAuto = ?", c);
    QVERIFY(password::isHash(hashed));
    QCOMPARE(login.signInCounter("Desk", "desk", "9999").valueOr(false), true);
}

void TestShellLogic::activeCountersOnly() {
    const qint64 service = addService(db(), addDept(db(), "General"), "Consultation");
    addCounter(db(), service, "B Desk");
    addCounter(db(), service, "Closed", {}, {}, {}, 0);
    addCounter(db(), service, "A Desk");
    auto names = Login(station()).activeCounters();
    QVERIFY(names.ok());
    // Closed is left out, and the expected order is B Desk then A Desk, the order they were added,
    // not alphabetical.
    QCOMPARE(*names, QStringList({"B Desk", "A Desk"}));
}

void TestShellLogic::rememberAdmin() {
    Login login(station());
    login.rememberAdmin(true, "admin", "pw");
    RememberedAccount a = login.remembered();
    QVERIFY(a.remember);
    QCOMPARE(a.type, QString("optAdmin"));
    QCOMPARE(a.name, QString("admin"));
    QCOMPARE(a.password, QString("pw"));

    // Switching remembering off for an administrator blanks the name and password but keeps the
    // type.
    login.rememberAdmin(false, "admin", "pw");
    a = login.remembered();
    QVERIFY(a.remember); // Rem stays as it was
    QCOMPARE(a.type, QString("optAdmin"));
    QCOMPARE(a.name, QString());
    QCOMPARE(a.password, QString());
}

void TestShellLogic::rememberCounter() {
    Login login(station());
    // For a counter, false clears the remember flag and stores no name.
    login.rememberCounter(false, "Counter 1", "room1", "1234");
    QVERIFY(!login.remembered().remember);
    QCOMPARE(login.remembered().name, QString());

    login.rememberCounter(true, "Counter 1", "room1", "1234");
    const RememberedAccount a = login.remembered();
    QVERIFY(a.remember);
    QCOMPARE(a.type, QString("optCounter"));
    // For a counter, the remembered name is the operator (room1) and the counter is kept in its
    // own field.
    QCOMPARE(a.name, QString("room1"));
    QCOMPARE(a.password, QString("1234"));
    QCOMPARE(a.counter, QString("Counter 1"));
    // The store is matched without regard to case.
    QCOMPARE(station().settings().get("queue", "login", "pass", ""), QString("1234"));
}

void TestShellLogic::userAccounts() {
    const UserAccounts accounts(db());
    // An empty password is still stored as a hash, and the name is stored in upper case (CLERK).
    auto key = accounts.add("clerk", "", "User");
    QVERIFY(key.ok());
    // Each valueOr default is the value that fails its check, so an error never passes. exists
    // ignores case and a trailing blank.
    QCOMPARE(accounts.exists("CLERK").valueOr(false), true);
    QCOMPARE(accounts.exists("Clerk ").valueOr(false), true);
    QCOMPARE(accounts.exists("clerk2").valueOr(true), false);
    QCOMPARE(accounts.keyOf("clerk").valueOr(0), *key);
    // An unknown name gives key 0, not an error.
    QCOMPARE(accounts.keyOf("nobody").valueOr(-1), qint64(0));
    auto row = db().first("select username, password, usertype from tbluser where userAuto = ?", {*key});
    QVERIFY(row && row->has_value());
    QCOMPARE((*row)->text(0), QString("CLERK"));
    QVERIFY(password::isHash((*row)->text(1)));
    QVERIFY(password::verify("", (*row)->text(1)));
    QCOMPARE((*row)->text(2), QString("User"));

    QVERIFY(accounts.add("boss", "pw", "Admin").ok());
    auto users = accounts.users();
    QVERIFY(users.ok());
    QCOMPARE(users->size(), 2);
    // users() is expected in the order added: CLERK, then BOSS.
    QCOMPARE(users->at(0).name, QString("CLERK"));
    QCOMPARE(users->at(1).name, QString("BOSS"));
    // Signs on in lower case with the typed password.
    QCOMPARE(Login(station()).signInAdmin("boss", "pw").valueOr(false), true);
}

void TestShellLogic::lastAccountIsNeverRemoved() {
    const UserAccounts accounts(db());
    const qint64 a = *accounts.add("a", "1", "Admin");
    const qint64 b = *accounts.add("b", "1", "Admin");
    QCOMPARE(accounts.remove(a).valueOr(false), true);
    // remove gives false both for a key already removed and for the last account left, which stays
    // in the table.
    QCOMPARE(accounts.remove(a).valueOr(true), false); // already gone
    QCOMPARE(accounts.remove(b).valueOr(true), false); // the last one stays
    QCOMPARE(accounts.users()->size(), 1);
}

void TestShellLogic::unicodeNamesIgnoreCase_data() {
    QTest::addColumn<QString>("added");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("same");
    QTest::newRow("umlauts typed in lower case") << "CLERK'O ÜNÏ"
                                                 << "clerk'o ünï" << true;
    QTest::newRow("umlaut decomposed") << "Müller" << QString("MU\u0308LLER") << true;
    QTest::newRow("sharp s") << "straße"
                             << "STRASSE" << true;
    QTest::newRow("dotted capital I") << QString("\u0130stanbul") << QString("i\u0307stanbul") << true;
    QTest::newRow("dotted and dotless are different") << QString("\u0130stanbul") << "istanbul" << false;
    QTest::newRow("omega") << QString("\u03a9mega desk") << QString("\u03c9MEGA DESK  ") << true;
    QTest::newRow("ohm sign") << QString("\u2126") << QString("\u03c9") << true;
    QTest::newRow("other letters") << "ÜNÏ"
                                   << "UNI" << false;
}

void TestShellLogic::unicodeNamesIgnoreCase() {
    // Every name lookup compares like this, on both engines: log-in, counters, departments, services.
    QFETCH(QString, added);
    QFETCH(QString, typed);
    QFETCH(bool, same);
    QVERIFY(UserAccounts(db()).add(added, "pw", "Admin").ok());
    QCOMPARE(Login(station()).signInAdmin(typed, "pw").valueOr(false), same);
    // The same text names the user, department, service and counter, so one typed string checks
    // every lookup; a miss yields 0.
    const qint64 dept = addDept(db(), added);
    QCOMPARE(getDeptId(db(), typed).valueOr(-1), same ? qint32(dept) : qint32(0));
    const qint64 service = addService(db(), dept, added);
    addCounter(db(), service, added, added, added, "");
    QCOMPARE(getServiceId(db(), typed).valueOr(-1), same ? qint32(service) : qint32(0));
    // The counter key is only checked for being non-zero, because the key from addCounter is not
    // kept.
    QCOMPARE(getCounterId(db(), typed).valueOr(-1) != 0, same);
    QCOMPARE(UserAccounts(db()).exists(typed).valueOr(!same), same);
}

void TestShellLogic::passwordChange_data() {
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("oldTyped");
    QTest::addColumn<QString>("newTyped");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<int>("outcome");
    // The three cases run for both the administrator and counter paths, with prefixed row names so
    // each stays unique. The confirmation must equal the new password exactly (neW differs), and a
    // mistyped old password is refused.
    for (bool admin : {true, false}) {
        const QByteArray who = admin ? "admin: " : "counter: ";
        QTest::newRow(who + "changed") << admin << "old"
                                       << "new"
                                       << "new" << int(PasswordChange::Changed);
        QTest::newRow(who + "not same") << admin << "old"
                                        << "new"
                                        << "neW" << int(PasswordChange::NotSame);
        QTest::newRow(who + "wrong old") << admin << "odl"
                                         << "new"
                                         << "new" << int(PasswordChange::WrongOld);
    }
}

void TestShellLogic::passwordChange() {
    QFETCH(bool, admin);
    QFETCH(QString, oldTyped);
    QFETCH(QString, newTyped);
    QFETCH(QString, confirmation);
    QFETCH(int, outcome);
    // OTHER keeps a plain "old" and must not change. ME holds a hashed old and the counter a plain
    // one, so verify is expected to accept both stored forms.
    const qint64 other = addUser("OTHER", "old");
    const qint64 user = addUser("ME", password::hash("old"));
    const qint64 service = addService(db(), addDept(db(), "General"), "Consultation");
    const qint64 counter = addCounter(db(), service, "Desk", "Desk", "desk", "old"); // stored as typed
    // The change functions act on the user and counter named by these run values.
    station().values().loginUserId = int(user);
    station().values().counterId = qint32(counter);

    auto result = admin ? changeAdminPassword(station(), oldTyped, newTyped, confirmation)
                        : changeCounterPassword(station(), oldTyped, newTyped, confirmation);
    QVERIFY2(result.ok(), qPrintable(result.error()));
    QCOMPARE(int(*result), outcome);
    const QString now = admin ? stored("select password from tbluser where userAuto = ?", user)
                              : stored("select pass from tblCounter where cntAuto = ?", counter);
    if (outcome == int(PasswordChange::Changed)) {
        QVERIFY(password::isHash(now));
        QVERIFY(password::verify(newTyped, now));
    } else {
        QVERIFY(password::verify("old", now));
        QVERIFY(!password::verify(newTyped, now));
    }
    // Nobody else's password moves.
    QCOMPARE(stored("select password from tbluser where userAuto = ?", other), QString("old"));
}

// With nothing stored, loadRunValues chooses the inserted KU6 theme and speed 30. A stored theme
// name with no matching row gives theme 0, and a stored speed of 45 is taken as is.
void TestShellLogic::runValuesAtStart() {
    const qint64 ku6 = *db().insert("tbltheme", "themeauto", {{"themename", "KU6"}});
    // v is a reference, so after each call it shows what loadRunValues wrote.
    StationValues& v = station().values();
    stationstart::loadRunValues(station());
    QCOMPARE(qint64(v.currentThemeId), ku6);
    QCOMPARE(v.scrollSpeed, 30);
    station().settings().save(keys::ThemeAtStart, "missing");
    station().settings().save(keys::ScrollSpeed, "45");
    stationstart::loadRunValues(station());
    QCOMPARE(v.currentThemeId, qint32(0));
    QCOMPARE(v.scrollSpeed, 45);
}

void TestShellLogic::announcerStartedWithoutWaiting() {
    // With no parlowen-voice program in the home folder, the start reports failure.
    QVERIFY(!stationstart::startAnnouncer(m_ts->home()));
    const QString dir = m_ts->home() + "/";
    QFile voice(dir + "parlowen-voice");
    QVERIFY(voice.open(QIODevice::WriteOnly));
    // The announcer runs until the test releases it; the start must return while it still runs.
    voice.write("#!/bin/sh\ntouch started\ni=0\n"
                "while [ ! -e release ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n"
                "touch done\n");
    voice.close();
    // The script must be executable by its owner, or it cannot be started.
    voice.setPermissions(voice.permissions() | QFileDevice::ExeOwner);
    QVERIFY(stationstart::startAnnouncer(m_ts->home()));
    // Checked right after the start returns: no done file yet shows the start did not wait for the
    // script to finish.
    QVERIFY(!QFile::exists(dir + "done"));
    // QTRY_VERIFY polls, because the script may not have reached its first line yet.
    QTRY_VERIFY(QFile::exists(dir + "started")); // started in the program folder
    // Creating release ends the script's loop so it writes done. Without it, the loop gives up
    // after 200 rounds of 0.05 s, about 10 seconds.
    QFile release(dir + "release");
    QVERIFY(release.open(QIODevice::WriteOnly));
    release.close();
    QTRY_VERIFY(QFile::exists(dir + "done"));
}

PARLOWEN_TEST_MAIN(TestShellLogic)
#include "tst_shelllogic.moc"
