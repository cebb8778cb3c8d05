#pragma once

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

} // namespace parlowen::test
