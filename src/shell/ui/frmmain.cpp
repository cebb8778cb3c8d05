/*
 * Builds the main window's menu bar and tool bar, then opens screens through a name table:
 * screenTable maps each control's object name to a screen name, and every control with a screen
 * starts disabled. registerScreen stores a factory and enables the controls that map to that
 * screen. Triggering such a control goes through openScreen, which brings an open instance forward
 * or builds one and records it in m_open. Items with no screen act through handlers given to
 * setActionHandler. load() runs start-up, and Exit_Click and closeEvent share m_ending so
 * programEnd is emitted once.
 */
#include "shell/ui/frmmain.h"

#include "core/station.h"
#include "core/ui/frmsql.h"
#include "core/ui/screens.h"
#include "shell/stationstart.h"
#include "shell/ui/frmabout.h"
#include "shell/ui/frmadminpass.h"
#include "shell/ui/frmsettings.h"
#include "shell/ui/frmuserlst.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QToolBar>

namespace parlowen {

namespace {

// displayRunning compares the "display" item's caption with startCaption, and any other text
// counts as running, so the caption given to "display" in buildMenus must equal this text.
const QString startCaption = QStringLiteral("Start Display");
const QString stopCaption = QStringLiteral("Stop Display");

// Which screen each menu item and tool bar button opens.
const QHash<QString, QString>& screenTable() {
    // Built once, on first call. Several controls can share a screen ("printTicket" and "Command1"
    // both open frmTicket, "scrollnews" and "Command2" both open frmScroll), so registering that
    // screen enables both. Names absent here ("sendto", "display", "startNews", "Exit") map to no
    // screen.
    static const QHash<QString, QString> table = {
        {QStringLiteral("deptLst"), QStringLiteral("frmDeptLst")},
        {QStringLiteral("Servlst"), QStringLiteral("frmServLst")},
        {QStringLiteral("Counter"), QStringLiteral("frmCntLst")},
        {QStringLiteral("servStartNo"), QStringLiteral("frmServNo")},
        {QStringLiteral("thmLst"), QStringLiteral("frmThLst")},
        {QStringLiteral("scrollnews"), QStringLiteral("frmScroll")},
        {QStringLiteral("Videolst"), QStringLiteral("frmVideoLst")},
        {QStringLiteral("compdet"), QStringLiteral("frmCompany")},
        {QStringLiteral("printTicket"), QStringLiteral("frmTicket")},
        {QStringLiteral("bulk"), QStringLiteral("frmBulk")},
        {QStringLiteral("call"), QStringLiteral("frmCall")},
        {QStringLiteral("settings"), QStringLiteral("frmSettings")},
        {QStringLiteral("bkup"), QStringLiteral("frmBackup")},
        {QStringLiteral("connect"), QStringLiteral("frmSql")},
        {QStringLiteral("userLst"), QStringLiteral("frmUserLst")},
        {QStringLiteral("chPass"), QStringLiteral("frmAdminPass")},
        {QStringLiteral("clrTickData"), QStringLiteral("frmClearData")},
        {QStringLiteral("ClrCall"), QStringLiteral("frmcallDelete")},
        {QStringLiteral("deptBased"), QStringLiteral("frmReport")},
        {QStringLiteral("servBase"), QStringLiteral("frmRptServ")},
        {QStringLiteral("cntBased"), QStringLiteral("frmRptCounter")},
        {QStringLiteral("pendRep"), QStringLiteral("frmPending")},
        {QStringLiteral("stats"), QStringLiteral("frmStats")},
        {QStringLiteral("abtQ"), QStringLiteral("frmAbout")},
        {QStringLiteral("Command1"), QStringLiteral("frmTicket")},
        {QStringLiteral("Command2"), QStringLiteral("frmScroll")},
        {QStringLiteral("Command3"), QStringLiteral("frmSelService")},
        {QStringLiteral("Command4"), QStringLiteral("frmCallAdmin")},
    };
    return table;
}

// Items that are part of the menu but never operable.
bool alwaysOff(const QString& controlName) {
    return controlName == QLatin1String("servStartNo") || controlName == QLatin1String("bkup");
}

// Screens that belong to the main window; the others are windows of their own.
bool ownedByMain(const QString& screenName) {
    return screenName == QLatin1String("frmVideoLst") || screenName == QLatin1String("frmSettings") ||
           screenName == QLatin1String("frmSql") || screenName == QLatin1String("frmAbout");
}

} // namespace

frmMain::frmMain(Station& station, QWidget* parent)
    : QMainWindow(parent)
    , m_station(station)
    , m_settingsSaver([this]() {
        // The default saver opens the settings screen (or reuses the open one) and runs its Save;
        // qobject_cast gives null when that screen is unknown or of another type, and then nothing
        // happens.
        if (auto* settings = qobject_cast<frmSettings*>(openScreen(QStringLiteral("frmSettings"))))
            settings->saveData();
    }) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Parlowen"));

