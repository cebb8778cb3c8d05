#pragma once

#include "core/result.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSettings;

namespace parlowen {

// One key of the station settings store with the default its reading place uses.
struct SettingKey {
    const char* app;
    const char* section;
    const char* key;
    const char* defaultValue;
};

// The keys every station uses. Where two places read one key with different defaults, each place names its own.
namespace keys {
inline constexpr SettingKey SqlHost{"Queue", "Sql", "host", ""};
inline constexpr SettingKey SqlDatabase{"Queue", "Sql", "database", ""};
inline constexpr SettingKey SqlUser{"Queue", "Sql", "user", ""};
inline constexpr SettingKey SqlPassword{"Queue", "Sql", "password", ""};
inline constexpr SettingKey SqlAuthentication{"Queue", "Sql", "aut", "SQL Authentication"};
inline constexpr SettingKey LoginRemember{"Queue", "Login", "Rem", "0"};
inline constexpr SettingKey LoginType{"Queue", "Login", "type", "optAdmin"};
inline constexpr SettingKey LoginName{"Queue", "Login", "Name", ""};
inline constexpr SettingKey LoginPassword{"Queue", "Login", "Pass", ""};
inline constexpr SettingKey LoginCounter{"Queue", "Login", "Counter", ""};
inline constexpr SettingKey DisplayAuto{"Queue", "Display", "Auto", "0"};
// Seconds the board's line of a new or recalled call stands out (0: never).
inline constexpr SettingKey DisplayHighlight{"Queue", "Display", "Highlight", "10"};
// "Announce calls" of the announcer program; while nothing is stored, a station whose display starts by
// itself or runs speaks, the others stay silent.
inline constexpr SettingKey AnnounceCalls{"Queue", "Voice", "Announce", "0"};
inline constexpr SettingKey DefaultDept{"Queue", "dept", "default", ""};
inline constexpr SettingKey ThemeAtStart{"Queue", "theme", "theme", "KU6"};
inline constexpr SettingKey ThemeOnSettingsOpen{"Queue", "theme", "theme", "Black H"};
inline constexpr SettingKey ThemeOnSettingsSave{"Queue", "theme", "theme", "Black"};
inline constexpr SettingKey ThemeScreen{"Queue", "theme", "screen", "Single"};
inline constexpr SettingKey ThemeCut{"Queue", "theme", "cut", "F"};
inline constexpr SettingKey ThemeScroll{"Queue", "theme", "scroll", "0"};
inline constexpr SettingKey VideoSource{"Queue", "Video", "Source", "-1"};
inline constexpr SettingKey VideoIn{"Queue", "Video", "VideoIn", "0"};
inline constexpr SettingKey PictureDuration{"Queue", "Pic", "Duration", "5"};
inline constexpr SettingKey VoiceSpeed{"Queue", "Voice", "Speed", "0"};
inline constexpr SettingKey VoiceName{"queue", "Voice", "Name", "0"};
inline constexpr SettingKey TicketScreen{"queue", "Ticket", "screen", "Normal"};
inline constexpr SettingKey TicketTransfer{"queue", "Ticket", "transfer", ""};
inline constexpr SettingKey PrintCopies{"queue", "print", "nos", "1"};
inline constexpr SettingKey PrinterName{"queue", "printer", "name", ""};
inline constexpr SettingKey PrinterRow{"queue", "printer", "row", "500"};
// The ticket paper ("58 mm", "80 mm", "A4", "Letter"); empty: the printer's own media, else an 80 mm roll.
inline constexpr SettingKey PaperWidth{"queue", "printer", "paper", ""};
// How tickets reach the printer: "PDF" through its driver, or "ESC/POS" on a raw queue.
inline constexpr SettingKey PrinterOutput{"queue", "printer", "output", "PDF"};
inline constexpr SettingKey ScrollSpeed{"queue", "scroll", "speed", "30"};
inline constexpr SettingKey VoiceFormat1{"queue", "scroll", "vsFormat1", ""};
inline constexpr SettingKey VoiceFormat2{"queue", "scroll", "vsFormat2", ""};
inline constexpr SettingKey SecondLanguageColumn{"queue", "arabic", "column", "0"};
inline constexpr SettingKey FlashEnable{"queue", "flash", "enable", "0"};
inline constexpr SettingKey AlertSound{"queue", "alert", "sound", "0"};
inline constexpr SettingKey ShortcutTerminal{"queue", "shortcut", "enable", "1"};
inline constexpr SettingKey ShortcutConsole{"queue", "shortcut", "enable", "0"};
inline constexpr SettingKey ShowBoth{"queue", "show", "both", "0"};
inline constexpr SettingKey CallsSinceReport{"Q", "Counter", "Token", "0"};
inline constexpr SettingKey PendingLast{"Q", "Pending", "Last", "0"};
inline constexpr SettingKey TransferLast{"Q", "Trans", "Last", "0"};
inline constexpr SettingKey EditorScrollSpeed{"display", "scroll", "speed", "30"};
// Statistics: a ticket's service time is cut at this many minutes (idle time after the last ticket of a counter
// is no service), and the share of visitors called within the target wait.
inline constexpr SettingKey StatsServiceBound{"queue", "stats", "serviceBound", "60"};
inline constexpr SettingKey StatsTargetWait{"queue", "stats", "targetWait", "15"};
// People ahead and the waiting range at the kiosk and on the ticket ("Show waiting time").
inline constexpr SettingKey WaitInfo{"queue", "Ticket", "wait", "1"};
// The address visitors' phones reach parlowen-web at ("Public address"), for the ticket's link and QR code.
inline constexpr SettingKey PublicAddress{"queue", "web", "public", ""};
// Where parlowen-web listens: ADDRESS:PORT.
inline constexpr SettingKey WebListen{"queue", "web", "listen", "127.0.0.1:8470"};
} // namespace keys

// The per-station store of text values addressed by application, section and key.
// Names match without regard to case ("Queue" and "queue" are one application): they are stored lower-cased.
// The store is an INI file readable by its user only, since it may hold a remembered password.
// Every save emits changed, so a running screen (the display) follows what the Settings screen stores.
// station.ini may be a symbolic link: a save writes a new copy beside the link's regular target and renames
// it over the target (the link stays). A link to anything but a regular file (a device, a pipe, a folder, a
// missing target) is never read or written; values saved meanwhile last only until the program ends.
class Settings final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Settings)

