#pragma once

#include "core/database.h"
#include "core/result.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QStringList>

#include <memory>

namespace parlowen {

class CallFeed;
class Clock;
class Settings;

// One read parlowen-web asks of its reader.
struct WebRead {
    enum class Kind {
        Ticket,       // a ticket by its code: the page
        TicketStream, // the same, opening the page's event stream
        TicketApi,    // the same, for the JSON interface
        Board,        // the last calls of a theme (text: the theme name)
        Services,     // every active service with its estimate
        Calls,        // the call rows of a day
        Refresh,      // the open pages: tickets and boards
    };
    quint64 id = 0;
    Kind kind = Kind::Services;
    QString text; // the code or the theme name
    QDate day;    // Calls
    QList<qint64> tickets;
    QStringList themes;
    // Nobody waits for the read past this (the client had its answer meanwhile): it is skipped.
    QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever);
};

// What the reader found.
struct WebAnswer {
    quint64 id = 0;
    WebRead::Kind kind = WebRead::Kind::Services;
    Status status;                      // a failed read gives its reason (for the log only)
    qint64 ticketKey = 0;               // Ticket*: 0 when the code leads to no ticket of today
    QJsonObject ticket;                 // Ticket*
    QJsonArray list;                    // Board, Services, Calls
    QHash<qint64, QJsonObject> tickets; // Refresh
    QHash<QString, QJsonArray> boards;  // Refresh
};

// parlowen-web's database conversation, kept off the thread that serves HTTP: the object lives on a thread of
// its own with its own connection (the call feed's), reads what the server asks for in the order asked and
// answers with a signal; it also passes the feed's wake-ups on. A database that stops answering holds this
// thread only, so static pages and the answers "Please try again" still go out.
//
// Made on the server's thread and moved to the reader's thread before start(); every other call comes as a
// queued call on the reader's thread.
class WebReader final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebReader)

public:
    // settingsDir: the station settings folder (the board's counter lists), read through a store of its own.
    WebReader(ConnectionInfo info, QString settingsDir, const Clock& clock);
    ~WebReader() override;

    static constexpr int boardLines = 12;

    // On the reader's thread: opens the feed's connection and starts listening.
    void start();
    // On the reader's thread: ends the feed and closes the connection.
    void stop();
    // On the reader's thread: runs the read unless its deadline has passed, then emits answered().
    void read(const parlowen::WebRead& request);

signals:
    void answered(const parlowen::WebAnswer& answer);
    // Call rows may have been added or recalled, or the connection came back: refresh the open pages.
    void callsMayWait();

private:
    ConnectionInfo m_info;
    QString m_settingsDir;
    const Clock& m_clock;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<CallFeed> m_feed;
};

} // namespace parlowen

Q_DECLARE_METATYPE(parlowen::WebAnswer)
