#include "ticketing/kioskartwork.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace parlowen;

// The default kiosk artwork written into a program folder.
class TestKioskArtwork : public QObject {
    Q_OBJECT

private slots:
    void writesMissingKeepsExisting();
};

void TestKioskArtwork::writesMissingKeepsExisting() {
    QTemporaryDir home;
    QImage own(10, 10, QImage::Format_RGB32);
    own.fill(Qt::red);
    QVERIFY(own.save(QDir(home.path()).filePath("logo.jpg")));

    QString errors;
    const QStringList written = kioskartwork::writeMissing(home.path(), &errors);
    QVERIFY(errors.isEmpty());
    QCOMPARE(written, QStringList{QDir(home.path()).filePath("design/01.jpg")});
    const QImage button(QDir(home.path()).filePath("design/01.jpg"));
    QCOMPARE(button.size(), QSize(800, 160));
    // The station's own logo stays.
    QCOMPARE(QImage(QDir(home.path()).filePath("logo.jpg")).size(), QSize(10, 10));
    QVERIFY(kioskartwork::writeMissing(home.path()).isEmpty());

    // The logo has the shape the ticket prints it in (3920 x 1085).
    const QImage logo = kioskartwork::logo();
    QVERIFY(qAbs(double(logo.width()) / logo.height() - 3920.0 / 1085.0) < 0.02);
    QVERIFY(logo.pixelColor(logo.width() / 2, logo.height() / 2) != QColor(Qt::white) ||
            logo.pixelColor(100, 108) != QColor(Qt::white));
}

QTEST_MAIN(TestKioskArtwork)
#include "tst_kioskartwork.moc"
