/*
 * Builds and drives one counter screen in console, terminal or transfer-only mode: status and
 * token labels, four call buttons, list tabs, a Transfer tab and a Settings tab. Every database
 * action goes through request(), which posts a Work lambda to the panel's DbWorker; the lambda
 * uses the shared CounterDesk and fills a Reply. A completion lambda then copies the desk's view
 * and session into m_view and m_session, shows lists, runs an optional After callback and reports
 * failures. m_inFlight holds one entry per Act, so no action runs twice at once; hot keys, list
 * fillings and service choices asked for meanwhile wait in m_keysWaiting, m_listsWanted and
 * m_serviceAgain. start() must follow construction: it loads the check boxes, seeds the session,
 * sends the opening request, starts the refresh timer and sets up the keys.
 */
#include "counter/ui/counterpanel.h"

#include "core/logging.h"
#include "core/lookups.h"
#include "core/station.h"
#include "core/ui/formstyle.h"
#include "core/ui/gridview.h"
#include "counter/consoleservices.h"
#include "counter/counteralerts.h"
#include "counter/counterrow.h"
#include "counter/tokentransfer.h"
#include "counter/ui/globalhotkeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

namespace parlowen {

namespace {

QLabel* bigLabel(QWidget* parent, const char* name, const QColor& background) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(26.25);
    f.setBold(true);
    l->setFont(f);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumHeight(64);
    return l;
}

QLabel* smallLabel(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(9.75);
    f.setBold(true);
    l->setFont(f);
    return l;
}

QPushButton* callButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(180, 56);
    QFont f = b->font();
    f.setPointSize(14);
    f.setBold(true);
    b->setFont(f);
    return b;
}

} // namespace

// Only Console mode gets the "console" worker name and the ServiceOrder selection; Terminal and
// TransferOnly both get "terminal" and Priority.
CounterPanel::CounterPanel(Station& station, Mode mode, QWidget* parent)
    : QWidget(parent)
    , m_station(station)
    , m_mode(mode)
    , m_worker(new DbWorker(station.ownConnectionInfo(), station.limits(),
                            mode == Mode::Console ? QStringLiteral("console") : QStringLiteral("terminal"), this))
    , m_desk(std::make_shared<CounterDesk>(station.clock(), station.settings(),
                                           mode == Mode::Console ? CallEngine::Selection::ServiceOrder
                                                                 : CallEngine::Selection::Priority)) {
    setObjectName(QStringLiteral("counterPanel"));
    const bool console = isConsole();

    m_status = bigLabel(this, "lblStatus", Qt::black);
    m_token = bigLabel(this, "lblToken", QColor(0, 128, 0));
    m_pending = smallLabel(this, "lblPending");
    m_last = smallLabel(this, "lblLast");
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    // A missing or unreadable logo gives a null pixmap, and the picture label then stays empty.
    QPixmap logo(m_station.homeFile(QStringLiteral("logo.jpg")));
    if (!logo.isNull())
        picture->setPixmap(logo.scaled(160, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto* exit = new QPushButton(console ? QStringLiteral("Close") : QStringLiteral("Exit"), this);
    exit->setObjectName(console ? QStringLiteral("cmdClose") : QStringLiteral("cmdExit"));
    exit->setMinimumSize(120, 40);
    connect(exit, &QPushButton::clicked, this, &CounterPanel::exitClicked);

    auto* top = new QHBoxLayout;
    top->addWidget(m_status, 1);
    top->addWidget(m_token, 1);
    top->addWidget(picture);
    auto* info = new QHBoxLayout;
    info->setSpacing(24);
    info->addWidget(m_pending);
    info->addWidget(m_last);
    // These three labels exist only outside the console; elsewhere they stay null, which is why
    // showState and showList test m_streak and m_transCount first.
    if (!console) {
        m_transCount = smallLabel(this, "lblTrans");
        // This text shows until the first filling of the Transfered list replaces it with the
        // counted caption.
        m_transCount->setText(QStringLiteral("Transfred 0"));
        m_streak = new QLabel(this);
        m_streak->setObjectName(QStringLiteral("lblToken1"));
        m_transTime = new QLabel(this);
        m_transTime->setObjectName(QStringLiteral("lblTime"));
        info->addWidget(m_transCount);
        info->addWidget(m_streak);
        info->addWidget(m_transTime);
    }
    info->addStretch();
    info->addWidget(exit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(info);
    if (console) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(QStringLiteral("Select Service"), this);
        label->setObjectName(QStringLiteral("lblService"));
        m_service = new QComboBox(this);
        m_service->setObjectName(QStringLiteral("cmbService"));
        m_service->setEditable(true);
        m_service->setInsertPolicy(QComboBox::NoInsert);
        m_service->setMinimumWidth(240);
        row->addWidget(label);
        row->addWidget(m_service);
        row->addStretch();
        layout->addLayout(row);
        // A choice from the list and a typed name alike.
        connect(m_service, &QComboBox::currentTextChanged, this, [this]() { chooseService(); });
    }

    // tabChanged and showList switch on tab indexes, so this order of tabs and the CallTab,
    // AttendedTab and other tab constants have to agree.
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    m_tabs->addTab(buildCallTab(), QStringLiteral("Call Window"));
    m_attended = addListTab(QStringLiteral("FGAttend"), QStringLiteral("Attended"));
    m_cancelled = addListTab(QStringLiteral("FGCancel"), QStringLiteral("Cancelled"));
    m_tabs->addTab(buildTransferTab(), QStringLiteral("Transfer"));
    m_transfered = addListTab(QStringLiteral("FGTrans"), QStringLiteral("Transfered"));
    m_pendingList = addListTab(QStringLiteral("FGPending"), QStringLiteral("Pending"));
    m_tabs->addTab(buildSettingsTab(), QStringLiteral("Settings"));
    layout->addWidget(m_tabs, 1);

    // A double-click on any list row calls that ticket; the Pending list takes double-clicks only
    // outside the console.
    connect(m_attended, &GridView::rowDoubleClicked, this,
            [this](int row) { callFromList(CounterLists::List::Attended, row); });
    connect(m_cancelled, &GridView::rowDoubleClicked, this,
            [this](int row) { callFromList(CounterLists::List::Cancelled, row); });
    connect(m_transfered, &GridView::rowDoubleClicked, this,
            [this](int row) { callFromList(CounterLists::List::Transfered, row); });
    if (!console) {
        connect(m_pendingList, &GridView::rowDoubleClicked, this,
                [this](int row) { callFromList(CounterLists::List::Pending, row); });
        connect(m_transfered, &GridView::rowClicked, this, [this](int row) {
            const Grid& g = m_transfered->grid();
            // The bounds check skips the fixed header rows and any row past the grid; column 5 of
            // the clicked row goes to lblTime.
            if (row >= g.fixedRows() && row < g.rowCount())
                m_transTime->setText(g.text(row, 5));
        });
        // The hidden "Menu": "Next" and "Recall" act as the buttons.
        auto* menu = new QMenu(QStringLiteral("Menu"), this);
        menu->setObjectName(QStringLiteral("mnuMenu"));
        QAction* next = menu->addAction(QStringLiteral("Next"));
        next->setObjectName(QStringLiteral("mnuNext"));
        QAction* recall = menu->addAction(QStringLiteral("Recall"));
        recall->setObjectName(QStringLiteral("mnuRecall"));
        connect(next, &QAction::triggered, this, [this]() { nextAction(); });
        connect(recall, &QAction::triggered, this, [this]() { recallAction(); });
    }
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) { tabChanged(index); });

    // Timer1 re-enables Next and Recall 5 seconds after lockCallButtons or recallAction starts it.
    m_buttonTimer = new QTimer(this);
    m_buttonTimer->setObjectName(QStringLiteral("Timer1"));
    m_buttonTimer->setInterval(5000);
    connect(m_buttonTimer, &QTimer::timeout, this, &CounterPanel::buttonTick);
    // Timer2 ticks every second; refreshTick counts the ticks and refreshes only every 7th in a
    // terminal and every 61st in a console.
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setObjectName(QStringLiteral("Timer2"));
    m_refreshTimer->setInterval(1000);
    connect(m_refreshTimer, &QTimer::timeout, this, &CounterPanel::refreshTick);

    // The state of the panel's own connection, in plain words, while it is away.
    m_dbState = new QLabel(this);
    m_dbState->setObjectName(QStringLiteral("lblDbState"));
    m_dbState->hide();
    // Index 2 puts the connection state right under the two label rows, above the console's
    // service row or the tabs.
    layout->insertWidget(2, m_dbState);
    connect(m_worker, &DbWorker::stateChanged, this, &CounterPanel::showDbState);
    // A connection file read again or SQL Settings saved: the worker follows.
    connect(&m_station, &Station::connectionReplaced, this,
            [this]() { m_worker->setConnection(m_station.ownConnectionInfo(), m_station.limits()); });
}

