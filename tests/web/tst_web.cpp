/*
 * Drives parlowen-web as a child process over raw TCP sockets. For each test, init makes a fresh
 * TestStation with one service, one counter and two issued tickets, and starts a server on a free
 * local port; cleanup tears both down. get writes a request exactly as given and collects one
 * answer, which parse splits into status, head and body, so malformed requests reach the server
 * unchanged. Calls and other changes go through parlowenctl via ctl or straight into the database,
 * and the tests then check what endpoints, event streams and error answers show. The last test
 * stops PostgreSQL processes with the Frozen guard to see how the server copes when its database
 * stops answering.
 */
#include "common/testsupport.h"
#include "core/settings.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

using namespace parlowen;
using namespace parlowen::test;

namespace {

// One parsed HTTP answer. A default Reply, with status 0 and closed false, is what get returns
// when it could not even connect.
struct Reply {
    int status = 0;
    QByteArray head;
    QByteArray body;
    bool closed = false; // the server closed the connection without an answer
};

// Listening on port 0 makes the system pick a free port. The probe stops listening when it goes
// out of scope at return, leaving the number for the server to take.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Without the blank line that ends the head, the answer counts as closed with no reply. The status
// is read from the three bytes after the nine characters "HTTP/1.1 ", so "HTTP/1.1 404 Not Found"
// gives 404, and a head too short to hold them gives 0.
Reply parse(const QByteArray& raw) {
    Reply r;
    const qsizetype end = raw.indexOf("\r\n\r\n");
    if (end < 0) {
        r.closed = true;
        return r;
    }
    r.head = raw.left(end);
    r.body = raw.mid(end + 4);
    r.status = raw.mid(9, 3).toInt();
    return r;
}

} // namespace

// parlowen-web as a process of its own on the engine under test: every endpoint and error over plain HTTP,
// the pushed call on a ticket page and the board, and a fuzz run that must leave it answering.
class TestWeb : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void endpoints();
    void unknownCodesLookAlike_data();
    void unknownCodesLookAlike();
    void callIsPushedToTicketAndBoard();
    void nothingPrivateIsShown();
    void fuzzKeepsItAnswering();
    void requestsPerAddressAreLimited();
    void aHungDatabaseHoldsNoClient();

private:
    bool startServer(QProcess& process, quint16 port, const QStringList& extra = {});
    Reply get(const QByteArray& request, quint16 port = 0);
    Reply path(const QString& target) { return get("GET " + target.toUtf8() + " HTTP/1.1\r\nHost: x\r\n\r\n"); }
    CtlRun ctl(const QStringList& arguments);

    std::unique_ptr<TestStation> m_t;
    QProcess m_server;
    quint16 m_port = 0;
    QString m_code;
    qint64 m_ticket = 0;
};

// Every parlowenctl run shares the station's home, its settings and the same fixed clock as the
// server, so both see the same tickets on the same day.
CtlRun TestWeb::ctl(const QStringList& arguments) {
    return runCtl(arguments +
                  QStringList{"--home", m_t->home(), "--settings", m_t->settingsDir(), "--now", "2026-03-02 09:00"});
}

// The server's stderr goes to the test's own stderr while stdout is read. Start counts as done
// only when the first output within 20 seconds begins with Listening, so a server that prints
// something else first, or nothing at all, fails the start.
bool TestWeb::startServer(QProcess& process, quint16 port, const QStringList& extra) {
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(qEnvironmentVariable("PARLOWEN_BIN") + "/parlowen-web",
                  QStringList{"--home", m_t->home(), "--settings", m_t->settingsDir(), "--listen",
                              QStringLiteral("127.0.0.1:%1").arg(port), "--now", "2026-03-02 09:00"} +
                      extra);
    if (!process.waitForReadyRead(20000))
        return false;
    return process.readAllStandardOutput().startsWith("Listening");
}

