/*
 * Tests WaitEstimator, the visitor ticket lines built on it, and TicketCodes. Each test gets a
 * fresh TestStation with one department, a Consultation service with prefix A and three counters.
 * addTicket inserts waiting tickets dated 2026-03-02, and later updates turn some of them into
 * called or finished visits, forming the day's history. Estimates are read both through the
 * parlowenctl command, which ctl runs against the station's home and settings at a fixed time, and
 * directly through the estimator at the same clock time, and the two are compared.
 */
#include "common/pdftext.h"
#include "common/testsupport.h"
#include "printcheck.h"
#include "core/settings.h"
#include "ticketing/ticketcodes.h"
#include "ticketing/visitorinfo.h"
#include "ticketing/waitestimate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

namespace {

// One visit of the day's history: the counter (1 to 3) and the times it was called and finished ("" for a
// visit still being served).
struct Visit {
    // Index into the three counters made in init, starting from 1.
    int counter;
    QString called;
    QString finished;
};

} // namespace

// Registers QList<Visit> with Qt's metatype system so it can be a QTest data column.
Q_DECLARE_METATYPE(QList<Visit>)

// The waiting estimate from day histories, read through parlowenctl wait on the engine under test, and the
// lines the kiosk and the ticket show.
class TestWaitEstimate : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void histories_data();
    void histories();
    void ticketAheadOrder();
    void manyTicketsAtOnce();
    void everyServiceAndRefusals();
    void usualMinutesAreStoredPerService();
    void ticketLinesAndSwitch();
    void printedTicketCarriesTheLines();
    void codesAreUnguessableAndStable();

private:
    CtlRun ctl(const QStringList& arguments, const QString& now);
    // Defaults make a plain, undirected kiosk ticket.
    qint64 addTicket(int number, const QString& type = QStringLiteral("N"), qint64 directedTo = 0);
    std::unique_ptr<TestStation> m_t;
    qint64 m_service = 0;
    QList<qint64> m_counters;
    int m_next = 1;
};

void TestWaitEstimate::init() {
    m_t = std::make_unique<TestStation>();
    const qint64 dept = addDept(m_t->db(), "General");
    m_service = addService(m_t->db(), dept, "Consultation", "A", 1, 999);
    m_counters.clear();
    for (int i = 1; i <= 3; ++i)
        m_counters << addCounter(m_t->db(), m_service, QStringLiteral("Counter %1").arg(i),
                                 QStringLiteral("Room %1").arg(i));
    // Ticket numbers start again at 1 for each test.
    m_next = 1;
}

void TestWaitEstimate::cleanup() {
    m_t.reset();
}

// now is an HH:mm time on the fixed test date, passed as --now so the command's clock matches the
// test's.
CtlRun TestWaitEstimate::ctl(const QStringList& arguments, const QString& now) {
    return runCtl(arguments + QStringList{"--home", m_t->home(), "--settings", m_t->settingsDir(), "--now",
                                          QStringLiteral("2026-03-02 ") + now});
}

// Inserts a ticket not yet called (call "0"), issued at 07:00, with the text A plus its number.
// directedTo is stored as attended.
qint64 TestWaitEstimate::addTicket(int number, const QString& type, qint64 directedTo) {
    auto key = m_t->db().insert(QStringLiteral("tblTicket"), QStringLiteral("tickAuto"),
                                {{QStringLiteral("servAuto"), m_service},
                                 {QStringLiteral("tickno"), number},
                                 {QStringLiteral("tickDate"), QStringLiteral("2026-03-02")},
                                 {QStringLiteral("tickTime"), QStringLiteral("07:00:00")},
                                 {QStringLiteral("call"), QStringLiteral("0")},
                                 {QStringLiteral("no_abr"), QStringLiteral("A%1").arg(number)},
                                 {QStringLiteral("attended"), directedTo},
                                 {QStringLiteral("ttype"), type},
                                 {QStringLiteral("appTime"), QStringLiteral("07:00")}});
    // qFatal and not QVERIFY, because QVERIFY returns from the function and this helper must
    // return a key.
    if (!key)
        qFatal("%s", qPrintable(key.error()));
    return *key;
}