    // Both builders must run before any registerScreen call, because updateScreenControls enables
    // only the actions and buttons already in m_actions and m_buttons.
    buildMenus();
    buildToolBar();

    auto* centre = new QLabel(this);
    centre->setObjectName(QStringLiteral("Picture2"));
    centre->setAlignment(Qt::AlignCenter);
    centre->setStyleSheet(QStringLiteral("background: #5a6b7d;"));
    // A missing or unreadable logo gives a null pixmap, and the label then shows only its
    // background colour.
    const QPixmap logo(station.homeFile(QStringLiteral("logo.jpg")));
    if (!logo.isNull())
        centre->setPixmap(logo);
    setCentralWidget(centre);
    resize(1024, 700);

    // frmUserLst and frmAdminPass ignore the parent they are given, so they stay top-level
    // windows; the other three receive the main window as parent.
    registerScreen(QStringLiteral("frmUserLst"), [this](QWidget*) { return new frmUserLst(m_station); });
    registerScreen(QStringLiteral("frmAdminPass"), [this](QWidget*) { return new frmAdminPass(m_station); });
    registerScreen(QStringLiteral("frmSql"), [this](QWidget* owner) { return new frmSql(m_station, owner); });
    registerScreen(QStringLiteral("frmAbout"), [this](QWidget* owner) { return new frmAbout(m_station, owner); });
    registerScreen(QStringLiteral("frmSettings"), [this](QWidget* owner) { return new frmSettings(m_station, owner); });
}

frmMain::~frmMain() {
    // Screens of their own are not children of this window; they end with it.
    for (const QPointer<QWidget>& screen : std::as_const(m_open)) {
        if (screen && screen->parent() != this)
            delete screen.data();
    }
}

// Keys the action by object name in m_actions. When the name maps to a screen, the item stays
// disabled until that screen is registered; the screen name is captured by value for the click.
QAction* frmMain::addItem(QMenu* menu, const char* name, const char* caption) {
    QAction* a = menu->addAction(QString::fromLatin1(caption));
    const QString objectName = QString::fromLatin1(name);
    a->setObjectName(objectName);
    m_actions.insert(objectName, a);
    const QString screen = screenOf(objectName);
    if (!screen.isEmpty()) {
        a->setEnabled(false);
        connect(a, &QAction::triggered, this, [this, screen]() { openScreen(screen); });
    }
    return a;
}

void frmMain::buildMenus() {
    struct Menu {
        const char* name;
        const char* caption;
        QList<QPair<const char*, const char*>> items;
    };
    // Item names must be unique across all menus, since m_actions keys each action by its name
    // alone.
    const QList<Menu> menus = {
        {"File",
         "File",
         {{"deptLst", "Department List"},
          {"Servlst", "Service List"},
          {"Counter", "Manage Counter"},
          {"servStartNo", "Service Start No."},
          {"thmLst", "Theme List"},
          {"scrollnews", "Scroll News"},
          {"Videolst", "Video List"},
          {"compdet", "Company Details"},
          {"sendto", "Send to Excel"},
          {"Exit", "Exit"}}},
        {"modules",
         "Modules",
         {{"printTicket", "Print Ticket"},
          {"bulk", "Bulk Printing"},
          {"call", "Call"},
          {"settings", "Settings"},
          {"display", "Start Display"},
          {"startNews", "Start/Stop News"},
          {"bkup", "Backup && Restore"}, // "&&" shows one "&" instead of underlining the "R"
          {"connect", "Connection"}}},
        {"usermanage", "User Manage", {{"userLst", "User List"}, {"chPass", "Change Password"}}},
        {"clearData", "Clear Data", {{"clrTickData", "Clear Ticket Data"}, {"ClrCall", "Clear Call Data"}}},
        {"Reports",
         "Reports",
         {{"deptBased", "Department Based"},
          {"servBase", "Service Based"},
          {"cntBased", "Counter Based"},
          {"pendRep", "Pending Report"},
          {"stats", "Statistics"}}},
        {"About", "About", {{"abtQ", "About Parlowen"}}},
    };
    for (const Menu& m : menus) {
        QMenu* menu = menuBar()->addMenu(QString::fromLatin1(m.caption));
        menu->setObjectName(QString::fromLatin1(m.name));
        for (const auto& [name, caption] : m.items)
            addItem(menu, name, caption);
    }
    // Actions that open no screen of their own.
    m_actions.value(QStringLiteral("sendto"))->setEnabled(false);
    QAction* display = m_actions.value(QStringLiteral("display"));
    display->setEnabled(false);
    display->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    QAction* news = m_actions.value(QStringLiteral("startNews"));
    news->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    // The news item only flips the check box, whose toggled signal runs enableScroll, so the item
    // and the box share one path.
    connect(news, &QAction::triggered, this, [this]() { m_enableScroll->setChecked(!m_enableScroll->isChecked()); });
    connect(m_actions.value(QStringLiteral("Exit")), &QAction::triggered, this, &frmMain::Exit_Click);
    for (const char* name : {"sendto", "display"}) {
        const QString n = QString::fromLatin1(name);
        // The handler is looked up at trigger time, so one set after the menus are built is still
        // used; with none set, triggering does nothing.
        connect(m_actions.value(n), &QAction::triggered, this, [this, n]() {
            if (const auto handler = m_handlers.value(n))
                handler();
        });
    }
}

