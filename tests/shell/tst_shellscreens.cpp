/*
 * GUI tests that drive the shell from start-up through the splash, log-in, connection dialog,
 * counter screen and main window, checking captions, focus, messages, saved settings and database
 * rows. Before each test, init() builds a fresh TestStation with one administrator, one service
 * and three counters (two listed at log-in, one closed) and a Shell with no splash delay.
 * cleanup() removes the shell first, then the windows, then the station. Tests find controls by
 * object name through child(), sign in through signIn() and read results from the shell's
 * accessors, the station's values and settings, and the RecordingPrompt, which keeps the messages
 * shown and hands out queued yes/no answers. Menu and screen tests build a main window directly
 * with newMain() instead of signing in.
 */
#include "common/testsupport.h"

#include "core/password.h"
#include "core/ui/frmsql.h"
#include "shell/ui/frmcountersignedin.h"
#include "shell/ui/frmlogin.h"
#include "shell/ui/frmmain.h"
#include "shell/ui/frmsplash.h"
#include "shell/ui/shell.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

namespace {

// Searches screen and all its descendants for a control with this object name and type. When
// screen is null or nothing matches, it returns null and logs the name, so a renamed control shows
// up in the test log next to the failure.
template <typename T> T* child(QWidget* screen, const char* name) {
    T* found = screen ? screen->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!found)
        qWarning("control %s not found", name);
    return found;
}

// Screenshots for a person to look at, when PARLOWEN_SHOTS names a folder.
void shoot(QWidget* w, const QString& name) {
    // Nothing is written when the variable is unset or empty, or when w is null; otherwise "about"
    // becomes about.png in that folder.
    const QString dir = qEnvironmentVariable("PARLOWEN_SHOTS");
    if (!dir.isEmpty() && w)
        w->grab().save(QDir(dir).filePath(name + ".png"));
}

} // namespace

// Qt Test runs each private slot as a test, calls init() before and cleanup() after every one, and
// runs a slot with a matching "_data" slot once per row that slot adds.
class TestShellScreens : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void splashOpensLoginAfterTwoSeconds();
    void missingPathFileThenSqlSettings();
    void missingDatabaseSaidThenSqlSettings();
    void loginHeightFollowsRole();
    void loginControlsAndOptions();
    void enterKeyChain();
    void adminLogin_data();
    void adminLogin();
    void rememberedAccountRestored_data();
    void rememberedAccountRestored();
    void memorizeUntickedClearsNameAndPassword();
    void rememberedCounterNoLongerActive();
    void autoLogin_data();
    void autoLogin();
    void wrongPasswords_data();
    void wrongPasswords();
    void plainPasswordUpgradedAtLogin();
    void databaseErrorOpensSqlSettings();
    void loginAfterConnectionPutRight_data();
    void loginAfterConnectionPutRight();
    void counterPasswordChange();

    void menuTree_data();
    void menuTree();
    void toolBar();
    void registeredScreensOpenOnce();
    void kioskWindowMode_data();
    void kioskWindowMode();
    void mainWindowLoad();
    void enableScrollAndNews();
    void userList();
    void adminPasswordChange();
    void exitRules_data();
    void exitRules();
    void closeBox();

private:
    // These forward to the station built in init(), so they are only valid between init() and
    // cleanup().
    Database& db() { return m_ts->db(); }
    Station& station() { return m_ts->station(); }
    RecordingPrompt& prompt() { return m_ts->prompt(); }
    Settings& settings() { return station().settings(); }
    // Starts the program and waits for the log-in screen, without the start-up delay.
    frmLogin* startToLogin();
    // Fills the form and clicks Login without waiting; the caller reads the outcome from the
    // shell, the station and the prompt right afterwards.
    void signIn(bool counter, const QString& user, const QString& pass, bool memorize, const QString& counterName = {});
    // Builds, shows and loads a main window on the fixture station with no log-in; the caller owns
    // it and it goes when the pointer goes.
    std::unique_ptr<frmMain> newMain();

    // Owns the station and its database; it is reset last in cleanup() because the shell and its
    // windows use the station.
    std::unique_ptr<TestStation> m_ts;
    // Built on station(), so it must be destroyed before m_ts.
    std::unique_ptr<Shell> m_shell;
    // Key of Counter 1, used to check which counter a counter log-in chose; m_service is the key
    // of the only service every counter belongs to.
    qint64 m_counter1 = 0;
    qint64 m_service = 0;
};

void TestShellScreens::init() {
    // A new station for each test, so settings and rows written by one test never reach the next.
    m_ts = std::make_unique<TestStation>();
    // Hashing is slow on purpose; the fixture's hashes are made once.
    static const QString admin1 = password::hash("admin");
    static const QString pin = password::hash("1234");
    // The name is stored in capitals; adminLogin checks that typing it in lower case also signs
    // in.
    auto admin =
        db().insert("tbluser", "userAuto", {{"username", "ADMIN"}, {"password", admin1}, {"usertype", "Admin"}});
    QVERIFY(admin.ok());
    m_service = addService(db(), addDept(db(), "General"), "Consultation", "A");
    // Counter 1 and Counter 2 share the PIN "1234" and are the two entries the log-in's counter
    // list shows later.
    m_counter1 = addCounter(db(), m_service, "Counter 1", "Room 1", "room1", pin);
    addCounter(db(), m_service, "Counter 2", "Room 2", "room2", pin);
    // Only this call passes the trailing 0, and this desk never appears in the log-in's counter
    // list.
    addCounter(db(), m_service, "Closed Desk", "Closed", "closed", pin, 0);
    m_shell = std::make_unique<Shell>(station());
    // With no delay, start() goes straight to the log-in; splashOpensLoginAfterTwoSeconds builds
    // its own Shell to keep the 2000 ms default.
    m_shell->setSplashDelay(0);
}

