/*
 * Runs on the worker thread. start builds the taker and the feed, and the first successful
 * connection runs onConnected, which loads the layout, reads the initial fill and the media, emits
 * ready and then takes waiting calls. Later wake-ups and reconnects run takeNow again, and a
 * two-second timer rereads the news and the playlist. m_filled links the fill to the take, so a
 * call the fill already shows is marked by this display but not emitted a second time.
 */
#include "display/callworker.h"

#include "core/logging.h"
#include "display/newsstrip.h"
#include "display/playlist.h"

namespace parlowen {

namespace {
// The news and playlist rows are read again this often, so edits reach the screen within it.
constexpr int mediaMs = 2000;
} // namespace

CallWorker::CallWorker(Setup setup, const Clock& clock)
    : m_setup(std::move(setup))
    , m_clock(clock) {
    // Registered so that these types can travel through queued connections to the screen's thread.
    qRegisterMetaType<parlowen::DisplayLayout>();
    qRegisterMetaType<QList<parlowen::CallEntry>>();
    qRegisterMetaType<parlowen::Rows>();
    qRegisterMetaType<parlowen::CallWorker::State>();
}

CallWorker::~CallWorker() {
    stop();
}

void CallWorker::start() {
    // A second start while the feed exists does nothing.
    if (m_feed)
        return;
    m_stopped = false;
    // The taker exists before the feed starts, because a successful start runs onConnected, which
    // uses it.
    m_taker = std::make_unique<CallTaker>(m_clock, m_setup.filter);
    m_feed = std::make_unique<CallFeed>(m_setup.connection, m_setup.mode, this);
    connect(m_feed.get(), &CallFeed::callsMayWait, this, &CallWorker::takeNow);
    connect(m_feed.get(), &CallFeed::reconnected, this, &CallWorker::onConnected);
    connect(m_feed.get(), &CallFeed::connectionLost, this, [this]() { setState(State::Waiting); });
    m_media = new QTimer(this);
    m_media->setInterval(mediaMs);
    connect(m_media, &QTimer::timeout, this, &CallWorker::readMedia);
    if (m_feed->start())
        onConnected();
    else
        setState(State::Waiting);
}

void CallWorker::stop() {
    // Setting this first makes any takeNow that arrives afterwards return at once.
    m_stopped = true;
    if (m_media)
        m_media->stop();
    if (m_feed) {
        m_feed->stop();
        m_feed.reset();
    }
}

void CallWorker::setState(State state) {
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void CallWorker::onConnected() {
    const auto db = m_feed ? m_feed->database() : nullptr;
    if (!db)
        return;
    if (!m_ready) {
        // The first answer of the database: the theme, then today's latest calls for the fill.
        DisplayLayout layout = DisplayLayout::load(*db, m_setup.themeId, m_setup.home);
        auto latest = m_taker->latest(*db, layout.board.rows());
        // m_ready stays false, so the next reconnect tries the fill again and takeNow keeps
        // refusing until the fill succeeds.
        if (!latest) {
            qCDebug(lcDisplay) << "The display's initial fill was skipped:" << latest.error();
            return;
        }
        for (const CallEntry& call : std::as_const(*latest))
            m_filled.insert(call.key);
        // Set before readMedia, which returns early while the worker is not ready.
        m_ready = true;
        readMedia();
        emit ready(layout, *latest);
        m_media->start();
    } else {
        readMedia();
    }
    setState(State::Connected);
    takeNow();
}

void CallWorker::takeNow() {
    // m_taking keeps a second run from starting while one is in progress.
    if (m_taking || !m_ready || m_stopped)
        return;
    const auto db = m_feed ? m_feed->database() : nullptr;
    if (!db)
        return;
    m_taking = true;
    for (;;) {
        const CallTaker::Taken run = m_taker->takeWaiting(*db);
        if (!run.error.isEmpty())
            qCDebug(lcDisplay) << "A take of waiting calls ended early:" << run.error;
        QList<CallEntry> shown;
        for (const CallEntry& call : run.calls) {
            // Calls the fill already shows are only marked, not shown a second time.
            if (!m_filled.remove(call.key))
                shown.append(call);
        }
        if (!shown.isEmpty())
            emit taken(shown);
        // Another run follows at once while the last one reached its limit.
        if (!run.more)
            break;
    }
    m_taking = false;
}

void CallWorker::refreshMedia() {
    readMedia();
}

void CallWorker::readMedia() {
    const auto db = m_feed ? m_feed->database() : nullptr;
    if (!db || !m_ready)
        return;
    const NewsStrip::Reader news = NewsStrip::readerOf(*db);
    // Each direction is read and emitted on its own, so a failure on one still sends the other.
    for (const QString& direction : {QStringLiteral("Left"), QStringLiteral("Right")}) {
        auto rows = news(direction);
        if (rows)
            emit newsRead(direction, *rows);
        else
            qCDebug(lcDisplay) << "The news rows were not read:" << rows.error();
    }
    auto files = Playlist::readerOf(*db)();
    if (files)
        emit playlistRead(*files);
    else
        qCDebug(lcDisplay) << "The playlist was not read:" << files.error();
}

void CallWorker::checkNow() {
    if (m_feed)
        m_feed->checkNow();
}

} // namespace parlowen
