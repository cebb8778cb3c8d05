/*
 * Runs the web server's database reads as a worker: start creates the settings and an instant
 * CallFeed, read turns each WebRead into one WebAnswer sent through answered, and stop drops both.
 * Each read uses the feed's current database and WebData; a failing read puts its failure in the
 * answer's status instead of dropping the answer. Before start, after stop or while the feed has
 * no database, a read is answered with a no-connection failure. The feed's callsMayWait and
 * reconnected both come out as callsMayWait.
 */
#include "web/webreader.h"

#include "core/clock.h"
#include "core/logging.h"
#include "core/settings.h"
#include "core/callfeed.h"
#include "ticketing/ticketcodes.h"
#include "web/webdata.h"

namespace parlowen {

WebReader::WebReader(ConnectionInfo info, QString settingsDir, const Clock& clock)
    : m_info(std::move(info))
    , m_settingsDir(std::move(settingsDir))
    , m_clock(clock) {
    // Registered so WebAnswer can travel through queued signals between threads.
    qRegisterMetaType<parlowen::WebAnswer>();
}

WebReader::~WebReader() = default;

// Created here, not in the constructor, so the feed is built on the thread that calls start.
void WebReader::start() {
    m_settings = std::make_unique<Settings>(m_settingsDir);
    m_feed = std::make_unique<CallFeed>(m_info, CallFeed::Mode::Instant);
    connect(m_feed.get(), &CallFeed::callsMayWait, this, &WebReader::callsMayWait);
    connect(m_feed.get(), &CallFeed::reconnected, this, &WebReader::callsMayWait);
    // A failed start is only logged; reads meanwhile get the no-connection answer.
    if (!m_feed->start())
        qCWarning(lcWeb) << "The database is not reachable yet; trying again:" << m_feed->lastError();
}

void WebReader::stop() {
    m_feed.reset();
    m_settings.reset();
}

void WebReader::read(const WebRead& request) {
    // A request past its deadline gets no answer at all; the server has already given up on it.
    if (request.deadline.hasExpired())
        return;
    WebAnswer a;
    a.id = request.id;
    a.kind = request.kind;
    // Fetched on each read, since the feed may have no database at this moment.
    const std::shared_ptr<Database> db = m_feed ? m_feed->database() : nullptr;
    if (!db || !m_settings) {
        a.status = Status::failure(Database::noConnectionText(), ErrorKind::NoConnection);
        emit answered(a);
        return;
    }
    const WebData data(*db, m_clock, *m_settings);
    switch (request.kind) {
    case WebRead::Kind::Ticket:
    case WebRead::Kind::TicketStream:
    case WebRead::Kind::TicketApi: {
        auto key = TicketCodes::ticketOfDay(*db, request.text, m_clock.todayText());
        if (!key) {
            a.status = Status::of(key);
            break;
        }
        // An unknown code or a ticket of another day leaves the answer with its default status and
        // no ticket.
        if (!key->has_value())
            break;
        auto ticket = data.ticketByKey(**key);
        if (!ticket)
            a.status = Status::of(ticket);
        else if (ticket->has_value()) {
            // ticketKey is set only when the ticket was found.
            a.ticketKey = **key;
            a.ticket = **ticket;
        }
        break;
    }
    case WebRead::Kind::Board: {
        auto lines = data.board(request.text, boardLines);
        if (lines)
            a.list = *lines;
        else
            a.status = Status::of(lines);
        break;
    }
    case WebRead::Kind::Services: {
        auto list = data.services();
        if (list)
            a.list = *list;
        else
            a.status = Status::of(list);
        break;
    }
    case WebRead::Kind::Calls: {
        auto list = data.calls(request.day);
        if (list)
            a.list = *list;
        else
            a.status = Status::of(list);
        break;
    }
    case WebRead::Kind::Refresh: {
        // Each ticket and each board is read once, however many pages show it.
        if (!request.tickets.isEmpty()) {
            auto tickets = data.ticketsByKeys(request.tickets);
            if (!tickets) {
                a.status = Status::of(tickets);
                break;
            }
            a.tickets = *tickets;
        }
        for (const QString& theme : request.themes) {
            auto lines = data.board(theme, boardLines);
            if (!lines) {
                a.status = Status::of(lines);
                // This leaves only the loop; the answer still goes out with the tickets and the
                // boards read before the failure.
                break;
            }
            a.boards.insert(theme, *lines);
        }
        break;
    }
    }
    // Every read not dropped for its deadline emits exactly one answer, with the request's id and
    // kind.
    emit answered(a);
}

} // namespace parlowen
