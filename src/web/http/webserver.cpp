/*
 * Serves ticket pages, a call board, server-sent event streams and a small JSON API over HTTP,
 * with every database read done by a WebReader on its own thread. Each request reserves a slot on
 * its socket and is answered through fulfil and flush, which write the answers in request order.
 * Reads go out through ask, are tracked in m_pending, and end either in onAnswer or in expireWaits
 * once their wait runs out. Open streams are brought up to date by one outstanding Refresh read at
 * a time, woken by the reader, by new streams and by a slow timer. Per-socket byte counts, idle
 * times, per-address token buckets and connection and stream limits bound what clients may hold.
 */
#include "web/http/webserver.h"

#include "core/logging.h"
#include "ticketing/ticketcodes.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QThread>
#include <QUrlQuery>

#include <algorithm>

// The pages are resources of a static library: they are registered by hand.
static void initWebResources() {
    // Q_INIT_RESOURCE must be used outside any namespace, hence this free function.
    Q_INIT_RESOURCE(web);
}

namespace parlowen {

namespace {

// Calls wake the pages at once; a cancellation or a transfer (which no call row announces on the server)
// reaches open pages at this pace.
constexpr int slowRefreshMs = 20000;

const QByteArray securityHeaders = QByteArrayLiteral(
    "Content-Security-Policy: default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
    "img-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'\r\n"
    "X-Content-Type-Options: nosniff\r\n"
    "Cache-Control: no-store\r\n"
    "Referrer-Policy: no-referrer\r\n"
    "X-Frame-Options: DENY\r\n");

// The reason phrase for the status line; any status not listed reads as Internal Server Error.
QByteArray reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 429:
        return "Too Many Requests";
    case 503:
        return "Service Unavailable";
    default:
        return "Internal Server Error";
    }
}

// Returns an empty string when the resource cannot be opened, so the page or file is then served
// with an empty body.
QString resource(const QString& name) {
    QFile file(QStringLiteral(":/web/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QByteArray jsonBytes(const QJsonDocument& doc) {
    return doc.toJson(QJsonDocument::Compact);
}

// Statuses not listed are shown as they came.
QString statusCaption(const QString& status) {
    if (status == QLatin1String("waiting"))
        return QStringLiteral("Waiting");
    if (status == QLatin1String("called"))
        return QStringLiteral("Called");
    if (status == QLatin1String("finished"))
        return QStringLiteral("Finished");
    if (status == QLatin1String("cancelled"))
        return QStringLiteral("Cancelled");
    if (status == QLatin1String("transferred"))
        return QStringLiteral("Transferred");
    return status;
}

} // namespace

class WebServer::Listener final : public QTcpServer {
public:
    explicit Listener(WebServer* server)
        : QTcpServer(server)
        , m_server(server) {}

protected:
    // Over the connection limit, the socket is aborted without an answer. Otherwise it is
    // registered before the HTTP server takes it, so its byte counting is in place first.
    void incomingConnection(qintptr handle) override {
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(handle)) {
            delete socket;
            return;
        }
        if (m_server->m_connections.size() >= m_server->m_limits.maxConnections) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        m_server->onNewSocket(socket);
        addPendingConnection(socket);
    }

private:
    WebServer* m_server;
};

// The reader lives on m_thread and is deleted there when the thread finishes. Its answers and
// wake-ups come back to this object's thread as queued signals.
WebServer::WebServer(ConnectionInfo info, const Clock& clock, QString settingsDir, WebLimits limits, QObject* parent)
    : QAbstractHttpServer(parent)
    , m_info(std::move(info))
    , m_clock(clock)
    , m_limits(limits) {
    initWebResources();
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("web reader"));
    m_reader = new WebReader(m_info, std::move(settingsDir), m_clock);
    m_reader->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_reader, &QObject::deleteLater);
    connect(m_reader, &WebReader::answered, this, &WebServer::onAnswer);
    connect(m_reader, &WebReader::callsMayWait, this, &WebServer::scheduleRefresh);

    m_sweep.setInterval(1000);
    connect(&m_sweep, &QTimer::timeout, this, &WebServer::sweep);
    m_waits.setInterval(100);
    connect(&m_waits, &QTimer::timeout, this, &WebServer::expireWaits);
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(0);
    connect(&m_refresh, &QTimer::timeout, this, &WebServer::refresh);
    m_heartbeat.setInterval(m_limits.heartbeatMs);
    // The heartbeat writes an event-stream comment line, which keeps idle streams open;
    // disconnected sockets are skipped.
    connect(&m_heartbeat, &QTimer::timeout, this, [this]() {
        for (const Stream& s : std::as_const(m_streams)) {
            if (s.socket && s.socket->state() == QAbstractSocket::ConnectedState)
                s.socket->write(": \n\n");
        }
    });
    m_slowRefresh.setInterval(slowRefreshMs);
    connect(&m_slowRefresh, &QTimer::timeout, this, &WebServer::scheduleRefresh);
}

