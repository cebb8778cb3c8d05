/*
 * Builds the announcer's window: a checkbox that stores and applies the announce switch, and a
 * list of the calls spoken most recently, newest on top. The checkbox and the announcer follow
 * each other both ways. A click saves the setting and enables or disables the announcer, while
 * followChanged moves the box when something else switches it.
 */
#include "voice/ui/frmvoice.h"

#include "core/callstore.h"
#include "voice/callannouncer.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QTime>
#include <QVBoxLayout>

namespace parlowen {

frmVoice::frmVoice(Settings& settings, CallAnnouncer& announcer, QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_announcer(announcer)
    , m_switch(new QCheckBox(QStringLiteral("Announce calls"), this))
    , m_spoken(new QListWidget(this)) {
    setObjectName(QStringLiteral("frmVoice"));
    setWindowTitle(QStringLiteral("Parlowen Voice"));
    m_switch->setObjectName(QStringLiteral("chkAnnounce"));
    m_spoken->setObjectName(QStringLiteral("lstSpoken"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_switch);
    auto* caption = new QLabel(QStringLiteral("Last calls spoken"), this);
    layout->addWidget(caption);
    layout->addWidget(m_spoken);
    resize(360, 320);

    m_switch->setChecked(m_announcer.enabled());
    // Only a click stores the switch; the station's default moving it (a display started) stores nothing.
    connect(m_switch, &QCheckBox::clicked, this, &frmVoice::onSwitched);
    connect(&m_announcer, &CallAnnouncer::followChanged, m_switch, &QCheckBox::setChecked);
    connect(&m_announcer, &CallAnnouncer::spoken, this, &frmVoice::onSpoken);
}

void frmVoice::onSwitched(bool on) {
    // The switch is stored as "1" or "0" before enabling, so from then on announcesCalls takes
    // this stored value instead of the station's default.
    m_settings.save(keys::AnnounceCalls, on ? QStringLiteral("1") : QStringLiteral("0"));
    m_announcer.setEnabled(on);
}

void frmVoice::onSpoken(const CallEntry& call) {
    m_spoken->insertItem(0,
                         QStringLiteral("%1  %2  %3")
                             .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), call.tikno, call.counter));
    // Drops rows from the bottom until at most shownCalls remain; takeItem hands the item back to
    // the caller, hence the delete.
    while (m_spoken->count() > shownCalls)
        delete m_spoken->takeItem(m_spoken->count() - 1);
}

} // namespace parlowen
