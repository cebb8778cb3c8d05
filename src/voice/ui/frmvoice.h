#pragma once

#include <QWidget>

class QCheckBox;
class QListWidget;

namespace parlowen {

class CallAnnouncer;
class Settings;
struct CallEntry;

// The announcer program's window "Parlowen Voice": the switch "Announce calls" (kept in the station's
// settings) and the last calls it spoke.
class frmVoice final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmVoice)

public:
    frmVoice(Settings& settings, CallAnnouncer& announcer, QWidget* parent = nullptr);

    static constexpr int shownCalls = 20;

private:
    void onSwitched(bool on);
    void onSpoken(const CallEntry& call);

    Settings& m_settings;
    CallAnnouncer& m_announcer;
    QCheckBox* m_switch;
    QListWidget* m_spoken;
};

} // namespace parlowen