void TestShellScreens::cleanup() {
    // The shell goes first so the windows it owns close while the station they use still exists.
    m_shell.reset();
    QApplication::closeAllWindows();
    // Windows owned by another widget (screens of the main window, drop-down popups) go with their owner;
    // deleting such a popup first would leave its drop-down pointing at nothing.
    QList<QPointer<QWidget>> windows;
    // Only windows without a parent are collected; owned windows are deleted along with their
    // owner.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->parentWidget())
            windows << w;
    }
    // QPointer turns null if an earlier delete in this loop already took that window along, and
    // deleting a null pointer does nothing.
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
    // The station goes last, after every window that could still read from it.
    m_ts.reset();
}

frmLogin* TestShellScreens::startToLogin() {
    m_shell->start();
    // Polls for up to 5000 ms. qFatal is used because QVERIFY returns void and cannot be used in a
    // function that returns a pointer; it stops the whole run.
    if (!QTest::qWaitFor([&]() { return m_shell->login() && m_shell->login()->isVisible(); }, 5000))
        qFatal("The log-in screen did not open");
    return m_shell->login();
}

void TestShellScreens::signIn(bool counter, const QString& user, const QString& pass, bool memorize,
                              const QString& counterName) {
    frmLogin* login = m_shell->login();
    QVERIFY(login);
    // The role is set first, because the counter list appears only for the counter role.
    child<QRadioButton>(login, counter ? "optCounter" : "optAdmin")->click();
    if (counter) {
        auto* list = child<QComboBox>(login, "cmbCounter");
        // findText gives -1 for a name not in the list, which leaves the list with no selection
        // rather than picking another counter.
        list->setCurrentIndex(list->findText(counterName));
    }
    child<QLineEdit>(login, "txtUser")->setText(user);
    child<QLineEdit>(login, "txtPass")->setText(pass);
    child<QCheckBox>(login, "chkRem")->setChecked(memorize);
    // Command1 is the "Login" button, as loginControlsAndOptions checks.
    child<QPushButton>(login, "Command1")->click();
}

std::unique_ptr<frmMain> TestShellScreens::newMain() {
    auto main = std::make_unique<frmMain>(station());
    main->show();
    main->load();
    return main;
}

void TestShellScreens::splashOpensLoginAfterTwoSeconds() {
    // A local Shell with no setSplashDelay call, so the splash keeps its 2000 ms wait.
    Shell shell(station());
    shell.start();
    frmSplash* splash = shell.splash();
    QVERIFY(splash && splash->isVisible());
    QCOMPARE(splash->delay(), 2000);
    QVERIFY(splash->isWaiting());
    QVERIFY(child<QLabel>(splash, "lblVersion")->text().contains(QStringLiteral(PARLOWEN_VERSION)));
    // While the splash waits, the log-in has not been built yet.
    QVERIFY(!shell.login());
    QVERIFY(prompt().shown.isEmpty()); // path.txt was read without complaint

    // The 2-second timer goes off.
    emit splash->timeUp();
    QVERIFY(shell.login() && shell.login()->isVisible());
    QCOMPARE(shell.login()->windowTitle(), QString("Login Here"));
    // The splash goes only once the event loop runs, so its absence is polled for.
    QTRY_VERIFY(!shell.splash());
}

void TestShellScreens::missingPathFileThenSqlSettings() {
    // With both path.txt and the connection gone, the station starts with nothing to connect to.
    QFile::remove(m_ts->home() + "/path.txt");
    station().connection() = ConnectionInfo{};
    startToLogin();
    // value(0) yields an empty entry when nothing was shown, so the compare fails instead of
    // reading past the end.
    QCOMPARE(prompt().shown.value(0).text, QString("File not found[Check the path.txt file]"));
    QCOMPARE(prompt().shown.value(0).title, QString("Check the path.txt file"));
    // The log-in's connection fails and the connection dialog offers the fix.
    QVERIFY(m_shell->sqlSettings() && m_shell->sqlSettings()->isVisible());
    QCOMPARE(m_shell->sqlSettings()->windowTitle(), QString("SQL Settings"));
}

void TestShellScreens::missingDatabaseSaidThenSqlSettings() {
    // The database named in path.txt is gone: the station says which and how it is made, then offers the
    // connection dialog; nothing is created in its place.
    m_ts->writePathFile("sqlite;;;;gone.db\n");
    startToLogin();
    const QString expected =
        QString("The database file %1 does not exist; 'parlowenctl init' creates it").arg(m_ts->home() + "/gone.db");
    // On failure, every recorded message is printed joined with '|'.
    QVERIFY2(prompt().texts().contains(expected), qPrintable(prompt().texts().join('|')));
    QVERIFY(m_shell->sqlSettings() && m_shell->sqlSettings()->isVisible());
    // Nothing is created in place of the missing file.
    QVERIFY(!QFile::exists(m_ts->home() + "/gone.db"));
}

void TestShellScreens::loginHeightFollowsRole() {
    frmLogin* login = startToLogin();
    child<QRadioButton>(login, "optAdmin")->click();
    // The administrator layout is the baseline; the counter role adds the counter row, and
    // switching back must give exactly the same height again.
    const int adminHeight = login->height();
    child<QRadioButton>(login, "optCounter")->click();
    QVERIFY(login->height() > adminHeight);
    child<QRadioButton>(login, "optAdmin")->click();
    QCOMPARE(login->height(), adminHeight);
}

void TestShellScreens::loginControlsAndOptions() {
    frmLogin* login = startToLogin();
    QCOMPARE(child<QRadioButton>(login, "optAdmin")->text(), QString("Admin"));
    QCOMPARE(child<QRadioButton>(login, "optCounter")->text(), QString("Counter"));
    QCOMPARE(child<QLabel>(login, "Label1")->text(), QString("Select Counter"));
    QCOMPARE(child<QCheckBox>(login, "chkRem")->text(), QString("Memorize "));
    QCOMPARE(child<QPushButton>(login, "Command1")->text(), QString("Login"));
    QCOMPARE(child<QPushButton>(login, "Command2")->text(), QString("Exit"));
    // The form opens in administrator mode with the counter list and its label hidden.
    QVERIFY(child<QRadioButton>(login, "optAdmin")->isChecked());
    auto* list = child<QComboBox>(login, "cmbCounter");
    QVERIFY(!list->isVisible());
    QVERIFY(!child<QLabel>(login, "Label1")->isVisible());

    child<QRadioButton>(login, "optCounter")->click();
    QVERIFY(list->isVisible());
    QVERIFY(child<QLabel>(login, "Label1")->isVisible());
    // The closed desk is left out, so two entries are shown.
    QCOMPARE(list->count(), 2); // active counters only
    QCOMPARE(list->itemText(0), QString("Counter 1"));
    QCOMPARE(list->itemText(1), QString("Counter 2"));

    child<QRadioButton>(login, "optAdmin")->click();
    QVERIFY(!list->isVisible());
    QVERIFY(!child<QLabel>(login, "Label1")->isVisible());

    // "Exit" ends the program.
    QSignalSpy ended(m_shell.get(), &Shell::ended);
    child<QPushButton>(login, "Command2")->click();
    QCOMPARE(ended.count(), 1);
}