void TestWeb::init() {
    m_t = std::make_unique<TestStation>();
    const qint64 dept = addDept(m_t->db(), "General");
    const qint64 service = addService(m_t->db(), dept, "Consultation", "A", 1, 999, 1, "Doctor");
    addCounter(m_t->db(), service, "Counter 1", "Room 3", "room1", "secretpass1");
    m_t->station().settings().save(keys::PublicAddress, "http://queue.example:8470");
    // Two tickets are issued. The tests follow the second one, which has the first one ahead of it
    // and the token A2.
    CtlRun first = ctl({"issue", "--service", "Consultation", "--json"});
    QVERIFY2(first.exitCode == 0, qPrintable(first.err));
    CtlRun mine = ctl({"issue", "--service", "Consultation", "--json"});
    const QJsonObject row = QJsonDocument::fromJson(mine.out.toUtf8()).object();
    m_code = row.value("code").toString();
    // The issue JSON carries the ticket's 16-character public code and its row key; later tests
    // use the key to update the ticket's database row.
    m_ticket = row.value("tickAuto").toInteger();
    QCOMPARE(m_code.size(), 16);
    m_port = freePort();
    // The main server gets --rate 0, while requestsPerAddressAreLimited starts a second server
    // with a rate of 3 to see refusals.
    QVERIFY(startServer(m_server, m_port, {"--rate", "0"}));
}

// The server is stopped and waited for before the station goes, since it runs on the station's
// home and settings.
void TestWeb::cleanup() {
    m_server.kill();
    m_server.waitForFinished();
    m_t.reset();
}

// A port of 0 means the main server's m_port.
Reply TestWeb::get(const QByteArray& request, quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port ? port : m_port);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(request);
    QByteArray raw;
    QElapsedTimer timer;
    timer.start();
    // One answer: read until its body is complete or the server closes.
    while (timer.elapsed() < 5000) {
        // A 500 ms wait that brings no data ends the loop only once the server has closed; while
        // the socket is still connected, get keeps waiting, up to 5 seconds in all.
        if (!socket.waitForReadyRead(500) && socket.state() != QAbstractSocket::ConnectedState)
            break;
        raw += socket.readAll();
        const qsizetype end = raw.indexOf("\r\n\r\n");
        if (end >= 0) {
            // The body is complete once the buffer holds the head, the blank line and
            // Content-Length bytes: a head ending at offset 100 with Content-Length: 20 needs 124
            // bytes. An answer without Content-Length is read until the server closes or the 5
            // seconds run out.
            const QRegularExpressionMatch m =
                QRegularExpression("Content-Length: (\\d+)", QRegularExpression::CaseInsensitiveOption)
                    .match(QString::fromLatin1(raw.left(end)));
            if (m.hasMatch() && raw.size() >= end + 4 + m.captured(1).toInt())
                break;
        }
    }
    // Picks up any bytes that arrived between the last read and the end of the loop.
    raw += socket.readAll();
    return parse(raw);
}