void frmMain::buildToolBar() {
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("Picture1"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->toggleViewAction()->setVisible(false);
    auto* strip = new QWidget(bar);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(4, 4, 4, 4);
    // Every tool bar button starts disabled and is kept in m_buttons so that updateScreenControls
    // can enable it with its screen.
    auto button = [&](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), strip);
        const QString objectName = QString::fromLatin1(name);
        b->setObjectName(objectName);
        b->setMinimumSize(120, 34);
        b->setEnabled(false);
        m_buttons.insert(objectName, b);
        row->addWidget(b);
        return b;
    };
    QPushButton* kiosk = button("Command1", "Print Ticket");
    // "Print Ticket" goes through openKiosk for its window state; it is still enabled through its
    // frmTicket mapping.
    connect(kiosk, &QPushButton::clicked, this, &frmMain::openKiosk);
    m_enableScroll = new QCheckBox(QStringLiteral("Enable Scroll"), strip);
    m_enableScroll->setObjectName(QStringLiteral("chkStart"));
    row->addWidget(m_enableScroll);
    connect(m_enableScroll, &QCheckBox::toggled, this, &frmMain::enableScroll);
    for (const auto& [name, caption] : {QPair<const char*, const char*>{"Command2", "Add Scroll"},
                                        QPair<const char*, const char*>{"Command3", "Transfer App"},
                                        QPair<const char*, const char*>{"Command4", "Call"}}) {
        // "Add Scroll", "Transfer App" and "Call" open their mapped screens, frmScroll,
        // frmSelService and frmCallAdmin.
        QPushButton* b = button(name, caption);
        const QString screen = screenOf(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, [this, screen]() { openScreen(screen); });
    }
    m_voice = new QComboBox(strip);
    m_voice->setObjectName(QStringLiteral("cmbVoice"));
    m_voice->setMinimumWidth(160);
    row->addWidget(m_voice);
    row->addStretch();
    bar->addWidget(strip);
    addToolBar(Qt::TopToolBarArea, bar);
}

QString frmMain::screenOf(const QString& controlName) {
    // QHash::value returns an empty QString for a name not in the table.
    return screenTable().value(controlName);
}

QAction* frmMain::action(const QString& name) const {
    return m_actions.value(name);
}

void frmMain::registerScreen(const QString& screenName, ScreenFactory factory) {
    // A second factory under the same name replaces the first; an instance that is already open is
    // left as it is.
    m_factories.insert(screenName, std::move(factory));
    updateScreenControls(screenName);
}

void frmMain::updateScreenControls(const QString& screenName) {
    // Scans the whole table because several controls can map to one screen. Example: registering
    // "frmTicket" enables the action "printTicket" and the button "Command1"; registering
    // "frmBackup" finds "bkup", but alwaysOff skips it.
    const bool known = m_factories.contains(screenName);
    for (auto it = screenTable().cbegin(); it != screenTable().cend(); ++it) {
        if (it.value() != screenName || alwaysOff(it.key()))
            continue;
        if (QAction* a = m_actions.value(it.key()))
            a->setEnabled(known);
        if (QPushButton* b = m_buttons.value(it.key()))
            b->setEnabled(known);
    }
}

void frmMain::setActionHandler(const QString& actionName, std::function<void()> handler) {
    QAction* a = m_actions.value(actionName);
    // An unknown action name is ignored, and its handler is not stored.
    if (!a)
        return;
    m_handlers.insert(actionName, std::move(handler));
    a->setEnabled(true);
}

