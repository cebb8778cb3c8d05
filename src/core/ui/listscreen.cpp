/*
 * Builds a list window and keeps it in step with the database. The constructor puts the GridView
 * above a row of buttons and connects Add, Delete, Close, double-click and Enter to the subclass's
 * hooks. refill asks the subclass for the layout and rows, hands the grid to the view, reports a
 * read failure only when it differs from the last one, and sizes the window on the first fill
 * only. Showing the window and each activation of it call refill, so the list is read again
 * whenever the user comes back to it.
 */
#include "core/ui/listscreen.h"

#include "core/station.h"
#include "core/ui/gridview.h"
#include "core/ui/screens.h"

#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace parlowen {

ListScreen::ListScreen(Station& station, const QString& name, const QString& title, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_station(station)
    , m_grid(new GridView(this))
    , m_buttons(new QHBoxLayout) {
    setObjectName(name);
    setWindowTitle(title);
    m_grid->setObjectName(QStringLiteral("FG"));

    // Each button is parented to this window and added to the button row in call order, so the row
    // reads Add, Delete, Close from the left, and the stretch after them keeps them at the left
    // edge.
    auto button = [this](const QString& caption, const QString& objectName) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(objectName);
        m_buttons->addWidget(b);
        return b;
    };
    QPushButton* add = button(QStringLiteral("Add"), QStringLiteral("cmdAdd"));
    QPushButton* remove = button(QStringLiteral("Delete"), QStringLiteral("cmdDelete"));
    QPushButton* close = button(QStringLiteral("Close"), QStringLiteral("cmdClose"));
    m_buttons->addStretch();
    connect(add, &QPushButton::clicked, this, [this]() { openNew(); });
    connect(remove, &QPushButton::clicked, this, &ListScreen::deleteSelected);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_grid, &GridView::rowDoubleClicked, this, &ListScreen::openRow);
    // Enter on a row opens it, as a double-click does.
    m_grid->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(m_buttons);
    // The shared connection is opened afresh whenever a screen opens, so a screen opened after an outage
    // reconnects by itself.
    m_station.openConnection();
}

ListScreen::~ListScreen() = default;

void ListScreen::refill() {
    Grid g = layout();
    // The grid is shown even when addRows fails, holding whatever rows it added before the
    // failure.
    const Status filled = addRows(g);
    m_grid->setGrid(std::move(g));
    // A list that cannot be read says why once, not at every activation of its window (closing the message
    // activates the window again); it says so again once a refill has worked in between.
    if (!filled && filled.error() != m_fillError)
        m_station.prompt().message(QStringLiteral("The list could not be read: %1").arg(filled.error()), {},
                                   Prompt::Icon::Critical);
    // Example: failures A, A, then a success, then A again give two messages; failures A then B
    // give two as well.
    m_fillError = filled ? QString() : filled.error();
    // Only the first refill sizes the window, so a size the user sets survives later refills and
    // activations.
    if (!m_fitted) {
        m_fitted = true;
        fitToGrid();
    }
}

void ListScreen::fitToGrid() {
    // Example: 500 pixels of columns with a 1-pixel frame give 542; a 200-pixel grid gives 242,
    // which is raised to 360. The height is always 400.
    const int width = m_grid->totalWidth() + 2 * m_grid->frameWidth() + 40;
    resize(std::max(width, 360), 400);
}

void ListScreen::deleteSelected() {
    const QString keyText = m_grid->currentKeyText();
    if (keyText.isEmpty()) {
        m_station.prompt().message(QStringLiteral("Please select an entry"));
        return;
    }
    if (m_askBeforeDelete && !m_station.prompt().ask(QStringLiteral("Do you want to delete ")))
        return;
    const auto removed = removeEntry(keyText.toLongLong());
    // Only a removal that succeeds refills the list; a failed or refused delete leaves the rows as
    // they are.
    if (!removed) {
        m_station.prompt().message(removed.error(), {}, Prompt::Icon::Critical);
        return;
    }
    if (*removed == Removal::Referenced) {
        m_station.prompt().message(QStringLiteral("Cannot delete "));
        return;
    }
    refill();
}

void ListScreen::openRow(int row) {
    const qint64 key = m_grid->grid().key(row);
    // A row whose key is 0 opens nothing.
    if (key != 0)
        openEntry(key);
}

bool ListScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only Return or Enter with a row selected is consumed; other keys, and Enter with nothing
        // selected, reach the grid as usual.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_grid->currentRow() >= 0) {
            openRow(m_grid->currentRow());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool ListScreen::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        refill();
    return QWidget::event(event);
}

void ListScreen::showEvent(QShowEvent* event) {
    // Clears the mark set in closeEvent, so findScreen offers this screen again once it is shown.
    setProperty("parlowenClosing", false);
    refill();
    QWidget::showEvent(event);
}

void ListScreen::closeEvent(QCloseEvent* event) {
    // Marked before the base close runs, so opening the screen again while its deletion is pending
    // creates a new instance instead of finding this one.
    markScreenClosing(this);
    QWidget::closeEvent(event);
}

} // namespace parlowen