// When start was never called the thread never ran, so both objects are deleted here directly.
WebServer::~WebServer() {
    if (!m_thread->isRunning()) {
        delete m_reader;
        delete m_thread;
        return;
    }
    QMetaObject::invokeMethod(m_reader, &WebReader::stop, Qt::QueuedConnection);
    m_thread->quit();
    // A reader held by a database that never answers cannot be joined; the thread is left to the end of the
    // process rather than the process waiting for it.
    if (m_thread->wait(5000))
        delete m_thread;
    else
        qCWarning(lcWeb) << "The database reader did not end; leaving it";
}

// The reader thread starts even when listening fails; m_error then holds the reason. The listener
// is bound to this server only once it listens, and the timers start only on success.
bool WebServer::start(const QHostAddress& address, quint16 port) {
    m_thread->start();
    QMetaObject::invokeMethod(m_reader, &WebReader::start, Qt::QueuedConnection);

    m_listener = new Listener(this);
    m_listener->setListenBacklogSize(1024);
    if (!m_listener->listen(address, port)) {
        m_error = m_listener->errorString();
        return false;
    }
    m_port = m_listener->serverPort();
    bind(m_listener);
    m_sweep.start();
    m_heartbeat.start();
    m_slowRefresh.start();
    return true;
}

// Each accepted socket gets a Connection entry keyed by its pointer; the entry leaves the map when
// the socket is destroyed.
void WebServer::onNewSocket(QTcpSocket* socket) {
    Connection c;
    c.address = socket->peerAddress();
    c.idle.start();
    m_connections.insert(socket, c);
    // Connected before the HTTP server's own reader, so an oversized request is dropped before it is kept.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { onReadyRead(socket); });
    connect(socket, &QObject::destroyed, this, [this, socket]() { m_connections.remove(socket); });
}

void WebServer::onReadyRead(QTcpSocket* socket) {
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    // Adds the bytes waiting at each readyRead to the count since the last request began;
    // handleRequest resets it to zero. Example: with a limit of 8192, waiting amounts of 4000,
    // 4000 and 1000 add up to 9000, and the third read aborts the socket.
    it->bytes += socket->bytesAvailable();
    if (it->bytes > m_limits.maxRequestBytes || socket->bytesAvailable() > m_limits.maxRequestBytes) {
        qCDebug(lcWeb) << "Request too large from" << it->address.toString();
        socket->abort();
    }
}

void WebServer::sweep() {
    // Idle sockets, and sockets that never finish a request, are closed; so are streams nobody reads. A
    // socket whose answer waits for the database is not idle.
    const QList<QTcpSocket*> sockets = m_connections.keys();
    for (QTcpSocket* socket : sockets) {
        const Connection& c = m_connections.value(socket);
        // Streams are never closed for idleness; they are cut only when unsent bytes pile up past
        // maxPendingWriteBytes because the client reads too slowly.
        if (c.stream) {
            if (socket->bytesToWrite() > m_limits.maxPendingWriteBytes)
                socket->abort();
        } else if (c.order.isEmpty() && c.idle.elapsed() > m_limits.idleMs) {
            socket->abort();
        }
    }
    // Streams whose socket is gone or disconnected leave the list, so they no longer count against
    // the stream limits or get refreshed.
    m_streams.removeIf(
        [](const Stream& s) { return !s.socket || s.socket->state() != QAbstractSocket::ConnectedState; });
    // A bucket untouched for more than 10 s is dropped. A full bucket refills in 2 s, and a new
    // bucket also starts full, so dropping it changes nothing for that address.
    for (auto it = m_buckets.begin(); it != m_buckets.end();) {
        if (it->refilled.elapsed() > 10000)
            it = m_buckets.erase(it);
        else
            ++it;
    }
}