CounterPanel::~CounterPanel() = default;

QWidget* CounterPanel::buildCallTab() {
    auto* page = new QWidget(this);
    m_next = callButton(page, "cmdNext", QStringLiteral("Next   F4"));
    m_recall = callButton(page, "cmdRecall", QStringLiteral("Recall   F5"));
    // Both captions lead to thirdAction, which sends the engine's cancel.
    m_third =
        callButton(page, "cmdCancel", isConsole() ? QStringLiteral("Call This F6") : QStringLiteral("Cancell F6"));
    m_refresh = callButton(page, "cmdRefresh", QStringLiteral("Refresh F7"));
    auto* grid = new QGridLayout(page);
    grid->addWidget(m_next, 0, 0);
    grid->addWidget(m_recall, 0, 1);
    grid->addWidget(m_third, 1, 0);
    grid->addWidget(m_refresh, 1, 1);
    connect(m_next, &QPushButton::clicked, this, [this]() { nextAction(); });
    connect(m_recall, &QPushButton::clicked, this, [this]() { recallAction(); });
    connect(m_third, &QPushButton::clicked, this, [this]() { thirdAction(); });
    connect(m_refresh, &QPushButton::clicked, this, [this]() { refreshAction(); });
    return page;
}

QWidget* CounterPanel::buildTransferTab() {
    auto* page = new QWidget(this);
    m_tokenList = new QComboBox(page);
    m_tokenList->setObjectName(QStringLiteral("cmbToken"));
    m_tokenList->setEditable(true);
    m_tokenList->setInsertPolicy(QComboBox::NoInsert);
    m_counterList = new QComboBox(page);
    m_counterList->setObjectName(QStringLiteral("cmbCounter"));
    m_counterList->setEditable(true);
    m_counterList->setInsertPolicy(QComboBox::NoInsert);
    m_serviceLine = new QLabel(page);
    m_serviceLine->setObjectName(QStringLiteral("lblServ"));
    m_note = new QLineEdit(page);
    m_note->setObjectName(QStringLiteral("txtNote"));
    auto* update = new QPushButton(QStringLiteral("Update"), page);
    update->setObjectName(QStringLiteral("cmdUpdate"));
    update->setMinimumSize(120, 40);
    auto* form = new QGridLayout(page);
    form->addWidget(new QLabel(QStringLiteral("Select Token"), page), 0, 0);
    form->addWidget(m_tokenList, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Transfer to Counter"), page), 1, 0);
    form->addWidget(m_counterList, 1, 1);
    form->addWidget(m_serviceLine, 2, 1);
    form->addWidget(new QLabel(QStringLiteral("Notes"), page), 3, 0);
    form->addWidget(m_note, 3, 1);
    form->addWidget(update, 4, 1, Qt::AlignRight);
    form->setRowStretch(5, 1);
    // The service line is asked for when an item is chosen, not on every typed character.
    connect(m_counterList, &QComboBox::textActivated, this, [this]() { showServiceLine(); });
    connect(update, &QPushButton::clicked, this, [this]() { transfer(); });
    return page;
}

QWidget* CounterPanel::buildSettingsTab() {
    auto* page = new QWidget(this);
    auto* password = new QPushButton(QStringLiteral("Change Password"), page);
    password->setObjectName(QStringLiteral("cmdChPass"));
    password->setMinimumSize(160, 40);
    m_shortcut = new QCheckBox(QStringLiteral("Register Shortcuts"), page);
    m_shortcut->setObjectName(QStringLiteral("chkShortcut"));
    m_showBoth = new QCheckBox(
        isConsole() ? QStringLiteral("Show Counter && Display") : QStringLiteral("Show Room && Dr. Name"), page);
    m_showBoth->setObjectName(QStringLiteral("chkShow"));
    m_alert = new QCheckBox(QStringLiteral("Alert Sound"), page);
    m_alert->setObjectName(QStringLiteral("chkAlert"));
    auto* column = new QVBoxLayout(page);
    column->addWidget(password, 0, Qt::AlignLeft);
    column->addWidget(m_shortcut);
    column->addWidget(m_showBoth);
    column->addWidget(m_alert);
    column->addStretch();
    connect(password, &QPushButton::clicked, this, &CounterPanel::changePasswordClicked);
    // `clicked` fires only on a user click, so the setChecked calls in start() save nothing;
    // settingClicked tells the three boxes apart by pointer.
    for (QCheckBox* box : {m_shortcut, m_showBoth, m_alert})
        connect(box, &QCheckBox::clicked, this, [this, box]() { settingClicked(box); });
    return page;
}

GridView* CounterPanel::addListTab(const QString& name, const QString& caption) {
    auto* view = new GridView(this);
    view->setObjectName(name);
    m_tabs->addTab(view, caption);
    return view;
}

void CounterPanel::settingClicked(QCheckBox* box) {
    // Settings store the box state as the text "1" or "0".
    const QString value = box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (box == m_shortcut)
        m_station.settings().save(keys::ShortcutTerminal, value);
    else if (box == m_showBoth)
        m_station.settings().save(keys::ShowBoth, value);
    else
        m_station.settings().save(keys::AlertSound, value);
}

bool CounterPanel::shortcutsChecked() const {
    return m_shortcut->isChecked();
}

namespace {

// What a person reads when an action failed: the kind of failure in plain words; the detail goes to the log.
QString plainFailure(const QString& operation, const Status& status) {
    // Only the error kind picks the wording; the raw error text goes to the log in report(), never
    // to the message.
    switch (status.errorKind()) {
    case ErrorKind::NoConnection:
        return QStringLiteral("%1 could not be completed: the database cannot be reached. Please try again in a "
                              "moment.")
            .arg(operation);
    case ErrorKind::Timeout:
        return QStringLiteral("%1 could not be completed: the database stayed busy (another station holds it). "
                              "Please try again.")
            .arg(operation);
    case ErrorKind::Conflict:
        return QStringLiteral("%1 could not be completed: another station changed the same tickets at the same "
                              "moment. Please try again.")
            .arg(operation);
    default:
        return QStringLiteral("%1 could not be completed. Please try again; the station's log has the details.")
            .arg(operation);
    }
}

qint16 storedCallsSinceReport(Settings& settings) {
    // The stored count is clamped to 0..32767 before the narrowing cast: a stored 40000 becomes
    // 32767 and -3 becomes 0.
    return static_cast<qint16>(qBound(0, settings.number(keys::CallsSinceReport), 32767));
}

} // namespace

// Returns false when the act is already in flight and nothing is posted; true once the work is
// posted. Work runs with the desk bound to the worker's Database; After runs only when the reply
// arrived.
bool CounterPanel::request(Act act, const QString& operation, bool quiet, Work work, After after) {
    // A press while the same action is in flight is not a second call.
    if (inFlight(act))
        return false;
    // The act is marked before posting, so updateButtons disables and flags its button at once and
    // a second press is refused.
    m_inFlight.insert(int(act));
    updateButtons();
    // Both values are read from settings and the Attended grid here and captured by value, so the
    // work touches no widget.
    const bool both = m_station.settings().showBoth(false);
    const QString attended = m_attended->currentKeyText();
    m_worker->post(
        this,
        [desk = m_desk, work = std::move(work), both, attended](Database& db) -> Result<Reply> {
            // The desk is bound to this Database only for the length of the work and unbound
            // before the reply returns.
            desk->use(&db);
            desk->engine().setShowBoth(both);
            desk->engine().setAttendedSelection(attended);
            Reply reply;
            work(*desk, db, reply);
            // The view and session are taken after the work, so the reply carries the state the
            // work left behind.
            reply.view = desk->view();
            reply.session = desk->session();
            desk->use(nullptr);
            return reply;
        },
        [this, act, operation, quiet, after = std::move(after)](Result<Reply> reply) {
            m_inFlight.remove(int(act));
            // Releasing the hold lets refreshTick enter again on its next tick.
            if (act == Act::Refresh)
                m_refreshHold.reset();
            // Maps the act to the hot key id used by hotKey and addWindowKeys (0 Next to 3
            // Refresh); every other act maps to -1 and queues no key.
            const int key = act == Act::Next      ? 0
                            : act == Act::Recall  ? 1
                            : act == Act::Third   ? 2
                            : act == Act::Refresh ? 3
                                                  : -1;
            // A key pressed during this request runs once more, queued so it starts after this
            // completion has finished and the act is no longer in flight.
            if (key >= 0 && m_keysWaiting.remove(key))
                QMetaObject::invokeMethod(
                    this, [this, key]() { hotKey(key); }, Qt::QueuedConnection);
            // When the whole reply failed, the view, session and lists keep what they showed.
            if (!reply) {
                report(operation, Status::of(reply), quiet);
            } else {
                // Only these five session fields come back from the desk; the panel's other
                // session fields keep their own values.
                m_view = reply->view;
                m_session.counterId = reply->session.counterId;
                m_session.counterName = reply->session.counterName;
                m_session.counterDisplayName = reply->session.counterDisplayName;
                m_session.counterServiceId = reply->session.counterServiceId;
                m_session.callsSinceReport = reply->session.callsSinceReport;
                // Lists are shown before After and showState, so an After callback already sees
                // the new grids.
                for (const auto& [list, filled] : reply->lists)
                    showList(list, filled);
                if (after)
                    after(*reply);
                showState();
                // The reply arrived but the work's own status may still carry a failure, reported
                // like a failed reply.
                report(operation, reply->status, quiet);
            }
            updateButtons();
        });
    return true;
}

void CounterPanel::updateButtons() {
    // Next, Recall and Third need both their allowed flag and no request in flight; Refresh has no
    // allowed flag.
    m_next->setEnabled(m_nextAllowed && !inFlight(Act::Next));
    m_recall->setEnabled(m_recallAllowed && !inFlight(Act::Recall));
    m_third->setEnabled(m_thirdAllowed && !inFlight(Act::Third));
    m_refresh->setEnabled(!inFlight(Act::Refresh));
    // Every "busy" property is cleared first, then set again only for the acts still in flight.
    for (QPushButton* b : {m_next, m_recall, m_third, m_refresh})
        b->setProperty("busy", false);
    const auto busy = [](QPushButton* b) { b->setProperty("busy", true); };
    if (inFlight(Act::Next))
        busy(m_next);
    if (inFlight(Act::Recall))
        busy(m_recall);
    if (inFlight(Act::Third))
        busy(m_third);
    if (inFlight(Act::Refresh))
        busy(m_refresh);
}

void CounterPanel::showDbState(DbWorker::State state) {
    const QString text = DbWorker::stateText(state);
    // An empty state text hides the label, so it shows only while the connection is away.
    m_dbState->setText(text);
    m_dbState->setVisible(!text.isEmpty());
}

void CounterPanel::report(const QString& operation, const Status& status, bool quiet) {
    if (status)
        return;
    // The engine never shows a message: the screen that acted says once, plainly, what failed.
    qCWarning(lcCounter).noquote() << operation << "failed:" << status.error();
    // A quiet failure goes only to the log; otherwise the operator also gets the plain message.
    if (!quiet)
        m_station.prompt().message(plainFailure(operation, status), {}, Prompt::Icon::Critical);
}

// Returns the terminal's window caption at once and an empty string in the console; the caption
// read from the database arrives later through captionRead.
QString CounterPanel::start() {
    const bool console = isConsole();
    Settings& settings = m_station.settings();
    const StationValues& v = m_station.values();
    m_alert->setChecked(settings.isOn(keys::AlertSound));
    // The console and the terminal read their shortcut choice from different keys.
    m_shortcut->setChecked(settings.isOn(console ? keys::ShortcutConsole : keys::ShortcutTerminal));
    m_showBoth->setChecked(settings.isOn(keys::ShowBoth));
    m_tabs->setCurrentIndex(CallTab);
    if (console)
        m_tabs->setTabEnabled(TransferTab, false);

    // The screen's own session starts from the counter the station acts for.
    m_session.counterId = v.counterId;
    m_session.counterServiceId = v.counterServiceId;
    // The streak starts from the count saved by saveCallsSinceReport, clamped to the qint16 range.
    m_session.callsSinceReport = storedCallsSinceReport(settings);
    m_view = m_desk->view();
    m_view.callsSinceReport = m_session.callsSinceReport;

    // Every list shows its headers until its first filling.
    m_cancelled->setGrid(CounterLists::emptyLayout(CounterLists::List::Cancelled, console));
    m_transfered->setGrid(CounterLists::emptyLayout(CounterLists::List::Transfered, console));
    m_pendingList->setGrid(CounterLists::emptyLayout(CounterLists::List::Pending, console));
    m_attended->setGrid(CounterLists::emptyLayout(CounterLists::List::Attended, console));

    QString caption;
    if (!console) {
        // The caption is known before the worker reads anything: the counter's names as the station has them.
        caption = v.counterName + QStringLiteral(" [") + v.counterDisplayName + QLatin1Char(']');
    }
    // The seeded session is copied here so the work can reset the desk's own session from it.
    const CounterSession initial = m_session;
    request(
        Act::Start, QStringLiteral("Opening the counter"), false,
        [initial, console](CounterDesk& desk, Database& db, Reply& reply) {
            CounterSession& s = desk.session();
            s.counterId = initial.counterId;
            s.counterServiceId = initial.counterServiceId;
            s.callsSinceReport = initial.callsSinceReport;
            // When the counter row cannot be read, the status is set and nothing else is loaded:
            // no pending count, last served or Attended list.
            auto counter = CounterRow::byId(db, s.counterId);
            if (!counter) {
                reply.status = Status::of(counter);
                return;
            }
            if (counter->has_value()) {
                if (console) {
                    (*counter)->actAs(s, desk.engine());
                    if (auto name = getServiceName(db, (*counter)->serviceId))
                        reply.ownService = *name;
                } else {
                    s.counterName = (*counter)->name;
                    s.counterDisplayName = (*counter)->displayName;
                }
            } else {
                // A counter key with no row leaves the session without a counter name.
                s.counterName.clear();
            }
            // The first failure wins: a failed pending count is reported even if the last served
            // also fails, and a failed last served only when the pending count succeeded.
            reply.status = desk.engine().getPending();
            if (Status last = desk.engine().getLast(); reply.status && !last)
                reply.status = last;
            reply.lists.append({CounterLists::List::Attended, desk.lists().fill(CounterLists::List::Attended)});
            // A failed read of the counter names is not reported; reply.counters stays unset and
            // the counter list keeps its items.
            if (auto names = TokenTransfer(db).addcount())
                reply.counters = *names;
            if (console) {
                if (auto services = consoleservices::activeServices(db))
                    reply.services = *services;
            }
        },
        [this, console](const Reply& reply) {
            if (!console)
                emit captionRead(reply.session.counterName + QStringLiteral(" [") + reply.session.counterDisplayName +
                                 QLatin1Char(']'));
            if (reply.counters)
                showCounters(*reply.counters);
            if (console) {
                // Setting the own service's name is the operator's first choice: check, service and Pending list.
                const QSignalBlocker quiet(m_service);
                if (reply.services)
                    m_service->addItems(*reply.services);
                // The match ignores case; a service not in the list gives index -1, and the edit
                // text still shows its name.
                m_service->setCurrentIndex(m_service->findText(reply.ownService, Qt::MatchFixedString));
                m_service->setEditText(reply.ownService);
                chooseService();
            }
        });
    // The seeded view shows now, before the opening request has come back.
    showState();

    // Switching to the Transfer tab fires currentChanged, so tabChanged starts the token list
    // right away.
    if (m_mode == Mode::TransferOnly) {
        for (int i = 0; i < m_tabs->count(); ++i)
            m_tabs->setTabEnabled(i, i == TransferTab);
        m_tabs->setCurrentIndex(TransferTab);
    }
    m_refreshTimer->start();

    // The keys are an operator's: an administrator's screens never take them system-wide.
    if (!v.isAdmin && m_shortcut->isChecked()) {
        m_hotKeys = new GlobalHotKeys(window());
        connect(m_hotKeys, &GlobalHotKeys::activated, this, &CounterPanel::hotKey);
        // Each key that could not be registered gets its own message.
        const QList<int> failed = m_hotKeys->registerKeys();
        for (int id : failed)
            m_station.prompt().message(GlobalHotKeys::failureMessage(id), QString(), Prompt::Icon::Critical);
        if (!m_hotKeys->isGlobal())
            m_station.prompt().message(GlobalHotKeys::focusOnlyMessage(), QString(), Prompt::Icon::Information);
    }
    // F4 to F7 always work in the screen's own window; "Register Shortcuts" decides only the system-wide keys.
    if (!m_hotKeys || m_hotKeys->isGlobal())
        addWindowKeys();
    return caption;
}

void CounterPanel::addWindowKeys() {
    // Ids 0 to 3 become F4 to F7 and are the ids hotKey switches on.
    for (int id = 0; id < 4; ++id) {
        auto* key = new QShortcut(
            QKeySequence(Qt::Key_F4 + id), window(), this, [this, id]() { hotKey(id); }, Qt::WindowShortcut);
        key->setObjectName(QStringLiteral("keyF%1").arg(id + 4));
        m_windowKeys.append(key);
    }
}

void CounterPanel::releaseHotKeys() {
    // Keys are released only while the box is still checked.
    if (m_hotKeys && m_shortcut->isChecked())
        m_hotKeys->release();
}

void CounterPanel::saveCallsSinceReport() {
    m_station.settings().save(keys::CallsSinceReport, QString::number(m_view.callsSinceReport));
}

void CounterPanel::showState() {
    m_status->setText(m_view.status);
    m_token->setText(m_view.token);
    m_pending->setText(m_view.pending);
    m_last->setText(m_view.lastServed);
    // The streak label exists only outside the console.
    if (m_streak)
        m_streak->setText(QString::number(m_view.callsSinceReport));
}

void CounterPanel::lockCallButtons() {
    // Only Next and Recall rest; Third stays as it was. Timer1 frees them again after 5 seconds.
    m_nextAllowed = false;
    m_recallAllowed = false;
    updateButtons();
    m_buttonTimer->start();
}

void CounterPanel::buttonTick() {
    // Only enables the buttons; it runs even during another action, so nothing can lock them for good.
    m_recallAllowed = true;
    m_nextAllowed = true;
    updateButtons();
}

void CounterPanel::refreshTick() {
    // A tick while the last refresh is still in flight is dropped.
    const TickGuard::Scope tick = m_ticks.enter();
    if (!tick)
        return;
    // With threshold 6 the count rises on ticks 1 to 6 and the 7th tick refreshes and resets it,
    // so a terminal refreshes about every 7 seconds and a console about every 61.
    const int threshold = isConsole() ? 60 : 6;
    if (m_tickCount < threshold) {
        ++m_tickCount;
        return;
    }
    m_tickCount = 0;
    // A timed refresh is quiet; the hold is taken only when the request was actually posted.
    if (request(Act::Refresh, QStringLiteral("Refresh"), true, refreshWork()))
        m_refreshHold = m_ticks.hold();
}

void CounterPanel::hotKey(int id) {
    // A key is the button's action itself and runs even while the button rests after a call; pressed again while
    // its request is in flight, it runs once more when that request has come back (never two at once).
    const Act act = id == 0 ? Act::Next : id == 1 ? Act::Recall : id == 2 ? Act::Third : Act::Refresh;
    if (id >= 0 && id < 4 && inFlight(act)) {
        // m_keysWaiting is a set, so several presses during one request give a single rerun.
        m_keysWaiting.insert(id);
        return;
    }
    switch (id) {
    case 0:
        nextAction();
        break;
    case 1:
        recallAction();
        break;
    case 2:
        thirdAction();
        break;
    case 3:
        refreshAction();
        break;
    default:
        break;
    }
}

void CounterPanel::nextAction() {
    if (inFlight(Act::Next))
        return;
    // The hidden menu and the key run Next also while the button rests.
    lockCallButtons();
    request(Act::Next, QStringLiteral("Next"), false,
            [](CounterDesk& desk, Database&, Reply& reply) { reply.status = desk.engine().next(); });
}

void CounterPanel::recallAction() {
    // Recall needs a ticket on the counter; only Recall rests afterwards, and Next keeps its
    // state.
    if (m_view.currentTicket.isEmpty() || inFlight(Act::Recall))
        return;
    m_recallAllowed = false;
    m_buttonTimer->start();
    request(Act::Recall, QStringLiteral("Recall"), false,
            [](CounterDesk& desk, Database&, Reply& reply) { reply.status = desk.engine().updateRc(); });
}

void CounterPanel::thirdAction() {
    // Third has no rest period; request alone refuses a second press while one is in flight.
    request(Act::Third, QStringLiteral("Cancel"), false,
            [](CounterDesk& desk, Database&, Reply& reply) { reply.status = desk.engine().cancel(); });
}

// The timer and the Refresh button share this work; the Attended list is not part of it and is
// filled on its tab and at start.
CounterPanel::Work CounterPanel::refreshWork() const {
    return [](CounterDesk& desk, Database&, Reply& reply) {
        // The lists are filled even when the pending count failed; that status is still reported.
        reply.status = desk.engine().getPending();
        const CounterLists lists = desk.lists();
        for (CounterLists::List l :
             {CounterLists::List::Pending, CounterLists::List::Cancelled, CounterLists::List::Transfered})
            reply.lists.append({l, lists.fill(l)});
    };
}

void CounterPanel::refreshAction() {
    request(Act::Refresh, QStringLiteral("Refresh"), false, refreshWork());
}

void CounterPanel::fillList(CounterLists::List list, bool quiet) {
    // Each list has its own request; another filling of the same list while one is in flight is not needed.
    const Act act = Act::List;
    // m_listsWanted is a set, so a list asked for twice while another fills is filled once.
    if (inFlight(act)) {
        m_listsWanted.insert(int(list));
        return;
    }
    request(
        act, CounterLists::listName(list), quiet,
        [list](CounterDesk& desk, Database&, Reply& reply) {
            reply.lists.append({list, desk.lists().fill(list)});
        },
        [this](const Reply&) {
            if (m_listsWanted.isEmpty())
                return;
            // The next wanted list is taken in the set's order and filled quietly after this
            // completion; wanted lists stay waiting while fills fail, since After runs only on
            // success.
            const auto wanted = *m_listsWanted.begin();
            m_listsWanted.remove(wanted);
            QMetaObject::invokeMethod(
                this, [this, wanted]() { fillList(CounterLists::List(wanted), true); }, Qt::QueuedConnection);
        });
}

void CounterPanel::showList(CounterLists::List list, const CounterLists::Filled& f) {
    // A list that could not be read keeps what it showed, and its tab its last count; a count never read shows
    // a dash, never a zero that was not counted.
    if (!f.error.isEmpty()) {
        qCWarning(lcCounter).noquote() << CounterLists::listName(list) << "could not be read:" << f.error;
        // A list never filled shows the unknown caption on its tab; the Attended tab carries no
        // count and is left as it is.
        if (!m_listsFilled.contains(int(list))) {
            const int tab = list == CounterLists::List::Cancelled    ? CancelledTab
                            : list == CounterLists::List::Transfered ? TransferedTab
                            : list == CounterLists::List::Pending    ? PendingTab
                                                                     : AttendedTab;
            if (list != CounterLists::List::Attended)
                m_tabs->setTabText(tab, CounterLists::unknownCaption(list));
        }
        return;
    }
    // Once filled, a list's later read failures leave its tab caption as it was.
    m_listsFilled.insert(int(list));
    switch (list) {
    case CounterLists::List::Attended:
        m_attended->setGrid(f.grid);
        break;
    case CounterLists::List::Cancelled:
        m_cancelled->setGrid(f.grid);
        m_tabs->setTabText(CancelledTab, CounterLists::caption(list, f.count));
        break;
    case CounterLists::List::Transfered:
        m_transfered->setGrid(f.grid);
        m_tabs->setTabText(TransferedTab, CounterLists::caption(list, f.count));
        if (m_transCount)
            m_transCount->setText(CounterLists::caption(list, f.count));
        // CounterAlerts decides from the highest ticket key whether this filling calls for the
        // sound.
        if (CounterAlerts::check(m_station.settings(), CounterAlerts::Kind::Transfer, f.highestKey))
            playAlert();
        break;
    case CounterLists::List::Pending:
        m_pendingList->setGrid(f.grid);
        m_tabs->setTabText(PendingTab, CounterLists::caption(list, f.count));
        if (CounterAlerts::check(m_station.settings(), CounterAlerts::Kind::Pending, f.highestKey))
            playAlert();
        break;
    }
}

void CounterPanel::playAlert() {
    // The screen waits for the clip: its own timers stay still until the clip has ended and are picked up
    // then, so no refresh runs while the alert sounds and none is lost.
    const bool buttonsRunning = m_buttonTimer->isActive() || m_buttonsHeldByAlert;
    const bool refreshRunning = m_refreshTimer->isActive() || m_refreshHeldByAlert;
    m_buttonTimer->stop();
    m_refreshTimer->stop();
    m_buttonsHeldByAlert = buttonsRunning;
    m_refreshHeldByAlert = refreshRunning;
    m_station.sound().play(m_station.homeFile(QStringLiteral("ding.wav")));
    // The QPointer covers a panel destroyed before the clip ends; while another clip still plays,
    // the timers stay stopped for its own callback.
    m_station.sound().whenDone([panel = QPointer<CounterPanel>(this)] {
        if (!panel || panel->m_station.sound().isPlaying())
            return;
        if (panel->m_buttonsHeldByAlert)
            panel->m_buttonTimer->start();
        if (panel->m_refreshHeldByAlert)
            panel->m_refreshTimer->start();
        panel->m_buttonsHeldByAlert = false;
        panel->m_refreshHeldByAlert = false;
    });
}

void CounterPanel::callFromList(CounterLists::List list, int row) {
    const GridView* view = list == CounterLists::List::Attended     ? m_attended
                           : list == CounterLists::List::Cancelled  ? m_cancelled
                           : list == CounterLists::List::Transfered ? m_transfered
                                                                    : m_pendingList;
    const Grid& g = view->grid();
    // Header rows, rows past the grid and rows with an empty key cell are ignored.
    if (row < g.fixedRows() || row >= g.rowCount() || g.text(row, 0).isEmpty())
        return;
    bool ok = false;
    const qint64 key = g.text(row, 0).toLongLong(&ok);
    // callThis takes a qint32, so the key must lie in 1..2147483647; a cell reading 3000000000
    // calls nothing.
    if (!ok || key <= 0 || key > std::numeric_limits<qint32>::max())
        return;
    // The terminal's Pending list calls with the counter's display name as the kind ("Report" records a report).
    const bool pending = list == CounterLists::List::Pending;
    request(Act::Call, QStringLiteral("Call"), false, [key, pending](CounterDesk& desk, Database&, Reply& reply) {
        // The display name is read from the desk's session at the moment the work runs.
        const QString kind = pending ? desk.session().counterDisplayName : QString();
        reply.status = desk.engine().callThis(static_cast<qint32>(key), kind);
    });
}

void CounterPanel::tabChanged(int index) {
    switch (index) {
    case AttendedTab:
        fillList(CounterLists::List::Attended);
        break;
    case CancelledTab:
        fillList(CounterLists::List::Cancelled);
        break;
    case TransferTab:
        // The Transfer tab reloads its token and counter lists each time it is opened.
        addTokens();
        break;
    case TransferedTab:
        fillList(CounterLists::List::Transfered);
        break;
    case PendingTab:
        fillList(CounterLists::List::Pending);
        break;
    default:
        break;
    }
}

void CounterPanel::addTokens() {
    // The console's Transfer tab is disabled, so the console never lists tokens.
    if (isConsole())
        return;
    request(
        Act::Tokens, QStringLiteral("The token list"), true,
        [](CounterDesk& desk, Database& db, Reply& reply) {
            // The tickets are today's by the desk's clock and belong to the session's service.
            auto tokens = TokenTransfer(db).addTokens(desk.clock().todayText(), desk.session().counterServiceId);
            if (tokens)
                reply.tokens = *tokens;
            else
                reply.status = Status::of(tokens);
            if (auto names = TokenTransfer(db).addcount())
                reply.counters = *names;
        },
        [this](const Reply& reply) {
            // A failed token read leaves reply.tokens unset, so the token list is emptied instead
            // of keeping stale keys.
            showTokens(reply.tokens.value_or(QList<TokenTransfer::Token>()));
            if (reply.counters)
                showCounters(*reply.counters);
        });
}

void CounterPanel::showTokens(const QList<TokenTransfer::Token>& tokens) {
    m_tokenList->clear();
    for (const TokenTransfer::Token& t : tokens)
        m_tokenList->addItem(t.text, t.key);
    // The ticket just served is proposed.
    const QString current = m_view.token;
    if (current.isEmpty()) {
        m_tokenList->setCurrentIndex(-1);
        m_tokenList->setEditText(QString());
        return;
    }
    m_tokenList->setCurrentIndex(m_tokenList->findText(current, Qt::MatchExactly));
    m_tokenList->setEditText(current);
}

void CounterPanel::showCounters(const QStringList& names) {
    // The typed counter name survives the refill, and no item is preselected.
    const QString typed = m_counterList->currentText();
    m_counterList->clear();
    m_counterList->addItems(names);
    m_counterList->setCurrentIndex(-1);
    m_counterList->setEditText(typed);
}

void CounterPanel::showServiceLine() {
    const QString name = m_counterList->currentText();
    request(
        Act::ServiceLine, QStringLiteral("The service line"), true,
        [name](CounterDesk&, Database& db, Reply& reply) {
            auto line = TokenTransfer(db).serviceLine(name);
            // A failed read leaves the label showing its previous line.
            if (line)
                reply.serviceLine = *line;
        },
        [this](const Reply& reply) {
            if (reply.serviceLine)
                m_serviceLine->setText(*reply.serviceLine);
        });
}

void CounterPanel::transfer() {
    const QString text = m_tokenList->currentText();
    const int index = m_tokenList->currentIndex();
    // The key is that of the chosen item; typed text that names no item chooses nothing.
    if (text.isEmpty() || index < 0 || m_tokenList->itemText(index) != text) {
        m_station.prompt().message(QStringLiteral("Select a token first"));
        return;
    }
    const qint64 key = m_tokenList->itemData(index).toLongLong();
    const QString target = m_counterList->currentText();
    const QString note = m_note->text();
    request(
        Act::Transfer, QStringLiteral("The transfer"), false,
        [key, target, note](CounterDesk& desk, Database& db, Reply& reply) {
            // The own counter is the desk session's, as the last reply left it.
            auto outcome = TokenTransfer(db).transfer(key, target, desk.session().counterId, note);
            if (!outcome) {
                reply.status = Status::of(outcome);
                return;
            }
            reply.transferred = *outcome;
            // The transferred ticket is no longer this counter's current ticket.
            if (*outcome == TokenTransfer::Outcome::Updated)
                desk.engine().clearCurrentTicket();
        },
        [this](const Reply& reply) {
            // An unknown or the own counter, or a ticket gone meanwhile: nothing is made.
            if (reply.transferred != TokenTransfer::Outcome::Updated)
                return;
            m_station.prompt().message(QStringLiteral("Updated"));
            // The token list is read again so it shows the ticket's new state.
            addTokens();
        });
}

void CounterPanel::chooseService() {
    // The chosen service counts for the check and the pending count that follow it; it is the console's own,
    // and the station keeps it for a terminal opened later.
    const QString name = m_service->currentText();
    // Choices made while a check runs are folded into one rerun that reads the combo's text at
    // that time.
    if (inFlight(Act::Service)) {
        m_serviceAgain = true; // the latest name is checked when the running check ends
        return;
    }
    request(
        Act::Service, QStringLiteral("Select Service"), false,
        [name](CounterDesk& desk, Database& db, Reply& reply) {
            // An unknown service name leaves the session's previous service id in place.
            if (auto id = getServiceId(db, name))
                desk.session().counterServiceId = *id;
            // A failed ticket check counts as not usable; reply.usable is set in every case.
            auto has = consoleservices::hasTickets(db, name);
            reply.usable = has && *has;
            // Here the last served comes first, so its failure wins over a failed pending count.
            if (*reply.usable) {
                reply.status = desk.engine().getLast();
                if (Status pending = desk.engine().getPending(); reply.status && !pending)
                    reply.status = pending;
            }
            // The Pending list is filled whether or not the service has tickets.
            reply.lists.append({CounterLists::List::Pending, desk.lists().fill(CounterLists::List::Pending)});
        },
        [this](const Reply& reply) {
            m_station.values().counterServiceId = reply.session.counterServiceId;
            const bool usable = reply.usable.value_or(false);
            // The service's result sets all three call buttons, allowed or not.
            m_recallAllowed = usable;
            m_nextAllowed = usable;
            m_thirdAllowed = usable;
            if (m_serviceAgain) {
                m_serviceAgain = false;
                // The rerun is queued so it starts after this completion has cleared the in-flight
                // mark.
                QMetaObject::invokeMethod(this, &CounterPanel::chooseService, Qt::QueuedConnection);
            }
        });
}

} // namespace parlowen
