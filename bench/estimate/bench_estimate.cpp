// How good is the waiting estimate a visitor is given when the ticket is issued?
//
//   bench_estimate [--engine sqlite|postgres] [--server "host:port;user;password"] [--days 1] [--seed 1]
//                  [--load 0.8]
//
// Replays synthetic days through the real code: tokens are issued by TokenIssuer, counters press Next, Cancel
// and Finish through their own CallEngine, and every ticket's estimate is read from WaitEstimator right after
// it is issued, all under a fixed clock set to each event's time (as parlowenctl --now does). A day has walk-in
// arrivals with a morning peak and a smaller afternoon one, services of different visit lengths (with a few
// visits far longer than usual), counters that open late, break for lunch and close early, and visitors who
// leave before their call (the counter calls them, waits, cancels and moves on).
//
// Reported: the mean absolute error of the estimate (the minutes the printed range is built around) against
// the wait that followed, beside a naive baseline (people ahead x the day's overall mean visit / counters
// open), and the share of visitors whose real wait fell inside the printed range.
//
// PostgreSQL: --server (default $PARLOWEN_TEST_PG) names a server the benchmark may create a database on.
#include "common/testsupport.h"
#include "core/settings.h"
#include "counter/callengine.h"
#include "ticketing/ticketprintout.h"
#include "ticketing/tokenissuer.h"
#include "ticketing/waitestimate.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

using namespace parlowen;
using namespace parlowen::test;