void TestWeb::endpoints() {
    Reply r = path("/api/v1/services");
    QCOMPARE(r.status, 200);
    QVERIFY(r.head.contains("Content-Type: application/json"));
    QVERIFY(r.head.contains("Content-Security-Policy: default-src 'none'"));
    QVERIFY(r.head.contains("X-Content-Type-Options: nosniff"));
    QVERIFY(r.head.contains("Cache-Control: no-store"));
    const QJsonArray services = QJsonDocument::fromJson(r.body).array();
    QCOMPARE(services.size(), 1);
    QCOMPARE(services.at(0).toObject().value("service").toString(), QString("Consultation"));
    // Both tickets from init are still waiting.
    QCOMPARE(services.at(0).toObject().value("waiting").toInt(), 2);
    QVERIFY(services.at(0).toObject().value("low").isNull()); // no counter has worked today

    r = path("/api/v1/tickets/" + m_code);
    QCOMPARE(r.status, 200);
    QJsonObject t = QJsonDocument::fromJson(r.body).object();
    QCOMPARE(t.value("token").toString(), QString("A2"));
    QCOMPARE(t.value("status").toString(), QString("waiting"));
    // A1 is the one ticket ahead.
    QCOMPARE(t.value("ahead").toInt(), 1);

    r = path("/t/" + m_code);
    QCOMPARE(r.status, 200);
    QVERIFY(r.head.contains("text/html"));
    QVERIFY(r.body.contains("A2"));
    QVERIFY(r.body.contains("People ahead: 1"));
    QVERIFY(r.body.contains("http-equiv=\"refresh\"")); // a page without script still follows the ticket
    QVERIFY(!r.body.contains("Please go to"));

    r = path("/board");
    QCOMPARE(r.status, 200);
    QVERIFY(r.body.contains("<tbody id=\"lines\"></tbody>"));
    for (const char* file : {"/static/ticket.js", "/static/board.js", "/static/style.css"})
        QCOMPARE(path(file).status, 200);

    // Calls A1 at Counter 1. The calls list then names the counter's room, Room 3, not the
    // counter's name.
    QVERIFY(ctl({"next", "--counter", "Counter 1"}).exitCode == 0);
    r = path("/api/v1/calls?date=2026-03-02");
    QCOMPARE(r.status, 200);
    const QJsonArray calls = QJsonDocument::fromJson(r.body).array();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.at(0).toObject().value("token").toString(), QString("A1"));
    QCOMPARE(calls.at(0).toObject().value("counter").toString(), QString("Room 3"));
    QCOMPARE(QJsonDocument::fromJson(path("/api/v1/calls?date=2026-03-01").body).array().size(), 0);
    // A month of 13 and a bare NUL byte as the date are both refused with 400 rather than answered
    // with an empty list.
    QCOMPARE(path("/api/v1/calls?date=2026-13-01").status, 400);
    QCOMPARE(path("/api/v1/calls?date=%00").status, 400);
    QVERIFY(path("/board").body.contains("<tr class=\"newest\"><td>A1</td><td>Room 3</td></tr>"));

    // Only reading is served.
    r = get("POST /api/v1/services HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}");
    QCOMPARE(r.status, 405);
    // HEAD gets the same status as GET but no body.
    r = get("HEAD /api/v1/services HTTP/1.1\r\nHost: x\r\n\r\n");
    QCOMPARE(r.status, 200);
    QVERIFY(r.body.isEmpty());
    QCOMPARE(path("/").status, 404);
    QCOMPARE(path("/api/v1/nothing").status, 404);
}

// Each target is either a code never issued or a malformed or path-escaping path, and all must get
// the same 404 as an unknown code.
void TestWeb::unknownCodesLookAlike_data() {
    QTest::addColumn<QString>("target");
    QTest::newRow("never issued") << "/t/AAAAAAAAAAAAAAAA";
    QTest::newRow("api never issued") << "/api/v1/tickets/AAAAAAAAAAAAAAAA";
    QTest::newRow("too short") << "/t/abc";
    QTest::newRow("dot dot") << "/t/../../etc/passwd";
    QTest::newRow("encoded dot dot") << "/t/%2e%2e%2f%2e%2e%2fetc%2fpasswd";
    QTest::newRow("quote") << "/api/v1/tickets/AAAAAAAAAAAAAAA'";
    QTest::newRow("static outside") << "/static/../web.qrc";
    QTest::newRow("events never issued") << "/t/AAAAAAAAAAAAAAAA/events";
}

void TestWeb::unknownCodesLookAlike() {
    QFETCH(QString, target);
    const Reply r = path(target);
    QCOMPARE(r.status, 404);
    // The body is compared exactly so that no target answers differently from the others, and the
    // real code must still work afterwards.
    QCOMPARE(r.body, QByteArray("Not found\n"));
    QCOMPARE(path("/t/" + m_code).status, 200);
    // A ticket of an earlier day answers exactly the same.
    QVERIFY(m_t->db().exec("update tblTicket set tickDate = '2026-03-01' where tickAuto = ?", {m_ticket}));
    // Moving the ticket to the day before takes it out of today's view. Its page, its API entry
    // and its event stream must then answer with exactly the body the unknown targets got.
    for (const QString& target : {"/t/" + m_code, "/api/v1/tickets/" + m_code, "/t/" + m_code + "/events"}) {
        const Reply old = path(target);
        QCOMPARE(old.status, 404);
        QCOMPARE(old.body, r.body);
    }
}