// Token bucket per address: it holds up to two seconds' worth of requests and refills at
// requestsPerSecond. Example at 5 per second: a new address starts with 10 tokens; after spending
// them, it has 1.5 tokens 300 ms later, so one request passes. A non-positive rate turns the limit
// off.
bool WebServer::allow(const QHostAddress& address) {
    if (m_limits.requestsPerSecond <= 0)
        return true;
    const double rate = m_limits.requestsPerSecond;
    Bucket& b = m_buckets[address.toString()];
    if (!b.refilled.isValid()) {
        b.tokens = 2 * rate;
        b.refilled.start();
    } else {
        b.tokens = std::min(2 * rate, b.tokens + b.refilled.restart() * rate / 1000.0);
    }
    if (b.tokens < 1)
        return false;
    b.tokens -= 1;
    return true;
}

// Builds the whole HTTP/1.1 response by hand. For HEAD, Content-Length still gives the body's
// size, but the body is left out.
QByteArray WebServer::response(int status, const QByteArray& type, const QByteArray& body, bool head,
                               const QList<QPair<QByteArray, QByteArray>>& extra) const {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    out += "Content-Type: " + type + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += securityHeaders;
    for (const auto& [name, value] : extra)
        out += name + ": " + value + "\r\n";
    out += "\r\n";
    if (!head)
        out += body;
    return out;
}

// Slot ids come from the same counter as refresh reads, so each id is unique. An untracked socket
// still gets an id but no reservation, and fulfil then drops the answer.
quint64 WebServer::reserve(QTcpSocket* socket) {
    const quint64 slot = m_nextId++;
    if (auto it = m_connections.find(socket); it != m_connections.end()) {
        it->order.append(slot);
        it->outgoing.insert(slot, Outgoing{});
    }
    return slot;
}

// Fills a reserved slot and writes whatever is now ready, in order. An answer for a socket or slot
// no longer known is dropped.
void WebServer::fulfil(QTcpSocket* socket, quint64 slot, QByteArray bytes, std::optional<Stream> stream) {
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    auto out = it->outgoing.find(slot);
    if (out == it->outgoing.end())
        return;
    out->ready = true;
    out->bytes = std::move(bytes);
    out->stream = std::move(stream);
    flush(socket);
}

void WebServer::flush(QTcpSocket* socket) {
    // A client that sends requests one after another on a connection gets the answers in the same order, even
    // when an earlier one waits for the database.
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    while (!it->order.isEmpty()) {
        const quint64 slot = it->order.constFirst();
        Outgoing out = it->outgoing.value(slot);
        if (!out.ready)
            return;
        it->order.removeFirst();
        it->outgoing.remove(slot);
        socket->write(out.bytes);
        // A stream answer marks the connection as a stream, which sweep then spares from the idle
        // limit, and adds the stream to the refresh list.
        if (out.stream) {
            it->stream = true;
            m_streams.append(*out.stream);
        }
    }
}

void WebServer::reply(QTcpSocket* socket, int status, const QByteArray& type, const QByteArray& body, bool head,
                      const QList<QPair<QByteArray, QByteArray>>& extra) {
    fulfil(socket, reserve(socket), response(status, type, body, head, extra));
}

void WebServer::notFound(QTcpSocket* socket, bool head) {
    // The same answer for every code that leads nowhere: malformed, never issued or of a past day.
    reply(socket, 404, "text/plain; charset=utf-8", "Not found\n", head);
}

void WebServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    notFound(socket, request.method() == QHttpServerRequest::Method::Head);
}

