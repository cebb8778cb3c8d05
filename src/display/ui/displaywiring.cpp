#include "display/ui/displaywiring.h"

#include "core/settings.h"
#include "core/station.h"
#include "display/displaycontrol.h"
#include "display/ui/frmdisplay.h"
#include "shell/ui/frmmain.h"

#include <QAction>
#include <QPointer>

namespace parlowen {

void wireDisplay(frmMain& main, Station& station) {
    auto* control = new DisplayControl(&main);
    control->setObjectName(QStringLiteral("displayControl"));
    auto display = std::make_shared<QPointer<frmDisplay>>();

    QObject::connect(control, &DisplayControl::runningChanged, &main,
                     [&main](bool running) { main.setDisplayRunning(running); });

    QObject::connect(control, &DisplayControl::toggleRequested, &main, [&main, &station, control, display]() {
        if (station.values().currentThemeId == 0) {
            station.prompt().message(QStringLiteral("Go to Module Setting-> Select Theme") + QLatin1Char('\n') +
                                     QStringLiteral("Please select a theme"));
            return;
        }
        if (control->running()) {
            if (*display) {
                (*display)->stopDisplay();
                (*display)->deleteLater();
                display->clear();
            }
            control->setRunning(false);
            return;
        }
        auto* window = new frmDisplay(station, *control);
        *display = window;
        // The display window ends with the program.
        QObject::connect(control, &QObject::destroyed, window, &QObject::deleteLater);
        window->startDisplay();
        window->show();
        control->setRunning(true);
        if (station.settings().isOn(keys::ThemeScroll))
            window->startNews();
    });

    QObject::connect(control, &DisplayControl::newsToggleRequested, &main, [&main]() {
        if (QAction* news = main.action(QStringLiteral("startNews")))
            news->trigger();
    });

    main.setActionHandler(QStringLiteral("display"), [control]() { control->requestToggle(); });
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