void TestShellScreens::enterKeyChain() {
    frmLogin* login = startToLogin();
    // Keys go only to the active window, so the test waits until the log-in really has focus.
    login->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(login));
    child<QRadioButton>(login, "optCounter")->click();
    auto* list = child<QComboBox>(login, "cmbCounter");
    auto* user = child<QLineEdit>(login, "txtUser");
    auto* pass = child<QLineEdit>(login, "txtPass");
    // Picking the counter role moves focus to the counter list.
    QTRY_VERIFY(list->hasFocus());
    user->setText("room1");
    // Enter on the list moves focus to the user name and selects its text.
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY(user->hasFocus());
    QTRY_COMPARE(user->selectedText(), QString("room1")); // the text is selected on entry
    // Enter in the user name only moves focus on to the password.
    QTest::keyClick(user, Qt::Key_Return);
    QTRY_VERIFY(pass->hasFocus());
    QVERIFY(prompt().shown.isEmpty()); // Enter in the user name does not log in
    QTest::keyClicks(pass, "bad");
    // Enter in the password submits; "bad" fails with the counter-role message, which spells
    // "Username and Password" in capitals.
    QTest::keyClick(pass, Qt::Key_Return);
    QCOMPARE(prompt().texts(), QStringList({"Please enter a valid Username and Password"}));
}

// Both spellings must sign in, and v.loginUserName keeps the spelling as it was typed.
void TestShellScreens::adminLogin_data() {
    QTest::addColumn<QString>("typedName");
    QTest::newRow("as stored") << "ADMIN";
    QTest::newRow("lower case") << "admin";
}

void TestShellScreens::adminLogin() {
    QFETCH(QString, typedName);
    // This theme and the copies setting are read back from the station values once the log-in has
    // applied the settings.
    const qint64 theme = *db().insert("tbltheme", "themeauto", {{"themename", "Black H"}});
    settings().save(keys::PrintCopies, "2");
    // The counter terminal is registered: "Call" stays usable after the administrator log-in, so the
    // administrator can work a counter from the terminal.
    QStringList steps;
    // The setup callback runs on the new main window and records whether "Call" is on at that
    // moment; a single entry in steps shows it ran once.
    m_shell->setMainSetup([&](frmMain& main) {
        // Registering the screen behind "Call" is what turns that action on.
        main.registerScreen("frmCall", [](QWidget*) { return new QWidget; });
        steps << (main.action("call")->isEnabled() ? "call on" : "call off");
    });
    startToLogin();
    signIn(false, typedName, "admin", false);
    QVERIFY(prompt().shown.isEmpty());
    frmMain* main = m_shell->mainWindow();
    QVERIFY(main && main->isVisible());
    QCOMPARE(main->windowTitle(), QString("Parlowen"));
    // The log-in goes only after the event loop runs, hence the polling.
    QTRY_VERIFY(!m_shell->login());
    const StationValues& v = station().values();
    QVERIFY(v.isAdmin);
    QCOMPARE(v.loginUserName, typedName);
    QVERIFY(v.loginUserId > 0);
    // The station settings were applied after the log-in, and "Call" is on.
    QCOMPARE(v.printCopies, 2);
    QCOMPARE(qint64(v.currentThemeId), theme);
    QVERIFY(main->action("call")->isEnabled());
    QCOMPARE(steps, QStringList({"call on"}));
    shoot(main, "main-window");
}

void TestShellScreens::rememberedAccountRestored_data() {
    QTest::addColumn<bool>("counter");
    QTest::newRow("administrator") << false;
    QTest::newRow("counter") << true;
}

void TestShellScreens::rememberedAccountRestored() {
    QFETCH(bool, counter);
    startToLogin();
    if (counter)
        signIn(true, "room1", "1234", true, "Counter 1");
    else
        signIn(false, "admin", "admin", true);
    QVERIFY(prompt().shown.isEmpty());
    if (counter) {
        // A counter log-in shows the signed-in screen instead of the main window.
        QWidget* placeholder = m_shell->counterScreen();
        QVERIFY(placeholder && placeholder->isVisible());
        QVERIFY(!m_shell->mainWindow());
        QCOMPARE(child<QLabel>(placeholder, "lblCounter")->text(), QString("Counter 1 is signed in"));
        QCOMPARE(qint64(station().values().counterId), m_counter1);
        QCOMPARE(qint64(station().values().counterServiceId), m_service);
        QVERIFY(!station().values().isAdmin);
        shoot(placeholder, "counter-signed-in");
    }

    // The next start of the program on this station.
    m_shell.reset();
    m_shell = std::make_unique<Shell>(station());
    m_shell->setSplashDelay(0);
    frmLogin* login = startToLogin();
    // With "Memorize" ticked last time, the form opens with role, name, password and counter
    // filled in.
    QVERIFY(child<QCheckBox>(login, "chkRem")->isChecked());
    QCOMPARE(child<QLineEdit>(login, "txtUser")->text(), QString(counter ? "room1" : "admin"));
    QCOMPARE(child<QLineEdit>(login, "txtPass")->text(), QString(counter ? "1234" : "admin"));
    QCOMPARE(child<QRadioButton>(login, "optCounter")->isChecked(), counter);
    QCOMPARE(child<QRadioButton>(login, "optAdmin")->isChecked(), !counter);
    QCOMPARE(child<QComboBox>(login, "cmbCounter")->isVisible(), counter);
    if (counter)
        QCOMPARE(child<QComboBox>(login, "cmbCounter")->currentText(), QString("Counter 1"));
    shoot(login, counter ? "login-counter" : "login-admin");
}

