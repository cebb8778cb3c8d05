#pragma once

#include "core/database.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace parlowen {

// What the video zone does for the playlist; the display implements it over its media player, tests record.
class PlaylistPlayer {
public:
    virtual ~PlaylistPlayer() = default;
    // Shows a still picture; false when it cannot be loaded.
    virtual bool showPicture(const QString& file) = 0;
    // Starts a video at a volume of 0 to 100; false when it cannot even be opened. Its end or a later
    // failure is reported back through Playlist::ended() / Playlist::failed().
    virtual bool playVideo(const QString& file, int volume) = 0;
    virtual void stopVideo() = 0;
    // The picture timer (interval in ms) and the pause after a list that failed throughout.
    virtual void startPictureTimer(int ms) = 0;
    virtual void stopPictureTimer() = 0;
    virtual void startPause(int ms) = 0;
};

// The video zone's playlist: the active entries of the video list, re-read for every entry, so changes show
// at the next entry. Pictures (".jpg" in any case, also ".jpeg" and ".png") stay for the picture time,
// videos to their end; an entry that cannot be played is skipped. When every entry has failed in turn the
// list rests for 30 seconds instead of trying again and again.
class Playlist final {
public:
    using Reader = std::function<Result<QStringList>()>;
    static constexpr int restMs = 30000;

    // pictureMs: the picture time; 0 keeps the first picture shown until the display restarts.
    Playlist(Reader reader, PlaylistPlayer& player, int volume, int pictureMs);

    static Reader readerOf(const Database& db);
    static bool isPicture(const QString& path);

    // getNextVid(position).
    void show(int position);
    void start() { show(0); }
    void pictureTimeout() { show(m_position + 1); }
    void ended();
    void failed();
    void pauseOver() {
        m_failures = 0;
        show(0);
    }

    int position() const { return m_position; }
    const QString& current() const { return m_current; }

private:
    Reader m_reader;
    PlaylistPlayer& m_player;
    int m_volume;
    int m_pictureMs;
    int m_position = 0;
    int m_entries = 0;
    int m_failures = 0; // entries that failed one after another
    QString m_current;
    bool m_currentIsPicture = false;
};

} // namespace parlowen
