#pragma once

#include "core/ui/listscreen.h"

#include <QApplication>
#include <QWidget>

#include <type_traits>

namespace parlowen {

class Station;

// Every screen is a single instance per run. The open instance of a screen class is found among the
// application's windows, so it does not matter who opened it (the main window, a list, an edit screen).
// Screens close with WA_DeleteOnClose; a screen that is closing is no longer found.
template <typename Screen> Screen* findScreen() {
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        auto* screen = qobject_cast<Screen*>(w);
        if (screen && !screen->property("parlowenClosing").toBool())
            return screen;
    }
    return nullptr;
}

// The open instance of a screen by its name (the screen's object name, "frmDeptLst"), whoever opened it.
inline QWidget* findScreenNamed(const QString& name) {
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (w->objectName() == name && !w->property("parlowenClosing").toBool())
            return w;
    }
    return nullptr;
}

// Brings the open instance forward, or creates, shows and returns a new one (Screen(Station&, QWidget*)).
// A list opened again is refilled, as when it opens.
template <typename Screen> Screen* openScreen(Station& station, QWidget* parent) {
    Screen* screen = findScreen<Screen>();
    if constexpr (std::is_base_of_v<ListScreen, Screen>) {
        if (screen && screen->isVisible())
            screen->refill();
    }
    if (!screen) {
        screen = new Screen(station, parent);
        screen->setAttribute(Qt::WA_DeleteOnClose);
    }
    if (screen->isMinimized())
        screen->showNormal();
    else
        screen->show();
    screen->raise();
    screen->activateWindow();
    return screen;
}

// Marks a screen as closing, so findScreen no longer offers it while its deletion is pending.
inline void markScreenClosing(QWidget* screen) {
    screen->setProperty("parlowenClosing", true);
}

// The list screen of one catalogue table. Entries is the table's logic, built over the station: static
// layout(), addRows(Grid&) and remove(key). Editor is the entry's edit screen. "Add" opens the edit screen
// empty; only an edit screen holding typed changes comes forward as it is, so that nothing typed is lost.
// A double-click opens it with the entry. A concrete list only gives its name, title and whether "Delete"
// asks first.
template <typename Entries, typename Editor> class EntryListScreen : public ListScreen {
protected:
    EntryListScreen(Station& station, const QString& name, const QString& title, bool askBeforeDelete, QWidget* parent)
        : ListScreen(station, name, title, parent) {
        setAskBeforeDelete(askBeforeDelete);
    }

    Grid layout() const override { return Entries::layout(); }
    Status addRows(Grid& grid) override { return Entries(station()).addRows(grid); }
    void openNew() override {
        // An entry shown unchanged makes way for an empty screen: saving it would overwrite that entry.
        if (Editor* open = findScreen<Editor>(); open && open->key() != 0 && !open->isModified())
            open->close();
        openScreen<Editor>(station(), parentWidget());
    }
    void openEntry(qint64 key) override {
        // Typing not yet saved is never replaced by another entry: the screen holding it comes forward.
        if (Editor* open = findScreen<Editor>(); open && open->key() != key && open->isModified()) {
            openScreen<Editor>(station(), parentWidget());
            return;
        }
        openScreen<Editor>(station(), parentWidget())->edit(key);
    }
    Result<Removal> removeEntry(qint64 key) override { return Entries(station()).remove(key); }
};

} // namespace parlowen