// counters is the number of counters the estimate counts, minutes the time per visit, low and high
// the told range, and label the kiosk's text.
void TestWaitEstimate::histories_data() {
    QTest::addColumn<QList<Visit>>("visits");
    QTest::addColumn<int>("waiting");
    QTest::addColumn<QString>("now");
    QTest::addColumn<int>("counters");
    QTest::addColumn<double>("minutes");
    QTest::addColumn<int>("low"); // -1: none
    QTest::addColumn<int>("high");
    QTest::addColumn<QString>("label");

    // With no history, no counter counts and the default 5 minutes per visit is used. No range is
    // told, and the label ends in an em dash.
    QTest::newRow("no data") << QList<Visit>{} << 4 << "09:00" << 0 << 5.0 << -1 << -1 << "4 waiting \u00b7 \u2014";
    // 4 ahead, one counter, 6 minutes each: 24 minutes, told as 20 to 30.
    QTest::newRow("one counter") << QList<Visit>{{1, "08:30:00", "08:36:00"},
                                                 {1, "08:36:00", "08:42:00"},
                                                 {1, "08:42:00", "08:48:00"},
                                                 {1, "08:48:00", ""}}
                                 << 4 << "08:50" << 1 << 6.0 << 20 << 30 << "4 waiting \u00b7 about 20\u201330 min";
    // 7 ahead over three counters: three rounds of 6 minutes.
    QTest::newRow("three counters") << QList<Visit>{{1, "08:30:00", "08:36:00"},
                                                    {2, "08:32:00", "08:38:00"},
                                                    {3, "08:40:00", "08:46:00"},
                                                    {1, "08:36:00", ""},
                                                    {2, "08:38:00", ""}}
                                    << 7 << "08:50" << 3 << 6.0 << 15 << 25 << "7 waiting \u00b7 about 15\u201325 min";
    // The hour-long visit is more than 3 times the median and is left out: 5 minutes, not 18.75.
    QTest::newRow("an outlier") << QList<Visit>{{1, "07:00:00", "08:00:00"},
                                                {1, "08:00:00", "08:05:00"},
                                                {1, "08:05:00", "08:10:00"},
                                                {1, "08:10:00", "08:15:00"}}
                                << 2 << "08:20" << 1 << 5.0 << 5 << 15 << "2 waiting \u00b7 about 5\u201315 min";
    // Two counters worked in the morning and none in the last 15 minutes: one is assumed.
    QTest::newRow("counters gone quiet") << QList<Visit>{{1, "07:30:00", "07:40:00"},
                                                         {2, "07:40:00", "07:50:00"},
                                                         {1, "07:50:00", "08:00:00"}}
                                         << 3 << "09:00" << 1 << 10.0 << 25 << 35
                                         << "3 waiting \u00b7 about 25\u201335 min";
    // With nobody waiting, the range is 0 to 5 and the label reads "under 5 min".
    QTest::newRow("nobody waiting") << QList<Visit>{{1, "08:30:00", "08:34:00"}} << 0 << "08:40" << 1 << 4.0 << 0 << 5
                                    << "0 waiting \u00b7 under 5 min";
}

