/*
 * Steps the video zone through its entries. Each show re-reads the list, wraps an out-of-range
 * position to 0, and either shows a picture and starts its timer or plays a video; any failure
 * goes to failed. ended and pauseOver clear the run of failures, so only failures one after
 * another count towards the rest.
 */
#include "display/playlist.h"

#include <QFileInfo>

namespace parlowen {

// Volume 0 to 10 becomes 0 to 100: 7 gives 70, and 12 is bounded to 100.
Playlist::Playlist(Reader reader, PlaylistPlayer& player, int volume, int pictureMs)
    : m_reader(std::move(reader))
    , m_player(player)
    , m_volume(qBound(0, volume, 10) * 10)
    , m_pictureMs(qMax(0, pictureMs)) {}

Playlist::Reader Playlist::readerOf(const Database& db) {
    return [&db]() {
        return db.texts(QStringLiteral("select videoPath from tblVideo where active = '1' order by vidAuto"));
    };
}

bool Playlist::isPicture(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") || suffix == QLatin1String("png");
}

void Playlist::show(int position) {
    auto entries = m_reader();
    if (!entries || entries->isEmpty()) {
        // Nothing to show: look again after the rest.
        m_entries = 0;
        m_player.stopPictureTimer();
        m_player.startPause(restMs);
        return;
    }
    m_entries = static_cast<int>(entries->size());
    if (position < 0 || position >= m_entries)
        position = 0;
    m_position = position;
    m_current = entries->at(position);
    m_currentIsPicture = isPicture(m_current);
    if (m_currentIsPicture) {
        m_player.stopVideo();
        if (!m_player.showPicture(m_current)) {
            failed();
            return;
        }
        m_failures = 0;
        if (m_pictureMs > 0)
            m_player.startPictureTimer(m_pictureMs);
        return;
    }
    m_player.stopPictureTimer();
    if (!m_player.playVideo(m_current, m_volume))
        failed();
}

void Playlist::ended() {
    m_failures = 0;
    show(m_position + 1);
}

void Playlist::failed() {
    ++m_failures;
    // With 3 entries that all fail, three calls to show raise the count to 3 and the list rests.
    if (m_failures >= m_entries) {
        m_player.stopPictureTimer();
        m_player.startPause(restMs);
        return;
    }
    // Skipping runs through the list at most once in one go: the failure count bounds it.
    show(m_position + 1);
}

} // namespace parlowen
