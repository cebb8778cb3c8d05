#pragma once

#include "core/result.h"

#include <QString>
#include <QStringList>

namespace parlowen {

class Settings;

// What a station PC is for. The program started with --role comes up in it after its log-in.
enum class StationRole { Kiosk, Display, Counter, Admin };

namespace stationroles {

// "kiosk", "display", "counter", "admin"; nullopt for anything else.
std::optional<StationRole> parse(const QString& text);
QString name(StationRole role);
QStringList names();

// The settings a role needs, written to the station's store: a kiosk full screen (with its department when
// given), a display that starts by itself with its theme and speaks the calls, a counter's console for the
// named counter, a back office that starts nothing by itself.
struct RoleOptions {
    QString counter;    // counter role: the counter the console logs in to
    QString theme;      // display role: the theme
    QString department; // kiosk role: the department of its service list
};
Status apply(Settings& settings, StationRole role, const RoleOptions& options);

// The XDG autostart entry that starts the program in its role at the user's log-in.
QString autostartEntry(StationRole role, const QString& program, const QString& home, const QString& settingsDir);
// ~/.config/autostart/parlowen-ROLE.desktop (under $XDG_CONFIG_HOME).
QString autostartFile(StationRole role);

} // namespace stationroles

} // namespace parlowen
