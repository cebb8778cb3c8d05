/*
 * Lets the user mark which counters a theme displays. The GridView is filled from
 * CounterSelection::layout and the database's counter rows, and then the stored list for the theme
 * is applied from the settings. Every change to a mark copies the whole grid, changes it through
 * CounterSelection and sets it back. The stored list is applied again each time the window becomes
 * active, and Save writes the marks back and closes.
 */
#include "design/ui/frmselcounter.h"

#include "core/station.h"
#include "core/ui/gridview.h"
#include "design/counterselection.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace parlowen {

frmSelCounter::frmSelCounter(Station& station, qint64 themeKey, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_station(station)
    , m_themeKey(themeKey)
    , m_grid(new GridView(this)) {
    setObjectName(QStringLiteral("frmSelCounter"));
    setWindowTitle(QStringLiteral(" Select Counter to Display"));
    m_grid->setObjectName(QStringLiteral("FG"));
    m_grid->installEventFilter(this);
    // A row is marked by its green cell; a selection highlight would cover the mark being toggled. The
    // keyboard still moves the current row (Space flips it).
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    connect(m_grid, &QAbstractItemView::pressed, this,
            [this](const QModelIndex& index) { flipRow(index.row() + m_grid->grid().fixedRows()); });
    auto* buttons = new QHBoxLayout;
    auto button = [&](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumSize(110, 34);
        buttons->addWidget(b);
        return b;
    };
    connect(button(QStringLiteral("Select All"), "cmdAll"), &QPushButton::clicked, this, [this]() { markAll(true); });
    connect(button(QStringLiteral("Remove All"), "cmdNone"), &QPushButton::clicked, this, [this]() { markAll(false); });
    connect(button(QStringLiteral("Save"), "cmdSave"), &QPushButton::clicked, this, &frmSelCounter::save);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    fill();
    // The window is wide enough for all columns, the frame and a 40-pixel margin, and at least 480
    // pixels.
    resize(std::max(m_grid->totalWidth() + 2 * m_grid->frameWidth() + 40, 480), 420);
}

frmSelCounter::~frmSelCounter() = default;

void frmSelCounter::fill() {
    Grid g = CounterSelection::layout();
    // Without a database only the layout is shown. A read error is reported, and the grid is still
    // set afterwards.
    if (m_station.db()) {
        const Status filled = CounterSelection(*m_station.db()).addRows(g);
        if (!filled)
            m_station.prompt().message(QStringLiteral("The counters could not be read: %1").arg(filled.error()), {},
                                       Prompt::Icon::Critical);
    }
    m_grid->setGrid(std::move(g));
    applyStored();
}

void frmSelCounter::applyStored() {
    Grid g = m_grid->grid();
    // The theme key is narrowed to int for the settings call.
    CounterSelection::applyStored(g, m_station.settings().counterList(static_cast<int>(m_themeKey)));
    m_grid->setGrid(std::move(g));
}

void frmSelCounter::flipRow(int row) {
    Grid g = m_grid->grid();
    CounterSelection::flip(g, row);
    m_grid->setGrid(std::move(g));
}

void frmSelCounter::markAll(bool selected) {
    Grid g = m_grid->grid();
    CounterSelection::markAll(g, selected);
    m_grid->setGrid(std::move(g));
}

void frmSelCounter::save() {
    // The marks are written through the settings for this theme, and then the window closes.
    m_station.settings().saveCounterList(static_cast<int>(m_themeKey), CounterSelection::storedText(m_grid->grid()));
    close();
}

bool frmSelCounter::event(QEvent* event) {
    // Each activation replaces the marks with the stored list, so marks that were not saved are
    // lost when the window becomes active again.
    if (event->type() == QEvent::WindowActivate)
        applyStored();
    return QWidget::event(event);
}

bool frmSelCounter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        const int row =
            m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() + m_grid->grid().fixedRows() : -1;
        if (row >= 0)
            flipRow(row);
        // Space is consumed even when there is no current row, so the view never handles it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace parlowen
