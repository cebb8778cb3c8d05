#pragma once

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace parlowen::test {

// A control of a screen by its object name; a missing control ends the test run with its name, since
// every later step would act on nothing.
template <typename T = QWidget> T* child(QWidget* screen, const char* name) {
    T* w = screen->findChild<T*>(QString::fromLatin1(name));
    if (!w)
        qFatal("No control %s on %s", name, qPrintable(screen->objectName()));
    return w;
}

// Deletes the windows a test left open. Windows owned by another widget (screens of the main window,
// drop-down popups) go with their owner; deleting such a popup first would leave its drop-down pointing
// at nothing.
inline void deleteTopLevelWindows() {
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->parentWidget())
            windows.append(w);
    }
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
}

} // namespace parlowen::test
