/*
 * Window listing the strip's news messages. Each refresh builds a fresh grid from
 * ScrollNews::layout, fills it through a ScrollNews made over the station's shared database, and
 * hands it to showGrid, which also updates the preview and reports a failed read. Clicks, double
 * clicks and the buttons act on the grid's current row key. Adding and editing open the message
 * editor under the same parent, and a deletion refills the list. Without a database connection the
 * list reports a failure, and the other actions do nothing.
 */
#include "media/ui/frmscroll.h"

#include "core/station.h"
#include "core/ui/gridview.h"
#include "core/ui/screens.h"
#include "media/scrollnews.h"
#include "media/ui/frmscrolleditor.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace parlowen {

namespace {

// The failure text used whenever the station has no shared database.
QString notConnected() {
    return QStringLiteral("The database connection is not open");
}

} // namespace

frmScroll::frmScroll(Station& station, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_station(station)
    , m_txtFind(new QLineEdit(this))
    , m_chkAll(new QCheckBox(QStringLiteral("Show All"), this))
    , m_grid(new GridView(this))
    , m_preview(new QLabel(this)) {
    setObjectName(QStringLiteral("frmScroll"));
    setWindowTitle(QStringLiteral("Scroll News"));
    m_txtFind->setObjectName(QStringLiteral("txtFind"));
    m_chkAll->setObjectName(QStringLiteral("chkAll"));
    m_grid->setObjectName(QStringLiteral("FG"));
    m_preview->setObjectName(QStringLiteral("lblPreview"));
    m_preview->setMinimumHeight(40);
    // A message is plain text: markup typed into it is shown as typed, never drawn or followed.
    m_preview->setTextFormat(Qt::PlainText);
    m_preview->setOpenExternalLinks(false);
    m_preview->setTextInteractionFlags(Qt::NoTextInteraction);

    auto* frame = new QGroupBox(this);
    // The group box holds the search row: label, text box, Find button and the Show All box.
    auto* search = new QHBoxLayout(frame);
    search->addWidget(new QLabel(QStringLiteral("Find"), frame));
    search->addWidget(m_txtFind, 1);
    auto* findButton = new QPushButton(QStringLiteral("Find"), frame);
    findButton->setObjectName(QStringLiteral("cmdFind"));
    search->addWidget(findButton);
    search->addWidget(m_chkAll);

    auto* buttons = new QHBoxLayout;
    // Each button is parented to the window and added to the bottom row in the order it is made.
    const auto button = [&](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    QPushButton* add = button(QStringLiteral("Add New"), "cmdAdd");
    QPushButton* edit = button(QStringLiteral("Edit"), "cmdEdit");
    QPushButton* remove = button(QStringLiteral("Delete"), "cmdDelete");
    QPushButton* close = button(QStringLiteral("Close"), "cmdClose");
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_preview);
    layout->addLayout(buttons);
    resize(720, 460);

    connect(findButton, &QPushButton::clicked, this, &frmScroll::find);
    connect(m_txtFind, &QLineEdit::returnPressed, this, &frmScroll::find);
    connect(m_chkAll, &QCheckBox::clicked, this, &frmScroll::fill);
    connect(m_grid, &GridView::rowClicked, this, &frmScroll::showPreview);
    // Moving the selection with the keyboard previews as a click does (model rows lie below the header row).
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    showPreview(current.row() + m_grid->grid().fixedRows());
            });
    connect(m_grid, &GridView::rowDoubleClicked, this, &frmScroll::editSelected);
    // The editor is owned by the main window, like the list itself.
    connect(add, &QPushButton::clicked, this,
            [this] { openScreen<frmScrollEditor>(m_station, parentWidget())->edit(0); });
    connect(edit, &QPushButton::clicked, this, &frmScroll::editSelected);
    connect(remove, &QPushButton::clicked, this, &frmScroll::deleteSelected);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    // The connection is opened before the first fill; fill reports a failure if the shared
    // database is still not there.
    m_station.openConnection();
    fill();
}

void frmScroll::showGrid(Grid grid, const Status& filled) {
    m_grid->setGrid(std::move(grid));
    // The preview follows the selection: the message still selected after the refill, else none.
    const int selected = m_grid->currentRow();
    if (selected >= 0)
        showPreview(selected);
    else
        m_preview->clear();
    // The grid is shown even when the read failed, so whatever rows were read stay visible under
    // the error message.
    if (!filled)
        m_station.prompt().message(QStringLiteral("The list could not be read: %1").arg(filled.error()), {},
                                   Prompt::Icon::Critical);
}

void frmScroll::fill() {
    Grid grid = ScrollNews::layout();
    const auto db = m_station.sharedDb();
    // Show All is read at each fill, so clicking the box refills the list at once with the other
    // filter.
    const Status filled = db ? ScrollNews(*db).addRows(grid, m_chkAll->isChecked()) : Status::failure(notConnected());
    showGrid(std::move(grid), filled);
}

void frmScroll::find() {
    const QString text = m_txtFind->text();
    // An empty search does nothing, and the list keeps what it shows.
    if (text.isEmpty())
        return;
    Grid grid = ScrollNews::layout();
    const auto db = m_station.sharedDb();
    const Status found = db ? ScrollNews(*db).find(grid, text, m_chkAll->isChecked()) : Status::failure(notConnected());
    showGrid(std::move(grid), found);
}

void frmScroll::showPreview(int row) {
    // A key of 0 is taken as no message and ignored, as is a missing connection.
    const qint64 key = m_grid->grid().key(row);
    const auto db = m_station.sharedDb();
    if (key == 0 || !db)
        return;
    // A message that has gone, or cannot be read, leaves the preview as it was.
    const auto preview = ScrollNews(*db).preview(key);
    if (!preview || !preview->has_value())
        return;
    // Only the family changes; the label keeps its own size and style, so a large message font
    // does not enlarge the preview.
    QFont font = m_preview->font();
    font.setFamily((*preview)->font);
    m_preview->setFont(font);
    m_preview->setText((*preview)->message);
}

void frmScroll::editSelected() {
    // The key is read as text and converted; an empty or non-numeric key becomes 0 and nothing
    // opens.
    const qint64 key = m_grid->currentKeyText().toLongLong();
    if (key == 0)
        return;
    openScreen<frmScrollEditor>(m_station, parentWidget())->edit(key);
}

void frmScroll::deleteSelected() {
    const qint64 key = m_grid->currentKeyText().toLongLong();
    const auto db = m_station.sharedDb();
    if (key == 0 || !db)
        return;
    // Nothing is removed unless the user confirms.
    if (!m_station.prompt().ask(ScrollNews::deleteQuestion()))
        return;
    const auto removed = ScrollNews(*db).remove(key);
    if (!removed) {
        m_station.prompt().message(QStringLiteral("The message could not be deleted: %1").arg(removed.error()), {},
                                   Prompt::Icon::Critical);
        return;
    }
    // The list is refilled only after a successful delete, so a failed one leaves the rows as they
    // were.
    fill();
}

void frmScroll::closeEvent(QCloseEvent* event) {
    markScreenClosing(this);
    QWidget::closeEvent(event);
}

} // namespace parlowen
