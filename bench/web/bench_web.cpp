// parlowen-web under a hall's worth of phones.
//
//   bench_web [--engine sqlite|postgres] [--server "host:port;user;password"] [--pages 1000] [--calls 20]
//             [--idle 10] [--seconds 5] [--clients 8]
//
// Starts parlowen-web (the program the build made) on a fresh database of the engine and measures:
//  - a call made by a counter (the call engine, committed in this process) -> the time until every open
//    ticket page has the pushed change (each call changes every page: the called ticket's state and the
//    people ahead of all the others): p50 and p99 over all pages and calls, and the slowest page of each
//    call; beside the same with a single page open;
//  - the server's resident memory and CPU while idle with every page open, beside the same with none open
//    (read from /proc/PID);
//  - requests per second for /api/v1/services over keep-alive connections, beside a static file's rate.
//
// PostgreSQL: --server (default $PARLOWEN_TEST_PG) names a server the benchmark may create a database on.
// Take figures on a durable server (scripts/start-postgres --durable PORT).
#include "common/testsupport.h"
#include "counter/callengine.h"
#include "counter/counterrow.h"
#include "ticketing/ticketcodes.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace parlowen;
using namespace parlowen::test;

namespace {

// One monotonic clock for the whole run, started first in main. Page arrival times and call commit
// times both read it, so their difference is a latency.
QElapsedTimer clockNs;

// Polls done, letting the event loop run for up to 5 ms between checks so socket signals are
// handled meanwhile. Returns false once ms have passed without done becoming true.
bool waitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Keeps the event loop running for ms, so pages and clients keep reading while nothing else
// happens.
void idleFor(int ms) {
    waitUntil([] { return false; }, ms);
}

// Nearest rank by truncated index, capped at the last value. With 20 values, p 0.5 picks index 10,
// p 0.99 picks index 19, and p 1.0 is capped to 19, the maximum. values is taken by copy, so
// sorting leaves the caller's order alone.
double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
    return values[index];
}

// CPU seconds (user + system) and resident kilobytes of a process, from /proc.
struct ProcessUse {
    double cpuSeconds = 0;
    qint64 rssKb = 0;
};

// Fields stay zero when a /proc file cannot be opened, for example after the process has ended.
ProcessUse useOf(qint64 pid) {
    ProcessUse use;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        // Fields after the command name (which may hold blanks) start behind the last ')'.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 13)
            use.cpuSeconds =
                static_cast<double>(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / sysconf(_SC_CLK_TCK);
    }
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                use.rssKb = line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return use;
}

// One open ticket page: an event stream, counting the events it receives.
struct Page {
    // Not owned by the Page; closePages aborts and deletes it.
    QTcpSocket* socket = nullptr;
    // Received bytes not yet ending in a blank line; they wait here for the rest of their event.
    QByteArray pending;
    // openPages waits until this is at least 1; calls compares it with a snapshot taken before
    // each call.
    int events = 0;
    qint64 firstNewNs = -1; // the first event after the mark
};

// Splits the stream at blank lines, which end each event stream message. Only messages beginning
// with "data: " count, and the first such message after firstNewNs was reset stamps its arrival.
void readEvents(Page& page) {
    page.pending += page.socket->readAll();
    for (;;) {
        const qsizetype end = page.pending.indexOf("\n\n");
        if (end < 0)
            break;
        const QByteArray chunk = page.pending.left(end);
        page.pending.remove(0, end + 2);
        if (chunk.startsWith("data: ")) {
            ++page.events;
            if (page.firstNewNs < 0)
                page.firstNewNs = clockNs.nsecsElapsed();
        }
    }
}

// Owns the open pages and the call engine. The engine acts as Counter 1 and is kept across calls
// so each call continues the same queue.
class Bench final {
public:
    Bench(TestStation& t, quint16 port, QTextStream& out)
        : m_t(t)
        , m_port(port)
        , m_out(out) {}

    bool openPages(const QStringList& codes);
    void closePages();
    // Makes the given number of calls; the latencies (ms) of every page that changes and the slowest of each call.
    // queueOrder: the pages are those of the tickets the calls take, in their order.
    bool calls(int count, bool queueOrder, std::vector<double>& perPage, std::vector<double>& perCall);
    double requestsPerSecond(const QByteArray& target, int clients, int seconds);

private:
    TestStation& m_t;
    quint16 m_port;
    QTextStream& m_out;
    // Kept in the order of the codes passed to openPages, which calls relies on when queueOrder is
    // set.
    std::vector<std::unique_ptr<Page>> m_pages;
    // Created on the first call to calls and kept for every call after.
    std::unique_ptr<CallEngine> m_engine;
};

