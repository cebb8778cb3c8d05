#include "reports/ui/frmreport.h"

#include "core/database.h"
#include "core/logging.h"
#include "core/station.h"
#include "core/ui/gridview.h"
#include "core/ui/screens.h"
#include "reports/dataclearing.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

namespace parlowen {

QPointer<ReportScreen> ReportScreen::s_current;

namespace {

int px(int twips) {
    return twipsToPixels(twips);
}

// A pause in typing before the report is asked for again.
constexpr int pauseMs = 300;

} // namespace

ReportScreen::ReportScreen(Station& station, ReportKind kind, const QString& objectName, bool clearing, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_station(station)
    , m_kind(kind)
    , m_frame(new QGroupBox(this))
    , m_nameLabel(new QLabel(reportMember(kind).filterLabel, m_frame))
    , m_name(new QComboBox(m_frame))
    , m_from(new QDateEdit(m_frame))
    , m_to(new QDateEdit(m_frame))
    , m_showAll(new QCheckBox(QStringLiteral("Show All"), m_frame))
    , m_show(new QPushButton(QStringLiteral("Show"), m_frame))
    , m_close(new QPushButton(QStringLiteral("Close"), this))
    , m_grid(new GridView(this))
    , m_average(new QLabel(QStringLiteral("Average Time : "), this))
    , m_pause(new QTimer(this)) {
    const ReportMember& member = reportMember(kind);
    setObjectName(objectName);
    setWindowTitle(clearing ? QStringLiteral("Clear Data") : member.caption);
    m_frame->setObjectName(QStringLiteral("Frame1"));
    m_nameLabel->setObjectName(QStringLiteral("lblName"));
    m_name->setObjectName(QStringLiteral("cmbName"));
    m_name->setEditable(true);
    m_name->setInsertPolicy(QComboBox::NoInsert);
    m_from->setObjectName(QStringLiteral("dtFrom"));
    m_to->setObjectName(QStringLiteral("dtTo"));
    auto* dateLabel = new QLabel(QStringLiteral("Date From"), m_frame);
    dateLabel->setObjectName(QStringLiteral("lblDate"));
    for (QDateEdit* picker : {m_from, m_to}) {
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        picker->setDate(station.clock().today());
    }
    m_showAll->setObjectName(QStringLiteral("chkAll"));
    m_showAll->setVisible(member.showAllShown);
    m_show->setObjectName(QStringLiteral("cmdShow"));
    m_close->setObjectName(QStringLiteral("cmdClose"));
    m_grid->setObjectName(QStringLiteral("FG"));
    m_average->setObjectName(QStringLiteral("lblAvg"));

    // The filter frame: name list, the two days, "Show All" and "Show" in one row.
    m_nameLabel->setGeometry(px(120), px(300), px(1700), px(315));
    m_name->setGeometry(px(1850), px(240), px(2600), px(375));
    dateLabel->setGeometry(px(4650), px(300), px(1000), px(315));
    m_from->setGeometry(px(5700), px(240), px(1700), px(375));
    m_to->setGeometry(px(7500), px(240), px(1700), px(375));
    m_showAll->setGeometry(px(9400), px(260), px(1300), px(330));
    m_show->setGeometry(px(10800), px(200), px(1100), px(450));

    m_pause->setSingleShot(true);
    m_pause->setInterval(pauseMs);
    connect(m_pause, &QTimer::timeout, this, &ReportScreen::refresh);
    connect(m_show, &QPushButton::clicked, this, &ReportScreen::refresh);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_name, &QComboBox::activated, this, &ReportScreen::refresh);
    connect(m_name, &QComboBox::editTextChanged, this, &ReportScreen::askSoon);
    connect(m_from, &QDateEdit::dateChanged, this, &ReportScreen::askSoon);
    connect(m_to, &QDateEdit::dateChanged, this, &ReportScreen::askSoon);
    connect(m_showAll, &QCheckBox::clicked, this, &ReportScreen::refresh);

    // The report's queries run on its worker, on a thread and connection of their own: a long report never
    // holds up the screen nor the station's shared connection.
    ConnectionInfo info = station.connection();
    info.integratedSecurity = station.settings().get(keys::SqlAuthentication) != QLatin1String("SQL Authentication");
    m_worker = new ReportWorkerThread(info, station.limits(), this);
    connect(m_worker->worker(), &ReportWorker::reportFilled, this, &ReportScreen::onFilled);
    connect(m_worker->worker(), &ReportWorker::namesRead, this, &ReportScreen::onNames);
    m_namesRequest = m_worker->reportNames(kind);
    // The pending report opens on every service; the others wait for a name.
    m_filling = true;
    m_name->setEditText(member.calledOnly ? QStringLiteral("All") : QString());
    m_filling = false;
    // The header row shows from the start; the rows follow when the worker answers.
    m_rows = std::make_shared<ReportRows>();
    m_grid->setRows(ServiceReport::layout(), m_rows);
    // Wide enough for every column up to "Duration" beside the grid's vertical scroll bar.
    int columns = 0;
    const Grid layout = ServiceReport::layout();
    for (int c = 0; c <= 9; ++c)
        columns += px(layout.columnWidth(c));
    const int needed =
        columns + px(400) + m_grid->verticalScrollBar()->sizeHint().width() + 2 * m_grid->frameWidth() + 8;
    resize(std::max(px(12600), needed), px(8400));
}

ReportScreen::~ReportScreen() {
    // The controls are deleted after the screen's own members; a focus change while they go must not refresh
    // a report whose connection is already gone.
    m_pause->stop();
    for (QWidget* control : std::initializer_list<QWidget*>{m_name, m_from, m_to, m_showAll, m_show})
        control->disconnect(this);
}

Grid ReportScreen::reportGrid() const {
    return m_rows ? m_rows->toGrid() : ServiceReport::layout();
}

QString ReportScreen::caption() const {
    return reportMember(m_kind).caption;
}

ReportFilter ReportScreen::filter() const {
    return {m_name->currentText(), m_from->date(), m_to->date(), m_showAll->isVisible() && m_showAll->isChecked()};
}

void ReportScreen::onNames(const NamesAnswer& answer) {
    if (answer.request != m_namesRequest || !answer.error.isEmpty())
        return; // the filter list stays as it is; typed names still work
    m_filling = true;
    const QString text = m_name->currentText();
    m_name->clear();
    m_name->addItems(answer.names);
    m_name->setEditText(text);
    m_filling = false;
}

void ReportScreen::askSoon() {
    if (!m_filling)
        m_pause->start();
}

void ReportScreen::refresh() {
    if (m_filling)
        return;
    m_pause->stop();
    m_pending = m_worker->fillReport(m_kind, filter());
    m_show->setEnabled(false);
}

void ReportScreen::onFilled(const ReportAnswer& answer) {
    if (answer.request != m_pending)
        return; // the filter changed since this question was asked
    m_pending = 0;
    m_show->setEnabled(true);
    // A refused query or a lost connection leaves the header row only.
    m_rows = answer.rows ? answer.rows : std::make_shared<ReportRows>();
    m_grid->setRows(ServiceReport::layout(), m_rows);
    // With no rows the average cannot be computed and the label keeps its text.
    if (answer.average)
        m_average->setText(*answer.average);
}

ReportScreen* ReportScreen::current() {
    ReportScreen* screen = s_current.data();
    if (screen && screen->property("parlowenClosing").toBool())
        return nullptr;
    return screen;
}

void ReportScreen::addBottomButton(QPushButton* button, int twipsFromRight) {
    button->setParent(this);
    m_bottomButtons.append({button, twipsFromRight});
    placeControls();
}

bool ReportScreen::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        s_current = this;
    return QWidget::event(event);
}

