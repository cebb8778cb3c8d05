/*
 * Builds the start-up window with the station's logo.jpg scaled into a 480 by 270 box, or the
 * program name in large bold type when the picture does not load, and a version line below it.
 * start() centres the window on the primary screen and shows it. It then has the station read its
 * path file and starts a one-shot timer whose timeout is passed on as timeUp(). The delay is two
 * seconds unless setDelay changes it before start().
 */
#include "shell/ui/frmsplash.h"

#include "core/station.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

namespace parlowen {

frmSplash::frmSplash(Station& station, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
    , m_station(station) {
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Parlowen"));
    setStyleSheet(QStringLiteral("frmSplash { background: white; }"));
    setAttribute(Qt::WA_StyledBackground);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setAlignment(Qt::AlignCenter);
    const QPixmap logo(station.homeFile(QStringLiteral("logo.jpg")));
    if (!logo.isNull()) {
        // KeepAspectRatio fits the picture inside the box without stretching: a 1920×1080 logo
        // becomes 480×270, and a 1000×1000 one becomes 270×270.
        picture->setPixmap(logo.scaled(480, 270, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        picture->setText(QStringLiteral("Parlowen"));
        QFont f = picture->font();
        f.setPointSize(36);
        f.setBold(true);
        picture->setFont(f);
    }
    auto* version = new QLabel(QStringLiteral("Version ") + QStringLiteral(PARLOWEN_VERSION), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    version->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 24);
    layout->addWidget(picture, 1);
    layout->addWidget(version);
    resize(560, 360);

    m_timer.setSingleShot(true);
    m_timer.setInterval(2000);
    connect(&m_timer, &QTimer::timeout, this, &frmSplash::timeUp);
}

void frmSplash::start() {
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The window is shown before the path file is read, so it is on screen during the read. The
    // timer starts only after readPathFile returns, so the delay is counted from then.
    show();
    m_station.readPathFile();
    m_timer.start();
}

} // namespace parlowen
