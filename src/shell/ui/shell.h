#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace parlowen {

class Station;
class frmLogin;
class frmMain;
class frmSplash;
class frmSql;

// The run of the desktop program: start-up screen, log-in, then the main window (administrator) or the
// counter's own screen (counter operator), and the end of the program.
class Shell final : public QObject {
    Q_OBJECT

public:
    // Registers the screens of the other subsystems on a new main window, before it loads.
    using MainSetup = std::function<void(frmMain&)>;
    // The screen a counter log-in opens, for the counter chosen at log-in.
    using CounterScreenFactory = std::function<QWidget*(const QString& counterName)>;

    explicit Shell(Station& station, QObject* parent = nullptr);
    ~Shell() override;

    // Milliseconds the start-up screen stays before the log-in opens (2000).
    void setSplashDelay(int milliseconds) { m_splashDelay = milliseconds; }
    void setMainSetup(MainSetup setup) { m_mainSetup = std::move(setup); }
    void setCounterScreenFactory(CounterScreenFactory factory) { m_counterFactory = std::move(factory); }
    // A station started in a role (kiosk, display, counter) signs on with its remembered account by itself,
    // as an auto-display station does.
    void setAutoSignOn(bool on) { m_autoSignOn = on; }

    // Shows the start-up screen; the rest follows from timers and the user.
    void start();

    frmSplash* splash() const;
    frmLogin* login() const;
    frmMain* mainWindow() const;
    QWidget* counterScreen() const;
    frmSql* sqlSettings() const;

    // "SQL Settings", owned by the main window once it exists.
    void showSqlSettings();
    // Closes every window and ends the event loop.
    void endProgram();

signals:
    void ended();

private:
    void openLogin();
    void adminSignedIn();
    void counterSignedIn(const QString& counterName);
    void closeLogin();

    Station& m_station;
    int m_splashDelay = 2000;
    MainSetup m_mainSetup;
    CounterScreenFactory m_counterFactory;
    QPointer<frmSplash> m_splash;
    QPointer<frmLogin> m_login;
    QPointer<frmMain> m_main;
    QPointer<QWidget> m_counterScreen;
    QPointer<frmSql> m_sql;
    bool m_ending = false;
    bool m_autoSignOn = false;
};

} // namespace parlowen