void ReportScreen::showEvent(QShowEvent* event) {
    setProperty("parlowenClosing", false);
    if (!s_current)
        s_current = this;
    if (!m_opened) {
        m_opened = true;
        refresh();
    }
    QWidget::showEvent(event);
}

void ReportScreen::closeEvent(QCloseEvent* event) {
    markScreenClosing(this);
    if (s_current == this)
        s_current = nullptr;
    QWidget::closeEvent(event);
}

void ReportScreen::resizeEvent(QResizeEvent* event) {
    placeControls();
    QWidget::resizeEvent(event);
}

void ReportScreen::placeControls() {
    // Grid and filter frame 400 twips narrower than the window, the grid 2400 twips shorter; the buttons
    // below the grid keep their distance from the right edge.
    const int w = width();
    const int h = height();
    m_frame->setGeometry(px(120), px(60), std::max(w - px(400), 1), px(800));
    const int gridTop = px(960);
    const int gridHeight = std::max(h - px(2400), 1);
    m_grid->setGeometry(px(120), gridTop, std::max(w - px(400), 1), gridHeight);
    const int below = gridTop + gridHeight + px(120);
    m_average->setGeometry(px(120), below, px(6000), px(375));
    const int closeFromRight = m_bottomButtons.isEmpty() ? 1600 : 1900;
    m_close->setGeometry(w - px(closeFromRight), below, px(1300), px(450));
    for (const auto& [button, fromRight] : std::as_const(m_bottomButtons))
        button->setGeometry(w - px(fromRight), below, px(1700), px(450));
}