void TestShellScreens::memorizeUntickedClearsNameAndPassword() {
    startToLogin();
    signIn(false, "admin", "admin", true);
    // The first log-in ticked "Memorize", so the name was saved.
    QCOMPARE(settings().get(keys::LoginName), QString("admin"));
    m_shell.reset();
    m_shell = std::make_unique<Shell>(station());
    m_shell->setSplashDelay(0);
    startToLogin();
    signIn(false, "admin", "admin", false);
    QVERIFY(m_shell->mainWindow());
    // After the second log-in with the box unticked, the flag is stored as "1" but the saved name
    // and password are emptied.
    QCOMPARE(settings().get(keys::LoginRemember), QString("1"));
    QCOMPARE(settings().get(keys::LoginName), QString());
    QCOMPARE(settings().get(keys::LoginPassword), QString());
}

void TestShellScreens::rememberedCounterNoLongerActive() {
    // The operator of Counter 1 also works the closed desk with the same name and password.
    QVERIFY(db().exec("update tblCounter set username = 'room1' where contName = 'Closed Desk'").ok());
    // Saved values for an automatic counter log-in to "Closed Desk".
    settings().save(keys::DisplayAuto, "1");
    settings().save(keys::LoginRemember, "1");
    settings().save(keys::LoginType, "optCounter");
    settings().save(keys::LoginName, "room1");
    settings().save(keys::LoginPassword, "1234");
    settings().save(keys::LoginCounter, "Closed Desk");
    frmLogin* login = startToLogin();
    // The automatic log-in does not fall back to another counter of the list.
    QCOMPARE(child<QComboBox>(login, "cmbCounter")->currentText(), QString());
    QCOMPARE(prompt().texts(), QStringList({"Please enter a valid Username and Password"}));
    QVERIFY(!m_shell->counterScreen());
    QVERIFY(login->isVisible());
    QCOMPARE(station().values().counterId, qint32(0));
}

void TestShellScreens::autoLogin_data() {
    QTest::addColumn<bool>("remembered");
    QTest::newRow("remembered administrator") << true;
    QTest::newRow("nothing remembered") << false;
}

void TestShellScreens::autoLogin() {
    QFETCH(bool, remembered);
    *db().insert("tbltheme", "themeauto", {{"themename", "KU6"}});
    // Asks for an automatic log-in from the saved values; in the row with nothing remembered, the
    // saved name is empty and the log-in fails.
    settings().save(keys::DisplayAuto, "1");
    if (remembered) {
        settings().save(keys::LoginRemember, "1");
        settings().save(keys::LoginType, "optAdmin");
        settings().save(keys::LoginName, "admin");
        settings().save(keys::LoginPassword, "admin");
    }
    int displayStarts = 0;
    QStringList order;
    m_shell->setMainSetup([&](frmMain& main) {
        // Stands in for the display action: it counts starts and marks the display as running,
        // which is why the action's caption then reads "Stop Display".
        main.setActionHandler("display", [&]() {
            ++displayStarts;
            order << "display";
            main.setDisplayRunning(true);
        });
        // Records when the settings are saved, so the test can check they are saved after the
        // display starts.
        main.setSettingsSaver([&]() { order << "settings saved"; });
    });
    // start() is called directly, since an automatic log-in may close the log-in screen before
    // startToLogin could wait for it.
    m_shell->start();
    // Waits until either the main window exists or a message has been shown, whichever outcome the
    // row expects.
    QTRY_VERIFY(m_shell->mainWindow() || !prompt().shown.isEmpty());
    if (remembered) {
        QVERIFY(prompt().shown.isEmpty());
        QVERIFY(m_shell->mainWindow()->isVisible());
        QCOMPARE(displayStarts, 1);
        QCOMPARE(m_shell->mainWindow()->action("display")->text(), QString("Stop Display"));
        QCOMPARE(order, QStringList({"display", "settings saved"}));
    } else {
        // A failed administrator log-in uses the lower-case wording of the message.
        QCOMPARE(prompt().texts(), QStringList({"Please enter a valid username and password"}));
        QVERIFY(!m_shell->mainWindow());
        QVERIFY(m_shell->login()->isVisible());
        QCOMPARE(displayStarts, 0);
    }
    QTRY_VERIFY(!m_shell->splash());
}

void TestShellScreens::wrongPasswords_data() {
    QTest::addColumn<bool>("counter");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("message");
    // Administrator failures use the lower-case message and counter failures the capitalised one.
    QTest::newRow("admin password") << false << "admin"
                                    << "nimda"
                                    << "Please enter a valid username and password";
    QTest::newRow("admin unknown") << false << "root"
                                   << "admin"
                                   << "Please enter a valid username and password";
    QTest::newRow("admin empty") << false << ""
                                 << ""
                                 << "Please enter a valid username and password";
    QTest::newRow("counter password") << true << "room1"
                                      << "0000"
                                      << "Please enter a valid Username and Password";
    // Counter 2's valid credentials are refused with Counter 1 selected, so the name and PIN must
    // belong to the chosen counter.
    QTest::newRow("counter of another") << true << "room2"
                                        << "1234"
                                        << "Please enter a valid Username and Password";
}

void TestShellScreens::wrongPasswords() {
    QFETCH(bool, counter);
    QFETCH(QString, user);
    QFETCH(QString, pass);
    QFETCH(QString, message);
    startToLogin();
    // "Memorize" is ticked on purpose: a failed log-in must still leave the remember flag at "0".
    signIn(counter, user, pass, true, "Counter 1");
    QCOMPARE(prompt().texts(), QStringList({message}));
    QVERIFY(m_shell->login()->isVisible());
    QVERIFY(!m_shell->mainWindow());
    QVERIFY(!m_shell->counterScreen());
    QCOMPARE(settings().get(keys::LoginRemember), QString("0")); // nothing remembered
}

