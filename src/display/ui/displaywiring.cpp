#include "display/ui/displaywiring.h"

#include "core/station.h"
#include "display/displaycontrol.h"
#include "display/ui/frmdisplay.h"
#include "shell/ui/frmmain.h"

#include <QPointer>

#include <memory>

namespace parlowen {

void wireDisplay(frmMain& main, Station& station, DisplayControl& control) {
    auto display = std::make_shared<QPointer<frmDisplay>>();

    // The window reads the theme's counter list itself: a stored list that is not a list of counter keys
    // shows no calls, rather than every counter's.
    control.setWindow(
        [&station, &control, display](const QList<qint64>&) {
            auto* window = new frmDisplay(station, control);
            *display = window;
            // The display window ends with the program.
            QObject::connect(&control, &QObject::destroyed, window, &QObject::deleteLater);
            window->startDisplay();
            window->show();
            if (control.newsOn())
                window->startNews();
            return true;
        },
        [display]() {
            if (!*display)
                return;
            (*display)->stopDisplay();
            (*display)->deleteLater();
            display->clear();
        });

    main.setNewsHandler([display](bool on) {
        if (!*display)
            return;
        if (on)
            (*display)->startNews();
        else
            (*display)->stopNews();
    });
}

} // namespace parlowen
