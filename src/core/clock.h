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
    // A typed day 'yyyy-MM-dd' with a year from 1 to 9999 (four digits, no sign); invalid otherwise.
    // Years before 1 have no 'yyyy-MM-dd' text that both database engines store and compare alike.
    static QDate parseDay(const QString& text);
};

inline QDate Clock::parseDay(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() != 10 || !t.at(0).isDigit())
        return {};
    const QDate day = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    return day.isValid() && day.year() >= 1 ? day : QDate();
}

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
    const QDate day = Clock::parseDay(t.left(10));
    if (!day.isValid() || t.size() < 11 || t.at(10) != QLatin1Char(' '))
        return {};
    QTime time = QTime::fromString(t.mid(11), QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(t.mid(11), QStringLiteral("HH:mm"));
    return time.isValid() ? QDateTime(day, time) : QDateTime();
}

} // namespace parlowen
