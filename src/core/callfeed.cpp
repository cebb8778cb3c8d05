#include "core/callfeed.h"

#include "core/logging.h"
#include "core/callstore.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSqlDriver>
#include <QSqlQuery>

namespace parlowen {

namespace {
// A notification of the log can come a moment before the commit is visible: look again shortly.
constexpr int recheckMs = 3;
constexpr int rechecks = 4;
} // namespace

CallFeed::CallFeed(ConnectionInfo info, Mode mode, QObject* parent)
    : QObject(parent)
    , m_info(std::move(info))
    , m_mode(mode) {
    m_fallback.setTimerType(Qt::PreciseTimer);
    connect(&m_fallback, &QTimer::timeout, this, &CallFeed::onFallback);
    m_recheck.setSingleShot(true);
    m_recheck.setTimerType(Qt::PreciseTimer);
    m_recheck.setInterval(recheckMs);
    connect(&m_recheck, &QTimer::timeout, this, [this]() {
        if (counterChanged()) {
            m_rechecksLeft = 0;
            emit callsMayWait();
        } else if (--m_rechecksLeft > 0) {
            m_recheck.start();
        }
    });
}

CallFeed::~CallFeed() {
    stop();
}

bool CallFeed::start() {
    m_running = true;
    int interval = m_info.backend() == Backend::Postgres ? postgresFallbackMs : sqliteFallbackMs;
    if (m_mode == Mode::PlainPoll)
        interval = plainPollMs;
    m_fallback.start(interval);
    return connectDatabase();
}

void CallFeed::stop() {
    m_running = false;
    m_fallback.stop();
    m_recheck.stop();
    delete m_watcher;
    m_watcher = nullptr;
    if (m_db && m_db->backend() == Backend::Postgres && m_db->handle().isOpen())
        m_db->handle().driver()->unsubscribeFromNotification(SqlDialect::callChannel());
    m_db.reset();
}

bool CallFeed::connectDatabase() {
    m_db.reset();
    auto opened = Database::open(m_info, connectSeconds);
    if (!opened) {
        if (m_lastError != opened.error())
            qCWarning(lcDisplay) << "The call feed cannot reach the database:" << opened.error();
        m_lastError = opened.error();
        return false;
    }
    m_db = *opened;
    m_lastError.clear();
    if (m_db->backend() == Backend::Postgres) {
        // The display's marks need not wait for the server's disk: a mark lost in a server crash only lets
        // a display show that call again. The board shows a call after its mark, so this is its latency.
        (void)m_db->exec(QStringLiteral("set synchronous_commit to off"));
    }
    if (m_mode == Mode::PlainPoll)
        return true;
    if (m_db->backend() == Backend::Postgres) {
        QSqlDriver* driver = m_db->handle().driver();
        connect(driver, &QSqlDriver::notification, this, &CallFeed::onNotification, Qt::UniqueConnection);
        driver->subscribeToNotification(SqlDialect::callChannel());
    } else {
        m_dataVersion = -1;
        counterChanged();
        watchFiles();
    }
    return true;
}

void CallFeed::watchFiles() {
    if (!m_watcher) {
        m_watcher = new QFileSystemWatcher(this);
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &CallFeed::onFileChanged);
    }
    // The log is where every commit of another station is written first; the file itself changes at a
    // checkpoint or when another station works without a log.
    for (const QString& file : {m_info.file + QStringLiteral("-wal"), m_info.file}) {
        if (QFileInfo::exists(file) && !m_watcher->files().contains(file))
            m_watcher->addPath(file);
    }
}

bool CallFeed::counterChanged() {
    if (!m_db)
        return false;
    QSqlQuery query(m_db->handle());
    if (!query.exec(QStringLiteral("pragma data_version")) || !query.next())
        return false;
    const qint64 version = query.value(0).toLongLong();
    // Reading the counter must not hold the file for writers.
    query.finish();
    const bool changed = m_dataVersion >= 0 && version != m_dataVersion;
    m_dataVersion = version;
    return changed;
}

void CallFeed::onFileChanged() {
    if (!m_running)
        return;
    if (counterChanged()) {
        emit callsMayWait();
        return;
    }
    m_rechecksLeft = rechecks;
    m_recheck.start();
}

void CallFeed::onNotification() {
    if (m_running)
        emit callsMayWait();
}

void CallFeed::checkNow() {
    onFallback();
}

void CallFeed::onFallback() {
    if (!m_running)
        return;
    if (m_mode == Mode::PlainPoll) {
        if (!m_db)
            connectDatabase();
        emit callsMayWait();
        return;
    }
    if (!m_db || !m_db->handle().isOpen() || !m_db->exec(QStringLiteral("select 1"))) {
        // A server restart silently drops the connection and its subscription: open again, listen again,
        // catch up. Attempts follow each other at the check's pace, so the feed is back within a check of
        // the server's return; the owner's thread is the one that waits.
        if (!m_lost) {
            m_lost = true;
            qCWarning(lcDisplay) << "The call feed lost its database connection; trying again";
            emit connectionLost();
        }
        if (connectDatabase()) {
            m_lost = false;
            qCInfo(lcDisplay) << "The call feed is connected again";
            emit reconnected();
        }
        return;
    }
    if (m_db->backend() == Backend::Postgres) {
        if (++m_checks % 4 == 0)
            emit callsMayWait();
        return;
    }
    watchFiles();
    if (counterChanged())
        emit callsMayWait();
}

} // namespace parlowen