void TestShellScreens::plainPasswordUpgradedAtLogin() {
    const qint64 key =
        *db().insert("tbluser", "userAuto", {{"username", "CLERK"}, {"password", "typed"}, {"usertype", "User"}});
    startToLogin();
    // The lower-case name finds "CLERK", and the plain-text password is accepted.
    signIn(false, "clerk", "typed", false);
    QVERIFY(m_shell->mainWindow());
    // After the log-in, the row holds a hash that still verifies the typed password.
    const QString stored = (*db().first("select password from tbluser where userAuto = ?", {key}))->text(0);
    QVERIFY(password::isHash(stored));
    QVERIFY(password::verify("typed", stored));
}

void TestShellScreens::databaseErrorOpensSqlSettings() {
    frmLogin* login = startToLogin();
    // Dropping the user table makes the lookup at log-in fail with a database error instead of a
    // wrong password.
    QVERIFY(db().exec("drop table tbluser").ok());
    signIn(false, "admin", "admin", false);
    // A database failure opens the connection dialog and shows no message; the log-in stays open
    // behind it.
    QVERIFY(prompt().shown.isEmpty()); // no message, the dialog instead
    QVERIFY(m_shell->sqlSettings() && m_shell->sqlSettings()->isVisible());
    QVERIFY(login->isVisible());
    QVERIFY(!m_shell->mainWindow());
}

void TestShellScreens::loginAfterConnectionPutRight_data() {
    QTest::addColumn<bool>("counter");
    QTest::newRow("administrator") << false;
    QTest::newRow("counter") << true;
}

void TestShellScreens::loginAfterConnectionPutRight() {
    QFETCH(bool, counter);
    // A station started without path.txt has no connection when the log-in opens.
    QFile::remove(m_ts->home() + "/path.txt");
    // A separate station with its own empty settings folder and its own prompt, so nothing from
    // the fixture's station carries over.
    QTemporaryDir settingsDir;
    Station fresh(m_ts->home(), settingsDir.path());
    fresh.setPrompt(std::make_unique<RecordingPrompt>());
    Shell shell(fresh);
    shell.setSplashDelay(0);
    shell.start();
    QTRY_VERIFY(shell.login() && shell.login()->isVisible());
    // No path.txt means no database was opened when the log-in appeared.
    QVERIFY(!fresh.db());
    QVERIFY(shell.sqlSettings() && shell.sqlSettings()->isVisible());
    frmLogin* login = shell.login();
    if (counter) {
        child<QRadioButton>(login, "optCounter")->click();
        // With no database, the counter list is empty.
        QCOMPARE(child<QComboBox>(login, "cmbCounter")->count(), 0);
    }

    // The connection is put right in "SQL Settings" and saved; then "Login".
    fresh.connection() = station().connection();
    fresh.connectionValuesEdited();
    child<QLineEdit>(login, "txtUser")->setText(counter ? "room1" : "admin");
    child<QLineEdit>(login, "txtPass")->setText(counter ? "1234" : "admin");
    // This first click connects. For the administrator it also signs in; for a counter it only
    // fills the list.
    child<QPushButton>(login, "Command1")->click();
    QVERIFY(fresh.db());
    if (!counter) {
        QVERIFY(shell.mainWindow() && shell.mainWindow()->isVisible());
        return;
    }
    // The counter list is filled now; no counter is taken for the operator.
    auto* list = child<QComboBox>(login, "cmbCounter");
    QCOMPARE(list->count(), 2);
    // Index -1: no counter is picked for the operator, so nothing signs in yet.
    QCOMPARE(list->currentIndex(), -1);
    QVERIFY(!shell.counterScreen());
    // Choosing Counter 1 and clicking again signs it in.
    list->setCurrentIndex(0);
    child<QPushButton>(login, "Command1")->click();
    QVERIFY(shell.counterScreen());
    QCOMPARE(qint64(fresh.values().counterId), m_counter1);
}

void TestShellScreens::counterPasswordChange() {
    startToLogin();
    signIn(true, "room1", "1234", false, "Counter 1");
    QWidget* placeholder = m_shell->counterScreen();
    QVERIFY(placeholder);
    child<QPushButton>(placeholder, "cmdChPass")->click();
    // The password screen is a child of the signed-in screen and is found by its object name.
    QWidget* screen = placeholder->findChild<QWidget*>("frmChPass");
    QVERIFY(screen && screen->isVisible());
    QCOMPARE(screen->windowTitle(), QString("Change Password"));
    // The wrong old PIN is rejected first; then Enter in the confirm field submits just as the
    // button does.
    child<QLineEdit>(screen, "txtOld")->setText("9999");
    child<QLineEdit>(screen, "Text1")->setText("5678");
    child<QLineEdit>(screen, "Text2")->setText("5678");
    child<QPushButton>(screen, "Command1")->click();
    QCOMPARE(prompt().last(), QString("Please enter a valid old password"));
    child<QLineEdit>(screen, "txtOld")->setText("1234");
    QTest::keyClick(child<QLineEdit>(screen, "Text2"), Qt::Key_Return);
    QCOMPARE(prompt().last(), QString("Password Changed "));
    // On success the screen hides, and the row holds a hash of the new PIN.
    QVERIFY(!screen->isVisible());
    const QString stored = (*db().first("select pass from tblCounter where cntAuto = ?", {m_counter1}))->text(0);
    QVERIFY(password::verify("5678", stored));

    // "Close" of the counter's screen ends the program.
    QSignalSpy ended(m_shell.get(), &Shell::ended);
    // Closing the signed-in screen ends the program.
    child<QPushButton>(placeholder, "cmdClose")->click();
    QCOMPARE(ended.count(), 1);
}