QWidget* frmMain::openedScreen(const QString& screenName) const {
    // One registry of open screens for the whole program: the open windows themselves, so a screen opened
    // from a list, an edit screen or this window is found the same way.
    if (QWidget* open = findScreenNamed(screenName))
        return open;
    // The QPointer reads null once the widget is destroyed, so a closed screen counts as not open.
    return m_open.value(screenName).data();
}

QWidget* frmMain::openScreen(const QString& screenName) {
    // An open instance is restored if minimized, then raised and focused instead of building a
    // second one.
    if (QWidget* open = openedScreen(screenName)) {
        if (open->isMinimized())
            open->showNormal();
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    const ScreenFactory factory = m_factories.value(screenName);
    // Null for a name with no factory, or when the factory builds nothing.
    if (!factory)
        return nullptr;
    QWidget* screen = factory(ownedByMain(screenName) ? this : nullptr);
    if (!screen)
        return nullptr;
    // A widget built without window flags is made a window so that it opens separately from the
    // main window.
    if (!screen->isWindow())
        screen->setWindowFlag(Qt::Window, true);
    // Each opening shows the data afresh.
    screen->setAttribute(Qt::WA_DeleteOnClose, true);
    // WA_DeleteOnClose destroys the screen when it closes, and the entry in m_open then reads
    // null, so the next opening builds it afresh.
    m_open.insert(screenName, screen);
    screen->show();
    screen->raise();
    screen->activateWindow();
    return screen;
}

void frmMain::openKiosk() {
    QWidget* kiosk = openScreen(QStringLiteral("frmTicket"));
    if (!kiosk)
        return;
    // Any stored value other than "Normal", an empty one included, maximizes the kiosk; openScreen
    // has already shown it.
    if (m_station.settings().get(keys::TicketScreen) != QLatin1String("Normal"))
        kiosk->showMaximized();
    else
        kiosk->showNormal();
}

void frmMain::load() {
    stationstart::startAnnouncer(m_station.home(), QFileInfo(m_station.settings().fileName()).absolutePath());
    // The connection is opened before the run values are loaded, and a failure stops neither step.
    m_station.openConnection();
    stationstart::loadRunValues(m_station);
    // Setting the box runs enableScroll only when the state changes; it then stores the value
    // again and calls the news handler.
    m_enableScroll->setChecked(m_station.settings().isOn(keys::ThemeScroll));
    addVoice();
    // The display starts automatically only when a handler has enabled its item; otherwise the
    // setting has no effect here.
    if (m_station.settings().isOn(keys::DisplayAuto)) {
        QAction* display = action(QStringLiteral("display"));
        if (display->isEnabled())
            display->trigger();
    }
}

void frmMain::addVoice() {
    // The announcer offers no voices to choose from: the list stays empty, and the stored choice selects an
    // entry only when there is one at that place.
    m_voice->clear();
    const int chosen = m_station.settings().number(keys::VoiceName);
    m_voice->setCurrentIndex(chosen >= 0 && chosen < m_voice->count() ? chosen : -1);
}

void frmMain::enableScroll(bool checked) {
    // The new state is stored as "1" or "0" before the news handler runs.
    m_station.settings().save(keys::ThemeScroll, checked ? QStringLiteral("1") : QStringLiteral("0"));
    if (m_newsHandler)
        m_newsHandler(checked);
}

void frmMain::setNewsOn(bool on) {
    m_enableScroll->setChecked(on);
}

bool frmMain::displayRunning() const {
    // The caption stands for the running state: "Stop Display" means running.
    return action(QStringLiteral("display"))->text() != startCaption;
}

void frmMain::setDisplayRunning(bool running) {
    action(QStringLiteral("display"))->setText(running ? stopCaption : startCaption);
}

void frmMain::saveStationSettings() {
    if (m_settingsSaver)
        m_settingsSaver();
}

void frmMain::Exit_Click() {
    // A running display ends Exit silently; closeEvent is the path that explains why.
    if (!m_station.prompt().ask(QStringLiteral("Do you want to exit ")))
        return;
    if (displayRunning())
        return;
    // m_ending is set before programEnd so that closeEvent, when it reaches this window, accepts
    // at once without asking again.
    m_ending = true;
    emit programEnd();
}

void frmMain::closeEvent(QCloseEvent* event) {
    // Once ending, the close is accepted without checks, which keeps programEnd from being emitted
    // twice.
    if (m_ending) {
        event->accept();
        return;
    }
    // While the display runs, closing is refused with a message.
    if (displayRunning()) {
        m_station.prompt().message(QStringLiteral("Please stop the display first"));
        event->ignore();
        return;
    }
    m_ending = true;
    event->accept();
    emit programEnd();
}

} // namespace parlowen
