/*
 * Draws the demo clinic's pictures with QPainter into QImages: the display logo, three slides and
 * the frames of a looping clip. The shared helpers face, drawMark and slideBase give every picture
 * the same font, mark and colours, and each slide begins with slideBase, which starts the painter
 * on the image that the slide then ends. writeMissing saves the logo and slides under a program
 * folder only where a file is absent, and writeClipFrames saves numbered frames for an encoder.
 * Both use save, which creates the parent folder and gathers written paths and error lines.
 */
#include "core/demoartwork.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace parlowen::demoartwork {

namespace {

// The hall theme's colours.
const QColor navy(16, 36, 63);
const QColor deep(12, 28, 50);
const QColor blue(30, 70, 120);
const QColor sky(110, 170, 230);
const QColor amber(255, 200, 40);
const QColor white(255, 255, 255);

// Sizes are given in pixels, so text scales with the image and not with the screen's resolution.
QFont face(int pixels, bool bold = false) {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// The clinic's mark: a rounded cross in a circle.
void drawMark(QPainter& p, const QPointF& centre, double radius, const QColor& ring, const QColor& cross) {
    p.setPen(Qt::NoPen);
    p.setBrush(ring);
    p.drawEllipse(centre, radius, radius);
    // The cross's arms scale with the circle: a radius of 95 gives arms 34.2 wide and 114 long,
    // with corners rounded by 8.55.
    const double arm = radius * 0.36;
    const double length = radius * 1.2;
    QPainterPath upright;
    upright.addRoundedRect(QRectF(centre.x() - arm / 2, centre.y() - length / 2, arm, length), arm / 4, arm / 4);
    QPainterPath across;
    across.addRoundedRect(QRectF(centre.x() - length / 2, centre.y() - arm / 2, length, arm), arm / 4, arm / 4);
    // Uniting the two bars makes one outline, so the square where they overlap is filled once.
    p.fillPath(upright.united(across), cross);
}

// A slide's background: the hall's blue, lighter towards the top, with a band at the foot.
void slideBase(QPainter& p, QImage& image, const QString& footer) {
    image.fill(navy);
    // The painter arrives inactive and is started here after the fill; it is left active for the
    // slide's own drawing, and the caller must end it.
    p.begin(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient sky(0, 0, 0, image.height());
    sky.setColorAt(0, blue);
    sky.setColorAt(1, deep);
    p.fillRect(image.rect(), sky);
    // A 90-pixel band at the foot: on a 720-high slide it spans rows 630 to 720, and the mark sits
    // at its middle, 45 above the bottom.
    p.fillRect(QRect(0, image.height() - 90, image.width(), 90), QColor(0, 70, 140));
    drawMark(p, QPointF(80, image.height() - 45), 28, white, QColor(0, 70, 140));
    p.setPen(white);
    p.setFont(face(34, true));
    p.drawText(QRect(130, image.height() - 90, image.width() - 160, 90), Qt::AlignLeft | Qt::AlignVCenter, footer);
}

QImage welcomeSlide() {
    QImage image(1280, 720, QImage::Format_RGB32);
    // Constructed without an image, because slideBase begins it only after filling the image.
    QPainter p;
    slideBase(p, image, QStringLiteral("Riverside Clinic  ·  12 Harbour Road"));
    drawMark(p, QPointF(640, 190), 95, amber, navy);
    p.setPen(white);
    p.setFont(face(92, true));
    p.drawText(QRect(0, 300, 1280, 120), Qt::AlignCenter, QStringLiteral("Welcome"));
    p.setFont(face(40));
    p.setPen(QColor(220, 232, 245));
    p.drawText(QRect(80, 420, 1120, 140), Qt::AlignCenter | Qt::TextWordWrap,
               QStringLiteral("Please take a token at the kiosk and have a seat.\nYour number will be called on "
                              "this screen."));
    p.end();
    return image;
}

QImage hoursSlide() {
    QImage image(1280, 720, QImage::Format_RGB32);
    QPainter p;
    slideBase(p, image, QStringLiteral("Closed on public holidays"));
    p.setPen(amber);
    p.setFont(face(72, true));
    p.drawText(QRect(0, 50, 1280, 100), Qt::AlignCenter, QStringLiteral("Opening hours"));
    const QList<QPair<QString, QString>> hours = {
        {QStringLiteral("Monday – Friday"), QStringLiteral("08:00 – 18:00")},
        {QStringLiteral("Saturday"), QStringLiteral("09:00 – 13:00")},
        {QStringLiteral("Sunday"), QStringLiteral("Closed")},
        {QStringLiteral("Pharmacy"), QStringLiteral("08:00 – 20:00")},
    };
    // Rows of 88 are spaced 104 apart, so the fourth row ends at 190 + 3 x 104 + 88 = 590, above
    // the footer band at 630.
    int y = 190;
    for (const auto& [day, time] : hours) {
        // White with alpha 24 lightens each row slightly over the gradient.
        p.fillRect(QRect(200, y, 880, 88), QColor(255, 255, 255, 24));
        p.setPen(white);
        p.setFont(face(46));
        p.drawText(QRect(240, y, 460, 88), Qt::AlignLeft | Qt::AlignVCenter, day);
        p.setFont(face(46, true));
        p.drawText(QRect(680, y, 360, 88), Qt::AlignRight | Qt::AlignVCenter, time);
        y += 104;
    }
    p.end();
    return image;
}

QImage healthSlide() {
    QImage image(1280, 720, QImage::Format_RGB32);
    QPainter p;
    slideBase(p, image, QStringLiteral("Ask at the Vaccination desk, Room 3"));
    // A shield with a tick: protection.
    QPainterPath shield;
    // The shield is symmetric about x = 260, running from the top point at 150 to the tip at 540.
    shield.moveTo(260, 150);
    shield.cubicTo(330, 190, 390, 190, 440, 170);
    shield.lineTo(440, 330);
    shield.cubicTo(440, 440, 340, 500, 260, 540);
    shield.cubicTo(180, 500, 80, 440, 80, 330);
    shield.lineTo(80, 170);
    shield.cubicTo(130, 190, 190, 190, 260, 150);
    p.fillPath(shield, QColor(60, 170, 110));
    p.setPen(QPen(white, 26, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A tick drawn with round caps and joins inside the shield.
    p.drawPolyline(QPolygonF{QPointF(175, 340), QPointF(240, 405), QPointF(355, 275)});
    p.setPen(amber);
    p.setFont(face(66, true));
    p.drawText(QRect(500, 110, 740, 90), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Flu season is here"));
    p.setPen(white);
    p.setFont(face(40));
    p.drawText(QRect(500, 220, 720, 330), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QStringLiteral("Protect yourself and your family: the flu vaccine is free for everyone over 65 "
                              "and for children under 5.\n\nWash your hands often and cover your cough."));
    p.end();
    return image;
}

// mkpath creates the parent folder first (for example media); a written file is added to written,
// and a failure adds one line to errors when errors is given.
bool save(const QImage& image, const QString& file, QStringList& written, QString* errors) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (image.save(file, "PNG")) {
        written << file;
        return true;
    }
    if (errors)
        *errors += QStringLiteral("Cannot write %1\n").arg(file);
    return false;
}

} // namespace

QImage displayLogo() {
    // 11 by 3: the shape of the demo themes' logo zones, so the picture fills its zone undistorted.
    QImage image(880, 240, QImage::Format_RGB32);
    image.fill(navy);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The mark fills the picture's left part: centred at 120, 120 with radius 92 in a 240-high
    // image.
    drawMark(p, QPointF(120, 120), 92, white, navy);
    p.setPen(white);
    p.setFont(face(92, true));
    p.drawText(QRect(240, 22, 630, 110), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Riverside"));
    p.setPen(sky);
    p.setFont(face(58));
    p.drawText(QRect(244, 128, 630, 80), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Clinic"));
    return image;
}

// Matches the three cases of slide; writeMissing asks for slides 1 to this number.
int slideCount() {
    return 3;
}

// A number outside 1 to 3 gives a null image.
QImage slide(int number) {
    switch (number) {
    case 1:
        return welcomeSlide();
    case 2:
        return hoursSlide();
    case 3:
        return healthSlide();
    default:
        return {};
    }
}

QImage clipFrame(int i, int n) {
    QImage image(640, 360, QImage::Format_RGB32);
    image.fill(navy);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient background(0, 0, 0, 360);
    background.setColorAt(0, blue);
    background.setColorAt(1, deep);
    p.fillRect(image.rect(), background);
    // A soft light drifting across the hall, once per clip, so the clip loops without a jump.
    const double phase = n > 0 ? double(i) / n : 0.0;
    // Example: with n = 48 and i = 12 the phase is 0.25, which puts the light at (320, 190) and
    // makes the mark's radius 52 + 4 = 56.
    const QPointF light(320 + 260 * std::cos(2 * std::numbers::pi * phase),
                        150 + 40 * std::sin(2 * std::numbers::pi * phase));
    QRadialGradient glow(light, 220);
    glow.setColorAt(0, QColor(255, 255, 255, 70));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(image.rect(), glow);
    drawMark(p, QPointF(320, 110), 52 + 4 * std::sin(2 * std::numbers::pi * phase), amber, navy);
    p.setPen(white);
    p.setFont(face(44, true));
    p.drawText(QRect(0, 180, 640, 60), Qt::AlignCenter, QStringLiteral("Riverside Clinic"));
    p.setPen(QColor(220, 232, 245));
    p.setFont(face(24));
    p.drawText(QRect(0, 245, 640, 40), Qt::AlignCenter,
               QStringLiteral("Thank you for waiting – we will call you soon"));
    return image;
}

// Each file is checked on its own: an existing one is left untouched, and only absent ones are
// drawn and saved.
QStringList writeMissing(const QString& programFolder, QString* errors) {
    QStringList written;
    const QDir home(programFolder);
    if (!QFileInfo::exists(home.filePath(QStringLiteral("display-logo.png"))))
        save(displayLogo(), home.filePath(QStringLiteral("display-logo.png")), written, errors);
    for (int n = 1; n <= slideCount(); ++n) {
        const QString file = home.filePath(QStringLiteral("media/slide-%1.png").arg(n));
        if (!QFileInfo::exists(file))
            save(slide(n), file, written, errors);
    }
    return written;
}

// Frames are always written, replacing files of the same name; a frames count of zero or less
// writes nothing.
QStringList writeClipFrames(const QString& folder, int frames, QString* errors) {
    QStringList written;
    const QDir dir(folder);
    for (int i = 0; i < frames; ++i)
        save(clipFrame(i, frames), dir.filePath(QStringLiteral("frame-%1.png").arg(i + 1, 3, 10, QLatin1Char('0'))),
             written, errors);
    return written;
}

} // namespace parlowen::demoartwork