void TestShellScreens::menuTree_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("menuCaption");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("captions");
    // Turns "a|b|c" into a list of names or captions.
    auto list = [](const char* text) { return QString::fromLatin1(text).split(QLatin1Char('|')); };
    QTest::newRow("File") << "File"
                          << "File"
                          << list("deptLst|Servlst|Counter|servStartNo|thmLst|scrollnews|Videolst|compdet|sendto|Exit")
                          << list("Department List|Service List|Manage Counter|Service Start No.|Theme List|"
                                  "Scroll News|Video List|Company Details|Send to Excel|Exit");
    QTest::newRow("Modules") << "modules"
                             << "Modules" << list("printTicket|bulk|call|settings|display|startNews|bkup|connect")
                             << list("Print Ticket|Bulk Printing|Call|Settings|Start Display|Start/Stop News|"
                                     "Backup & Restore|Connection");
    QTest::newRow("User Manage") << "usermanage"
                                 << "User Manage" << list("userLst|chPass") << list("User List|Change Password");
    QTest::newRow("Clear Data") << "clearData"
                                << "Clear Data" << list("clrTickData|ClrCall")
                                << list("Clear Ticket Data|Clear Call Data");
    QTest::newRow("Reports") << "Reports"
                             << "Reports" << list("deptBased|servBase|cntBased|pendRep|stats")
                             << list("Department Based|Service Based|Counter Based|Pending Report|Statistics");
    QTest::newRow("About") << "About"
                           << "About" << list("abtQ") << list("About Parlowen");
}

void TestShellScreens::menuTree() {
    QFETCH(QString, menu);
    QFETCH(QString, menuCaption);
    QFETCH(QStringList, items);
    QFETCH(QStringList, captions);
    auto main = newMain();
    // Menus are found by object name, which may differ from the title, e.g. "modules" titled
    // "Modules".
    QMenu* m = main->menuBar()->findChild<QMenu*>(menu);
    QVERIFY(m);
    QCOMPARE(m->title(), menuCaption);
    QStringList names;
    QStringList texts;
    // The caption as it shows: "&&" stands for one "&", a single "&" marks the underlined key.
    const auto shown = [](QString text) {
        // Each "&&" is parked as one placeholder character, the lone '&' markers are removed, then
        // the placeholder turns back into '&'; "&File" gives "File" and "Backup && Restore" gives
        // "Backup & Restore".
        return text.replace("&&", QChar(0xE000)).remove('&').replace(QChar(0xE000), "&");
    };
    for (QAction* a : m->actions()) {
        names << a->objectName();
        texts << shown(a->text());
    }
    QCOMPARE(names, items);
    QCOMPARE(texts, captions);
    // Built here: the connection dialog, the station settings, users, the password change, the about box, the
    // exit and the news switch.
    const QStringList live = {"connect", "settings", "userLst", "chPass", "abtQ", "Exit", "startNews"};
    // Each item is on exactly when it is in live; every other item stays off until its screen is
    // registered.
    for (QAction* a : m->actions())
        QVERIFY2(a->isEnabled() == live.contains(a->objectName()), qPrintable(a->objectName()));
    QCOMPARE(main->action("display")->shortcut(), QKeySequence("Ctrl+D"));
    QCOMPARE(main->action("startNews")->shortcut(), QKeySequence("Ctrl+N"));
}

void TestShellScreens::toolBar() {
    auto main = newMain();
    // Expected left-to-right order of the tool bar buttons.
    const QList<QPair<const char*, const char*>> buttons = {
        {"Command1", "Print Ticket"}, {"Command2", "Add Scroll"}, {"Command3", "Transfer App"}, {"Command4", "Call"}};
    int lastX = -1;
    for (const auto& [name, caption] : buttons) {
        auto* b = child<QPushButton>(main.get(), name);
        QVERIFY(b);
        QCOMPARE(b->text(), QString(caption));
        // No screens are registered in a bare main window, so each button starts disabled.
        QVERIFY(!b->isEnabled()); // their screens are not registered
        // Each button must lie strictly to the right of the one before it.
        QVERIFY(b->x() > lastX);
        lastX = b->x();
    }
    auto* scroll = child<QCheckBox>(main.get(), "chkStart");
    QCOMPARE(scroll->text(), QString("Enable Scroll"));
    // The "Enable Scroll" box sits between the first and second buttons.
    QVERIFY(scroll->x() > child<QPushButton>(main.get(), "Command1")->x());
    QVERIFY(scroll->x() < child<QPushButton>(main.get(), "Command2")->x());
    auto* voice = child<QComboBox>(main.get(), "cmbVoice");
    // The voice list lies right of the last button and starts empty.
    QVERIFY(voice->x() > lastX);
    QCOMPARE(voice->count(), 0);
}

void TestShellScreens::registeredScreensOpenOnce() {
    auto main = newMain();
    int built = 0;
    // Counts builds, so the test can tell reuse from rebuilding.
    main->registerScreen("frmDeptLst", [&](QWidget* parent) {
        ++built;
        auto* w = new QWidget(parent);
        w->setObjectName("frmDeptLst");
        return w;
    });
    // frmServNo is registered, yet "Service Start No." stays off; frmScroll turns on both "Scroll
    // News" and the "Add Scroll" button.
    main->registerScreen("frmServNo", [&](QWidget*) { return new QWidget; });
    main->registerScreen("frmScroll", [&](QWidget*) { return new QWidget; });
    QVERIFY(main->action("deptLst")->isEnabled());
    QVERIFY(!main->action("servStartNo")->isEnabled()); // always off
    QVERIFY(main->action("scrollnews")->isEnabled());
    QVERIFY(child<QPushButton>(main.get(), "Command2")->isEnabled()); // the same screen from the tool bar

    main->action("deptLst")->trigger();
    QWidget* first = main->openedScreen("frmDeptLst");
    QVERIFY(first && first->isVisible() && first->isWindow());
    // Triggering again on a minimised screen restores the same window without building a second
    // one.
    first->showMinimized();
    main->action("deptLst")->trigger();
    QCOMPARE(built, 1);
    QCOMPARE(main->openedScreen("frmDeptLst"), first);
    QVERIFY(!first->isMinimized());
    first->close();
    // A closed screen is forgotten once its close has been handled, so the next trigger builds it
    // again and built reaches 2.
    QTRY_VERIFY(!main->openedScreen("frmDeptLst"));
    main->action("deptLst")->trigger();
    QCOMPARE(built, 2);

    // Built-in screens: the user list, the password change, the settings, the connection dialog and the about box.
    const QList<QPair<const char*, const char*>> builtIn = {{"userLst", "User List"},
                                                            {"settings", "Settings"},
                                                            {"chPass", "Change Admin Password"},
                                                            {"connect", "SQL Settings"},
                                                            {"abtQ", "About Parlowen"}};
    for (const auto& [item, title] : builtIn) {
        main->action(item)->trigger();
        // screenOf gives the screen name behind an action; openedScreen looks up that screen.
        QWidget* screen = main->openedScreen(main->screenOf(item));
        QVERIFY2(screen && screen->isVisible(), item);
        QCOMPARE(screen->windowTitle(), QString(title));
    }
    shoot(main->openedScreen("frmAbout"), "about");
}