void TestWaitEstimate::histories() {
    QFETCH(QList<Visit>, visits);
    QFETCH(int, waiting);
    QFETCH(QString, now);
    QFETCH(int, counters);
    QFETCH(double, minutes);
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(QString, label);

    // Each visit becomes a ticket called at its counter at the given time.
    for (const Visit& v : visits) {
        const qint64 key = addTicket(m_next++);
        Fields called = {{QStringLiteral("call"), QStringLiteral("1")},
                         {QStringLiteral("attended"), m_counters.at(v.counter - 1)},
                         {QStringLiteral("attTime"), v.called},
                         {QStringLiteral("status"), QStringLiteral("Finished")}};
        // A visit without a finish time gets no finished value, so it counts as still being
        // served. That is why only finished visits give the minutes.
        if (!v.finished.isEmpty())
            called.append({QStringLiteral("finished"), v.finished});
        QVERIFY(m_t->db().update(QStringLiteral("tblTicket"), QStringLiteral("tickAuto"), key, called));
    }
    // Waiting tickets are added after the history, so they carry the higher numbers.
    for (int i = 0; i < waiting; ++i)
        addTicket(m_next++);

    // The lowercase name still finds the Consultation service, whose stored name the answer gives.
    const CtlRun run = ctl({"wait", "--service", "consultation", "--json"}, now);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QJsonObject o = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(o.value("service").toString(), QString("Consultation"));
    QCOMPARE(o.value("waiting").toInt(), waiting);
    QCOMPARE(o.value("counters").toInt(), counters);
    QCOMPARE(o.value("serviceMinutes").toDouble(), minutes);
    // Without a range, low and high are JSON null. toInt(-1) makes a missing value fail the
    // comparison.
    if (low < 0) {
        QVERIFY(o.value("low").isNull());
        QVERIFY(o.value("high").isNull());
    } else {
        QCOMPARE(o.value("low").toInt(-1), low);
        QCOMPARE(o.value("high").toInt(-1), high);
    }

    // The kiosk's label comes from the same estimator.
    m_t->clock().set(QDateTime(QDate(2026, 3, 2), QTime::fromString(now, "HH:mm")));
    auto e = WaitEstimator(m_t->db(), m_t->clock()).forService(static_cast<qint32>(m_service));
    QVERIFY2(e, qPrintable(e.error()));
    QCOMPARE(e->kioskLabel(), label);

    // The text form names the same range.
    const CtlRun text = ctl({"wait", "--service", "Consultation"}, now);
    // Without --json, the command prints the range in the same words that rangeText gives.
    QCOMPARE(text.exitCode, 0);
    QVERIFY2(text.out.contains(e->rangeText()), qPrintable(text.out));
}

// Two finished visits at counter 1, 6 minutes each, make the service time 6 minutes on one
// counter.
void TestWaitEstimate::ticketAheadOrder() {
    // One counter at 6 minutes a visit.
    for (int i = 0; i < 2; ++i) {
        const qint64 key = addTicket(m_next++);
        QVERIFY(m_t->db().update(QStringLiteral("tblTicket"), QStringLiteral("tickAuto"), key,
                                 {{QStringLiteral("call"), QStringLiteral("1")},
                                  {QStringLiteral("attended"), m_counters.at(0)},
                                  {QStringLiteral("attTime"), i == 0 ? QStringLiteral("08:30:00") : "08:36:00"},
                                  {QStringLiteral("finished"), i == 0 ? QStringLiteral("08:36:00") : "08:42:00"}}));
    }
    // These two wait in number order.
    const qint64 first = addTicket(m_next++);
    const qint64 mine = addTicket(m_next++);
    // An emergency issued after my ticket, directed to a counter of the service, is called before it.
    const qint64 emergency = addTicket(m_next++, QStringLiteral("E"), m_counters.at(0));

    const CtlRun run = ctl({"wait", "--ticket", QString::number(mine), "--json"}, "08:45");
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QJsonObject o = QJsonDocument::fromJson(run.out.toUtf8()).object();
    // The first ticket and the emergency are ahead, out of the three waiting.
    QCOMPARE(o.value("ahead").toInt(), 2);
    QCOMPARE(o.value("status").toString(), QString("waiting"));
    QCOMPARE(o.value("waiting").toInt(), 3);
    QCOMPARE(o.value("low").toInt(), 10); // 2 × 6 = 12 minutes
    QCOMPARE(o.value("high").toInt(), 15);

    o = QJsonDocument::fromJson(ctl({"wait", "--ticket", QString::number(emergency), "--json"}, "08:45").out.toUtf8())
            .object();
    // Nothing is ahead of the emergency, and only the emergency is ahead of the first ticket.
    QCOMPARE(o.value("ahead").toInt(), 0);
    o = QJsonDocument::fromJson(ctl({"wait", "--ticket", QString::number(first), "--json"}, "08:45").out.toUtf8())
            .object();
    QCOMPARE(o.value("ahead").toInt(), 1);

    // Once called, nothing is ahead and no range is told.
    QVERIFY(m_t->db().update(QStringLiteral("tblTicket"), QStringLiteral("tickAuto"), mine,
                             {{QStringLiteral("call"), QStringLiteral("1")},
                              {QStringLiteral("attended"), m_counters.at(0)},
                              {QStringLiteral("attTime"), QStringLiteral("08:50:00")},
                              {QStringLiteral("status"), QStringLiteral("Finished")}}));
    // After its call, the ticket reports status called and no range.
    o = QJsonDocument::fromJson(ctl({"wait", "--ticket", QString::number(mine), "--json"}, "08:51").out.toUtf8())
            .object();
    QCOMPARE(o.value("status").toString(), QString("called"));
    QCOMPARE(o.value("ahead").toInt(), 0);
    QVERIFY(o.value("low").isNull());
}

