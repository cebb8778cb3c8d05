/*
 * A QGraphicsView whose scene holds a video item, a picture item above it and a text overlay on
 * top, all sized to the viewport by fit(). startPlaylist builds a Playlist that is handed this
 * zone and receives the player's end and failure statuses and the picture and pause timeouts.
 * startCamera routes a capture session into the same video item instead. stopAll ends timers,
 * playlist, player and camera together.
 */
#include "display/ui/videozone.h"

#include "core/grid.h"

#include <QAudioOutput>
#include <QCamera>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsVideoItem>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace parlowen {

// The items have no parent; addItem gives them to the scene, which is a child of this view.
VideoZone::VideoZone(QWidget* parent)
    : QGraphicsView(parent)
    , m_scene(new QGraphicsScene(this))
    , m_video(new QGraphicsVideoItem)
    , m_picture(new QGraphicsPixmapItem)
    , m_overlay(new QGraphicsSimpleTextItem) {
    setObjectName(QStringLiteral("VideoCap1"));
    setScene(m_scene);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setBackgroundBrush(Qt::black);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    m_scene->addItem(m_video);
    m_scene->addItem(m_picture);
    m_scene->addItem(m_overlay);
    m_video->setZValue(0);
    m_picture->setZValue(1);
    // Z values 0, 1 and 10 keep a picture above the video and the flash text above both.
    m_overlay->setZValue(10);
    m_picture->setVisible(false);
    m_picture->setTransformationMode(Qt::SmoothTransformation);

    // Timeouts reach the playlist only while one exists; stopAll resets it, so a late timeout does
    // nothing.
    m_pictureTimer.setSingleShot(true);
    connect(&m_pictureTimer, &QTimer::timeout, this, [this]() {
        if (m_playlist)
            m_playlist->pictureTimeout();
    });
    m_pause.setSingleShot(true);
    connect(&m_pause, &QTimer::timeout, this, [this]() {
        if (m_playlist)
            m_playlist->pauseOver();
    });
}

VideoZone::~VideoZone() {
    stopAll();
}

void VideoZone::place(const QRect& pixels) {
    setGeometry(pixels);
    fit();
}

void VideoZone::fit() {
    const QSizeF size = viewport()->size();
    m_scene->setSceneRect(QRectF(QPointF(0, 0), size));
    m_video->setSize(size);
    if (!m_picture->pixmap().isNull()) {
        const QPixmap& pm = m_picture->pixmap();
        // The picture keeps its aspect and is centred: a 640 × 360 viewport and an 800 × 800
        // picture give scale 0.45, a 360 × 360 image at (140, 0).
        const double scale = qMin(size.width() / pm.width(), size.height() / pm.height());
        m_picture->setScale(scale);
        m_picture->setPos((size.width() - pm.width() * scale) / 2, (size.height() - pm.height() * scale) / 2);
    }
}

void VideoZone::startPlaylist(Playlist::Reader reader, int volume, int pictureMs) {
    // Player and audio output are made once and reused; each call only replaces the playlist.
    if (!m_player) {
        m_player = new QMediaPlayer(this);
        m_audio = new QAudioOutput(this);
        m_player->setAudioOutput(m_audio);
        m_player->setVideoOutput(m_video);
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (!m_playlist)
                return;
            if (status == QMediaPlayer::EndOfMedia)
                m_playlist->ended();
            else if (status == QMediaPlayer::InvalidMedia)
                m_playlist->failed();
        });
    }
    m_playlist = std::make_unique<Playlist>(std::move(reader), *this, volume, pictureMs);
    // Playback started before the zone is shown can stall: start once it is shown.
    if (isVisible())
        m_playlist->start();
    else
        m_pendingStart = true;
}

void VideoZone::showEvent(QShowEvent* event) {
    QGraphicsView::showEvent(event);
    // The viewport has its shown size here, so the items are fitted again.
    fit();
    if (m_pendingStart && m_playlist) {
        m_pendingStart = false;
        m_playlist->start();
    }
}

bool VideoZone::startCamera(int deviceIndex) {
    const auto inputs = QMediaDevices::videoInputs();
    // An index outside the device list gives false with no camera made.
    if (deviceIndex < 0 || deviceIndex >= inputs.size())
        return false;
    m_camera = std::make_unique<QCamera>(inputs.at(deviceIndex));
    // An unavailable camera is dropped, leaving no capture session.
    if (!m_camera->isAvailable()) {
        m_camera.reset();
        return false;
    }
    m_capture = std::make_unique<QMediaCaptureSession>();
    m_capture->setCamera(m_camera.get());
    m_capture->setVideoOutput(m_video);
    m_camera->start();
    return true;
}

void VideoZone::stopAll() {
    m_pictureTimer.stop();
    m_pause.stop();
    // The playlist goes before the player stops, so the stop's status change finds no playlist to
    // tell.
    m_playlist.reset();
    if (m_player)
        m_player->stop();
    if (m_camera)
        m_camera->stop();
    m_capture.reset();
    m_camera.reset();
}

void VideoZone::setOverlay(const QString& text, int xTwips, int yTwips, const QString& family, int size, qint64 color) {
    m_overlay->setText(text);
    QFont font(family);
    font.setPointSize(size);
    // "Arial Black" is the heaviest cut; a substitute family is drawn as heavy as it goes.
    if (family.contains(QLatin1String("Black"), Qt::CaseInsensitive))
        font.setWeight(QFont::Black);
    m_overlay->setFont(font);
    m_overlay->setBrush(colorFromStored(color));
    // Twips become pixels: 100 twips is about 6.7.
    m_overlay->setPos(xTwips / 15.0, yTwips / 15.0);
}

QString VideoZone::overlayText() const {
    return m_overlay->text();
}

bool VideoZone::showPicture(const QString& file) {
    const QPixmap picture(file);
    if (picture.isNull())
        return false;
    m_picture->setPixmap(picture);
    m_picture->setVisible(true);
    m_video->setVisible(false);
    fit();
    return true;
}

bool VideoZone::playVideo(const QString& file, int volume) {
    // Before startPlaylist there is no player, so any file gives false.
    if (!QFileInfo(file).isFile() || !m_player)
        return false;
    m_picture->setVisible(false);
    m_video->setVisible(true);
    // Volume 0–100 maps to 0.0–1.0.
    m_audio->setVolume(volume / 100.0f);
    m_player->setSource(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
    m_player->play();
    return true;
}

void VideoZone::stopVideo() {
    if (m_player)
        m_player->stop();
}

void VideoZone::startPictureTimer(int ms) {
    m_pictureTimer.start(ms);
}

void VideoZone::stopPictureTimer() {
    m_pictureTimer.stop();
}

void VideoZone::startPause(int ms) {
    m_pause.start(ms);
}

} // namespace parlowen