frmReport::frmReport(Station& station, QWidget* parent)
    : ReportScreen(station, ReportKind::Department, QStringLiteral("frmReport"), false, parent) {}

frmRptServ::frmRptServ(Station& station, QWidget* parent)
    : ReportScreen(station, ReportKind::Service, QStringLiteral("frmRptServ"), false, parent) {}

frmRptCounter::frmRptCounter(Station& station, QWidget* parent)
    : ReportScreen(station, ReportKind::Counter, QStringLiteral("frmRptCounter"), false, parent) {}

frmPending::frmPending(Station& station, QWidget* parent)
    : ReportScreen(station, ReportKind::Pending, QStringLiteral("frmPending"), false, parent) {}

frmClearData::frmClearData(Station& station, QWidget* parent)
    : ReportScreen(station, ReportKind::Department, QStringLiteral("frmClearData"), true, parent) {
    auto* remove = new QPushButton(QStringLiteral("Delete Selected"), this);
    remove->setObjectName(QStringLiteral("cmdDelete"));
    addBottomButton(remove, 3800);
    grid()->setSelectionMode(QAbstractItemView::ContiguousSelection);
    connect(remove, &QPushButton::clicked, this, &frmClearData::deleteSelected);
    connect(reportWorker().worker(), &ReportWorker::ticketsDeleted, this, &frmClearData::onDeleted);
}

void frmClearData::selectRows(int startRow, int endRow) {
    QAbstractItemModel* model = grid()->model();
    const int header = grid()->grid().fixedRows() > 0 ? 1 : 0;
    const int top = std::min(startRow, endRow) - header;
    const int bottom = std::max(startRow, endRow) - header;
    const int last = model->rowCount() - 1;
    if (last < 0 || bottom < 0 || top > last) {
        grid()->clearSelection();
        return;
    }
    const QModelIndex from = model->index(std::max(top, 0), 0);
    const QModelIndex to = model->index(std::min(bottom, last), model->columnCount() - 1);
    QItemSelectionModel* selection = grid()->selectionModel();
    selection->select(QItemSelection(from, to), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    selection->setCurrentIndex(model->index(std::clamp(endRow - header, 0, last), 0), QItemSelectionModel::NoUpdate);
}

QPair<int, int> frmClearData::selection() const {
    const QItemSelectionModel* selection = grid()->selectionModel();
    const QItemSelection ranges = selection->selection();
    if (ranges.isEmpty())
        return {-1, -1};
    int top = ranges.constFirst().top();
    int bottom = ranges.constFirst().bottom();
    for (const QItemSelectionRange& r : ranges) {
        top = std::min(top, r.top());
        bottom = std::max(bottom, r.bottom());
    }
    const int header = grid()->grid().fixedRows() > 0 ? 1 : 0;
    const int current = selection->currentIndex().isValid() ? selection->currentIndex().row() : bottom;
    // The end of the selection is where it was left: above its start when made from bottom to top.
    if (current == top && bottom > top)
        return {bottom + header, top + header};
    return {top + header, bottom + header};
}

void frmClearData::deleteSelected() {
    // One deletion at a time; it runs on the screen's report worker, and the list is read again when it ends.
    if (m_deleting != 0)
        return;
    if (station().prompt().ask(QStringLiteral("Are you want to Delete?              "))) {
        const auto [start, end] = selection();
        const QList<qint64> keys = DataClearing::selectedKeys(reportGrid(), start, end);
        if (!keys.isEmpty()) {
            m_deleting = reportWorker().deleteTickets(keys);
            return;
        }
    }
    refresh();
}

void frmClearData::onDeleted(const DeleteAnswer& answer) {
    if (answer.request != m_deleting)
        return;
    m_deleting = 0;
    if (!answer.error.isEmpty()) {
        qCWarning(lcReports).noquote() << "Clearing tickets failed:" << answer.error;
        station().prompt().message(QStringLiteral("The tickets could not be deleted; none was deleted. Please try "
                                                  "again."),
                                   {}, Prompt::Icon::Critical);
    }
    refresh();
}

} // namespace parlowen
