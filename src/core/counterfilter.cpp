/*
 * Turns the stored comma-separated counter keys into a filter, then into a statement condition
 * plus bound values, or an in-memory check. parse decides the kind; sql and params must go
 * together, since the marks match the keys in order.
 */
#include "core/counterfilter.h"

#include "core/settings.h"

namespace parlowen {

CounterFilter CounterFilter::parse(const QString& stored) {
    CounterFilter filter;
    // Blank text keeps the default kind All, which passes every counter and adds no condition.
    if (stored.trimmed().isEmpty())
        return filter;
    filter.m_kind = Kind::Some;
    const QStringList parts = stored.split(QLatin1Char(','));
    for (const QString& part : parts) {
        bool ok = false;
        const qint64 key = part.trimmed().toLongLong(&ok);
        // Any part that is not a whole number, such as "3,x" or the empty part in "3,,4", makes
        // the whole filter Invalid.
        if (!ok) {
            filter.m_kind = Kind::Invalid;
            filter.m_counters.clear();
            return filter;
        }
        filter.m_counters.append(key);
    }
    return filter;
}

CounterFilter CounterFilter::forTheme(const Settings& settings, int themeId) {
    return parse(settings.counterList(themeId));
}

QString CounterFilter::sql() const {
    switch (m_kind) {
    case Kind::All:
        return {};
    case Kind::Invalid:
        return QStringLiteral(" and 1=0");
    case Kind::Some:
        break;
    }
    // One mark per key: keys 3 and 7 give " and servAuto in (?,?)".
    QStringList marks;
    for (qsizetype i = 0; i < m_counters.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral(" and servAuto in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

QVariantList CounterFilter::params() const {
    QVariantList values;
    if (m_kind == Kind::Some) {
        for (qint64 key : m_counters)
            values << key;
    }
    return values;
}

bool CounterFilter::passes(qint64 counterKey) const {
    switch (m_kind) {
    case Kind::All:
        return true;
    case Kind::Invalid:
        return false;
    case Kind::Some:
        break;
    }
    return m_counters.contains(counterKey);
}

} // namespace parlowen
