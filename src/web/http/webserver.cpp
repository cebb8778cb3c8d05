#include "web/http/webserver.h"

#include "core/logging.h"
#include "core/settings.h"
#include "display/callfeed.h"
#include "ticketing/ticketcodes.h"
#include "web/webdata.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QUrlQuery>

// The pages are resources of a static library: they are registered by hand.
static void initWebResources() {
    Q_INIT_RESOURCE(web);
}

namespace parlowen {

namespace {

constexpr int boardLines = 12;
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

QString resource(const QString& name) {
    QFile file(QStringLiteral(":/web/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QByteArray jsonBytes(const QJsonDocument& doc) {
    return doc.toJson(QJsonDocument::Compact);
}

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

WebServer::WebServer(ConnectionInfo info, const Clock& clock, const Settings& settings, WebLimits limits,
                     QObject* parent)
    : QAbstractHttpServer(parent)
    , m_info(std::move(info))
    , m_clock(clock)
    , m_settings(settings)
    , m_limits(limits) {
    initWebResources();
    m_sweep.setInterval(1000);
    connect(&m_sweep, &QTimer::timeout, this, &WebServer::sweep);
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(0);
    connect(&m_refresh, &QTimer::timeout, this, &WebServer::refresh);
    m_heartbeat.setInterval(m_limits.heartbeatMs);
    connect(&m_heartbeat, &QTimer::timeout, this, [this]() {
        for (const Stream& s : std::as_const(m_streams)) {
            if (s.socket && s.socket->state() == QAbstractSocket::ConnectedState)
                s.socket->write(": \n\n");
        }
    });
    m_slowRefresh.setInterval(slowRefreshMs);
    connect(&m_slowRefresh, &QTimer::timeout, this, &WebServer::scheduleRefresh);
}

WebServer::~WebServer() = default;

bool WebServer::start(const QHostAddress& address, quint16 port) {
    m_feed = std::make_unique<CallFeed>(m_info, CallFeed::Mode::Instant);
    connect(m_feed.get(), &CallFeed::callsMayWait, this, &WebServer::scheduleRefresh);
    connect(m_feed.get(), &CallFeed::reconnected, this, &WebServer::scheduleRefresh);
    if (!m_feed->start())
        qCWarning(lcWeb) << "The database is not reachable yet; trying again:" << m_feed->lastError();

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

const Database* WebServer::db() const {
    return m_feed ? m_feed->database().get() : nullptr;
}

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
    it->bytes += socket->bytesAvailable();
    if (it->bytes > m_limits.maxRequestBytes || socket->bytesAvailable() > m_limits.maxRequestBytes) {
        qCDebug(lcWeb) << "Request too large from" << it->address.toString();
        socket->abort();
    }
}

void WebServer::sweep() {
    // Idle sockets, and sockets that never finish a request, are closed; so are streams nobody reads.
    const QList<QTcpSocket*> sockets = m_connections.keys();
    for (QTcpSocket* socket : sockets) {
        const Connection& c = m_connections.value(socket);
        if (c.stream) {
            if (socket->bytesToWrite() > m_limits.maxPendingWriteBytes)
                socket->abort();
        } else if (c.idle.elapsed() > m_limits.idleMs) {
            socket->abort();
        }
    }
    m_streams.removeIf(
        [](const Stream& s) { return !s.socket || s.socket->state() != QAbstractSocket::ConnectedState; });
    for (auto it = m_buckets.begin(); it != m_buckets.end();) {
        if (it->refilled.elapsed() > 10000)
            it = m_buckets.erase(it);
        else
            ++it;
    }
}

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

void WebServer::reply(QTcpSocket* socket, int status, const QByteArray& type, const QByteArray& body, bool head,
                      const QList<QPair<QByteArray, QByteArray>>& extra) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    out += "Content-Type: " + type + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += securityHeaders;
    for (const auto& [name, value] : extra)
        out += name + ": " + value + "\r\n";
    out += "\r\n";
    if (!head)
        out += body;
    socket->write(out);
}

void WebServer::notFound(QTcpSocket* socket, bool head) {
    // The same answer for every code that leads nowhere: malformed, never issued or of a past day.
    reply(socket, 404, "text/plain; charset=utf-8", "Not found\n", head);
}

void WebServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    notFound(socket, request.method() == QHttpServerRequest::Method::Head);
}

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
    const Database* database = db();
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
    if (!database) {
        reply(socket, 503, "text/plain; charset=utf-8", "The queue is not reachable at the moment\n", head,
              {{"Retry-After", "5"}});
        return true;
    }
    WebData data(*database, m_clock, m_settings);
    auto failed = [&](const QString& error) {
        qCWarning(lcWeb) << "A read failed:" << error;
        reply(socket, 503, "text/plain; charset=utf-8", "The queue is not reachable at the moment\n", head,
              {{"Retry-After", "5"}});
        return true;
    };