public:
    // directory empty: $PARLOWEN_SETTINGS, else $XDG_CONFIG_HOME/parlowen, else ~/.config/parlowen.
    explicit Settings(const QString& directory = {});
    ~Settings() override;

    static QString defaultDirectory();
    QString fileName() const;

    QString get(const QString& app, const QString& section, const QString& key, const QString& defaultValue) const;
    // Stores the value and writes the file at once; false when the file cannot be written (the value then
    // lives only until the program ends, and the write-failure handler is told the first time).
    bool save(const QString& app, const QString& section, const QString& key, const QString& value);

    QString get(const SettingKey& key) const;
    bool save(const SettingKey& key, const QString& value);
    // What the station says when the store cannot be written, naming the file.
    QString writeFailure() const;
    // Whether a save would be written now (checked before an act whose outcome must be kept): the file is a
    // regular file, or missing in a folder that takes new files, and can be replaced.
    Status checkWritable() const;
    // Called once, at the first failed write of the run (the program shows it; logic never prompts).
    void setWriteFailedHandler(std::function<void(const QString&)> handler) { m_onWriteFailed = std::move(handler); }
    // The value as a whole number, or the key's default when the text is not a number.
    int number(const SettingKey& key) const;
    // A switch stored as "1"/"0".
    bool isOn(const SettingKey& key) const { return number(key) == 1; }
    // A value is stored for the key (its default is not what is read).
    bool contains(const SettingKey& key) const;

    // The counter filter of displays using a theme: application "Q", section "CounterList", key = theme key.
    QString counterList(int themeId) const;
    void saveCounterList(int themeId, const QString& counters);

    // Typed views of the keys the running screens read, each with the default of the station's run.
    QString theme() const;                        // Queue/theme/theme, "KU6"
    int scrollSpeed() const;                      // queue/scroll/speed, 30
    bool flashEnabled() const;                    // queue/flash/enable
    bool newsEnabled() const;                     // Queue/theme/scroll ("Enable Scroll")
    bool displayAuto() const;                     // Queue/Display/Auto
    int highlightSeconds() const;                 // Queue/Display/Highlight, 10 seconds
    bool secondLanguageColumns() const;           // queue/arabic/column
    int pictureDuration() const;                  // Queue/Pic/Duration, 5 seconds
    QString screenMode() const;                   // Queue/theme/screen, "Single" or "Dual"
    bool alertSound() const;                      // queue/alert/sound
    bool shortcutsEnabled(bool onTerminal) const; // queue/shortcut/enable: 1 on the terminal, 0 on the console
    bool showBoth(bool fallback) const;           // queue/show/both, the screen's check box as default
    int printCopies() const;                      // queue/print/nos, 1
    QString printerName() const;                  // queue/printer/name, "" = the default printer
    int printerRow() const;                       // queue/printer/row, 500 twips
    bool waitInfo() const;                        // queue/Ticket/wait, on
    QString publicAddress() const;                // queue/web/public, "" = no link on tickets
    QString webListen() const;                    // queue/web/listen, "127.0.0.1:8470"
    // Q/CounterList/<theme key> as counter keys; empty = every counter. Entries that are not keys are left out.
    QList<qint64> counterKeys(int themeId) const;

    // The stored name of a key as changed reports it ("queue/scroll/speed").
    static QString pathOf(const SettingKey& key);
    static QString pathOf(const QString& app, const QString& section, const QString& key);

signals:
    // A value was saved; path as pathOf gives it.
    void changed(const QString& path);

private:
    // Why the file the store names cannot serve as a store (not a regular file); empty when it can.
    QString unsafeReason() const;

    QString m_fileName;
    std::unique_ptr<QSettings> m_store; // null while the file is not a regular file
    QHash<QString, QString> m_unsaved;  // values that could not be written, kept for the run
    std::function<void(const QString&)> m_onWriteFailed;
    bool m_failureReported = false;
};

} // namespace parlowen