// Beyond maxWaiting pending reads, a board request gets the cached lines at once and any other
// read gets a 503. Otherwise a slot is reserved, the read gets its deadline, and it is posted to
// the reader's thread.
void WebServer::ask(QTcpSocket* socket, WebRead request, bool head, int waitMs) {
    // A database that hangs must not make the server hold every request that arrives meanwhile.
    if (m_pending.size() >= m_limits.maxWaiting) {
        if (request.kind == WebRead::Kind::Board)
            reply(socket, 200, "text/html; charset=utf-8", boardPage(request.text, m_boards.value(request.text)), head);
        else
            reply(socket, 503, "text/plain; charset=utf-8", "Please try again\n", head, {{"Retry-After", "5"}});
        return;
    }
    request.id = reserve(socket);
    request.deadline = QDeadlineTimer(waitMs);
    Pending p;
    p.socket = socket;
    p.kind = request.kind;
    p.head = head;
    p.text = request.text;
    p.since.start();
    p.waitMs = waitMs;
    m_pending.insert(request.id, p);
    // The 100 ms check runs only while reads are pending.
    if (!m_waits.isActive())
        m_waits.start();
    QMetaObject::invokeMethod(
        m_reader, [reader = m_reader, request]() { reader->read(request); }, Qt::QueuedConnection);
}

// Ends each pending read older than its wait: a board is served from the cache, anything else gets
// a 503. The reader's later answer then finds no entry in m_pending, and onAnswer drops it.
void WebServer::expireWaits() {
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->since.elapsed() < it->waitMs) {
            ++it;
            continue;
        }
        const quint64 id = it.key();
        const Pending p = *it;
        it = m_pending.erase(it);
        if (!p.socket)
            continue;
        if (p.kind == WebRead::Kind::Board) {
            // The board is a page like the static ones: with the last lines known when the database is slow.
            fulfil(p.socket, id,
                   response(200, "text/html; charset=utf-8", boardPage(p.text, m_boards.value(p.text)), p.head));
        } else {
            qCWarning(lcWeb) << "The database did not answer within" << p.waitMs << "ms";
            fulfil(p.socket, id,
                   response(503, "text/plain; charset=utf-8", "Please try again\n", p.head, {{"Retry-After", "5"}}));
        }
    }
    if (m_pending.isEmpty())
        m_waits.stop();
}