// Batch answers from forTickets must match what forTicket gives one ticket at a time, across
// called, cancelled, waiting, emergency, other-service and unknown keys.
void TestWaitEstimate::manyTicketsAtOnce() {
    // A page server asks for all its open pages at once: every answer must be what the ticket alone gives.
    const qint64 other = addService(m_t->db(), addDept(m_t->db(), "Lab"), "Blood test", "B", 1, 999);
    // Called at counter 1 at 08:30 with no finish: it counts counter 1 as working but gives no
    // visit minutes, so the default 5 applies.
    const qint64 served = addTicket(m_next++);
    QVERIFY(m_t->db().update(QStringLiteral("tblTicket"), QStringLiteral("tickAuto"), served,
                             {{QStringLiteral("call"), QStringLiteral("1")},
                              {QStringLiteral("attended"), m_counters.at(0)},
                              {QStringLiteral("attTime"), QStringLiteral("08:30:00")},
                              {QStringLiteral("status"), QStringLiteral("Finished")}}));
    // A ticket called and then cancelled reads as cancelled, with no range.
    const qint64 cancelled = addTicket(m_next++);
    QVERIFY(m_t->db().update(QStringLiteral("tblTicket"), QStringLiteral("tickAuto"), cancelled,
                             {{QStringLiteral("call"), QStringLiteral("1")},
                              {QStringLiteral("attended"), m_counters.at(0)},
                              {QStringLiteral("attTime"), QStringLiteral("08:31:00")},
                              {QStringLiteral("status"), QStringLiteral("Cancelled")}}));
    // More walk-ins than one statement asks for, an emergency among them, and a ticket of another service.
    QList<qint64> keys{served, cancelled};
    // keys holds 0 served, 1 cancelled, 2 to 302 walk-ins 0 to 300, 303 the emergency, then
    // walk-ins 301 onward at 3 + i.
    const int walkIns = 520;
    // All inserts run in one transaction, and returning an empty Status commits it.
    QVERIFY(m_t->db().transaction([&]() -> Status {
        for (int i = 0; i < walkIns; ++i) {
            keys << addTicket(m_next++);
            if (i == 300)
                keys << addTicket(m_next++, QStringLiteral("E"), m_counters.at(1));
        }
        return {};
    }));
    auto otherKey = m_t->db().insert(QStringLiteral("tblTicket"), QStringLiteral("tickAuto"),
                                     {{QStringLiteral("servAuto"), other},
                                      {QStringLiteral("tickno"), 1},
                                      {QStringLiteral("tickDate"), QStringLiteral("2026-03-02")},
                                      {QStringLiteral("tickTime"), QStringLiteral("08:00:00")},
                                      {QStringLiteral("call"), QStringLiteral("0")},
                                      {QStringLiteral("no_abr"), QStringLiteral("B1")},
                                      {QStringLiteral("attended"), 0},
                                      {QStringLiteral("ttype"), QStringLiteral("N")},
                                      {QStringLiteral("appTime"), QStringLiteral("08:00")}});
    QVERIFY(otherKey);
    // Key 999999 was never issued.
    keys << *otherKey << 999999; // the last one was never issued

    m_t->clock().set(QDateTime(QDate(2026, 3, 2), QTime(8, 40)));
    WaitEstimator estimator(m_t->db(), m_t->clock());
    auto all = estimator.forTickets(keys);
    QVERIFY2(all, qPrintable(all.error()));
    // The unknown key is left out of the answer rather than failing the whole call.
    QCOMPARE(all->size(), keys.size() - 1);
    QVERIFY(!all->contains(999999));
    QCOMPARE(all->value(served).state, QString("called"));
    QCOMPARE(all->value(cancelled).state, QString("cancelled"));
    QVERIFY(!all->value(cancelled).range);
    // Walk-in i has the emergency and the i walk-ins before it ahead; the emergency has nobody.
    for (int i = 0; i < walkIns; ++i) {
        // Index 2 + i up to walk-in 300, then 3 + i past the emergency at 303.
        const WaitEstimate e = all->value(keys.at(i <= 300 ? 2 + i : 3 + i));
        QCOMPARE(e.state, QString("waiting"));
        QCOMPARE(e.ahead, qint64(1 + i));
        QCOMPARE(e.counters, 1);
        // Each range is exactly what the static range function gives for that many ahead, one
        // counter and 5 minutes.
        QCOMPARE(e.range, WaitEstimator::range(1 + i, 1, 5.0));
    }
    // The emergency, directed to counter 2, has nobody ahead of it.
    QCOMPARE(all->value(keys.at(303)).ahead, 0);
    QCOMPARE(all->value(*otherKey).service, QString("Blood test"));
    QCOMPARE(all->value(*otherKey).ahead, 0);
    // The other service's ticket is answered with its own service's name.
    QVERIFY(!all->value(*otherKey).range); // no counter of that service has worked today

    // One ticket alone reads the same.
    auto alone = estimator.forTicket(keys.at(400));
    // forTicket returns a result holding an optional estimate, and a known key fills it.
    QVERIFY(alone && alone->has_value());
    QCOMPARE((*alone)->ahead, all->value(keys.at(400)).ahead);
    QCOMPARE((*alone)->range, all->value(keys.at(400)).range);
}

