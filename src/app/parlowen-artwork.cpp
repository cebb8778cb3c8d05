// Draws the program's own artwork into a program folder where it is missing: the kiosk's button picture
// and ticket logo (design/01.jpg, logo.jpg), and the demo hall's display logo and slides
// (display-logo.png, media/slide-1.png ...).
//   parlowen-artwork DIR
// With --clip-frames N FOLDER it writes the N frames of the demo's waiting-room clip instead, for an
// encoder to make the clip of.
#include "core/demoartwork.h"
#include "ticketing/kioskartwork.h"

#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    QTextStream err(stderr);
    QString errors;
    QStringList written;
    if (args.size() == 4 && args.at(1) == QLatin1String("--clip-frames")) {
        bool ok = false;
        const int frames = args.at(2).toInt(&ok);
        if (!ok || frames < 1 || frames > 1000) {
            err << "parlowen-artwork: --clip-frames takes a count from 1 to 1000" << Qt::endl;
            return 2;
        }
        written = parlowen::demoartwork::writeClipFrames(args.at(3), frames, &errors);
    } else if (args.size() == 2) {
        written = parlowen::kioskartwork::writeMissing(args.at(1), &errors);
        written += parlowen::demoartwork::writeMissing(args.at(1), &errors);
    } else {
        err << "Usage: parlowen-artwork DIR | parlowen-artwork --clip-frames N FOLDER" << Qt::endl;
        return 2;
    }
    QTextStream out(stdout);
    for (const QString& file : written)
        out << "Wrote " << file << Qt::endl;
    err << errors;
    return errors.isEmpty() ? 0 : 1;
}
