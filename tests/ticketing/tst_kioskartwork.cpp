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
    int drawn = 0;
    for (int y = 0; y < logo.height(); ++y) {
        for (int x = 0; x < logo.width(); ++x) {
            if (logo.pixelColor(x, y) == QColor(Qt::white))
                continue;
            ++drawn;
            // The ticket prints its first text line from 700 of the logo's 1085 twips down: nothing is
            // drawn there, so the company name never runs over the logo.
            QVERIFY2(y < logo.height() * 700 / 1085, qPrintable(QString("drawn at %1, %2").arg(x).arg(y)));
        }
    }
    QVERIFY(drawn > logo.width() * logo.height() / 20);
}

QTEST_MAIN(TestKioskArtwork)
#include "tst_kioskartwork.moc"