// Opens 100 pages at a time and waits up to 30 s until each page of the batch has received an
// event, before starting the next batch.
bool Bench::openPages(const QStringList& codes) {
    // In batches, so the listen queue never overflows.
    const int batch = 100;
    for (int first = 0; first < codes.size(); first += batch) {
        // Index of the batch's first page, so only the new pages are waited for.
        const qsizetype before = m_pages.size();
        for (int i = first; i < std::min<int>(codes.size(), first + batch); ++i) {
            auto page = std::make_unique<Page>();
            page->socket = new QTcpSocket;
            Page* p = page.get();
            // The socket is the context object, so the handlers go with it when closePages deletes
            // it.
            QObject::connect(page->socket, &QTcpSocket::readyRead, page->socket, [p]() { readEvents(*p); });
            // The request is written only once the connection is up, asking for the event stream
            // of this page's ticket code.
            QObject::connect(page->socket, &QTcpSocket::connected, page->socket, [p, code = codes.at(i)]() {
                p->socket->write("GET /t/" + code.toLatin1() + "/events HTTP/1.1\r\nHost: bench\r\n\r\n");
            });
            page->socket->connectToHost(QHostAddress::LocalHost, m_port);
            m_pages.push_back(std::move(page));
        }
        const bool opened = waitUntil(
            [&]() {
                return std::all_of(m_pages.begin() + before, m_pages.end(),
                                   [](const std::unique_ptr<Page>& p) { return p->events >= 1; });
            },
            30000);
        if (!opened) {
            m_out << "pages did not open (" << m_pages.size() << " tried)" << Qt::endl;
            return false;
        }
    }
    return true;
}

// abort drops each connection at once, without waiting for unsent data; then the sockets are
// deleted because Page does not own them.
void Bench::closePages() {
    for (auto& p : m_pages) {
        p->socket->abort();
        delete p->socket;
    }
    m_pages.clear();
}

bool Bench::calls(int count, bool queueOrder, std::vector<double>& perPage, std::vector<double>& perCall) {
    if (!m_engine) {
        // Counter 1 is the counter main adds. Without it no call can be made and calls fails.
        m_engine = std::make_unique<CallEngine>(m_t.station(), CallEngine::Selection::Priority);
        auto counter = CounterRow::byName(m_t.db(), QStringLiteral("Counter 1"));
        if (!counter || !counter->has_value())
            return false;
        (*counter)->actAs(m_t.station(), *m_engine);
    }
    for (int c = 0; c < count; ++c) {
        // Pages in queue order: the ticket called two calls ago is finished and has nothing new to show.
        const size_t first = queueOrder ? static_cast<size_t>(std::max(0, c - 1)) : 0;
        // Snapshot of each page's events, and firstNewNs cleared, so only events after this call
        // count and stamp a time.
        std::vector<int> before;
        for (auto& p : m_pages) {
            before.push_back(p->events);
            p->firstNewNs = -1;
        }
        if (const Status done = m_engine->next(); !done) {
            m_out << "Next failed: " << done.error() << Qt::endl;
            return false;
        }
        // Read when next returns; latency is measured from here to each page's first new event.
        const qint64 committed = clockNs.nsecsElapsed();
        auto had = [&]() {
            size_t n = 0;
            for (size_t i = first; i < m_pages.size(); ++i)
                n += m_pages[i]->events > before[i] ? 1 : 0;
            return n;
        };
        // Every page from first on must show a new event within 10 s, or the run stops.
        if (!waitUntil([&]() { return had() == m_pages.size() - first; }, 10000)) {
            m_out << "not every page had call " << c + 1 << " within 10 s: " << had() << " of "
                  << m_pages.size() - first << Qt::endl;
            return false;
        }
        double slowest = 0;
        for (size_t i = first; i < m_pages.size(); ++i) {
            // Clamped at zero for an event that arrived before committed was read, for example one
            // pushed while next was still returning.
            const double ms = static_cast<double>(std::max<qint64>(0, m_pages[i]->firstNewNs - committed)) / 1e6;
            perPage.push_back(ms);
            slowest = std::max(slowest, ms);
        }
        perCall.push_back(slowest);
        // Lets late events arrive before the next snapshot, so they are not counted against the
        // next call.
        idleFor(300);
    }
    return true;
}

