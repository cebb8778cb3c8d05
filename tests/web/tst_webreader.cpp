/*
 * Runs WebReader on its own QThread against a TestStation, with no HTTP server, and watches its
 * answered and callsMayWait signals with QSignalSpy. init adds a service, a counter and three
 * tickets with public codes, then moves a new reader to a new thread and starts it by a queued
 * call. cleanup stops it the same way before ending the thread and the station. Every read is
 * posted through post as a queued call, so it runs on the reader's thread. The tests check the
 * order of answers, that expired reads are dropped, and that a call made through CallEngine wakes
 * the reader and shows on a refresh.
 */
#include "common/testsupport.h"
#include "counter/callengine.h"
#include "counter/counterrow.h"
#include "ticketing/ticketcodes.h"
#include "web/webreader.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

using namespace parlowen;
using namespace parlowen::test;

// parlowen-web's database worker on its own thread, without the HTTP server: reads answered in the order
// asked, reads nobody waits for any more skipped, and a call waking it.
class TestWebReader : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readsAreAnsweredInOrder();
    void aReadNobodyWaitsForIsSkipped();
    void aCallWakesItAndARefreshReadsEveryPage();

private:
    qint64 addTicket(int number);
    void post(const WebRead& read);

    std::unique_ptr<TestStation> m_t;
    QThread* m_thread = nullptr;
    WebReader* m_reader = nullptr;
    QList<qint64> m_tickets;
    QStringList m_codes;
};

// Inserts an uncalled ticket of service 1 whose token is A plus its number, so 2 gives A2; a
// failed insert ends the whole run through qFatal.
qint64 TestWebReader::addTicket(int number) {
    auto key = m_t->db().insert(QStringLiteral("tblTicket"), QStringLiteral("tickAuto"),
                                {{QStringLiteral("servAuto"), 1},
                                 {QStringLiteral("tickno"), number},
                                 {QStringLiteral("tickDate"), QStringLiteral("2026-03-02")},
                                 {QStringLiteral("tickTime"), QStringLiteral("08:00:00")},
                                 {QStringLiteral("call"), QStringLiteral("0")},
                                 {QStringLiteral("no_abr"), QStringLiteral("A%1").arg(number)},
                                 {QStringLiteral("attended"), 0},
                                 {QStringLiteral("ttype"), QStringLiteral("N")},
                                 {QStringLiteral("appTime"), QStringLiteral("08:00")}});
    if (!key)
        qFatal("%s", qPrintable(key.error()));
    return *key;
}

void TestWebReader::init() {
    m_t = std::make_unique<TestStation>();
    const qint64 dept = addDept(m_t->db(), "General");
    // addService must return key 1, because addTicket and addCounter both refer to the service by
    // that number.
    QCOMPARE(addService(m_t->db(), dept, "Consultation", "A"), qint64(1));
    addCounter(m_t->db(), 1, "Counter 1", "Room 3");
    m_tickets.clear();
    m_codes.clear();
    for (int i = 1; i <= 3; ++i) {
        m_tickets << addTicket(i);
        // Each ticket gets its public code, kept in the same order as m_tickets.
        auto code = TicketCodes::ensure(m_t->db(), m_tickets.last());
        QVERIFY(code);
        m_codes << *code;
    }
    m_thread = new QThread;
    // Made without a parent so it can be moved to the thread, and deleted there by deleteLater
    // once the thread has finished.
    m_reader = new WebReader(m_t->station().connection(), m_t->settingsDir(), m_t->clock());
    m_reader->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_reader, &QObject::deleteLater);
    m_thread->start();
    // Queued, so start runs on the reader's thread once that thread's event loop is running.
    QMetaObject::invokeMethod(m_reader, &WebReader::start, Qt::QueuedConnection);
}

void TestWebReader::cleanup() {
    // stop is queued ahead of quit. The station is reset only after the thread has ended, since
    // the reader was built on the station's connection.
    QMetaObject::invokeMethod(m_reader, &WebReader::stop, Qt::QueuedConnection);
    m_thread->quit();
    QVERIFY(m_thread->wait(10000));
    delete m_thread;
    m_t.reset();
}

void TestWebReader::post(const WebRead& read) {
    // The read is captured by value, so the reader's thread works on its own copy.
    QMetaObject::invokeMethod(
        m_reader, [reader = m_reader, read]() { reader->read(read); }, Qt::QueuedConnection);
}

