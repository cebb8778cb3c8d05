#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace parlowen {

class Station;

// The main window "Parlowen": menus and tool bar from which every back-office screen, the kiosk, the counter
// screens and the public display open.
//
// Screens of other subsystems join it through registerScreen(): the window then enables every menu item and
// tool bar button that opens that screen and opens it as a single instance (a second opening raises the
// open window). Items whose screen is not registered stay present and disabled. Actions that open no screen
// of their own (the display switch, the spreadsheet export) join through setActionHandler().
class frmMain final : public QMainWindow {
    Q_OBJECT

public:
    // Builds one screen; parent is the main window for the screens it owns, else null.
    using ScreenFactory = std::function<QWidget*(QWidget* parent)>;

    explicit frmMain(Station& station, QWidget* parent = nullptr);
    ~frmMain() override;

    // Runs the start-up steps of the window, each failure ignored: the announcer, the connection, the theme
    // key, "Enable Scroll", the scroll speed, the voice list and the automatic start of the display.
    void load();

    // Registers the screen named screenName ("frmDeptLst", "frmTicket", ...) and enables its controls; the
    // screens "frmServNo" and "frmBackup" are registered but their items stay switched off.
    void registerScreen(const QString& screenName, ScreenFactory factory);
    // Runs handler when the menu item named actionName ("display", "sendto") is chosen, and enables it.
    void setActionHandler(const QString& actionName, std::function<void()> handler);
    // Opens a registered (or built-in) screen, or brings the open one forward; null when it is unknown.
    QWidget* openScreen(const QString& screenName);
    // The open instance of a screen, or null.
    QWidget* openedScreen(const QString& screenName) const;
    // The screen a menu item or tool bar button opens ("" when it opens none).
    static QString screenOf(const QString& controlName);

    QAction* action(const QString& name) const;

    // The display's running state; the "Start Display" item's caption shows it. The item itself acts through
    // the handler the program registers (setActionHandler("display", ...)), as Ctrl+D and the automatic start
    // do.
    bool displayRunning() const;
    void setDisplayRunning(bool running);
    // "Enable Scroll" set from elsewhere (Ctrl+N on the display): the box follows, which runs its behaviour.
    void setNewsOn(bool on);

    // What happens after an administrator log-in: by default the station settings screen opens and performs
    // its Save at once, which applies the copy count, theme key and scroll speed to the run and closes it
    // (it stays open when its own check stops the save).
    void setSettingsSaver(std::function<void()> saver) { m_settingsSaver = std::move(saver); }
    void saveStationSettings();

    // Called after "Enable Scroll" has stored its new state, with that state (the display starts or stops
    // its news strip).
    void setNewsHandler(std::function<void(bool)> handler) { m_newsHandler = std::move(handler); }

    // File > "Exit".
    void Exit_Click();
    // "Print Ticket": the kiosk, maximized unless the station's ticket screen is "Normal".
    void openKiosk();

signals:
    // The program is to end: every window closes.
    void programEnd();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildToolBar();
    void addVoice();
    void enableScroll(bool checked);
    void showAbout();
    QAction* addItem(class QMenu* menu, const char* name, const char* caption);
    void updateScreenControls(const QString& screenName);

    Station& m_station;
    QHash<QString, QAction*> m_actions;
    QHash<QString, QPushButton*> m_buttons;
    QHash<QString, ScreenFactory> m_factories;
    QHash<QString, std::function<void()>> m_handlers;
    QHash<QString, QPointer<QWidget>> m_open;
    std::function<void()> m_settingsSaver;
    std::function<void(bool)> m_newsHandler;
    QCheckBox* m_enableScroll = nullptr;
    QComboBox* m_voice = nullptr;
    bool m_ending = false;
};

} // namespace parlowen
