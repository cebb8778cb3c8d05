// Draws the program's menu icon at the sizes of the hicolor theme, for the package build:
//   parlowen-icon DIR        writes DIR/SIZExSIZE/apps/parlowen.png for 16, 24, 32, 48, 64, 128 and 256
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

namespace {

// A ticket with a token number on a rounded tile: what a visitor holds while waiting.
QImage icon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);

    QPainterPath tile;
    tile.addRoundedRect(QRectF(8, 8, 240, 240), 44, 44);
    QLinearGradient tileFill(0, 8, 0, 248);
    tileFill.setColorAt(0, QColor(0x1f, 0x7a, 0x8c));
    tileFill.setColorAt(1, QColor(0x12, 0x4e, 0x5c));
    p.fillPath(tile, tileFill);

    // The ticket: a white slip with a notch on each side.
    QPainterPath ticket;
    ticket.addRoundedRect(QRectF(52, 40, 152, 176), 14, 14);
    QPainterPath notches;
    notches.addEllipse(QPointF(52, 150), 16, 16);
    notches.addEllipse(QPointF(204, 150), 16, 16);
    p.fillPath(ticket.subtracted(notches), QColor(0xfb, 0xfa, 0xf5));

    p.setPen(QPen(QColor(0x12, 0x4e, 0x5c), 5, Qt::DashLine));
    p.drawLine(QPointF(74, 150), QPointF(182, 150));

    QFont font(QStringLiteral("Liberation Sans"));
    font.setBold(true);
    font.setPixelSize(76);
    p.setFont(font);
    p.setPen(QColor(0xd9, 0x5d, 0x39));
    p.drawText(QRectF(52, 52, 152, 92), Qt::AlignCenter, QStringLiteral("A1"));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x12, 0x4e, 0x5c));
    for (int i = 0; i < 3; ++i)
        p.drawRoundedRect(QRectF(84 + i * 32, 172, 24, 16), 4, 4);
    return image;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    QTextStream err(stderr);
    if (args.size() != 2) {
        err << "Usage: parlowen-icon DIR" << Qt::endl;
        return 2;
    }
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QDir(args.at(1)).filePath(QStringLiteral("%1x%1/apps").arg(size));
        const QString file = QDir(folder).filePath(QStringLiteral("parlowen.png"));
        if (!QDir().mkpath(folder) || !icon(size).save(file, "PNG")) {
            err << "Cannot write " << file << Qt::endl;
            return 1;
        }
    }
    return 0;
}