// Restarts the tracked connection's idle clock and byte count, applies the address rate limit and
// admits only GET and HEAD. The path then picks a static file, a ticket page or stream, the board,
// its stream or an API read. It answers unknown paths with 404 here and returns true in every
// case.
bool WebServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    auto it = m_connections.find(socket);
    if (it != m_connections.end()) {
        it->bytes = 0;
        it->idle.restart();
    }
    const QHostAddress address = it != m_connections.end() ? it->address : socket->peerAddress();
    const bool head = request.method() == QHttpServerRequest::Method::Head;
    if (!allow(address)) {
        reply(socket, 429, "text/plain; charset=utf-8", "Too many requests\n", head, {{"Retry-After", "1"}});
        return true;
    }
    if (request.method() != QHttpServerRequest::Method::Get && !head) {
        reply(socket, 405, "text/plain; charset=utf-8", "Only GET is served\n", false, {{"Allow", "GET, HEAD"}});
        return true;
    }
    const QString path = request.url().path(QUrl::FullyEncoded);
    const QUrlQuery query = request.query();

    static const QHash<QString, QPair<QString, QByteArray>> files = {
        {QStringLiteral("/static/ticket.js"), {QStringLiteral("ticket.js"), "text/javascript; charset=utf-8"}},
        {QStringLiteral("/static/board.js"), {QStringLiteral("board.js"), "text/javascript; charset=utf-8"}},
        {QStringLiteral("/static/style.css"), {QStringLiteral("style.css"), "text/css; charset=utf-8"}},
    };
    if (const auto file = files.constFind(path); file != files.constEnd()) {
        reply(socket, 200, file->second, resource(file->first).toUtf8(), head);
        return true;
    }

    if (path.startsWith(QLatin1String("/t/"))) {
        // Example: /t/ABC123/events gives the code ABC123 with events set, while /t/ABC123 asks
        // for the plain ticket page.
        QString code = path.mid(3);
        const bool events = code.endsWith(QLatin1String("/events"));
        if (events)
            code.chop(7);
        // A malformed code never reaches the database.
        if (!TicketCodes::isWellFormed(code)) {
            notFound(socket, head);
            return true;
        }
        WebRead read;
        read.kind = events ? WebRead::Kind::TicketStream : WebRead::Kind::Ticket;
        read.text = code;
        ask(socket, read, head, m_limits.readWaitMs);
        return true;
    }
    // Caps the theme at 100 characters before it becomes a cache key in m_boards or is sent to the
    // reader.
    const QString theme = query.queryItemValue(QStringLiteral("theme"), QUrl::FullyDecoded).left(100);
    if (path == QLatin1String("/board")) {
        WebRead read;
        read.kind = WebRead::Kind::Board;
        read.text = theme;
        ask(socket, read, head, m_limits.boardWaitMs);
        return true;
    }
    if (path == QLatin1String("/board/events")) {
        // A board opens at once with the last lines known; the reader brings it up to date.
        if (!mayOpenStream(socket)) {
            reply(socket, 503, "text/plain; charset=utf-8", "Too many open pages\n", false, {{"Retry-After", "10"}});
            return true;
        }
        QByteArray first;
        if (const auto known = m_boards.constFind(theme); known != m_boards.constEnd())
            first = "data: " + jsonBytes(QJsonDocument(*known)) + "\n\n";
        // The stream is answered here without a read. The cached board, if any, is the first
        // event, and scheduleRefresh then fetches fresh lines for it.
        fulfil(socket, reserve(socket), streamHead() + first, Stream{QPointer<QTcpSocket>(socket), 0, theme, first});
        scheduleRefresh();
        return true;
    }
    if (path == QLatin1String("/api/v1/services")) {
        WebRead read;
        read.kind = WebRead::Kind::Services;
        ask(socket, read, head, m_limits.readWaitMs);
        return true;
    }
    if (path == QLatin1String("/api/v1/calls")) {
        // Without a date parameter, today's calls by the clock are read; a date that is present
        // but cannot be parsed gets 400.
        QDate day = m_clock.today();
        if (query.hasQueryItem(QStringLiteral("date"))) {
            day = Clock::parseDay(query.queryItemValue(QStringLiteral("date")));
            if (!day.isValid()) {
                reply(socket, 400, "text/plain; charset=utf-8", "date takes yyyy-MM-dd\n", head);
                return true;
            }
        }
        WebRead read;
        read.kind = WebRead::Kind::Calls;
        read.day = day;
        ask(socket, read, head, m_limits.readWaitMs);
        return true;
    }
    if (path.startsWith(QLatin1String("/api/v1/tickets/"))) {
        // 16 is the length of "/api/v1/tickets/", so code is the rest of the path.
        const QString code = path.mid(16);
        if (!TicketCodes::isWellFormed(code)) {
            notFound(socket, head);
            return true;
        }
        WebRead read;
        read.kind = WebRead::Kind::TicketApi;
        read.text = code;
        ask(socket, read, head, m_limits.readWaitMs);
        return true;
    }
    notFound(socket, head);
    return true;
}

// Routes a reader's answer back to its waiting socket. Refresh answers go to onRefreshed, and an
// answer whose pending entry is gone was already answered by expireWaits. A failed read falls back
// to the cached lines for a board and to 503 for anything else; a ticket read that found key 0
// gets a 404.
void WebServer::onAnswer(const WebAnswer& answer) {
    if (answer.kind == WebRead::Kind::Refresh) {
        onRefreshed(answer);
        return;
    }
    const auto found = m_pending.constFind(answer.id);
    if (found == m_pending.constEnd())
        return; // answered "Please try again" meanwhile
    const Pending p = *found;
    m_pending.erase(found);
    if (m_pending.isEmpty())
        m_waits.stop();
    if (!p.socket)
        return;
    QTcpSocket* socket = p.socket;
    auto send = [&](QByteArray bytes) { fulfil(socket, answer.id, std::move(bytes)); };
    if (!answer.status) {
        qCWarning(lcWeb) << "A read failed:" << answer.status.error();
        if (answer.kind == WebRead::Kind::Board)
            send(response(200, "text/html; charset=utf-8", boardPage(p.text, m_boards.value(p.text)), p.head));
        else
            send(response(503, "text/plain; charset=utf-8", "Please try again\n", p.head, {{"Retry-After", "5"}}));
        return;
    }
    const bool isTicket = answer.kind == WebRead::Kind::Ticket || answer.kind == WebRead::Kind::TicketStream ||
                          answer.kind == WebRead::Kind::TicketApi;
    if (isTicket && answer.ticketKey == 0) {
        send(response(404, "text/plain; charset=utf-8", "Not found\n", p.head));
        return;
    }
    switch (answer.kind) {
    case WebRead::Kind::Ticket:
        send(response(200, "text/html; charset=utf-8", ticketPage(p.text, answer.ticket), p.head));
        break;
    // The stream head and first event fill the reserved slot, so they go out after any earlier
    // answers on the same connection.
    case WebRead::Kind::TicketStream: {
        if (!mayOpenStream(socket)) {
            send(response(503, "text/plain; charset=utf-8", "Too many open pages\n", false, {{"Retry-After", "10"}}));
            break;
        }
        const QByteArray first = "data: " + jsonBytes(QJsonDocument(answer.ticket)) + "\n\n";
        fulfil(socket, answer.id, streamHead() + first,
               Stream{QPointer<QTcpSocket>(socket), answer.ticketKey, QString(), first});
        break;
    }
    case WebRead::Kind::TicketApi:
        send(response(200, "application/json", jsonBytes(QJsonDocument(answer.ticket)), p.head));
        break;
    case WebRead::Kind::Board:
        // Successful board reads refresh the cache that the overload and timeout answers fall back
        // on.
        m_boards.insert(p.text, answer.list);
        send(response(200, "text/html; charset=utf-8", boardPage(p.text, answer.list), p.head));
        break;
    case WebRead::Kind::Services:
    case WebRead::Kind::Calls:
        send(response(200, "application/json", jsonBytes(QJsonDocument(answer.list)), p.head));
        break;
    case WebRead::Kind::Refresh:
        break;
    }
}