void TestShellScreens::kioskWindowMode_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("maximised");
    QTest::newRow("default") << "" << false;
    QTest::newRow("Normal") << "Normal" << false;
    QTest::newRow("Full Screen") << "Full Screen" << true;
}

void TestShellScreens::kioskWindowMode() {
    QFETCH(QString, mode);
    QFETCH(bool, maximised);
    // The default row saves nothing, so the window mode falls back to whatever the station has
    // when unset.
    if (!mode.isEmpty())
        settings().save(keys::TicketScreen, mode);
    auto main = newMain();
    main->registerScreen("frmTicket", [](QWidget*) { return new QWidget; });
    // Command1 opens frmTicket; only the "Full Screen" setting opens it maximised.
    child<QPushButton>(main.get(), "Command1")->click();
    QWidget* kiosk = main->openedScreen("frmTicket");
    QVERIFY(kiosk);
    QCOMPARE(kiosk->isMaximized(), maximised);
    // The menu item leaves the window as it is.
    kiosk->showNormal();
    main->action("printTicket")->trigger();
    QVERIFY(!kiosk->isMaximized());
}

void TestShellScreens::mainWindowLoad() {
    const qint64 ku6 = *db().insert("tbltheme", "themeauto", {{"themename", "KU6"}});
    settings().save(keys::ScrollSpeed, "55");
    settings().save(keys::ThemeScroll, "1");
    // Voice setting "2", while the voice list stays empty, leaves the list with no selection
    // (index -1).
    settings().save(keys::VoiceName, "2");
    // A script named parlowen-voice in the home folder that creates voice-ran. The check looks for
    // voice-ran in the home folder, so load() runs the script with the home folder as its working
    // directory.
    QFile voice(m_ts->home() + "/parlowen-voice");
    QVERIFY(voice.open(QIODevice::WriteOnly));
    voice.write("#!/bin/sh\ntouch voice-ran\n");
    voice.close();
    // The file must be executable for load() to run it.
    voice.setPermissions(voice.permissions() | QFileDevice::ExeOwner);
    QStringList news;
    frmMain main(station());
    main.setNewsHandler([&](bool on) { news << (on ? "on" : "off"); });
    main.show();
    main.load();
    QTRY_VERIFY(QFile::exists(m_ts->home() + "/voice-ran"));
    QCOMPARE(qint64(station().values().currentThemeId), ku6);
    QCOMPARE(station().values().scrollSpeed, 55);
    QVERIFY(child<QCheckBox>(&main, "chkStart")->isChecked());
    // Ticking the box during load() ran its handler once.
    QCOMPARE(news, QStringList({"on"})); // setting the box ran its own behaviour
    QCOMPARE(child<QComboBox>(&main, "cmbVoice")->currentIndex(), -1);
    QVERIFY(prompt().shown.isEmpty());
}

void TestShellScreens::enableScrollAndNews() {
    auto main = newMain();
    QStringList news;
    main->setNewsHandler([&](bool on) { news << (on ? "on" : "off"); });
    auto* box = child<QCheckBox>(main.get(), "chkStart");
    QVERIFY(!box->isChecked());
    // Clicking the box saves ThemeScroll "1" and switches news on.
    box->click();
    QCOMPARE(settings().get(keys::ThemeScroll), QString("1"));
    // Each "startNews" trigger flips the box, the saved setting and the news state together; the
    // handler therefore records on, off, on.
    main->action("startNews")->trigger();
    QVERIFY(!box->isChecked());
    QCOMPARE(settings().get(keys::ThemeScroll), QString("0"));
    main->action("startNews")->trigger();
    QCOMPARE(settings().get(keys::ThemeScroll), QString("1"));
    QCOMPARE(news, QStringList({"on", "off", "on"}));
}

