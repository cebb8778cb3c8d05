#pragma once

#include "display/playlist.h"

#include <QGraphicsView>
#include <QTimer>

#include <memory>

class QAudioOutput;
class QCamera;
class QGraphicsPixmapItem;
class QGraphicsSimpleTextItem;
class QGraphicsVideoItem;
class QMediaCaptureSession;
class QMediaPlayer;

namespace parlowen {

// The video zone: the playlist's videos and pictures or a live camera, with the call flash drawn over
// whatever it shows. A graphics scene carries the video, the picture and the text, so the text stays on top
// of moving video.
class VideoZone final : public QGraphicsView, public PlaylistPlayer {
    Q_OBJECT

public:
    explicit VideoZone(QWidget* parent = nullptr);
    ~VideoZone() override;

    // Lays the zone out at a size in pixels.
    void place(const QRect& pixels);

    // Plays the playlist (started once the zone is shown).
    void startPlaylist(Playlist::Reader reader, int volume, int pictureMs);
    // Shows the capture device of that index; false when there is none (the zone stays empty).
    bool startCamera(int deviceIndex);
    void stopAll();
    Playlist* playlist() const { return m_playlist.get(); }
    QMediaPlayer* player() const { return m_player; }

    // The call flash's text overlay: position in twips, colour 0x00BBGGRR; an empty text clears it.
    void setOverlay(const QString& text, int xTwips, int yTwips, const QString& family, int size, qint64 color);
    QString overlayText() const;

    // PlaylistPlayer
    bool showPicture(const QString& file) override;
    bool playVideo(const QString& file, int volume) override;
    void stopVideo() override;
    void startPictureTimer(int ms) override;
    void stopPictureTimer() override;
    void startPause(int ms) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fit();

    QGraphicsScene* m_scene;
    QGraphicsVideoItem* m_video;
    QGraphicsPixmapItem* m_picture;
    QGraphicsSimpleTextItem* m_overlay;
    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_audio = nullptr;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QMediaCaptureSession> m_capture;
    std::unique_ptr<Playlist> m_playlist;
    QTimer m_pictureTimer;
    QTimer m_pause;
    bool m_pendingStart = false;
};

} // namespace parlowen
