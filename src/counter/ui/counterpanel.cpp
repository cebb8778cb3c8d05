#include "counter/ui/counterpanel.h"

#include "core/lookups.h"
#include "core/station.h"
#include "core/ui/formstyle.h"
#include "core/ui/gridview.h"
#include "counter/consoleservices.h"
#include "counter/counteralerts.h"
#include "counter/counterrow.h"
#include "counter/tokentransfer.h"
#include "counter/ui/globalhotkeys.h"
#include "shell/ui/frmchpass.h"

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
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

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

CounterPanel::CounterPanel(Station& station, Mode mode, QWidget* parent)
    : QWidget(parent)
    , m_station(station)
    , m_mode(mode)
    , m_engine(std::make_unique<CallEngine>(station, mode == Mode::Console ? CallEngine::Selection::ServiceOrder
                                                                           : CallEngine::Selection::Priority)) {
    setObjectName(QStringLiteral("counterPanel"));
    const bool console = isConsole();

    m_status = bigLabel(this, "lblStatus", Qt::black);
    m_token = bigLabel(this, "lblToken", QColor(0, 128, 0));
    m_pending = smallLabel(this, "lblPending");
    m_last = smallLabel(this, "lblLast");
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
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
    if (!console) {
        m_transCount = smallLabel(this, "lblTrans");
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
        connect(m_service, &QComboBox::currentTextChanged, this, [this]() { run([this]() { chooseService(); }); });
    }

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

    connect(m_attended, &GridView::rowDoubleClicked, this,
            [this](int row) { run([this, row]() { callFromList(CounterLists::List::Attended, row); }); });
    connect(m_cancelled, &GridView::rowDoubleClicked, this,
            [this](int row) { run([this, row]() { callFromList(CounterLists::List::Cancelled, row); }); });
    connect(m_transfered, &GridView::rowDoubleClicked, this,
            [this](int row) { run([this, row]() { callFromList(CounterLists::List::Transfered, row); }); });
    if (!console) {
        connect(m_pendingList, &GridView::rowDoubleClicked, this,
                [this](int row) { run([this, row]() { callFromList(CounterLists::List::Pending, row); }); });
        connect(m_transfered, &GridView::rowClicked, this, [this](int row) {
            const Grid& g = m_transfered->grid();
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
        connect(next, &QAction::triggered, this, [this]() { run([this]() { nextAction(); }); });
        connect(recall, &QAction::triggered, this, [this]() { run([this]() { recallAction(); }); });
    }
    connect(m_tabs, &QTabWidget::currentChanged, this,
            [this](int index) { run([this, index]() { tabChanged(index); }); });

    m_buttonTimer = new QTimer(this);
    m_buttonTimer->setObjectName(QStringLiteral("Timer1"));
    m_buttonTimer->setInterval(5000);
    connect(m_buttonTimer, &QTimer::timeout, this, &CounterPanel::buttonTick);
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setObjectName(QStringLiteral("Timer2"));
    m_refreshTimer->setInterval(1000);
    connect(m_refreshTimer, &QTimer::timeout, this, &CounterPanel::refreshTick);
}

CounterPanel::~CounterPanel() = default;

QWidget* CounterPanel::buildCallTab() {
    auto* page = new QWidget(this);
    m_next = callButton(page, "cmdNext", QStringLiteral("Next   F4"));
    m_recall = callButton(page, "cmdRecall", QStringLiteral("Recall   F5"));
    m_third =
        callButton(page, "cmdCancel", isConsole() ? QStringLiteral("Call This F6") : QStringLiteral("Cancell F6"));
    m_refresh = callButton(page, "cmdRefresh", QStringLiteral("Refresh F7"));
    auto* grid = new QGridLayout(page);
    grid->addWidget(m_next, 0, 0);
    grid->addWidget(m_recall, 0, 1);
    grid->addWidget(m_third, 1, 0);
    grid->addWidget(m_refresh, 1, 1);
    connect(m_next, &QPushButton::clicked, this, [this]() { run([this]() { nextAction(); }); });
    connect(m_recall, &QPushButton::clicked, this, [this]() { run([this]() { recallAction(); }); });
    connect(m_third, &QPushButton::clicked, this, [this]() { run([this]() { thirdAction(); }); });
    connect(m_refresh, &QPushButton::clicked, this, [this]() { run([this]() { refreshAction(); }); });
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
    connect(m_counterList, &QComboBox::textActivated, this, [this]() { run([this]() { showServiceLine(); }); });
    connect(update, &QPushButton::clicked, this, [this]() { run([this]() { transfer(); }); });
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
    connect(password, &QPushButton::clicked, this, &CounterPanel::openChangePassword);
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
    const QString value = box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (box == m_shortcut)
        m_station.settings().save(keys::ShortcutTerminal, value);
    else if (box == m_showBoth)
        m_station.settings().save(keys::ShowBoth, value);
    else
        m_station.settings().save(keys::AlertSound, value);
}

void CounterPanel::openChangePassword() {
    if (!m_changePassword) {
        auto* screen = new frmChPass(m_station, this);
        screen->setAttribute(Qt::WA_DeleteOnClose);
        m_changePassword = screen;
    }
    m_changePassword->show();
    m_changePassword->raise();
    m_changePassword->activateWindow();
}

bool CounterPanel::shortcutsChecked() const {
    return m_shortcut->isChecked();
}

std::shared_ptr<Database> CounterPanel::database() const {
    return m_station.sharedDb();
}

bool CounterPanel::connected() const {
    return database() != nullptr;
}

CounterLists CounterPanel::lists() const {
    CounterLists l(*database(), m_station.clock(),
                   isConsole() ? CounterLists::Screen::Console : CounterLists::Screen::Terminal);
    l.setCounter(m_station.values().counterId, m_station.values().counterServiceId);
    return l;
}

QString CounterPanel::start() {
    const bool console = isConsole();
    Settings& settings = m_station.settings();
    StationValues& v = m_station.values();
    m_alert->setChecked(settings.isOn(keys::AlertSound));
    m_shortcut->setChecked(settings.isOn(console ? keys::ShortcutConsole : keys::ShortcutTerminal));
    CallEngine::loadCallsSinceReport(m_station);
    if (m_streak)
        m_streak->setText(QString::number(v.callsSinceReport));
    m_showBoth->setChecked(settings.isOn(keys::ShowBoth));
    m_engine->setShowBothDefault(false);
    m_tabs->setCurrentIndex(CallTab);
    if (console)
        m_tabs->setTabEnabled(TransferTab, false);

    QString caption;
    m_station.openConnection();
    run([&]() { caption = loadCounter(); });
    showState();

    if (m_mode == Mode::TransferOnly) {
        for (int i = 0; i < m_tabs->count(); ++i)
            m_tabs->setTabEnabled(i, i == TransferTab);
        m_tabs->setCurrentIndex(TransferTab);
    }
    m_refreshTimer->start();

    // The keys are an operator's: an administrator's screens never take them.
    if (!v.isAdmin && m_shortcut->isChecked()) {
        m_hotKeys = new GlobalHotKeys(window());
        connect(m_hotKeys, &GlobalHotKeys::activated, this, &CounterPanel::hotKey);
        const QList<int> failed = m_hotKeys->registerKeys();
        for (int id : failed)
            m_station.prompt().message(GlobalHotKeys::failureMessage(id), QString(), Prompt::Icon::Critical);
        if (!m_hotKeys->isGlobal())
            m_station.prompt().message(GlobalHotKeys::focusOnlyMessage(), QString(), Prompt::Icon::Information);
    }
    return caption;
}

QString CounterPanel::loadCounter() {
    if (!connected())
        return {};
    StationValues& v = m_station.values();
    QString caption;
    QString ownService;
    if (isConsole()) {
        auto counter = CounterRow::byId(*database(), v.counterId);
        if (counter && counter->has_value()) {
            (*counter)->actAs(m_station, *m_engine);
            if (auto name = getServiceName(*database(), (*counter)->serviceId))
                ownService = *name;
        } else {
            v.counterName.clear();
        }
    } else {
        if (auto name = getCounterName(m_station, v.counterId))
            v.counterName = *name;
        caption = v.counterName + QStringLiteral(" [") + v.counterDisplayName + QLatin1Char(']');
    }
    // Every list shows its headers until its first filling.
    const CounterLists empty = lists();
    m_cancelled->setGrid(empty.layout(CounterLists::List::Cancelled));
    m_transfered->setGrid(empty.layout(CounterLists::List::Transfered));
    m_pendingList->setGrid(empty.layout(CounterLists::List::Pending));
    report(m_engine->getPending());
    report(m_engine->getLast());
    fillList(CounterLists::List::Attended);
    addcount();
    if (isConsole()) {
        // Setting the own service's name is the operator's first choice: check, service and Pending list.
        const QSignalBlocker quiet(m_service);
        if (auto services = consoleservices::activeServices(*database()))
            m_service->addItems(*services);
        m_service->setCurrentIndex(m_service->findText(ownService, Qt::MatchFixedString));
        m_service->setEditText(ownService);
        chooseService();
    }
    showState();
    return caption;
}

void CounterPanel::report(const Status& status) {
    // The engine never shows a message: the screen that acted says once what failed.
    if (!status)
        m_station.prompt().message(status.error(), {}, Prompt::Icon::Critical);
}

void CounterPanel::releaseHotKeys() {
    if (m_hotKeys && m_shortcut->isChecked())
        m_hotKeys->release();
}

void CounterPanel::run(const std::function<void()>& action) {
    if (m_busy) {
        m_waiting.append(action);
        return;
    }
    m_busy = true;
    action();
    m_busy = false;
    if (m_draining)
        return;
    m_draining = true;
    while (!m_waiting.isEmpty() && !m_busy) {
        const std::function<void()> next = m_waiting.takeFirst();
        m_busy = true;
        next();
        m_busy = false;
    }
    m_draining = false;
}

void CounterPanel::showState() {
    m_status->setText(m_engine->statusText());
    m_token->setText(m_engine->tokenText());
    m_pending->setText(m_engine->pendingText());
    m_last->setText(m_engine->lastServedText());
    if (m_streak)
        m_streak->setText(QString::number(m_station.values().callsSinceReport));
}

void CounterPanel::lockCallButtons() {
    m_next->setEnabled(false);
    m_recall->setEnabled(false);
    m_buttonTimer->start();
}

void CounterPanel::buttonTick() {
    // Only enables the buttons; it runs even during another action, so nothing can lock them for good.
    m_recall->setEnabled(true);
    m_next->setEnabled(true);
}

void CounterPanel::refreshTick() {
    if (m_busy)
        return; // dropped: the previous action still runs
    const int threshold = isConsole() ? 60 : 6;
    if (m_tickCount < threshold) {
        ++m_tickCount;
        return;
    }
    m_tickCount = 0;
    run([this]() { refreshAction(); });
}

void CounterPanel::hotKey(int id) {
    switch (id) {
    case 0:
        run([this]() { nextAction(); });
        break;
    case 1:
        run([this]() { recallAction(); });
        break;
    case 2:
        run([this]() { thirdAction(); });
        break;
    case 3:
        run([this]() { refreshAction(); });
        break;
    default:
        break;
    }
}

void CounterPanel::nextAction() {
    if (!connected())
        return;
    m_engine->setAttendedSelection(m_attended->currentKeyText());
    lockCallButtons();
    report(m_engine->next());
    showState();
}

void CounterPanel::recallAction() {
    if (!connected() || m_engine->currentTicket().isEmpty())
        return;
    report(m_engine->updateRc());
    m_recall->setEnabled(false);
    m_buttonTimer->start();
}

void CounterPanel::thirdAction() {
    if (!connected())
        return;
    report(m_engine->cancel());
    showState();
}

void CounterPanel::refreshAction() {
    if (!connected())
        return;
    report(m_engine->getPending());
    showState();
    fillList(CounterLists::List::Pending);
    fillList(CounterLists::List::Cancelled);
    fillList(CounterLists::List::Transfered);
}

void CounterPanel::fillList(CounterLists::List list) {
    if (!connected())
        return;
    const CounterLists::Filled f = lists().fill(list);
    // A failing statement leaves the list as far as it was read; the next refresh tries again.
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
        if (f.error.isEmpty() &&
            CounterAlerts::check(m_station.settings(), CounterAlerts::Kind::Transfer, f.highestKey))
            playAlert();
        break;
    case CounterLists::List::Pending:
        m_pendingList->setGrid(f.grid);
        m_tabs->setTabText(PendingTab, CounterLists::caption(list, f.count));
        if (f.error.isEmpty() && CounterAlerts::check(m_station.settings(), CounterAlerts::Kind::Pending, f.highestKey))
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
    if (!connected())
        return;
    const GridView* view = list == CounterLists::List::Attended     ? m_attended
                           : list == CounterLists::List::Cancelled  ? m_cancelled
                           : list == CounterLists::List::Transfered ? m_transfered
                                                                    : m_pendingList;
    const Grid& g = view->grid();
    if (row < g.fixedRows() || row >= g.rowCount() || g.text(row, 0).isEmpty())
        return;
    bool ok = false;
    const qint64 key = g.text(row, 0).toLongLong(&ok);
    if (!ok || key <= 0 || key > std::numeric_limits<qint32>::max())
        return;
    // The terminal's Pending list calls with the counter's display name as the kind ("Report" records a report).
    const QString kind = list == CounterLists::List::Pending ? m_station.values().counterDisplayName : QString();
    m_engine->setAttendedSelection(m_attended->currentKeyText());
    report(m_engine->callThis(static_cast<qint32>(key), kind));
    showState();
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
    if (!connected() || isConsole())
        return;
    auto tokens =
        TokenTransfer(*database()).addTokens(m_station.clock().todayText(), m_station.values().counterServiceId);
    m_tokenList->clear();
    if (!tokens)
        return;
    for (const TokenTransfer::Token& t : *tokens)
        m_tokenList->addItem(t.text, t.key);
    // The ticket just served is proposed.
    const QString current = m_engine->tokenText();
    if (current.isEmpty()) {
        m_tokenList->setCurrentIndex(-1);
        m_tokenList->setEditText(QString());
        return;
    }
    m_tokenList->setCurrentIndex(m_tokenList->findText(current, Qt::MatchExactly));
    m_tokenList->setEditText(current);
}

void CounterPanel::addcount() {
    if (!connected())
        return;
    auto names = TokenTransfer(*database()).addcount();
    if (!names)
        return;
    const QString typed = m_counterList->currentText();
    m_counterList->clear();
    m_counterList->addItems(*names);
    m_counterList->setCurrentIndex(-1);
    m_counterList->setEditText(typed);
}

void CounterPanel::showServiceLine() {
    if (!connected())
        return;
    auto line = TokenTransfer(*database()).serviceLine(m_counterList->currentText());
    if (line)
        m_serviceLine->setText(*line);
}

void CounterPanel::transfer() {
    if (!connected())
        return;
    const QString text = m_tokenList->currentText();
    const int index = m_tokenList->currentIndex();
    // The key is that of the chosen item; typed text that names no item chooses nothing.
    if (text.isEmpty() || index < 0 || m_tokenList->itemText(index) != text) {
        m_station.prompt().message(QStringLiteral("Select a token first"));
        return;
    }
    const qint64 key = m_tokenList->itemData(index).toLongLong();
    auto outcome = TokenTransfer(*database())
                       .transfer(key, m_counterList->currentText(), m_station.values().counterId, m_note->text());
    if (!outcome) {
        m_station.prompt().message(QStringLiteral("The transfer could not be made: %1").arg(outcome.error()),
                                   QStringLiteral("Transfer"), Prompt::Icon::Critical);
        return;
    }
    if (*outcome != TokenTransfer::Outcome::Updated)
        return; // an unknown or the own counter, or a ticket gone meanwhile: nothing is made
    m_engine->clearCurrentTicket();
    m_station.prompt().message(QStringLiteral("Updated"));
    addTokens();
}

void CounterPanel::chooseService() {
    if (!connected())
        return;
    // The chosen service counts for the check and the pending count that follow it.
    if (auto id = getServiceId(*database(), m_service->currentText()))
        m_station.values().counterServiceId = *id;
    getDetails();
    fillList(CounterLists::List::Pending);
    showState();
}

void CounterPanel::getDetails() {
    auto has = consoleservices::hasTickets(*database(), m_service->currentText());
    const bool usable = has && *has;
    m_recall->setEnabled(usable);
    m_next->setEnabled(usable);
    m_third->setEnabled(usable);
    if (usable) {
        report(m_engine->getLast());
        report(m_engine->getPending());
    }
}

} // namespace parlowen