// Counts the open streams overall and those from this peer address; both counts must stay below
// their limits.
bool WebServer::mayOpenStream(QTcpSocket* socket) const {
    const QHostAddress address = socket->peerAddress();
    const auto fromAddress = std::count_if(m_streams.cbegin(), m_streams.cend(), [&](const Stream& s) {
        return s.socket && s.socket->peerAddress() == address;
    });
    return m_streams.size() < m_limits.maxStreams && fromAddress < m_limits.maxStreamsPerAddress;
}

QByteArray WebServer::streamHead() const {
    // The retry field sets the browser's reconnect delay to 1000 ms. No Content-Length is sent, so
    // the body stays open for events.
    return "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream; charset=utf-8\r\n" + securityHeaders +
           "\r\nretry: 1000\n\n";
}

// The single-shot timer with zero interval folds the wake-ups of one event-loop turn into a single
// refresh.
void WebServer::scheduleRefresh() {
    if (!m_streams.isEmpty() && !m_refresh.isActive())
        m_refresh.start();
}

void WebServer::refresh() {
    // One read at a time: wake-ups meanwhile are folded into one more read after it.
    if (m_refreshing) {
        m_refreshAgain = true;
        return;
    }
    // Collects each distinct ticket key and theme across the connected streams; a stream with
    // ticket key 0 is a board stream.
    QList<qint64> keys;
    QStringList themes;
    for (const Stream& s : std::as_const(m_streams)) {
        if (!s.socket || s.socket->state() != QAbstractSocket::ConnectedState)
            continue;
        if (s.ticketKey)
            keys << s.ticketKey;
        else if (!themes.contains(s.theme))
            themes << s.theme;
    }
    if (keys.isEmpty() && themes.isEmpty())
        return;
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    WebRead read;
    read.id = m_nextId++;
    read.kind = WebRead::Kind::Refresh;
    read.tickets = keys;
    read.themes = themes;
    // m_refreshing holds the id of the one outstanding refresh; while it is nonzero, new wake-ups
    // only set m_refreshAgain.
    m_refreshing = read.id;
    QMetaObject::invokeMethod(
        m_reader, [reader = m_reader, read]() { reader->read(read); }, Qt::QueuedConnection);
}

