/*
 * Runs the program's sequence of windows. start() shows the splash, whose timeUp opens the log-in.
 * The log-in's signals then open the main window for an administrator or a counter screen for an
 * operator, or the SQL settings on a database error; each sign-in closes the log-in afterwards.
 * Windows are held in QPointer fields, so a window deleted elsewhere reads as null. endProgram()
 * closes every live window and schedules its deletion, emits ended() and quits the event loop. The
 * destructor removes the handlers installed on the station and deletes any windows that remain.
 */
#include "shell/ui/shell.h"

#include "core/station.h"
#include "shell/login.h"
#include "core/ui/frmsql.h"
#include "shell/ui/frmcountersignedin.h"
#include "shell/ui/frmlogin.h"
#include "shell/ui/frmmain.h"
#include "shell/ui/frmsplash.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

namespace parlowen {

namespace {

void centre(QWidget* window) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

} // namespace

Shell::Shell(Station& station, QObject* parent)
    : QObject(parent)
    , m_station(station) {
    m_station.setConnectionFailedHandler([this]() {
        // A missing database is said plainly (the file and the command that creates it) before the dialog
        // where another one can be named; other failures open the dialog alone.
        if (m_station.lastConnectionFoundNoDatabase())
            m_station.prompt().message(m_station.lastConnectionError(), QStringLiteral("Database"),
                                       Prompt::Icon::Critical);
        showSqlSettings();
    });
    // A store that cannot be written loses every setting at the end of the run: said once.
    m_station.settings().setWriteFailedHandler([this](const QString& text) {
        m_station.prompt().message(text, QStringLiteral("Settings"), Prompt::Icon::Critical);
    });
}

Shell::~Shell() {
    // Both handlers capture this, so they are cleared before the Shell goes away; otherwise the
    // station could call into a destroyed object.
    m_station.setConnectionFailedHandler({});
    m_station.settings().setWriteFailedHandler({});
    // Deleting a null pointer does nothing, so windows already gone are skipped.
    for (QWidget* w :
         {static_cast<QWidget*>(m_sql.data()), static_cast<QWidget*>(m_splash.data()),
          static_cast<QWidget*>(m_login.data()), m_counterScreen.data(), static_cast<QWidget*>(m_main.data())})
        delete w;
}

void Shell::start() {
    m_splash = new frmSplash(m_station);
    // The delay is set before start() because start() runs the timer with whatever interval it has
    // then.
    m_splash->setDelay(m_splashDelay);
    connect(m_splash, &frmSplash::timeUp, this, &Shell::openLogin);
    m_splash->start();
}

void Shell::openLogin() {
    m_login = new frmLogin(m_station);
    connect(m_login, &frmLogin::adminSignedIn, this, &Shell::adminSignedIn);
    connect(m_login, &frmLogin::counterSignedIn, this, &Shell::counterSignedIn);
    connect(m_login, &frmLogin::databaseError, this, &Shell::showSqlSettings);
    connect(m_login, &frmLogin::exitRequested, this, &Shell::endProgram);
    m_login->load();
    m_login->adjustSize();
    centre(m_login);
    m_login->show();
    m_login->raise();
    m_login->activateWindow();
    // An auto-display station, and one started in its role, signs on with its remembered account by itself.
    if ((m_autoSignOn && Login(m_station).remembered().remember) || m_station.settings().isOn(keys::DisplayAuto))
        m_login->Command1_Click();
    // The splash is closed only after the log-in is on screen. It is removed with deleteLater
    // because this slot runs inside the splash's own timeUp emission.
    if (m_splash) {
        m_splash->close();
        m_splash->deleteLater();
    }
}

void Shell::closeLogin() {
    if (!m_login)
        return;
    m_login->close();
    // deleteLater rather than delete, because closeLogin is called from slots connected to the
    // log-in's own signals.
    m_login->deleteLater();
}

void Shell::adminSignedIn() {
    m_main = new frmMain(m_station);
    connect(m_main, &frmMain::programEnd, this, &Shell::endProgram);
    // The setup runs before load(), so the screens it registers exist when the main window loads.
    if (m_mainSetup)
        m_mainSetup(*m_main);
    // The main window shows before the log-in closes, so the program never runs without a window.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        m_main->setGeometry(screen->availableGeometry());
    m_main->showMaximized();
    m_main->load();
    closeLogin();
    m_main->saveStationSettings();
}

void Shell::counterSignedIn(const QString& counterName) {
    // A factory may return null; then no counter screen is shown, but the log-in still closes.
    if (m_counterFactory) {
        m_counterScreen = m_counterFactory(counterName);
    } else {
        auto* placeholder = new frmCounterSignedIn(m_station, counterName);
        connect(placeholder, &frmCounterSignedIn::closeRequested, this, &Shell::endProgram);
        centre(placeholder);
        m_counterScreen = placeholder;
    }
    if (m_counterScreen) {
        m_counterScreen->show();
        m_counterScreen->raise();
        m_counterScreen->activateWindow();
    }
    closeLogin();
}

frmSplash* Shell::splash() const {
    return m_splash;
}

frmLogin* Shell::login() const {
    return m_login;
}

frmMain* Shell::mainWindow() const {
    return m_main;
}

QWidget* Shell::counterScreen() const {
    return m_counterScreen;
}

frmSql* Shell::sqlSettings() const {
    // A SQL settings screen opened from the main window belongs to that window. The shell's own
    // copy exists only from before the main window was created.
    if (m_main) {
        if (auto* owned = qobject_cast<frmSql*>(m_main->openedScreen(QStringLiteral("frmSql"))))
            return owned;
    }
    return m_sql;
}

void Shell::showSqlSettings() {
    if (m_main) {
        m_main->openScreen(QStringLiteral("frmSql"));
        return;
    }
    if (!m_sql) {
        m_sql = new frmSql(m_station);
        // WA_DeleteOnClose makes the QPointer go null after the user closes the window, so the
        // next call builds a fresh one.
        m_sql->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_sql->show();
    m_sql->raise();
    m_sql->activateWindow();
}

void Shell::endProgram() {
    // A second call returns at once, for example one coming back from a window closed below.
    if (m_ending)
        return;
    m_ending = true;
    for (QWidget* w :
         {static_cast<QWidget*>(m_sql.data()), static_cast<QWidget*>(m_splash.data()),
          static_cast<QWidget*>(m_login.data()), m_counterScreen.data(), static_cast<QWidget*>(m_main.data())}) {
        if (!w)
            continue;
        w->close();
        // deleteLater, because this call may come from a signal of one of these same windows.
        w->deleteLater();
    }
    emit ended();
    QCoreApplication::quit();
}

} // namespace parlowen
