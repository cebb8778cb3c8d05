/*
 * Draws the kiosk's default pictures with QPainter and saves them as JPG files in the program
 * folder when they are absent. buttonPicture and logo draw a fresh image on each call.
 * writeMissing draws both but saves only those whose file does not exist yet, collecting the
 * written paths and one error line per failed file.
 */
#include "ticketing/kioskartwork.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace parlowen::kioskartwork {

QImage buttonPicture() {
    // The corners outside the rounded body keep the fill's darkest blue, so the button shows no
    // white edge.
    QImage image(800, 160, QImage::Format_RGB32);
    image.fill(QColor(0x12, 0x3f, 0x73));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(3, 3, 794, 154);
    QPainterPath shape;
    shape.addRoundedRect(body, 22, 22);
    // A deep blue button: a vertical gradient, a soft highlight over the upper half and a darker rim.
    QLinearGradient fill(0, 0, 0, 160);
    fill.setColorAt(0, QColor(0x3d, 0x95, 0xe0));
    fill.setColorAt(1, QColor(0x12, 0x3f, 0x73));
    p.fillPath(shape, fill);
    // The gloss runs from y 6 to y 80, roughly the upper half of the 160-pixel picture.
    QLinearGradient gloss(0, 6, 0, 80);
    gloss.setColorAt(0, QColor(255, 255, 255, 90));
    gloss.setColorAt(1, QColor(255, 255, 255, 5));
    QPainterPath upper;
    upper.addRoundedRect(QRectF(10, 8, 780, 70), 18, 18);
    p.fillPath(upper, gloss);
    // A light strip, 12 by 120 pixels, lies along the left edge.
    p.fillRect(QRectF(3, 20, 12, 120), QColor(0x7f, 0xc1, 0xff));
    p.setPen(QPen(QColor(0x0b, 0x2a, 0x4d), 6));
    p.drawPath(shape);
    // A chevron at the right end says "touch me".
    p.setPen(QPen(QColor(255, 255, 255, 200), 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The chevron spans x 735 to 760 and is centred on y 80, the button's vertical middle.
    p.drawPolyline(QPolygonF{QPointF(735, 55), QPointF(760, 80), QPointF(735, 105)});
    return image;
}

QImage logo() {
    // 784 x 217 is the ticket's 3920 x 1085 twips divided by 5, so text starting at 700 twips
    // falls at about y 140 here; every shape below ends by y 132.
    QImage image(784, 217, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor blue(0x1b, 0x5f, 0xa8);
    // Everything stays in the upper part of the picture: the ticket's text starts at 700 of its 1085 twips.
    // A ticket stub with notched sides and the letter P, beside the product name.
    QPainterPath stub;
    stub.addRoundedRect(QRectF(20, 10, 120, 120), 22, 22);
    QPainterPath notches;
    // Circles centred on the stub's left and right edges at mid-height are cut out to form the
    // notches.
    notches.addEllipse(QPointF(20, 70), 17, 17);
    notches.addEllipse(QPointF(140, 70), 17, 17);
    p.fillPath(stub.subtracted(notches), blue);
    QFont letter(QStringLiteral("Arial"));
    letter.setPixelSize(88);
    letter.setBold(true);
    p.setFont(letter);
    p.setPen(Qt::white);
    p.drawText(QRectF(20, 10, 120, 120), Qt::AlignCenter, QStringLiteral("P"));
    QFont name(QStringLiteral("Arial"));
    name.setPixelSize(80);
    name.setBold(true);
    p.setFont(name);
    p.setPen(blue);
    p.drawText(QRectF(162, 4, 610, 88), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Parlowen"));
    QFont line(QStringLiteral("Arial"));
    line.setPixelSize(34);
    p.setFont(line);
    p.setPen(QColor(0x4a, 0x5a, 0x6a));
    p.drawText(QRectF(166, 90, 610, 42), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Visitor queue"));
    return image;
}

QStringList writeMissing(const QString& programFolder, QString* errors) {
    QStringList written;
    const QDir home(programFolder);
    const auto write = [&](const QString& name, const QImage& image) {
        const QString file = home.filePath(name);
        // An existing file is never overwritten, so a picture already in place is kept.
        if (QFileInfo::exists(file))
            return;
        // Creates the design folder when it is needed before saving at JPG quality 92.
        QDir().mkpath(QFileInfo(file).absolutePath());
        if (image.save(file, "JPG", 92))
            written << file;
        else if (errors)
            *errors += QStringLiteral("Cannot write %1\n").arg(file);
    };
    write(QStringLiteral("design/01.jpg"), buttonPicture());
    write(QStringLiteral("logo.jpg"), logo());
    return written;
}

} // namespace parlowen::kioskartwork