// Each client keeps exactly one request in flight on one keep-alive connection and sends the next
// as soon as an answer is complete. The rate is the number of answers completed in seconds.
double Bench::requestsPerSecond(const QByteArray& target, int clients, int seconds) {
    struct Client {
        QTcpSocket* socket = nullptr;
        QByteArray pending;
    };
    const QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: bench\r\n\r\n";
    std::vector<std::unique_ptr<Client>> list;
    qint64 done = 0;
    int failed = 0;
    bool running = true;
    QElapsedTimer timer;
    for (int i = 0; i < clients; ++i) {
        auto client = std::make_unique<Client>();
        client->socket = new QTcpSocket;
        Client* c = client.get();
        // The handlers refer to local variables of this method, so every socket is aborted and
        // deleted before it returns.
        QObject::connect(c->socket, &QTcpSocket::connected, c->socket, [c, &request]() { c->socket->write(request); });
        QObject::connect(c->socket, &QTcpSocket::readyRead, c->socket, [c, &request, &done, &failed, &running]() {
            c->pending += c->socket->readAll();
            for (;;) {
                // An answer is complete when its headers and Content-Length bytes of body have
                // arrived. For example, headers ending at 120 and a length of 500 make a total of
                // 624 bytes.
                const qsizetype end = c->pending.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                static const QRegularExpression length(QStringLiteral("Content-Length: (\\d+)"),
                                                       QRegularExpression::CaseInsensitiveOption);
                const auto m = length.match(QString::fromLatin1(c->pending.left(end)));
                const qsizetype total = end + 4 + (m.hasMatch() ? m.captured(1).toLongLong() : 0);
                if (c->pending.size() < total)
                    return;
                // An answer other than 200 still counts toward done, and the failures are reported
                // afterwards.
                if (!c->pending.startsWith("HTTP/1.1 200"))
                    ++failed;
                c->pending.remove(0, total);
                ++done;
                if (running)
                    c->socket->write(request);
            }
        });
        list.push_back(std::move(client));
    }
    timer.start();
    for (auto& c : list)
        c->socket->connectToHost(QHostAddress::LocalHost, m_port);
    idleFor(seconds * 1000);
    // Stops new requests. The time and the count are taken at this moment, and the following 200
    // ms only let answers still in flight drain without being counted.
    running = false;
    const double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    const qint64 counted = done;
    idleFor(200);
    for (auto& c : list) {
        c->socket->abort();
        delete c->socket;
    }
    if (failed > 0)
        m_out << "  (" << failed << " answers to " << target << " were not 200)" << Qt::endl;
    return static_cast<double>(counted) / elapsed;
}

// PARLOWEN_BIN names the directory of parlowen-web; without it the program is looked for relative
// to this benchmark's own directory.
QString webProgram() {
    const QString bin = qEnvironmentVariable("PARLOWEN_BIN");
    if (!bin.isEmpty())
        return QDir(bin).filePath(QStringLiteral("parlowen-web"));
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../src/parlowen-web"));
}