namespace {

constexpr int dayStart = 8 * 3600;      // doors open, first counters start
constexpr int lastArrival = 16 * 3600;  // the kiosk's last ticket
constexpr int noShowWait = 45;          // seconds a counter waits for a visitor who has left
constexpr double longVisitShare = 0.03; // visits far longer than usual
constexpr double noShowShare = 0.05;

// A service of the synthetic hall: its usual visit and how many counters serve it.
struct ServicePlan {
    QString name;
    QString prefix;
    double meanMinutes;
    int counters;
};

const QList<ServicePlan> plans = {
    {QStringLiteral("Registration"), QStringLiteral("R"), 3.0, 2},
    {QStringLiteral("Consultation"), QStringLiteral("C"), 10.0, 4},
    {QStringLiteral("Pharmacy"), QStringLiteral("P"), 5.0, 2},
    {QStringLiteral("Laboratory"), QStringLiteral("L"), 7.0, 2},
};

struct Visitor {
    int service = 0;
    int arrival = 0;  // seconds since midnight
    int duration = 0; // seconds at the counter
    bool leaves = false;
    qint64 ticket = 0;
    // The estimate at issue.
    std::optional<double> estimate; // minutes; none: "—"
    std::optional<WaitRange> range;
    qint64 ahead = 0;
    int countersOpen = 0;
    int called = -1;
};

struct Counter {
    int service = 0;
    StationValues values;
    std::unique_ptr<CallEngine> engine; // while logged in
    QList<QPair<int, int>> shifts;      // open from, to (seconds)
    bool busy = false;
    bool pressPending = false;
    bool closeAfterVisit = false;
};

enum class Kind { Arrive, Press, Cancel, Open, Close };

struct Event {
    int time;
    quint64 order;
    Kind kind;
    int index; // visitor or counter
};

struct Later {
    bool operator()(const Event& a, const Event& b) const {
        return a.time != b.time ? a.time > b.time : a.order > b.order;
    }
};

double normal(QRandomGenerator& random) {
    const double u1 = std::max(1e-12, random.generateDouble());
    const double u2 = random.generateDouble();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

// Visit lengths spread like real ones: log-normal around the service's usual length (coefficient of variation
// 0.6), and now and then a complicated case four times as long.
int visitSeconds(QRandomGenerator& random, double meanMinutes) {
    const double sigma2 = std::log(1.0 + 0.6 * 0.6);
    const double mu = std::log(meanMinutes * 60.0) - sigma2 / 2.0;
    double seconds = std::exp(mu + std::sqrt(sigma2) * normal(random));
    if (random.generateDouble() < longVisitShare)
        seconds *= 4.0;
    return std::max(30, static_cast<int>(std::lround(seconds)));
}

// The arrival rate through the day, relative: a morning peak around 9:45 and a smaller one after lunch.
double arrivalShape(int seconds) {
    const double m = (seconds - dayStart) / 60.0;
    return 0.45 + 1.6 * std::exp(-std::pow((m - 105.0) / 55.0, 2) / 2.0) +
           0.5 * std::exp(-std::pow((m - 370.0) / 45.0, 2) / 2.0);
}

double shapeIntegral() {
    double sum = 0;
    for (int s = dayStart; s < lastArrival; s += 60)
        sum += arrivalShape(s) * 60.0;
    return sum;
}

// A counter row of the hall, as the benchmark made it.
struct CounterRowKeys {
    qint32 id;
    QString name;
    QString displayName;
};

class Day final {
public:
    Day(TestStation& t, const QList<qint64>& serviceKeys, const QList<QList<CounterRowKeys>>& counterKeys, QDate date,
        quint32 seed, double load)
        : m_t(t)
        , m_date(date)
        , m_random(seed)
        , m_serviceKeys(serviceKeys) {
        plan(counterKeys, load);
    }

    // Runs the day; false when a statement failed (the reason is printed).
    bool run();
    const std::vector<Visitor>& visitors() const { return m_visitors; }

private:
    void plan(const QList<QList<CounterRowKeys>>& counterKeys, double load);
    void schedule(int time, Kind kind, int index) {
        m_events.push_back({time, m_order++, kind, index});
        std::push_heap(m_events.begin(), m_events.end(), Later());
    }
    void setClock(int seconds) { m_t.clock().set(QDateTime(m_date, QTime(0, 0).addSecs(seconds))); }
    bool arrive(int time, int v);
    bool press(int time, int c, bool cancelFirst);
    void open(int time, int c);
    bool close(int c);
    int countersOpen(int service) const;
    bool check(const Status& status, const char* what);

    TestStation& m_t;
    QDate m_date;
    QRandomGenerator m_random;
    QList<qint64> m_serviceKeys;
    std::vector<Visitor> m_visitors;
    std::vector<Counter> m_counters;
    std::vector<Event> m_events;
    quint64 m_order = 0;
    std::map<qint64, int> m_visitorOfTicket;
};

void Day::plan(const QList<QList<CounterRowKeys>>& counterKeys, double load) {
    const double integral = shapeIntegral();
    const double peak = 0.45 + 1.6 + 0.5;
    for (int s = 0; s < plans.size(); ++s) {
        const ServicePlan& p = plans.at(s);
        // The day's expected arrivals: the load times what the counters can serve in the opening hours.
        const double expected = load * p.counters * (lastArrival - dayStart) / (p.meanMinutes * 60.0);
        const double scale = expected / integral; // arrivals per second per unit of shape
        // Arrivals by thinning: candidates at the peak rate, each kept in proportion to the rate then.
        double t = dayStart;
        for (;;) {
            t += -std::log(std::max(1e-12, 1.0 - m_random.generateDouble())) / (scale * peak);
            if (t >= lastArrival)
                break;
            const int second = static_cast<int>(t);
            if (m_random.generateDouble() * peak > arrivalShape(second))
                continue;
            Visitor v;
            v.service = s;
            v.arrival = second;
            v.duration = visitSeconds(m_random, p.meanMinutes);
            v.leaves = m_random.generateDouble() < noShowShare;
            m_visitors.push_back(v);
        }
        for (int c = 0; c < p.counters; ++c) {
            const CounterRowKeys& keys = counterKeys.at(s).at(c);
            Counter counter;
            counter.service = s;
            counter.values.counterId = keys.id;
            counter.values.counterServiceId = static_cast<qint32>(m_serviceKeys.at(s));
            counter.values.counterName = keys.name;
            counter.values.counterDisplayName = keys.displayName;
            // Most start within the first half hour, the second counter of a service sometimes an hour late;
            // each takes a lunch break of 30 to 45 minutes between 11:30 and 13:30; all but the first counter
            // of a service may leave early in the afternoon (the first serves until nobody waits).
            int from = dayStart + m_random.bounded(0, 30 * 60);
            if (c == 1 && m_random.generateDouble() < 0.4)
                from = dayStart + 60 * 60 + m_random.bounded(0, 20 * 60);
            const int lunch = 11 * 3600 + 30 * 60 + m_random.bounded(0, 90 * 60);
            const int back = lunch + 30 * 60 + m_random.bounded(0, 15 * 60);
            const int to =
                c > 0 && m_random.generateDouble() < 0.35 ? 14 * 3600 + 30 * 60 + m_random.bounded(0, 3600) : 24 * 3600;
            counter.shifts = {{from, lunch}, {back, to}};
            m_counters.push_back(std::move(counter));
        }
    }
    std::sort(m_visitors.begin(), m_visitors.end(),
              [](const Visitor& a, const Visitor& b) { return a.arrival < b.arrival; });
    for (int v = 0; v < static_cast<int>(m_visitors.size()); ++v)
        schedule(m_visitors[v].arrival, Kind::Arrive, v);
    for (int c = 0; c < static_cast<int>(m_counters.size()); ++c) {
        for (const auto& [from, to] : std::as_const(m_counters[c].shifts)) {
            schedule(from, Kind::Open, c);
            if (to < 24 * 3600)
                schedule(to, Kind::Close, c);
        }
    }
}

bool Day::check(const Status& status, const char* what) {
    if (!status)
        QTextStream(stderr) << what << " failed: " << status.error() << Qt::endl;
    return static_cast<bool>(status);
}

int Day::countersOpen(int service) const {
    int n = 0;
    for (const Counter& c : m_counters)
        n += c.service == service && c.engine ? 1 : 0;
    return n;
}

bool Day::run() {
    m_t.station().values().printCopies = 0;
    while (!m_events.empty()) {
        std::pop_heap(m_events.begin(), m_events.end(), Later());
        const Event e = m_events.back();
        m_events.pop_back();
        setClock(e.time);
        bool ok = true;
        switch (e.kind) {
        case Kind::Arrive:
            ok = arrive(e.time, e.index);
            break;
        case Kind::Press:
        case Kind::Cancel:
            ok = press(e.time, e.index, e.kind == Kind::Cancel);
            break;
        case Kind::Open:
            open(e.time, e.index);
            break;
        case Kind::Close:
            ok = close(e.index);
            break;
        }
        if (!ok)
            return false;
    }
    return true;
}

bool Day::arrive(int time, int v) {
    Visitor& visitor = m_visitors[v];
    TicketPrintout printout(m_t.station());
    TokenIssuer issuer(m_t.station(), printout, nullptr);
    const qint32 service = static_cast<qint32>(m_serviceKeys.at(visitor.service));
    auto number = issuer.getToken(service);
    if (!check(Status::of(number), "Taking a number"))
        return false;
    const IssueOutcome outcome = issuer.issue(*number, service, plans.at(visitor.service).name, TicketKind{});
    if (!outcome.issued()) {
        QTextStream(stderr) << "Issuing failed: " << outcome.error << Qt::endl;
        return false;
    }
    visitor.ticket = outcome.token.ticketKey;
    m_visitorOfTicket[visitor.ticket] = v;

    WaitEstimator estimator(*m_t.station().db(), m_t.clock());
    auto estimate = estimator.forTicket(visitor.ticket);
    if (!check(Status::of(estimate), "The estimate"))
        return false;
    const WaitEstimate& e = **estimate;
    visitor.ahead = e.ahead;
    visitor.range = e.range;
    visitor.estimate = WaitEstimator::expectedMinutes(e.ahead, e.counters, e.serviceMinutes);
    visitor.countersOpen = countersOpen(visitor.service);

    // An idle counter of the service sees the pending count change and presses Next after a moment.
    for (int c = 0; c < static_cast<int>(m_counters.size()); ++c) {
        Counter& counter = m_counters[c];
        if (counter.service == visitor.service && counter.engine && !counter.busy && !counter.pressPending) {
            counter.pressPending = true;
            schedule(time + m_random.bounded(5, 30), Kind::Press, c);
            break;
        }
    }
    return true;
}

bool Day::press(int time, int c, bool cancelFirst) {
    Counter& counter = m_counters[c];
    counter.pressPending = false;
    if (!counter.engine)
        return true;
    if (cancelFirst && !check(counter.engine->cancel(), "Cancel"))
        return false;
    if (counter.closeAfterVisit) {
        // Going on a break or home: the visit ends with Finish, and the operator logs out.
        counter.closeAfterVisit = false;
        counter.busy = false;
        const bool finished = check(counter.engine->setFinish(), "Finish");
        counter.engine.reset();
        return finished;
    }
    const QString before = counter.engine->currentTicket();
    if (!check(counter.engine->next(), "Next"))
        return false;
    const QString now = counter.engine->currentTicket();
    const auto found =
        now.isEmpty() || now == before ? m_visitorOfTicket.end() : m_visitorOfTicket.find(now.toLongLong());
    if (found == m_visitorOfTicket.end() || m_visitors[found->second].called >= 0) {
        counter.busy = false; // nothing waiting: the counter idles until a ticket arrives
        return true;
    }
    Visitor& visitor = m_visitors[found->second];
    visitor.called = time;
    counter.busy = true;
    if (visitor.leaves)
        schedule(time + noShowWait, Kind::Cancel, c);
    else
        schedule(time + visitor.duration, Kind::Press, c);
    return true;
}

void Day::open(int time, int c) {
    Counter& counter = m_counters[c];
    counter.engine = std::make_unique<CallEngine>(
        [this]() { return Result<std::shared_ptr<Database>>(m_t.station().sharedDb()); }, m_t.clock(),
        m_t.station().settings(), counter.values, CallEngine::Selection::Priority);
    counter.busy = false;
    counter.closeAfterVisit = false;
    counter.pressPending = true;
    schedule(time, Kind::Press, c);
}

bool Day::close(int c) {
    Counter& counter = m_counters[c];
    if (!counter.engine)
        return true;
    if (counter.busy) {
        counter.closeAfterVisit = true;
        return true;
    }
    counter.engine.reset();
    return true;
}

struct Tally {
    int served = 0;
    int withEstimate = 0;
    int inRange = 0;
    double estimateError = 0;
    double estimateBias = 0;
    double baselineError = 0;
    double baselineBias = 0;
    double realWait = 0;
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Waiting estimate at issue against the wait that followed, beside a naive baseline"));
    parser.addHelpOption();
    const QCommandLineOption engine(QStringLiteral("engine"), QStringLiteral("sqlite or postgres"),
                                    QStringLiteral("ENGINE"), QStringLiteral("sqlite"));
    const QCommandLineOption server(QStringLiteral("server"),
                                    QStringLiteral("PostgreSQL host:port;user;password (default $PARLOWEN_TEST_PG)"),
                                    QStringLiteral("SERVER"));
    const QCommandLineOption days(QStringLiteral("days"), QStringLiteral("days to replay"), QStringLiteral("N"),
                                  QStringLiteral("1"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("random seed"), QStringLiteral("N"),
                                  QStringLiteral("1"));
    const QCommandLineOption load(QStringLiteral("load"),
                                  QStringLiteral("arrivals over what the counters can serve in the opening hours"),
                                  QStringLiteral("X"), QStringLiteral("0.8"));
    parser.addOptions({engine, server, days, seed, load});
    parser.process(app);

    const QString engineName = parser.value(engine);
    if (engineName != QLatin1String("sqlite") && engineName != QLatin1String("postgres")) {
        QTextStream(stderr) << "--engine takes sqlite or postgres" << Qt::endl;
        return 2;
    }
    qputenv("PARLOWEN_TEST_BACKEND", engineName.toLatin1());
    if (parser.isSet(server))
        qputenv("PARLOWEN_TEST_PG", parser.value(server).toUtf8());
    if (!backendAvailable()) {
        QTextStream(stderr) << "Name the PostgreSQL server with --server or PARLOWEN_TEST_PG" << Qt::endl;
        return 2;
    }
    const int dayCount = std::max(1, parser.value(days).toInt());
    const double loadFactor = std::clamp(parser.value(load).toDouble(), 0.1, 2.0);

    QElapsedTimer timer;
    timer.start();
    // A fresh database (a new embedded file, or the benchmark's database on the server emptied) in temporary
    // folders that go away at the end.
    auto station = std::make_unique<TestStation>();
    TestStation& t = *station;
    Database& db = t.db();
    const qint64 dept = addDept(db, QStringLiteral("Hall"));
    QList<qint64> serviceKeys;
    QList<QList<CounterRowKeys>> counterKeys;
    int counterCount = 0;
    for (const ServicePlan& p : plans) {
        const qint64 service = addService(db, dept, p.name, p.prefix, 1, 999);
        serviceKeys << service;
        QList<CounterRowKeys> keys;
        for (int c = 0; c < p.counters; ++c) {
            const QString name = QStringLiteral("%1 %2").arg(p.name).arg(c + 1);
            const QString room = QStringLiteral("Room %1").arg(++counterCount);
            keys.append({static_cast<qint32>(addCounter(db, service, name, room)), name, room});
        }
        counterKeys << keys;
    }

    QTextStream out(stdout);
    Tally all;
    QList<Tally> perService(plans.size());
    int visitors = 0;
    int left = 0;
    int noEstimate = 0;
    for (int d = 0; d < dayCount; ++d) {
        Day day(t, serviceKeys, counterKeys, QDate(2026, 3, 2).addDays(d),
                static_cast<quint32>(parser.value(seed).toUInt() * 1000 + d), loadFactor);
        if (!day.run())
            return 4;
        // The baseline knows the day's overall mean visit (over every service) and how many counters were open.
        double sum = 0;
        int n = 0;
        for (const Visitor& v : day.visitors()) {
            if (!v.leaves && v.called >= 0) {
                sum += v.duration;
                ++n;
            }
        }
        const double dayMeanMinutes = n > 0 ? sum / n / 60.0 : 0;
        for (const Visitor& v : day.visitors()) {
            ++visitors;
            if (v.leaves) {
                ++left;
                continue;
            }
            if (v.called < 0) {
                QTextStream(stderr) << "A visitor was never called" << Qt::endl;
                return 1;
            }
            if (!v.estimate) {
                ++noEstimate;
                continue;
            }
            const double real = (v.called - v.arrival) / 60.0;
            const double baseline = static_cast<double>(v.ahead) * dayMeanMinutes / std::max(1, v.countersOpen);
            for (Tally* tally : {&all, &perService[v.service]}) {
                ++tally->withEstimate;
                tally->realWait += real;
                tally->estimateError += std::abs(*v.estimate - real);
                tally->estimateBias += *v.estimate - real;
                tally->baselineError += std::abs(baseline - real);
                tally->baselineBias += baseline - real;
                if (v.range && real >= v.range->low && real <= v.range->high)
                    ++tally->inRange;
            }
        }
    }

    auto minutes = [](double value) { return QString::number(value, 'f', 2); };
    out << "engine " << engineName << ": " << dayCount << (dayCount == 1 ? " day, " : " days, ") << visitors << " visitors (" << left
        << " left before their call), " << plans.size() << " services, " << counterCount << " counters, load "
        << loadFactor << " (replayed in " << QString::number(timer.elapsed() / 1000.0, 'f', 1) << " s)" << Qt::endl;
    out << noEstimate << " visitors were told \u2014 (no counter of their service had worked yet)" << Qt::endl;
    auto line = [&](const QString& label, const Tally& t) {
        if (t.withEstimate == 0)
            return;
        const double e = t.estimateError / t.withEstimate;
        const double b = t.baselineError / t.withEstimate;
        out << label << ": " << t.withEstimate << " estimates, mean real wait " << minutes(t.realWait / t.withEstimate)
            << " min; mean absolute error " << minutes(e) << " min (bias " << minutes(t.estimateBias / t.withEstimate)
            << "), baseline " << minutes(b) << " min (bias " << minutes(t.baselineBias / t.withEstimate) << "); "
            << QString::number(100.0 * (b - e) / b, 'f', 0) << " % lower; real wait inside the printed range "
            << QString::number(100.0 * t.inRange / t.withEstimate, 'f', 0) << " %" << Qt::endl;
    };
    for (int s = 0; s < plans.size(); ++s)
        line(QStringLiteral("  %1").arg(plans.at(s).name, -12), perService.at(s));
    line(QStringLiteral("all"), all);
    out << "goal: at least 20 % lower error than the baseline (people ahead x the day's mean visit / counters open)"
        << Qt::endl;

    // The server keeps nothing of the run.
    station.reset();
    if (backendUnderTest() == Backend::Postgres) {
        const QStringList s = qEnvironmentVariable("PARLOWEN_TEST_PG").split(QLatin1Char(';'));
        auto admin = Database::open({s.value(0), QStringLiteral("postgres"), s.value(1), s.value(2), {}, false});
        if (admin)
            (void)(*admin)->exec(QStringLiteral("drop database if exists parlowen_t_bench_estimate"));
    }
    return 0;
}
