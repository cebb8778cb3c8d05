#pragma once

#include "core/clock.h"
#include "core/database.h"
#include "web/webreader.h"

#include <QAbstractHttpServer>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>

#include <memory>
#include <optional>

class QTcpSocket;
class QThread;

namespace parlowen {

// The limits parlowen-web keeps; Qt's HTTP server keeps none of its own.
struct WebLimits {
    int maxRequestBytes = 16 * 1024;       // request line, headers and body of one request (only GET is served)
    int maxConnections = 4000;             // open sockets; more are closed at once
    int maxStreams = 2000;                 // open event streams (ticket pages and boards)
    int maxStreamsPerAddress = 50;         // from one address
    int requestsPerSecond = 20;            // per address (a burst of twice as many); 0: no limit
    int idleMs = 10000;                    // a socket without a complete request for this long is closed
    int maxPendingWriteBytes = 256 * 1024; // a stream whose client reads nothing is closed past this
    int heartbeatMs = 15000;               // a comment on every stream, so dead clients are found
    int readWaitMs = 3000;                 // a request waiting this long for the database gets "Please try again"
    int boardWaitMs = 500;                 // the board page waits this long for fresh lines, then shows the last known
    int maxWaiting = 1000;                 // requests waiting for the database; more are answered at once
};

// parlowen-web's HTTP server: the ticket page, the browser board, their event streams and the read-only JSON
// interface. Everything it shows comes from the database through its reader, a worker on a thread of its own
// with its own connection; this thread only parses, answers and pushes, so a database that hangs never holds
// a client: static files are served at once and a read that takes too long is answered "Please try again".
// No request writes, and no path of a request reaches the file system (pages come from the program's
// resources).
class WebServer final : public QAbstractHttpServer {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebServer)

public:
    // settingsDir: the station settings folder (the board's counter lists).
    WebServer(ConnectionInfo info, const Clock& clock, QString settingsDir, WebLimits limits = {},
              QObject* parent = nullptr);
    ~WebServer() override;

    // Starts the reader and listens; false with the reason in error() when the address cannot be taken.
    bool start(const QHostAddress& address, quint16 port);
    QString error() const { return m_error; }
    quint16 port() const { return m_port; }
    int openStreams() const { return static_cast<int>(m_streams.size()); }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Stream {
        QPointer<QTcpSocket> socket;
        qint64 ticketKey = 0; // 0: a board
        QString theme;
        QByteArray last; // the last event sent
    };
    // An answer ready to go out once the answers to the earlier requests of its connection are out.
    struct Outgoing {
        bool ready = false;
        QByteArray bytes;
        std::optional<Stream> stream; // the answer opens this event stream
    };
    struct Connection {
        QHostAddress address;
        qint64 bytes = 0; // since the last complete request
        QElapsedTimer idle;
        bool stream = false;
        QList<quint64> order; // answers still owed, in request order
        QHash<quint64, Outgoing> outgoing;
    };
    // A request waiting for the reader.
    struct Pending {
        QPointer<QTcpSocket> socket;
        WebRead::Kind kind = WebRead::Kind::Services;
        bool head = false;
        QString text; // the code or the theme
        QElapsedTimer since;
        int waitMs = 0;
    };
    struct Bucket {
        double tokens = 0;
        QElapsedTimer refilled;
    };
    class Listener;

    void onNewSocket(QTcpSocket* socket);
    void onReadyRead(QTcpSocket* socket);
    void sweep();
    void expireWaits();
    void refresh();
    void scheduleRefresh();
    void onAnswer(const WebAnswer& answer);
    void onRefreshed(const WebAnswer& answer);
    bool allow(const QHostAddress& address);

    // Posts a read; its answer (or "Please try again" after waitMs) goes out in the connection's order.
    void ask(QTcpSocket* socket, WebRead request, bool head, int waitMs);
    quint64 reserve(QTcpSocket* socket);
    void fulfil(QTcpSocket* socket, quint64 slot, QByteArray bytes, std::optional<Stream> stream = std::nullopt);
    void flush(QTcpSocket* socket);
    QByteArray response(int status, const QByteArray& type, const QByteArray& body, bool head,
                        const QList<QPair<QByteArray, QByteArray>>& extra = {}) const;
    void reply(QTcpSocket* socket, int status, const QByteArray& type, const QByteArray& body, bool head,
               const QList<QPair<QByteArray, QByteArray>>& extra = {});
    void notFound(QTcpSocket* socket, bool head);
    bool mayOpenStream(QTcpSocket* socket) const;
    QByteArray streamHead() const;
    QByteArray ticketPage(const QString& code, const QJsonObject& ticket) const;
    QByteArray boardPage(const QString& theme, const QJsonArray& lines) const;

    ConnectionInfo m_info;
    const Clock& m_clock;
    WebLimits m_limits;
    QThread* m_thread = nullptr;
    WebReader* m_reader = nullptr; // lives on m_thread
    Listener* m_listener = nullptr;
    QHash<QTcpSocket*, Connection> m_connections;
    QList<Stream> m_streams;
    QHash<QString, Bucket> m_buckets;
    QHash<quint64, Pending> m_pending;
    QHash<QString, QJsonArray> m_boards; // the last lines read of each theme's board
    quint64 m_nextId = 1;
    quint64 m_refreshing = 0; // the refresh read under way
    bool m_refreshAgain = false;
    QTimer m_sweep;
    QTimer m_waits;
    QTimer m_refresh;
    QTimer m_heartbeat;
    QTimer m_slowRefresh;
    QString m_error;
    quint16 m_port = 0;
};

} // namespace parlowen