void TestWeb::callIsPushedToTicketAndBoard() {
    QTcpSocket ticket;
    ticket.connectToHost(QHostAddress::LocalHost, m_port);
    QVERIFY(ticket.waitForConnected(5000));
    // Subscribes to the ticket's event stream and the board's on two raw sockets that stay open.
    // Each QTRY below keeps appending what has arrived and searches the whole stream so far.
    ticket.write("GET /t/" + m_code.toUtf8() + "/events HTTP/1.1\r\nHost: x\r\nAccept: text/event-stream\r\n\r\n");
    QTcpSocket board;
    board.connectToHost(QHostAddress::LocalHost, m_port);
    QVERIFY(board.waitForConnected(5000));
    board.write("GET /board/events HTTP/1.1\r\nHost: x\r\n\r\n");
    QByteArray ticketStream, boardStream;
    // The first events give the current state: the ticket still waiting and an empty board.
    QTRY_VERIFY_WITH_TIMEOUT((ticketStream += ticket.readAll()).contains("\"status\":\"waiting\""), 5000);
    QTRY_VERIFY_WITH_TIMEOUT((boardStream += board.readAll()).contains("data: []"), 5000);
    QVERIFY(ticketStream.contains("text/event-stream"));

    QVERIFY(ctl({"next", "--counter", "Counter 1"}).exitCode == 0); // A1: one fewer ahead
    QTRY_VERIFY_WITH_TIMEOUT((ticketStream += ticket.readAll()).contains("\"ahead\":0"), 3000);
    QTRY_VERIFY_WITH_TIMEOUT((boardStream += board.readAll()).contains("\"token\":\"A1\""), 3000);
    // The timer starts only once ctl has returned, so the logged time is how long the push took to
    // reach both streams.
    QElapsedTimer pushed;
    QVERIFY(ctl({"next", "--counter", "Counter 1"}).exitCode == 0); // A2: this ticket
    pushed.start();
    QTRY_VERIFY_WITH_TIMEOUT((ticketStream += ticket.readAll()).contains("\"counter\":\"Room 3\""), 3000);
    QVERIFY(ticketStream.contains("\"status\":\"called\""));
    QTRY_VERIFY_WITH_TIMEOUT(
        (boardStream += board.readAll()).contains("[{\"counter\":\"Room 3\",\"detail\":\"\",\"token\":\"A2\"}"), 3000);
    qInfo("call reached the streams %lld ms after parlowenctl ended", pushed.elapsed());

    const Reply page = path("/t/" + m_code);
    // After the call, the plain page tells where to go too, not only the stream.
    QVERIFY(page.body.contains("Please go to Room 3"));
}

void TestWeb::nothingPrivateIsShown() {
    QVERIFY(ctl({"next", "--counter", "Counter 1"}).exitCode == 0);
    // A note is written on this ticket's row in a column the pages must not show.
    QVERIFY(m_t->db().exec("update tblTicket set ref = 'private note' where tickAuto = ?", {m_ticket}));
    QByteArray all;
    for (const QString& target : {QString("/api/v1/services"), QString("/api/v1/calls"), QString("/board"),
                                  "/t/" + m_code, "/api/v1/tickets/" + m_code})
        all += path(target).body;
    // The two counter values given in init, the note and the word admin must appear in none of the
    // five bodies.
    for (const char* secret : {"room1", "secretpass1", "private note", "admin"})
        QVERIFY2(!all.contains(secret), secret);
    // The other ticket's code appears nowhere.
    auto other = m_t->db().first("select code from tblTicketCode where tickAuto <> ?", {m_ticket});
    // first yields a result that can fail and, inside it, an optional row; both must be filled.
    QVERIFY(other && other->has_value());
    QVERIFY(!all.contains((*other)->text(0).toUtf8()));
}