void TestWebReader::readsAreAnsweredInOrder() {
    QSignalSpy answered(m_reader, &WebReader::answered);
    WebRead services;
    services.id = 1;
    services.kind = WebRead::Kind::Services;
    WebRead mine;
    mine.id = 2;
    mine.kind = WebRead::Kind::TicketApi;
    mine.text = m_codes.at(1);
    WebRead unknown;
    unknown.id = 3;
    unknown.kind = WebRead::Kind::Ticket;
    unknown.text = QStringLiteral("AAAAAAAAAAAAAAAA");
    WebRead calls;
    calls.id = 4;
    calls.kind = WebRead::Kind::Calls;
    calls.day = QDate(2026, 3, 2);
    // Four reads of different kinds, with ids 1 to 4, are posted back to back.
    for (const WebRead& r : {services, mine, unknown, calls})
        post(r);
    QTRY_COMPARE_WITH_TIMEOUT(answered.count(), 4, 10000);

    QList<WebAnswer> answers;
    for (const QList<QVariant>& args : std::as_const(answered))
        answers << args.at(0).value<WebAnswer>();
    for (int i = 0; i < 4; ++i) {
        // Answers come back with ids 1, 2, 3 and 4 in that order, and no status holds an error,
        // not even the one for the unknown code.
        QCOMPARE(answers.at(i).id, quint64(i + 1));
        QVERIFY2(answers.at(i).status, qPrintable(answers.at(i).status.error()));
    }
    QCOMPARE(answers.at(0).list.size(), 1);
    // All three tickets are waiting in the one service.
    QCOMPARE(answers.at(0).list.at(0).toObject().value("waiting").toInt(), 3);
    QCOMPARE(answers.at(1).ticketKey, m_tickets.at(1));
    QCOMPARE(answers.at(1).ticket.value("token").toString(), QString("A2"));
    QCOMPARE(answers.at(1).ticket.value("ahead").toInt(), 1);
    QCOMPARE(answers.at(2).ticketKey, qint64(0)); // leads nowhere
    QVERIFY(answers.at(3).list.isEmpty());        // nothing called yet
}

void TestWebReader::aReadNobodyWaitsForIsSkipped() {
    QSignalSpy answered(m_reader, &WebReader::answered);
    WebRead late;
    late.id = 7;
    late.kind = WebRead::Kind::Services;
    late.deadline = QDeadlineTimer(0); // the client was answered meanwhile
    WebRead waited;
    waited.id = 8;
    waited.kind = WebRead::Kind::Services;
    post(late);
    post(waited);
    // Only the read with id 8 is answered. The 100 ms wait gives a late answer for id 7 time to
    // show up before the count is checked again.
    QTRY_COMPARE_WITH_TIMEOUT(answered.count(), 1, 10000);
    QTest::qWait(100);
    QCOMPARE(answered.count(), 1);
    QCOMPARE(answered.at(0).at(0).value<WebAnswer>().id, quint64(8));
}

void TestWebReader::aCallWakesItAndARefreshReadsEveryPage() {
    QSignalSpy answered(m_reader, &WebReader::answered);
    QSignalSpy woken(m_reader, &WebReader::callsMayWait);
    // The reader is listening once its first read has been answered.
    WebRead first;
    first.id = 1;
    first.kind = WebRead::Kind::Services;
    post(first);
    QTRY_COMPARE_WITH_TIMEOUT(answered.count(), 1, 10000);
    // Emissions before this point are dropped, so only the ones caused by the call count.
    woken.clear();

    // The counter acts through a CallEngine on the station, and next calls A1, as the checks below
    // confirm.
    CallEngine engine(m_t->station(), CallEngine::Selection::Priority);
    auto counter = CounterRow::byName(m_t->db(), QStringLiteral("Counter 1"));
    QVERIFY(counter && counter->has_value());
    (*counter)->actAs(m_t->station(), engine);
    QVERIFY(engine.next());
    QTRY_VERIFY_WITH_TIMEOUT(woken.count() >= 1, 5000);

    WebRead refresh;
    refresh.id = 2;
    refresh.kind = WebRead::Kind::Refresh;
    // Asks for all three tickets and for the board of one theme, the empty string.
    refresh.tickets = m_tickets;
    refresh.themes = QStringList{QString()};
    post(refresh);
    QTRY_COMPARE_WITH_TIMEOUT(answered.count(), 2, 10000);
    const WebAnswer a = answered.at(1).at(0).value<WebAnswer>();
    QVERIFY2(a.status, qPrintable(a.status.error()));
    QCOMPARE(a.tickets.size(), 3);
    // A1 is now called at Room 3, and A3 has only A2 ahead of it.
    QCOMPARE(a.tickets.value(m_tickets.at(0)).value("status").toString(), QString("called"));
    QCOMPARE(a.tickets.value(m_tickets.at(0)).value("counter").toString(), QString("Room 3"));
    QCOMPARE(a.tickets.value(m_tickets.at(2)).value("ahead").toInt(), 1);
    // The board for the empty theme holds the single call, A1.
    QCOMPARE(a.boards.value(QString()).size(), 1);
    QCOMPARE(a.boards.value(QString()).at(0).toObject().value("token").toString(), QString("A1"));
}

PARLOWEN_TEST_MAIN(TestWebReader)
#include "tst_webreader.moc"