// Lists every active service, and checks the exit codes for refused arguments.
void TestWaitEstimate::everyServiceAndRefusals() {
    const qint64 dept = addDept(m_t->db(), "Lab");
    addService(m_t->db(), dept, "Blood test", "B", 1, 99);
    // The trailing 0 makes the service inactive.
    addService(m_t->db(), dept, "Closed", "C", 1, 99, 0);
    addTicket(m_next++);
    CtlRun run = ctl({"wait", "--json"}, "09:00");
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QJsonArray all = QJsonDocument::fromJson(run.out.toUtf8()).array();
    // Of three services, the inactive one is left out.
    QCOMPARE(all.size(), 2); // the inactive service is left out
    QCOMPARE(all.at(0).toObject().value("service").toString(), QString("Consultation"));
    QCOMPARE(all.at(0).toObject().value("waiting").toInt(), 1);
    QCOMPARE(all.at(1).toObject().value("service").toString(), QString("Blood test"));

    // Exit code 3 means the name or ticket is well formed but not found. A key that is not a
    // number gives 2.
    run = ctl({"wait", "--service", "Nothing"}, "09:00");
    QCOMPARE(run.exitCode, 3);
    run = ctl({"wait", "--ticket", "9999"}, "09:00");
    QCOMPARE(run.exitCode, 3);
    QCOMPARE(run.err.trimmed(), QString("No such ticket"));
    run = ctl({"wait", "--ticket", "x1"}, "09:00");
    QCOMPARE(run.exitCode, 2);
}

