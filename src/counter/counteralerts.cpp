/*
 * Decides whether an alert sound is due: it compares a per-kind high-water key kept in memory with
 * the value stored in settings, and stores the key when they differ.
 */
#include "counter/counteralerts.h"

#include "core/settings.h"

namespace parlowen {

namespace {

// These are kept for the whole process and shared by every caller until reset().
qint64 pendingMark = 0;
qint64 transferMark = 0;

} // namespace

bool CounterAlerts::check(Settings& settings, Kind kind, std::optional<qint64> highestKey) {
    qint64& mark = kind == Kind::Pending ? pendingMark : transferMark;
    const SettingKey& stored = kind == Kind::Pending ? keys::PendingLast : keys::TransferLast;
    if (highestKey)
        mark = *highestKey;
    bool ok = false;
    const qint64 before = settings.get(stored).trimmed().toLongLong(&ok);
    // A stored value that does not parse counts as a change, so the mark is saved again.
    if (ok && before == mark)
        return false;
    settings.save(stored, QString::number(mark));
    return settings.isOn(keys::AlertSound);
}

qint64 CounterAlerts::lastPendingKey() {
    return pendingMark;
}

qint64 CounterAlerts::lastTransferKey() {
    return transferMark;
}

void CounterAlerts::reset() {
    pendingMark = 0;
    transferMark = 0;
}

} // namespace parlowen