    if (path.startsWith(QLatin1String("/t/"))) {
        QString rest = path.mid(3);
        const bool events = rest.endsWith(QLatin1String("/events"));
        if (events)
            rest.chop(7);
        auto key = TicketCodes::ticketOfDay(*database, rest, m_clock.todayText());
        if (!key)
            return failed(key.error());
        if (!key->has_value()) {
            notFound(socket, head);
            return true;
        }
        if (events) {
            openStream(socket, **key, QString());
            return true;
        }
        const QByteArray page = ticketPage(rest, **key);
        if (page.isEmpty())
            notFound(socket, head);
        else
            reply(socket, 200, "text/html; charset=utf-8", page, head);
        return true;
    }
    const QString theme = query.queryItemValue(QStringLiteral("theme"), QUrl::FullyDecoded).left(100);
    if (path == QLatin1String("/board")) {
        reply(socket, 200, "text/html; charset=utf-8", boardPage(theme), head);
        return true;
    }
    if (path == QLatin1String("/board/events")) {
        openStream(socket, 0, theme);
        return true;
    }
    if (path == QLatin1String("/api/v1/services")) {
        auto list = data.services();
        if (!list)
            return failed(list.error());
        reply(socket, 200, "application/json", jsonBytes(QJsonDocument(*list)), head);
        return true;
    }
    if (path == QLatin1String("/api/v1/calls")) {
        QDate day = m_clock.today();
        if (query.hasQueryItem(QStringLiteral("date"))) {
            day = Clock::parseDay(query.queryItemValue(QStringLiteral("date")));
            if (!day.isValid()) {
                reply(socket, 400, "text/plain; charset=utf-8", "date takes yyyy-MM-dd\n", head);
                return true;
            }
        }
        auto list = data.calls(day);
        if (!list)
            return failed(list.error());
        reply(socket, 200, "application/json", jsonBytes(QJsonDocument(*list)), head);
        return true;
    }
    if (path.startsWith(QLatin1String("/api/v1/tickets/"))) {
        auto ticket = data.ticket(path.mid(16));
        if (!ticket)
            return failed(ticket.error());
        if (!ticket->has_value()) {
            notFound(socket, head);
            return true;
        }
        reply(socket, 200, "application/json", jsonBytes(QJsonDocument(**ticket)), head);
        return true;
    }
    notFound(socket, head);
    return true;
}

void WebServer::openStream(QTcpSocket* socket, qint64 ticketKey, const QString& theme) {
    const QHostAddress address = socket->peerAddress();
    const auto fromAddress = std::count_if(m_streams.cbegin(), m_streams.cend(), [&](const Stream& s) {
        return s.socket && s.socket->peerAddress() == address;
    });
    if (m_streams.size() >= m_limits.maxStreams || fromAddress >= m_limits.maxStreamsPerAddress) {
        reply(socket, 503, "text/plain; charset=utf-8", "Too many open pages\n", false, {{"Retry-After", "10"}});
        return;
    }
    const QByteArray first = ticketKey ? ticketEvent(ticketKey) : boardEvent(theme);
    QByteArray out = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream; charset=utf-8\r\n" + securityHeaders + "\r\n";
    out += "retry: 1000\n\n";
    out += first;
    socket->write(out);
    if (auto it = m_connections.find(socket); it != m_connections.end())
        it->stream = true;
    m_streams.append({QPointer<QTcpSocket>(socket), ticketKey, theme, first});
}

QByteArray WebServer::ticketEvent(qint64 ticketKey) const {
    const Database* database = db();
    if (!database)
        return {};
    auto ticket = WebData(*database, m_clock, m_settings).ticketByKey(ticketKey);
    if (!ticket || !ticket->has_value())
        return {};
    return "data: " + jsonBytes(QJsonDocument(**ticket)) + "\n\n";
}

QByteArray WebServer::boardEvent(const QString& theme) const {
    const Database* database = db();
    if (!database)
        return {};
    auto lines = WebData(*database, m_clock, m_settings).board(theme, boardLines);
    if (!lines)
        return {};
    return "data: " + jsonBytes(QJsonDocument(*lines)) + "\n\n";
}

void WebServer::scheduleRefresh() {
    if (!m_streams.isEmpty() && !m_refresh.isActive())
        m_refresh.start();
}

void WebServer::refresh() {
    // Each ticket and each board is read once per wake, however many pages show it.
    QHash<qint64, QByteArray> tickets;
    QHash<QString, QByteArray> boards;
    QList<qint64> keys;
    for (const Stream& s : std::as_const(m_streams)) {
        if (s.ticketKey && s.socket && s.socket->state() == QAbstractSocket::ConnectedState)
            keys << s.ticketKey;
    }
    if (const Database* database = db(); database && !keys.isEmpty()) {
        auto all = WebData(*database, m_clock, m_settings).ticketsByKeys(keys);
        if (all) {
            for (auto it = all->cbegin(); it != all->cend(); ++it)
                tickets.insert(it.key(), "data: " + jsonBytes(QJsonDocument(it.value())) + "\n\n");
        } else {
            qCWarning(lcWeb) << "A refresh failed:" << all.error();
        }
    }
    for (Stream& s : m_streams) {
        if (!s.socket || s.socket->state() != QAbstractSocket::ConnectedState)
            continue;
        QByteArray event;
        if (s.ticketKey) {
            event = tickets.value(s.ticketKey);
        } else {
            auto found = boards.constFind(s.theme);
            event = found != boards.constEnd() ? *found : boards.insert(s.theme, boardEvent(s.theme)).value();
        }
        if (event.isEmpty() || event == s.last)
            continue;
        s.last = event;
        s.socket->write(event);
    }
}

QByteArray WebServer::ticketPage(const QString& code, qint64 ticketKey) const {
    const Database* database = db();
    if (!database)
        return {};
    auto ticket = WebData(*database, m_clock, m_settings).ticketByKey(ticketKey);
    if (!ticket || !ticket->has_value())
        return {};
    const QJsonObject t = **ticket;
    const QString status = t.value(QStringLiteral("status")).toString();
    const bool waiting = status == QLatin1String("waiting") || status == QLatin1String("transferred");
    const bool called = status == QLatin1String("called");
    QString page = resource(QStringLiteral("ticket.html"));
    page.replace(QStringLiteral("{{CODE}}"), code.toHtmlEscaped());
    page.replace(QStringLiteral("{{TOKEN}}"), t.value(QStringLiteral("token")).toString().toHtmlEscaped());
    page.replace(QStringLiteral("{{SERVICE}}"), t.value(QStringLiteral("service")).toString().toHtmlEscaped());
    page.replace(QStringLiteral("{{STATUS}}"), statusCaption(status).toHtmlEscaped());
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

QByteArray WebServer::boardPage(const QString& theme) const {
    QString lines;
    if (const Database* database = db()) {
        auto board = WebData(*database, m_clock, m_settings).board(theme, boardLines);
        if (board) {
            bool first = true;
            for (const QJsonValue& v : std::as_const(*board)) {
                const QJsonObject o = v.toObject();
                lines += QStringLiteral("<tr%1><td>%2</td><td>%3</td></tr>")
                             .arg(first ? QStringLiteral(" class=\"newest\"") : QString(),
                                  o.value(QStringLiteral("token")).toString().toHtmlEscaped(),
                                  o.value(QStringLiteral("counter")).toString().toHtmlEscaped());
                first = false;
            }
        }
    }
    QString page = resource(QStringLiteral("board.html"));
    page.replace(QStringLiteral("{{LINES}}"), lines);
    QUrlQuery q;
    if (!theme.isEmpty())
        q.addQueryItem(QStringLiteral("theme"), theme);
    const QString query = q.isEmpty() ? QString() : QLatin1Char('?') + q.toString(QUrl::FullyEncoded);
    page.replace(QStringLiteral("{{QUERY}}"), query.toHtmlEscaped());
    return page.toUtf8();
}

} // namespace parlowen