void TestShellScreens::userList() {
    auto main = newMain();
    main->action("userLst")->trigger();
    QWidget* screen = main->openedScreen("frmUserLst");
    QVERIFY(screen);
    // The user list opens at the top-left corner.
    QCOMPARE(screen->pos(), QPoint(0, 0));
    auto* name = child<QLineEdit>(screen, "Text1");
    auto* pass = child<QLineEdit>(screen, "Text2");
    auto* type = child<QComboBox>(screen, "Combo1");
    auto* list = child<QListWidget>(screen, "lstUser");
    auto* add = child<QPushButton>(screen, "cmdAdd");
    auto* remove = child<QPushButton>(screen, "cmdDelete");
    QCOMPARE(add->text(), QString("&Add"));
    QCOMPARE(remove->text(), QString("&Delete"));
    QCOMPARE(child<QPushButton>(screen, "cmdClose")->text(), QString("&Close"));
    QCOMPARE(type->currentText(), QString("Admin"));
    QCOMPARE(type->count(), 2);
    QCOMPARE(type->itemText(1), QString("User"));
    // Only the administrator account exists at this point.
    QCOMPARE(list->count(), 1);

    add->click();
    // Clicking with every field empty refuses with this message, trailing spaces included.
    QCOMPARE(prompt().last(), QString("Enter all Details                "));
    // Blanks are no name either: such an account would sign on with an empty user name.
    name->setText("   ");
    prompt().clear();
    add->click();
    QCOMPARE(prompt().texts(), QStringList({"Enter all Details                "}));
    QCOMPARE(list->count(), 1);
    name->setText("clerk");
    pass->setText("pw");
    type->setCurrentIndex(1);
    add->click();
    QCOMPARE(list->count(), 2);
    // Names are stored in capitals and the fields are cleared after a successful add.
    QCOMPARE(list->item(1)->text(), QString("CLERK"));
    QVERIFY(name->text().isEmpty() && pass->text().isEmpty());
    // "Clerk" clashes with "CLERK", so duplicates are detected regardless of case.
    name->setText("Clerk");
    add->click();
    QCOMPARE(prompt().last(), QString("Existing User, select another Name"));
    QCOMPARE(list->count(), 2);
    shoot(screen, "user-list");

    // The new account signs on in lower case.
    QCOMPARE(db().first("select usertype from tbluser where username = 'CLERK'").value()->text(0), QString("User"));

    // No name chosen: the question is asked but nothing goes.
    prompt().clear();
    // With no user selected, the question is still asked but nothing is removed.
    remove->click();
    QCOMPARE(prompt().texts(), QStringList({"Do you want to Remove the Selected User"}));
    QCOMPARE(list->count(), 2);
    // Answered No: nothing goes.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    // The queued "no" answers the question, so ADMIN stays.
    prompt().answers.enqueue(false);
    remove->click();
    QCOMPARE(list->count(), 2);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    // No answer is queued this time and the user is removed, so an empty queue answers yes.
    remove->click();
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), QString("CLERK"));
    // A name chosen with the arrow keys is the one removed.
    name->setText("porter");
    add->click();
    QCOMPARE(list->count(), 2);
    list->setCurrentRow(0);
    // The Down key moves the selection from row 0 to PORTER, and the selected row is the one
    // removed.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->selectedItems().value(0)->text(), QString("PORTER"));
    remove->click();
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), QString("CLERK"));
    // The last account stays, and no question is asked.
    prompt().clear();
    // Only one account is left, so delete does nothing and asks nothing.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    remove->click();
    QVERIFY(prompt().shown.isEmpty());
    QCOMPARE(list->count(), 1);
}

void TestShellScreens::adminPasswordChange() {
    // No one signed in here, so the user id is set by hand; the screen changes the password of
    // that user.
    station().values().loginUserId =
        int(db().first("select userAuto from tbluser where username = 'ADMIN'").value()->number(0));
    auto main = newMain();
    main->action("chPass")->trigger();
    QWidget* screen = main->openedScreen("frmAdminPass");
    QVERIFY(screen);
    QCOMPARE(child<QPushButton>(screen, "Command1")->text(), QString("Chanage"));
    auto* old = child<QLineEdit>(screen, "txtOld");
    auto* fresh = child<QLineEdit>(screen, "Text1");
    auto* again = child<QLineEdit>(screen, "Text2");
    old->setText("admin");
    fresh->setText("new1");
    again->setText("new2");
    // Enter in the confirm field submits; "new1" and "new2" differ.
    QTest::keyClick(again, Qt::Key_Return);
    QCOMPARE(prompt().last(), QString("Passwords are not same"));
    again->setText("new1");
    old->setText("wrong");
    QTest::keyClick(again, Qt::Key_Return);
    QCOMPARE(prompt().last(), QString("Please enter a valid old password"));
    // After a wrong old password the screen stays open for another try.
    QVERIFY(screen->isVisible());
    old->setText("admin");
    child<QPushButton>(screen, "Command1")->click();
    QCOMPARE(prompt().last(), QString("Password Changed "));
    // After the change, the screen is forgotten once its close has been handled.
    QTRY_VERIFY(!main->openedScreen("frmAdminPass"));
    const QString stored = db().first("select password from tbluser where username = 'ADMIN'").value()->text(0);
    QVERIFY(password::isHash(stored));
    QVERIFY(password::verify("new1", stored));
}

void TestShellScreens::exitRules_data() {
    QTest::addColumn<bool>("displayRunning");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("ends");
    // The program ends only when no display runs and the answer is yes.
    QTest::newRow("yes") << false << true << true;
    QTest::newRow("no") << false << false << false;
    QTest::newRow("yes while the display runs") << true << true << false;
    QTest::newRow("no while the display runs") << true << false << false;
}

void TestShellScreens::exitRules() {
    QFETCH(bool, displayRunning);
    QFETCH(bool, answer);
    QFETCH(bool, ends);
    startToLogin();
    signIn(false, "admin", "admin", false);
    frmMain* main = m_shell->mainWindow();
    QVERIFY(main);
    // Sets the state that the exit question is checked against.
    main->setDisplayRunning(displayRunning);
    QCOMPARE(main->displayRunning(), displayRunning);
    prompt().clear();
    prompt().answers.enqueue(answer);
    QSignalSpy ended(m_shell.get(), &Shell::ended);
    main->action("Exit")->trigger();
    // The question is asked in every row, even while the display runs.
    QCOMPARE(prompt().texts(), QStringList({"Do you want to exit "}));
    QCOMPARE(ended.count(), ends ? 1 : 0);
    QCOMPARE(main->isVisible(), !ends);
}

void TestShellScreens::closeBox() {
    startToLogin();
    signIn(false, "admin", "admin", false);
    // QPointer turns null when the window is deleted, which the last check waits for.
    QPointer<frmMain> main = m_shell->mainWindow();
    QSignalSpy ended(m_shell.get(), &Shell::ended);
    main->setDisplayRunning(true);
    prompt().clear();
    // While the display runs, closing is refused with this message and no question is asked.
    QVERIFY(!main->close());
    QCOMPARE(prompt().texts(), QStringList({"Please stop the display first"}));
    QVERIFY(main->isVisible());
    QCOMPARE(ended.count(), 0);

    main->setDisplayRunning(false);
    // Stopping the display resets the action's caption.
    QCOMPARE(main->action("display")->text(), QString("Start Display"));
    // Now the close goes through without a question, and the program ends.
    QVERIFY(main->close());
    QCOMPARE(ended.count(), 1);
    // The main window is deleted after the program ends.
    QTRY_VERIFY(!main);
}

// Expands to main(), which builds a QApplication and runs every test slot of this class.
PARLOWEN_GUI_TEST_MAIN(TestShellScreens)
#include "tst_shellscreens.moc"
