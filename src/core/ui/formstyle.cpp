#include "core/ui/formstyle.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

namespace parlowen {

void applyFormStyle(QWidget* screen) {
    if (!screen)
        return;
    const QString family = QStringLiteral("Century Gothic");
    auto restyle = [&](QWidget* w) {
        QFont f = w->font();
        f.setFamily(family);
        w->setFont(f);
    };
    const auto children = screen->findChildren<QWidget*>();
    for (QWidget* w : children) {
        // Labels are frames too; plain frames and group boxes are the frames of the screen.
        if (qobject_cast<QLabel*>(w) || qobject_cast<QGroupBox*>(w) || qobject_cast<QTabBar*>(w) ||
            qobject_cast<QTabWidget*>(w) || QByteArray(w->metaObject()->className()) == "QFrame")
            restyle(w);
    }
}

} // namespace parlowen
