#pragma once

#include "counter/callengine.h"
#include "counter/counterlists.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;

namespace parlowen {

class Database;
class GlobalHotKeys;
class GridView;
class Station;

// The working body shared by the counter terminal (frmCall) and the call console (frmCallAdmin): status and
// token, pending count and last served, the seven tabs with the call buttons, the four lists, the transfer
// form and the settings, the 5-second button timer and the refresh timer, the new-ticket and transfer alerts
// and the F4 to F7 keys. The screens differ as the mode says.
//
// Every action and timer tick runs one at a time: a tick that comes while another action runs is dropped, a
// button or key press is run when the current action ends. The timers are stopped while the alert plays.
class CounterPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CounterPanel)

public:
    enum class Mode {
        Terminal,     // frmCall: priority selection, every tab
        TransferOnly, // frmCall opened for transfers: only the Transfer tab can be used
        Console,      // frmCallAdmin: service order, chosen service, no transfers
    };
    enum Tab { CallTab = 0, AttendedTab, CancelledTab, TransferTab, TransferedTab, PendingTab, SettingsTab };

    CounterPanel(Station& station, Mode mode, QWidget* parent = nullptr);
    ~CounterPanel() override;

    // The start of the screen: settings, connection, counter, counts and lists, hot keys. Returns the window
    // caption the screen is to carry.
    QString start();

    Mode mode() const { return m_mode; }
    bool isConsole() const { return m_mode == Mode::Console; }
    CallEngine& engine() { return *m_engine; }
    GlobalHotKeys* hotKeys() const { return m_hotKeys; }
    bool shortcutsChecked() const;

    // The timers' ticks, also for tests that drive time by hand.
    void buttonTick();
    void refreshTick();

    // The four actions of the call buttons (and of F4 to F7); they run even while their button is locked.
    void nextAction();
    void recallAction();
    void thirdAction();
    void refreshAction();
    void hotKey(int id);

    // Releases the hot keys when the box "Register Shortcuts" is ticked (the screen ends the program).
    void releaseHotKeys();

signals:
    // "Exit" (terminal) or "Close" (console) was pressed.
    void exitClicked();

private:
    QWidget* buildCallTab();
    QWidget* buildTransferTab();
    QWidget* buildSettingsTab();
    GridView* addListTab(const QString& name, const QString& caption);

    // Reads the counter (and on the console its service), the counts and the first lists; the caption.
    QString loadCounter();
    // Runs an action now, or after the one running (a click or key never runs inside another action).
    void run(const std::function<void()>& action);
    bool connected() const;
    std::shared_ptr<Database> database() const;
    CounterLists lists() const;

    void showState();
    void lockCallButtons();
    void report(const Status& status);
    void fillList(CounterLists::List list);
    void addTokens();
    void addcount();
    void showServiceLine();
    void transfer();
    void callFromList(CounterLists::List list, int row);
    void tabChanged(int index);
    void chooseService();
    void getDetails();
    void playAlert();
    void settingClicked(QCheckBox* box);
    void openChangePassword();

    Station& m_station;
    Mode m_mode;
    std::unique_ptr<CallEngine> m_engine;
    bool m_busy = false;
    bool m_draining = false;
    QList<std::function<void()>> m_waiting;
    int m_tickCount = 0;

    QLabel* m_status = nullptr;
    QLabel* m_token = nullptr;
    QLabel* m_pending = nullptr;
    QLabel* m_last = nullptr;
    QLabel* m_transCount = nullptr;
    QLabel* m_streak = nullptr;
    QLabel* m_transTime = nullptr;
    QComboBox* m_service = nullptr;
    QTabWidget* m_tabs = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_recall = nullptr;
    QPushButton* m_third = nullptr;
    QPushButton* m_refresh = nullptr;
    GridView* m_attended = nullptr;
    GridView* m_cancelled = nullptr;
    GridView* m_transfered = nullptr;
    GridView* m_pendingList = nullptr;
    QComboBox* m_tokenList = nullptr;
    QComboBox* m_counterList = nullptr;
    QLabel* m_serviceLine = nullptr;
    QLineEdit* m_note = nullptr;
    QCheckBox* m_shortcut = nullptr;
    QCheckBox* m_showBoth = nullptr;
    QCheckBox* m_alert = nullptr;
    QTimer* m_buttonTimer = nullptr;
    QTimer* m_refreshTimer = nullptr;
    bool m_buttonsHeldByAlert = false; // timers stopped while the alert clip plays, started again at its end
    bool m_refreshHeldByAlert = false;
    GlobalHotKeys* m_hotKeys = nullptr;
    QPointer<QWidget> m_changePassword;
};

} // namespace parlowen