// Usual minutes are kept per service and count before any visit of the day has finished.
void TestWaitEstimate::usualMinutesAreStoredPerService() {
    // Before any visit the service's own minutes count.
    QVERIFY(WaitEstimator::saveUsualMinutes(m_t->db(), static_cast<qint32>(m_service), 12));
    // A second save overwrites the first, so 8 is read back, not 20.
    QVERIFY(WaitEstimator::saveUsualMinutes(m_t->db(), static_cast<qint32>(m_service), 8)); // replaced, not added
    auto minutes = WaitEstimator::usualMinutes(m_t->db(), static_cast<qint32>(m_service));
    QVERIFY(minutes);
    QCOMPARE(*minutes, 8);
    const qint64 other = addService(m_t->db(), addDept(m_t->db(), "Lab"), "Blood test", "B", 1, 99);
    // A service with nothing saved reads the default of 5.
    QCOMPARE(*WaitEstimator::usualMinutes(m_t->db(), static_cast<qint32>(other)), 5);
    // With no visits today, the command's serviceMinutes is the saved 8.
    const CtlRun run = ctl({"wait", "--service", "Consultation", "--json"}, "09:00");
    QCOMPARE(QJsonDocument::fromJson(run.out.toUtf8()).object().value("serviceMinutes").toDouble(), 8.0);
}

void TestWaitEstimate::ticketLinesAndSwitch() {
    // One counter worked today; two tickets wait.
    const qint64 served = addTicket(m_next++);
    // Called at counter 1 with no finish: one working counter, with the default 5 minutes a visit.
    QVERIFY(m_t->db().update(QStringLiteral("tblTicket"), QStringLiteral("tickAuto"), served,
                             {{QStringLiteral("call"), QStringLiteral("1")},
                              {QStringLiteral("attended"), m_counters.at(0)},
                              {QStringLiteral("attTime"), QStringLiteral("08:50:00")}}));
    // This ticket is the one ahead of mine, so one ahead at 5 minutes gives "under 10 min".
    addTicket(m_next++);
    const qint64 mine = addTicket(m_next++);
    Settings& settings = m_t->station().settings();
    // visitorTicketInfo builds the lines and link printed on a ticket from the database, clock and
    // settings.
    auto info = visitorTicketInfo(m_t->db(), m_t->clock(), settings, mine);
    QVERIFY2(info, qPrintable(info.error()));
    // Lines carry a label, a space, a colon and the value.
    QCOMPARE(info->aheadLine, QString("People ahead : 1"));
    QCOMPARE(info->waitLine, QString("Estimated wait : under 10 min"));
    QVERIFY(info->link.isEmpty()); // no public address

    // With a public address set and WaitInfo "0", the wait lines go away but the link appears.
    settings.save(keys::PublicAddress, "http://queue.example:8470/");
    settings.save(keys::WaitInfo, "0");
    info = visitorTicketInfo(m_t->db(), m_t->clock(), settings, mine);
    QVERIFY(info);
    QVERIFY(info->aheadLine.isEmpty());
    QVERIFY(info->waitLine.isEmpty());
    // The link is the public address, then t/ and the ticket's code. This address ends in a slash
    // and the one set later does not, yet both links come out with a single slash before t/.
    QCOMPARE(info->link, "http://queue.example:8470/t/" + info->code);
    // The link command prints the same link for the ticket.
    const CtlRun link = ctl({"link", "--ticket", QString::number(mine)}, "09:00");
    QCOMPARE(link.exitCode, 0);
    QCOMPARE(link.out.trimmed(), info->link);
}

