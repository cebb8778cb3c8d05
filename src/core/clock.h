#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace parlowen {

// Today and now for every rule of the system; tests and simulations set it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;

    QDate today() const { return now().date(); }
    QTime time() const { return now().time(); }
    // The day as stored and compared: 'yyyy-MM-dd'.
    QString todayText() const { return dayText(today()); }
    // 'HH:mm', the form of appointment times.
    QString hourMinute() const { return now().time().toString(QStringLiteral("HH:mm")); }
    // 'HH:mm:ss', the form of the stored times of day.
    QString timeText() const { return now().time().toString(QStringLiteral("HH:mm:ss")); }

    static QString dayText(const QDate& day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// A clock that stands still until it is set or advanced.
class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime now) : m_now(std::move(now)) {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime& now) { m_now = now; }
    void advance(qint64 seconds) { m_now = m_now.addSecs(seconds); }

    // "yyyy-MM-dd HH:mm" or "yyyy-MM-dd HH:mm:ss"; invalid when the text is neither.
    static QDateTime parse(const QString& text);

private:
    QDateTime m_now;
};

inline QDateTime FixedClock::parse(const QString& text) {
    const QString t = text.trimmed();
    QDateTime at = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!at.isValid())
        at = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm"));
    return at;
}

} // namespace parlowen