// Listening on port 0 lets the system pick a free port. The probe closes when it goes out of
// scope, so parlowen-web can take the port.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QString ms(double value) {
    return QString::number(value, 'f', 1) + QStringLiteral(" ms");
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    clockNs.start();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("parlowen-web: pushed calls to many pages, idle use, requests"));
    parser.addHelpOption();
    const QCommandLineOption engine(QStringLiteral("engine"), QStringLiteral("sqlite or postgres"),
                                    QStringLiteral("ENGINE"), QStringLiteral("sqlite"));
    const QCommandLineOption server(QStringLiteral("server"),
                                    QStringLiteral("PostgreSQL host:port;user;password (default $PARLOWEN_TEST_PG)"),
                                    QStringLiteral("SERVER"));
    const QCommandLineOption pages(QStringLiteral("pages"), QStringLiteral("open ticket pages"), QStringLiteral("N"),
                                   QStringLiteral("1000"));
    const QCommandLineOption calls(QStringLiteral("calls"), QStringLiteral("calls to time"), QStringLiteral("N"),
                                   QStringLiteral("20"));
    const QCommandLineOption idle(QStringLiteral("idle"), QStringLiteral("seconds of idle measurement"),
                                  QStringLiteral("S"), QStringLiteral("10"));
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("seconds of each request run"),
                                     QStringLiteral("S"), QStringLiteral("5"));
    const QCommandLineOption clients(QStringLiteral("clients"), QStringLiteral("concurrent keep-alive clients"),
                                     QStringLiteral("N"), QStringLiteral("8"));
    parser.addOptions({engine, server, pages, calls, idle, seconds, clients});
    parser.process(app);

    const QString engineName = parser.value(engine);
    if (engineName != QLatin1String("sqlite") && engineName != QLatin1String("postgres")) {
        QTextStream(stderr) << "--engine takes sqlite or postgres" << Qt::endl;
        return 2;
    }
    // The test support reads the backend from this variable; --server overrides PARLOWEN_TEST_PG
    // for this process.
    qputenv("PARLOWEN_TEST_BACKEND", engineName.toLatin1());
    if (parser.isSet(server))
        qputenv("PARLOWEN_TEST_PG", parser.value(server).toUtf8());
    if (!backendAvailable()) {
        QTextStream(stderr) << "Name the PostgreSQL server with --server or PARLOWEN_TEST_PG" << Qt::endl;
        return 2;
    }
    const int pageCount = std::max(1, parser.value(pages).toInt());
    const int callCount = std::max(1, parser.value(calls).toInt());
    const int idleSeconds = std::max(1, parser.value(idle).toInt());

    // Every page is a socket here and one in the server.
    rlimit files{};
    // Two descriptors per page plus headroom. 1000 pages need 2200, and the soft limit is raised
    // no further than the hard limit.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < rlim_t(pageCount) * 2 + 200) {
        files.rlim_cur = std::min(files.rlim_max, rlim_t(pageCount) * 2 + 200);
        setrlimit(RLIMIT_NOFILE, &files);
    }

    QTextStream out(stdout);
    auto station = std::make_unique<TestStation>();
    TestStation& t = *station;
    Database& db = t.db();
    const qint64 dept = addDept(db, QStringLiteral("Hall"));
    const qint64 service = addService(db, dept, QStringLiteral("Consultation"), QStringLiteral("A"), 1, 30000);
    addCounter(db, service, QStringLiteral("Counter 1"), QStringLiteral("Room 3"));
    // One ticket per page, issued before the first call, after the tickets the single-page calls take from the
    // front (a ticket finished before the timed calls would have nothing new to show).
    const int baselineCalls = std::max(5, callCount / 2);
    QStringList codes;
    const Status filled = db.transaction([&]() -> Status {
        // pageCount + baselineCalls tickets, numbered from 1 in queue order. With 1000 pages and
        // 10 baseline calls, that makes 1010 tickets.
        for (int i = 1; i <= pageCount + baselineCalls; ++i) {
            auto key = db.insert(QStringLiteral("tblTicket"), QStringLiteral("tickAuto"),
                                 {{QStringLiteral("servAuto"), service},
                                  {QStringLiteral("tickno"), i},
                                  {QStringLiteral("tickDate"), QStringLiteral("2026-03-02")},
                                  {QStringLiteral("tickTime"), QStringLiteral("08:00:00")},
                                  {QStringLiteral("call"), QStringLiteral("0")},
                                  {QStringLiteral("no_abr"), QStringLiteral("A%1").arg(i)},
                                  {QStringLiteral("attended"), 0},
                                  {QStringLiteral("ttype"), QStringLiteral("N")},
                                  {QStringLiteral("appTime"), QStringLiteral("08:00")}});
            if (!key)
                return Status::of(key);
            // The code that opens this ticket's page; codes keeps the same order as the tickets.
            auto code = TicketCodes::ensure(db, *key);
            if (!code)
                return Status::of(code);
            codes << *code;
        }
        return Status();
    });
    if (!filled) {
        out << "filling failed: " << filled.error() << Qt::endl;
        return 4;
    }

    const quint16 port = freePort();
    QProcess web;
    web.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The stream limits sit above the page count, since every page connects from 127.0.0.1. The
    // fixed time matches the day of the tickets.
    web.start(webProgram(), {QStringLiteral("--home"), t.home(), QStringLiteral("--settings"), t.settingsDir(),
                             QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(port),
                             QStringLiteral("--now"), QStringLiteral("2026-03-02 09:00"), QStringLiteral("--rate"),
                             QStringLiteral("0"), QStringLiteral("--max-streams"), QString::number(pageCount + 100),
                             QStringLiteral("--streams-per-address"), QString::number(pageCount + 100)});
    // Waits up to 20 s for output beginning with "Listening" before any page connects.
    if (!web.waitForReadyRead(20000) || !web.readAllStandardOutput().startsWith("Listening")) {
        out << "parlowen-web did not start (" << webProgram() << ")" << Qt::endl;
        return 4;
    }
    const qint64 pid = web.processId();
    out << "engine " << engineName << ", parlowen-web pid " << pid << ", " << pageCount << " ticket pages, "
        << callCount << " calls" << Qt::endl;

    Bench bench(t, port, out);
    int status = 0;
    // A failure returns from this lambda with status 1, so the server is still stopped and the
    // database dropped below.
    [&]() {
        idleFor(1000);
        ProcessUse a = useOf(pid);
        idleFor(idleSeconds * 1000);
        ProcessUse b = useOf(pid);
        // CPU as a percentage of one core: 0.05 s used over 10 s gives 0.5 %.
        const double idleNone = 100.0 * (b.cpuSeconds - a.cpuSeconds) / idleSeconds;
        const qint64 rssNone = b.rssKb;

        std::vector<double> onePage, oneCall;
        // The last ticket is behind every ticket these calls take, so its page changes with each
        // call. queueOrder false keeps that page counted on every call.
        if (!bench.openPages({codes.last()}) || !bench.calls(baselineCalls, false, onePage, oneCall)) {
            status = 1;
            return;
        }
        bench.closePages();

        QElapsedTimer opening;
        opening.start();
        // Leaves out the tickets the baseline calls have taken, so the timed calls take the first
        // pages of this list in order.
        if (!bench.openPages(codes.mid(baselineCalls))) {
            status = 1;
            return;
        }
        const double openedIn = static_cast<double>(opening.elapsed()) / 1000.0;
        std::vector<double> allPages, allCalls;
        if (!bench.calls(callCount, true, allPages, allCalls)) {
            status = 1;
            return;
        }
        // Settles for 1 s after the last call, then measures idle use with every page still open.
        idleFor(1000);
        a = useOf(pid);
        idleFor(idleSeconds * 1000);
        b = useOf(pid);
        const double idleAll = 100.0 * (b.cpuSeconds - a.cpuSeconds) / idleSeconds;
        // Gives the server time to notice the closed streams before the request runs.
        bench.closePages();
        idleFor(500);

        out << "call -> every page has it (" << pageCount << " pages open, opened in "
            << QString::number(openedIn, 'f', 1) << " s): p50 " << ms(percentile(allPages, 0.5)) << ", p99 "
            << ms(percentile(allPages, 0.99)) << "; the slowest page of a call p50 " << ms(percentile(allCalls, 0.5))
            << ", p99 " << ms(percentile(allCalls, 0.99)) << ", max " << ms(percentile(allCalls, 1.0)) << Qt::endl;
        out << "baseline, 1 page open: p50 " << ms(percentile(onePage, 0.5)) << ", p99 "
            << ms(percentile(onePage, 0.99)) << Qt::endl;
        out << "idle over " << idleSeconds << " s with " << pageCount << " pages: CPU "
            << QString::number(idleAll, 'f', 2) << " % of a core, RSS " << b.rssKb / 1024.0 << " MB"
            << "; baseline with none open: CPU " << QString::number(idleNone, 'f', 2) << " %, RSS " << rssNone / 1024.0
            << " MB" << Qt::endl;

        const int clientCount = std::max(1, parser.value(clients).toInt());
        const int runSeconds = std::max(1, parser.value(seconds).toInt());
        const double services = bench.requestsPerSecond("/api/v1/services", clientCount, runSeconds);
        const double still = bench.requestsPerSecond("/static/style.css", clientCount, runSeconds);
        out << "requests per second over " << clientCount << " keep-alive clients: /api/v1/services "
            << QString::number(services, 'f', 0) << "; baseline /static/style.css " << QString::number(still, 'f', 0)
            << Qt::endl;
    }();

    // Asks parlowen-web to stop and kills it after 5 s if it has not.
    web.terminate();
    if (!web.waitForFinished(5000)) {
        web.kill();
        web.waitForFinished();
    }
    // The station goes first, with its Database; PostgreSQL refuses to drop a database while
    // connections to it remain.
    station.reset();
    if (backendUnderTest() == Backend::Postgres) {
        const QStringList s = qEnvironmentVariable("PARLOWEN_TEST_PG").split(QLatin1Char(';'));
        auto admin = Database::open({s.value(0), QStringLiteral("postgres"), s.value(1), s.value(2), {}, false});
        if (admin)
            (void)(*admin)->exec(QStringLiteral("drop database if exists parlowen_t_bench_web"));
    }
    // 0 when every measurement ran, 1 when one stopped early.
    return status;
}