// Tickets issued through the command carry the wait lines, can drop them through WaitInfo, and
// carry the link both as text and as a QR code once a public address is set.
void TestWaitEstimate::printedTicketCarriesTheLines() {
    const qint64 served = addTicket(m_next++);
    QVERIFY(m_t->db().update(QStringLiteral("tblTicket"), QStringLiteral("tickAuto"), served,
                             {{QStringLiteral("call"), QStringLiteral("1")},
                              {QStringLiteral("attended"), m_counters.at(0)},
                              {QStringLiteral("attTime"), QStringLiteral("08:58:00")}}));
    addTicket(m_next++);
    addTicket(m_next++);
    const QString pdf = m_t->home() + "/ticket.pdf";
    // The ticket issued here waits behind the two added above, so two are ahead: 10 minutes at the
    // default 5, told as about 5–15.
    CtlRun run = ctl({"issue", "--service", "Consultation", "--pdf", pdf, "--json"}, "09:00");
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QJsonObject row = QJsonDocument::fromJson(run.out.toUtf8()).object();
    // The JSON answer carries the new ticket's code.
    QVERIFY(TicketCodes::isWellFormed(row.value("code").toString()));
    const QString text = pdfLayoutText(pdf);
    QVERIFY2(text.contains("People ahead : 2"), qPrintable(text));
    QVERIFY2(text.contains(QString("Estimated wait : about 5\u201315 min")), qPrintable(text));
    // The wait lines are printed after the Now Serving part.
    QVERIFY(text.indexOf("Now Serving") < text.indexOf("People ahead"));

    // The second ticket is issued with the wait lines turned off.
    m_t->station().settings().save(keys::WaitInfo, "0");
    run = ctl({"issue", "--service", "Consultation", "--pdf", pdf}, "09:00");
    QCOMPARE(run.exitCode, 0);
    QVERIFY(!pdfLayoutText(pdf).contains("People ahead"));

    // With a public address the ticket carries its link, printed and as a QR code a phone reads.
    m_t->station().settings().save(keys::PublicAddress, "http://queue.clinic.example:8470");
    // The third ticket is issued with a public address set, so it carries a link.
    run = ctl({"issue", "--service", "Consultation", "--pdf", pdf, "--json"}, "09:00");
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // The link is rebuilt from the code in the command's answer.
    const QString link = "http://queue.clinic.example:8470/t/" +
                         QJsonDocument::fromJson(run.out.toUtf8()).object().value("code").toString();
    QVERIFY2(pdfLayoutText(pdf).contains(link), qPrintable(pdfLayoutText(pdf)));
    // Reading the QR code needs the zbarimg tool. Without it, only the printed text has been
    // checked.
    if (!haveZbar())
        QSKIP("zbarimg is not installed: the QR code cannot be read back");
    // The page is rendered at 300 dpi, and the decoded code must equal the printed link.
    QCOMPARE(decodeQr(renderPdf(pdf, 300)).trimmed(), link);
}

// Codes come out well formed and distinct, stay the same once given to a ticket, and lead back
// only to that ticket.
void TestWaitEstimate::codesAreUnguessableAndStable() {
    QSet<QString> seen;
    // 200 codes, and the set must keep all 200, so none repeats.
    for (int i = 0; i < 200; ++i) {
        const QString code = TicketCodes::generate();
        QVERIFY2(TicketCodes::isWellFormed(code), qPrintable(code));
        seen.insert(code);
    }
    QCOMPARE(seen.size(), 200);
    const qint64 ticket = addTicket(m_next++);
    // ensure gives the ticket a code and returns it.
    auto code = TicketCodes::ensure(m_t->db(), ticket);
    QVERIFY(code);
    // A second ensure returns the same code rather than a new one.
    QCOMPARE(*TicketCodes::ensure(m_t->db(), ticket), *code);
    // ticketOf maps the code back to its ticket, and value_or(0) turns a missing match into 0.
    QCOMPARE(TicketCodes::ticketOf(m_t->db(), *code)->value_or(0), ticket);
    // The inputs are a path, an empty string, the code with one extra character, the code's first
    // 15 characters plus a quote, and 16 NUL characters.
    for (const QString& bad :
         {QString("../../etc/passwd"), QString(), *code + "x", code->left(15) + "'", QString(QChar(0)).repeated(16)}) {
        // Each bad input gives a successful lookup that finds no ticket, not an error.
        auto found = TicketCodes::ticketOf(m_t->db(), bad);
        QVERIFY(found);
        QVERIFY(!found->has_value());
    }
}

PARLOWEN_TEST_MAIN(TestWaitEstimate)
#include "tst_waitestimate.moc"
