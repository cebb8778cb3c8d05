/*
 * Shows the stored themes in a grid filled by Themes, with buttons to add, edit, delete and close.
 * Add and Edit both go through frmTheme::instance and so share the one editor: Add calls its
 * addNew, and Edit sets the selected key and loads that theme. The grid is refilled when the
 * window is built, reopened or activated and after each delete, and frmTheme::save refills it
 * after a save. A read error is reported only when its text differs from the previous one.
 */
#include "design/ui/frmthemelist.h"

#include "core/station.h"
#include "core/ui/gridview.h"
#include "core/ui/screens.h"
#include "design/themes.h"
#include "design/ui/frmtheme.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace parlowen {

frmThemeList::frmThemeList(Station& station, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_station(station)
    , m_grid(new GridView(this)) {
    setObjectName(QStringLiteral("frmThLst"));
    setWindowTitle(QStringLiteral("Theme List"));
    m_grid->setObjectName(QStringLiteral("FG"));
    auto* buttons = new QHBoxLayout;
    auto button = [&](const QString& caption, const QString& name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setMinimumHeight(34);
        buttons->addWidget(b);
        return b;
    };
    connect(button(QStringLiteral("&Add New"), QStringLiteral("cmdAdd")), &QPushButton::clicked, this,
            &frmThemeList::addNew);
    connect(button(QStringLiteral("&Edit"), QStringLiteral("cmdEdit")), &QPushButton::clicked, this,
            &frmThemeList::editSelected);
    connect(button(QStringLiteral("&Delete"), QStringLiteral("cmdDelete")), &QPushButton::clicked, this,
            &frmThemeList::deleteSelected);
    connect(button(QStringLiteral("&Close"), QStringLiteral("cmdClose")), &QPushButton::clicked, this, &QWidget::close);
    buttons->addStretch();
    connect(m_grid, &GridView::rowDoubleClicked, this, [this](int) { editSelected(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    // The connection is opened before the first refill so the grid can be filled straight away.
    m_station.openConnection();
    refill();
    // For example, with a grid 500 wide and frames 1 wide, the width is 500+2+40=542. A grid 300
    // wide gives 342, which is raised to the 420 minimum.
    resize(std::max(m_grid->totalWidth() + 2 * m_grid->frameWidth() + 40, 420), 420);
}

frmThemeList::~frmThemeList() = default;

// An existing list is refilled here, while a new one fills itself in its constructor; either way
// it is shown.
frmThemeList* frmThemeList::openList(Station& station) {
    frmThemeList* list = findScreen<frmThemeList>();
    if (!list) {
        list = new frmThemeList(station);
        list->setAttribute(Qt::WA_DeleteOnClose);
    } else {
        list->refill();
    }
    list->show();
    return list;
}

void frmThemeList::refill() {
    Grid g = Themes::layout();
    Status filled = m_station.db() ? Themes(*m_station.db()).addRows(g)
                                   : Status::failure(QStringLiteral("The database is not connected"));
    m_grid->setGrid(std::move(g));
    // Said once, not again at every activation that the message itself causes.
    if (!filled && filled.error() != m_fillError)
        m_station.prompt().message(QStringLiteral("The list could not be read: %1").arg(filled.error()), {},
                                   Prompt::Icon::Critical);
    // On success the stored error is reset to empty, so the same error is reported again after a
    // recovery. For example, a failure "X" is shown and stored, and the refill caused by
    // reactivation after the message still fails with "X" and stays silent.
    m_fillError = filled ? QString() : filled.error();
}

qint64 frmThemeList::selectedKey() const {
    // With no current row, or a key text that is not a number, the result is 0, which Edit and
    // Delete treat as nothing selected.
    return m_grid->currentKeyText().toLongLong();
}

void frmThemeList::addNew() {
    frmTheme* editor = frmTheme::instance(m_station);
    editor->addNew();
    editor->showEditor();
}

void frmThemeList::editSelected() {
    const qint64 key = selectedKey();
    if (key == 0)
        return;
    frmTheme* editor = frmTheme::instance(m_station);
    editor->setReference(key);
    editor->loadTheme();
    editor->showEditor();
}

void frmThemeList::deleteSelected() {
    const qint64 key = selectedKey();
    if (key == 0 || !m_station.db())
        return;
    if (!m_station.prompt().ask(QStringLiteral("Do you want to delete the selected ")))
        return;
    // The list is refilled afterwards whether or not the delete succeeded.
    auto removed = Themes(*m_station.db()).remove(key);
    if (!removed)
        m_station.prompt().message(QStringLiteral("The theme could not be deleted: %1").arg(removed.error()), {},
                                   Prompt::Icon::Critical);
    refill();
}

bool frmThemeList::event(QEvent* event) {
    // Refilling on each activation picks up themes changed elsewhere since the list was last
    // active.
    if (event->type() == QEvent::WindowActivate)
        refill();
    return QWidget::event(event);
}

void frmThemeList::showEvent(QShowEvent* event) {
    setProperty("parlowenClosing", false);
    QWidget::showEvent(event);
}

void frmThemeList::closeEvent(QCloseEvent* event) {
    markScreenClosing(this);
    QWidget::closeEvent(event);
}

} // namespace parlowen
