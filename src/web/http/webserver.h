#pragma once

#include "core/clock.h"
#include "core/database.h"

#include <QAbstractHttpServer>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>

#include <memory>

class QTcpSocket;

namespace parlowen {

class CallFeed;
class Settings;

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
};

// parlowen-web's HTTP server: the ticket page, the browser board, their event streams and the read-only JSON
// interface. Everything it shows comes from the database through the call feed's connection; no request
// writes, and no path of a request reaches the file system (pages come from the program's resources).
class WebServer final : public QAbstractHttpServer {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebServer)

public:
    WebServer(ConnectionInfo info, const Clock& clock, const Settings& settings, WebLimits limits = {},
              QObject* parent = nullptr);
    ~WebServer() override;

    // Starts the call feed and listens; false with the reason in error() when the address cannot be taken.
    bool start(const QHostAddress& address, quint16 port);
    QString error() const { return m_error; }
    quint16 port() const { return m_port; }
    int openStreams() const { return static_cast<int>(m_streams.size()); }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Connection {
        QHostAddress address;
        qint64 bytes = 0; // since the last complete request
        QElapsedTimer idle;
        bool stream = false;
    };
    struct Stream {
        QPointer<QTcpSocket> socket;
        qint64 ticketKey = 0; // 0: a board
        QString theme;
        QByteArray last; // the last event sent
    };
    struct Bucket {
        double tokens = 0;
        QElapsedTimer refilled;
    };
    class Listener;

    void onNewSocket(QTcpSocket* socket);
    void onReadyRead(QTcpSocket* socket);
    void sweep();
    void refresh();
    void scheduleRefresh();
    bool allow(const QHostAddress& address);

    void reply(QTcpSocket* socket, int status, const QByteArray& type, const QByteArray& body, bool head,
               const QList<QPair<QByteArray, QByteArray>>& extra = {});
    void notFound(QTcpSocket* socket, bool head);
    void openStream(QTcpSocket* socket, qint64 ticketKey, const QString& theme);
    QByteArray ticketEvent(qint64 ticketKey) const;
    QByteArray boardEvent(const QString& theme) const;
    QByteArray ticketPage(const QString& code, qint64 ticketKey) const;
    QByteArray boardPage(const QString& theme) const;
    const Database* db() const;

    ConnectionInfo m_info;
    const Clock& m_clock;
    const Settings& m_settings;
    WebLimits m_limits;
    std::unique_ptr<CallFeed> m_feed;
    Listener* m_listener = nullptr;
    QHash<QTcpSocket*, Connection> m_connections;
    QList<Stream> m_streams;
    QHash<QString, Bucket> m_buckets;
    QTimer m_sweep;
    QTimer m_refresh;
    QTimer m_heartbeat;
    QTimer m_slowRefresh;
    QString m_error;
    quint16 m_port = 0;
};

} // namespace parlowen
