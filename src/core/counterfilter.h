#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

namespace parlowen {

class Settings;

// The counters a display shows, from the comma-separated counter keys stored for its theme. The keys are
// parsed into whole numbers and bound into the feed's statements; a stored text that is not such a list
// shows no calls at all, as a broken filter must not show every call.
class CounterFilter final {
public:
    enum class Kind { All, Some, Invalid };

    CounterFilter() = default;
    static CounterFilter parse(const QString& stored);
    // "Q"/"CounterList"/theme key of the station.
    static CounterFilter forTheme(const Settings& settings, int themeId);

    Kind kind() const { return m_kind; }
    const QList<qint64>& counters() const { return m_counters; }

    // The condition appended to a statement on tblCall (with a leading space) and its bound values.
    QString sql() const;
    QVariantList params() const;
    bool passes(qint64 counterKey) const;

private:
    Kind m_kind = Kind::All;
    QList<qint64> m_counters;
};

} // namespace parlowen