void TestWeb::fuzzKeepsItAnswering() {
    // The requests carry invalid UTF-8 in the path and in a header, an embedded NUL that needs the
    // explicit length, and path escapes both raw and percent-encoded. Others have no request line
    // at all, a 100 KiB header, a 64 KiB path, or a body announced as 50 MB but cut at 200 KiB.
    const QList<QByteArray> requests = {
        QByteArray("GET /t/\xff\xfe\xfd HTTP/1.1\r\nHost: x\r\n\r\n"),
        QByteArray("GET /t/AAAA\0AAAAAAAAAAAA HTTP/1.1\r\nHost: x\r\n\r\n", 44),
        QByteArray("GET /../../../../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n"),
        QByteArray("GET /static/%2e%2e/%2e%2e/etc/passwd HTTP/1.1\r\n\r\n"),
        QByteArray("GARBAGE\r\n\r\n"),
        QByteArray("\0\0\0\0\r\n\r\n", 8),
        QByteArray("GET / HTTP/1.1\r\nX: \xc3\x28\xa0\xa1\r\n\r\n"),
        "GET /api/v1/services HTTP/1.1\r\nX-Big: " + QByteArray(100 * 1024, 'a') + "\r\n\r\n",
        "GET /" + QByteArray(64 * 1024, 'b') + " HTTP/1.1\r\n\r\n",
        "POST /api/v1/services HTTP/1.1\r\nContent-Length: 50000000\r\n\r\n" + QByteArray(200 * 1024, 'c'),
    };
    for (const QByteArray& request : requests) {
        const Reply r = get(request);
        // Each must end in a closed connection or an error status; on failure the head is printed.
        QVERIFY2(r.closed || r.status >= 400, r.head.constData());
    }
    // Thousands of connections opened and dropped, some half-way through a request.
    for (int round = 0; round < 4; ++round) {
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < 500; ++i) {
            auto s = std::make_unique<QTcpSocket>();
            s->connectToHost(QHostAddress::LocalHost, m_port);
            sockets.push_back(std::move(s));
        }
        for (size_t i = 0; i < sockets.size(); ++i) {
            // Only sockets that connected write anything, and of those only every second one sends
            // half a request line, so the server sees both silent and half-written connections
            // dropped by abort.
            if (sockets[i]->waitForConnected(2000) && i % 2 == 0)
                sockets[i]->write("GET /api/v1/serv");
        }
        // One pass of the event loop lets the queued writes go out before the sockets are aborted.
        QCoreApplication::processEvents();
        for (auto& s : sockets)
            s->abort();
    }
    // After 4 rounds of 500 dropped connections, the process must still be running and give the
    // full services list.
    QCOMPARE(m_server.state(), QProcess::Running);
    const Reply r = path("/api/v1/services");
    QCOMPARE(r.status, 200);
    QCOMPARE(QJsonDocument::fromJson(r.body).array().size(), 1);
}

void TestWeb::requestsPerAddressAreLimited() {
    QProcess limited;
    const quint16 port = freePort();
    // A separate server with a rate of 3 is started on its own free port.
    QVERIFY(startServer(limited, port, {"--rate", "3"}));
    int refused = 0;
    for (int i = 0; i < 20; ++i) {
        const Reply r = get("GET /api/v1/services HTTP/1.1\r\nHost: x\r\n\r\n", port);
        if (r.status == 429)
            ++refused;
        else
            QCOMPARE(r.status, 200);
    }
    // Of twenty back-to-back requests from one address, at least ten must be refused with 429, and
    // all the others answered with 200.
    QVERIFY(refused >= 10);
    // After a little over a second without requests, the address is served again.
    QTest::qWait(1100);
    QCOMPARE(get("GET /api/v1/services HTTP/1.1\r\nHost: x\r\n\r\n", port).status, 200);
    limited.kill();
    limited.waitForFinished();
}

