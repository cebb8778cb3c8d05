/*
 * A window that lists the play list in a grid, with buttons to add, edit and delete entries. fill
 * rebuilds the grid from VideoList when the window opens, after each delete, and when a saved
 * frmVideo calls it. Edit and a double-click open a frmVideo on the selected key, and Delete
 * removes that key after asking.
 */
#include "media/ui/frmvideolst.h"

#include "core/station.h"
#include "core/ui/gridview.h"
#include "core/ui/screens.h"
#include "media/ui/frmvideo.h"
#include "media/videolist.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace parlowen {

frmVideoLst::frmVideoLst(Station& station, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_station(station)
    , m_grid(new GridView(this)) {
    setObjectName(QStringLiteral("frmVideoLst"));
    setWindowTitle(QStringLiteral("Video List"));
    m_grid->setObjectName(QStringLiteral("FG"));
    auto* buttons = new QHBoxLayout;
    // Creates each button with its object name and adds it to the button row in the order of the
    // calls.
    const auto button = [&](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    QPushButton* add = button(QStringLiteral("&Add New"), "cmdAdd");
    QPushButton* edit = button(QStringLiteral("&Edit"), "cmdEdit");
    QPushButton* remove = button(QStringLiteral("&Delete"), "cmdDelete");
    QPushButton* close = button(QStringLiteral("&Close"), "cmdClose");
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(680, 400);

    connect(add, &QPushButton::clicked, this, [this] {
        // An entry shown unchanged in the editor makes way for an empty one.
        frmVideo* editor = openScreen<frmVideo>(m_station, this);
        if (editor->key() != 0)
            editor->edit(0);
    });
    connect(edit, &QPushButton::clicked, this, &frmVideoLst::editSelected);
    // A double-click on a row does the same as the Edit button.
    connect(m_grid, &GridView::rowDoubleClicked, this, &frmVideoLst::editSelected);
    connect(remove, &QPushButton::clicked, this, &frmVideoLst::deleteSelected);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    m_station.openConnection();
    fill();
}

void frmVideoLst::fill() {
    Grid grid = VideoList::layout();
    const auto db = m_station.sharedDb();
    const Status filled =
        db ? VideoList(*db).addRows(grid) : Status::failure(QStringLiteral("The database connection is not open"));
    // The grid is set even when reading failed, so the view drops the previous rows and shows the
    // headers alone.
    m_grid->setGrid(std::move(grid));
    if (!filled)
        m_station.prompt().message(QStringLiteral("The list could not be read: %1").arg(filled.error()), {},
                                   Prompt::Icon::Critical);
}

void frmVideoLst::editSelected() {
    const qint64 key = m_grid->currentKeyText().toLongLong();
    // No current row, or key text that is not a number, parses to 0 and does nothing.
    if (key == 0)
        return;
    openScreen<frmVideo>(m_station, this)->edit(key);
}

void frmVideoLst::deleteSelected() {
    const qint64 key = m_grid->currentKeyText().toLongLong();
    const auto db = m_station.sharedDb();
    // With nothing selected or no connection it returns without a message.
    if (key == 0 || !db)
        return;
    if (!m_station.prompt().ask(QStringLiteral("Do you want to delete the selected")))
        return;
    // Success does not depend on how many rows were removed; the list is refilled either way.
    const auto removed = VideoList(*db).remove(key);
    if (!removed) {
        m_station.prompt().message(QStringLiteral("The entry could not be deleted: %1").arg(removed.error()), {},
                                   Prompt::Icon::Critical);
        return;
    }
    fill();
}

void frmVideoLst::closeEvent(QCloseEvent* event) {
    markScreenClosing(this);
    QWidget::closeEvent(event);
}

} // namespace parlowen
