#pragma once

#include "core/dbworker.h"
#include "core/tickguard.h"
#include "counter/counterdesk.h"
#include "counter/counterlists.h"
#include "counter/tokentransfer.h"

#include <QPointer>
#include <QSet>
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
// The panel runs no query itself: every action is one request to the panel's database worker (its own
// connection on its own thread), which runs the requests in the order they were made; the results come back
// as queued calls and the panel shows them. While an action's request is in flight its button is disabled and
// another press of it (or its key) is dropped, so a second press is never a second call; a refresh tick that
// comes while a refresh is in flight is dropped. While the worker waits for its connection the panel says
// "Waiting for the database…" and the buttons stay usable: the first action after the database is back
// works. The timers are stopped while the alert plays.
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
    // The engine's state as the last completed request left it.
    const CounterView& view() const { return m_view; }
    // The panel's counter session as the screen last read it (its worker holds the live one).
    const CounterSession& session() const { return m_session; }
    DbWorker& worker() { return *m_worker; }
    // No request of the panel is in flight.
    bool idle() const { return m_worker->inFlight() == 0; }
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
    // Keeps the count of calls since the last report for the next opening (the terminal's settings).
    void saveCallsSinceReport();

signals:
    // "Exit" (terminal) or "Close" (console) was pressed.
    void exitClicked();
    // "Change Password" on the Settings tab: the program opens its password screen for the counter.
    void changePasswordClicked();
    // The terminal's caption once its counter has been read: "name [display name]".
    void captionRead(const QString& caption);

private:
    // The requests of the panel; each is in flight at most once.
    enum class Act { Start, Next, Recall, Third, Refresh, List, Call, Service, Transfer, Tokens, ServiceLine };
    // What a request brings back besides the engine's state.
    struct Reply {
        Status status;
        CounterView view;
        CounterSession session;
        QList<QPair<CounterLists::List, CounterLists::Filled>> lists;
        QString ownService;
        std::optional<QStringList> services;
        std::optional<bool> usable;
        std::optional<QList<TokenTransfer::Token>> tokens;
        std::optional<QStringList> counters;
        std::optional<QString> serviceLine;
        std::optional<TokenTransfer::Outcome> transferred;
    };
    using Work = std::function<void(CounterDesk&, Database&, Reply&)>;
    using After = std::function<void(const Reply&)>;

    QWidget* buildCallTab();
    QWidget* buildTransferTab();
    QWidget* buildSettingsTab();
    GridView* addListTab(const QString& name, const QString& caption);

    // Posts one request; quiet: a timer's request, whose failure is logged and not shown.
    bool request(Act act, const QString& operation, bool quiet, Work work, After after = {});
    Work refreshWork() const;
    bool inFlight(Act act) const { return m_inFlight.contains(int(act)); }
    void updateButtons();
    void showDbState(DbWorker::State state);
    void addWindowKeys();

    void showState();
    void lockCallButtons();
    void report(const QString& operation, const Status& status, bool quiet = false);
    void showList(CounterLists::List list, const CounterLists::Filled& filled);
    void fillList(CounterLists::List list, bool quiet = false);
    void addTokens();
    void showTokens(const QList<TokenTransfer::Token>& tokens);
    void showCounters(const QStringList& names);
    void showServiceLine();
    void transfer();
    void callFromList(CounterLists::List list, int row);
    void tabChanged(int index);
    void chooseService();
    void playAlert();
    void settingClicked(QCheckBox* box);

    Station& m_station;
    Mode m_mode;
    DbWorker* m_worker;
    std::shared_ptr<CounterDesk> m_desk; // used by the worker's requests only
    CounterSession m_session;
    CounterView m_view;
    QSet<int> m_inFlight;
    TickGuard m_ticks;
    TickGuard::Hold m_refreshHold;
    bool m_nextAllowed = true;
    bool m_recallAllowed = true;
    bool m_thirdAllowed = true;
    QSet<int> m_keysWaiting;     // keys pressed again while their request was in flight
    QSet<int> m_listsWanted;     // lists asked for while another list was being read
    bool m_serviceAgain = false; // the service name changed while its check was in flight
    QSet<int> m_listsFilled;     // lists read at least once, whose count the tab may show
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
    QLabel* m_dbState = nullptr;
    GlobalHotKeys* m_hotKeys = nullptr;
    QList<QObject*> m_windowKeys;
};

} // namespace parlowen