namespace {

// Stops processes with SIGSTOP and lets them go on when it ends, whatever the test did meanwhile.
class Frozen final {
public:
    // Each pid is stopped as the guard is made.
    explicit Frozen(QList<qint64> pids)
        : m_pids(std::move(pids)) {
        for (qint64 pid : std::as_const(m_pids))
            ::kill(static_cast<pid_t>(pid), SIGSTOP);
    }
    ~Frozen() { thaw(); }
    // Resumes the processes in reverse order of stopping and empties the list, so a second call
    // sends nothing. The destructor thaws as well, so the processes go on even when a failing
    // QCOMPARE returns from the test early.
    void thaw() {
        for (auto it = m_pids.crbegin(); it != m_pids.crend(); ++it)
            ::kill(static_cast<pid_t>(*it), SIGCONT);
        m_pids.clear();
    }
    // Not copyable or movable, so only one guard ever resumes a given list.
    Q_DISABLE_COPY_MOVE(Frozen)

private:
    QList<qint64> m_pids;
};

} // namespace

void TestWeb::aHungDatabaseHoldsNoClient() {
    // A database server that stops answering (here: frozen with SIGSTOP) holds only the server's reader:
    // static pages still go out at once, and a client whose answer needs the database hears "Please try again".
    if (backendUnderTest() != Backend::Postgres)
        QSKIP("a frozen database server is tested on PostgreSQL");
    // The test server's directory comes from the environment; its postmaster.pid holds the
    // postmaster's pid on the first line.
    const QString pgdir = qEnvironmentVariable("PARLOWEN_TEST_PGDIR");
    QFile pidFile(pgdir + "/data/postmaster.pid");
    if (pgdir.isEmpty() || !pidFile.open(QIODevice::ReadOnly))
        QSKIP("PARLOWEN_TEST_PGDIR names no running test server");
    const qint64 postmaster = pidFile.readLine().trimmed().toLongLong();
    QVERIFY(postmaster > 0);
    // Both kinds of page are answered before the freeze.
    QCOMPARE(path("/board").status, 200);
    QCOMPARE(path("/api/v1/services").status, 200);
    // The server's own processes for parlowen-web's connection, and the postmaster, so that no new connection
    // helps either; the other databases of the test server go on.
    auto backends = m_t->db().select(
        "select pid from pg_stat_activity where datname = current_database() and pid <> pg_backend_pid()");
    QVERIFY2(backends, qPrintable(backends.error()));
    QVERIFY(!backends->isEmpty());
    // The postmaster comes first in the list, so it is stopped first and, by thaw's reverse order,
    // resumed last.
    QList<qint64> pids{postmaster};
    for (const Row& r : *backends)
        pids << r.number(0);

    QByteArray waiting;
    QTcpSocket first;
    {
        // From here to the end of the block, the database processes are stopped.
        Frozen frozen(pids);
        first.connectToHost(QHostAddress::LocalHost, m_port);
        QVERIFY(first.waitForConnected(1000));
        // This request needs the database, so its answer can only be the refusal checked below.
        first.write("GET /api/v1/services HTTP/1.1\r\nHost: x\r\n\r\n");
        QVERIFY(first.waitForBytesWritten(1000));

        QElapsedTimer timer;
        timer.start();
        const Reply board = path("/board");
        QCOMPARE(board.status, 200);
        QVERIFY(board.body.contains("<tbody id=\"lines\">"));
        const Reply style = path("/static/style.css");
        QCOMPARE(style.status, 200);
        // The board and the style sheet must both have come back within one second in all while
        // the database is frozen.
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));

        // The client that waits for the database gets a plain answer after a few seconds, not silence.
        QTRY_VERIFY_WITH_TIMEOUT((waiting += first.readAll()).contains("\r\n\r\n"), 6000);
        const Reply refused = parse(waiting);
        // A 503 with Retry-After and the fixed body is what a client gets when the database did
        // not serve its read in time.
        QCOMPARE(refused.status, 503);
        QCOMPARE(refused.body, QByteArray("Please try again\n"));
        QVERIFY(refused.head.contains("Retry-After"));
        QCOMPARE(m_server.state(), QProcess::Running);
    }
    // Once the server answers again, so does parlowen-web.
    QTRY_COMPARE_WITH_TIMEOUT(path("/api/v1/services").status, 200, 15000);
    QCOMPARE(path("/t/" + m_code).status, 200);
}

PARLOWEN_TEST_MAIN(TestWeb)
#include "tst_web.moc"