void WebServer::onRefreshed(const WebAnswer& answer) {
    // An answer for any id but the outstanding one is ignored.
    if (answer.id != m_refreshing)
        return;
    m_refreshing = 0;
    if (!answer.status) {
        qCWarning(lcWeb) << "A refresh failed:" << answer.status.error();
    } else {
        QHash<qint64, QByteArray> tickets;
        for (auto it = answer.tickets.cbegin(); it != answer.tickets.cend(); ++it)
            tickets.insert(it.key(), "data: " + jsonBytes(QJsonDocument(it.value())) + "\n\n");
        QHash<QString, QByteArray> boards;
        for (auto it = answer.boards.cbegin(); it != answer.boards.cend(); ++it) {
            m_boards.insert(it.key(), it.value());
            boards.insert(it.key(), "data: " + jsonBytes(QJsonDocument(it.value())) + "\n\n");
        }
        for (Stream& s : m_streams) {
            if (!s.socket || s.socket->state() != QAbstractSocket::ConnectedState)
                continue;
            // A stream gets its event only when it differs from the last one sent to it, so
            // unchanged boards and tickets send nothing.
            const QByteArray event = s.ticketKey ? tickets.value(s.ticketKey) : boards.value(s.theme);
            if (event.isEmpty() || event == s.last)
                continue;
            s.last = event;
            s.socket->write(event);
        }
    }
    // A failed refresh also clears m_refreshing, so a wake-up folded in meanwhile still leads to
    // another read.
    if (m_refreshAgain) {
        m_refreshAgain = false;
        scheduleRefresh();
    }
}

QByteArray WebServer::ticketPage(const QString& code, const QJsonObject& t) const {
    const QString status = t.value(QStringLiteral("status")).toString();
    // A transferred ticket is shown like a waiting one: with the people ahead and the estimate,
    // and with the call line hidden.
    const bool waiting = status == QLatin1String("waiting") || status == QLatin1String("transferred");
    const bool called = status == QLatin1String("called");
    QString page = resource(QStringLiteral("ticket.html"));
    page.replace(QStringLiteral("{{CODE}}"), code.toHtmlEscaped());
    page.replace(QStringLiteral("{{TOKEN}}"), t.value(QStringLiteral("token")).toString().toHtmlEscaped());
    page.replace(QStringLiteral("{{SERVICE}}"), t.value(QStringLiteral("service")).toString().toHtmlEscaped());
    page.replace(QStringLiteral("{{STATUS}}"), statusCaption(status).toHtmlEscaped());
    // Text taken from the ticket is HTML-escaped before it enters the template; the call line is
    // emptied and marked hidden unless the ticket is called.
    page.replace(QStringLiteral("{{CALL}}"),
                 called
                     ? (QStringLiteral("Please go to ") + t.value(QStringLiteral("counter")).toString()).toHtmlEscaped()
                     : QString());
    page.replace(QStringLiteral("{{CALLHIDDEN}}"), called ? QString() : QStringLiteral(" hidden"));
    page.replace(QStringLiteral("{{AHEAD}}"),
                 waiting ? QStringLiteral("People ahead: %1").arg(t.value(QStringLiteral("ahead")).toInteger())
                         : QString());
    const QString range = t.value(QStringLiteral("range")).toString();
    page.replace(QStringLiteral("{{RANGE}}"), waiting && !range.isEmpty()
                                                  ? (QStringLiteral("Estimated wait: ") + range).toHtmlEscaped()
                                                  : QString());
    return page.toUtf8();
}

QByteArray WebServer::boardPage(const QString& theme, const QJsonArray& board) const {
    QString lines;
    bool first = true;
    for (const QJsonValue& v : board) {
        const QJsonObject o = v.toObject();
        // The first row gets the class newest; token and counter are escaped.
        lines += QStringLiteral("<tr%1><td>%2</td><td>%3</td></tr>")
                     .arg(first ? QStringLiteral(" class=\"newest\"") : QString(),
                          o.value(QStringLiteral("token")).toString().toHtmlEscaped(),
                          o.value(QStringLiteral("counter")).toString().toHtmlEscaped());
        first = false;
    }
    QString page = resource(QStringLiteral("board.html"));
    page.replace(QStringLiteral("{{LINES}}"), lines);
    QUrlQuery q;
    if (!theme.isEmpty())
        q.addQueryItem(QStringLiteral("theme"), theme);
    // The theme goes into the page's {{QUERY}} place as an encoded query string, escaped for HTML;
    // without a theme the place is left empty.
    const QString query = q.isEmpty() ? QString() : QLatin1Char('?') + q.toString(QUrl::FullyEncoded);
    page.replace(QStringLiteral("{{QUERY}}"), query.toHtmlEscaped());
    return page.toUtf8();
}

} // namespace parlowen
