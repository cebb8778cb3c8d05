// Draws the kiosk's default artwork (design/01.jpg, logo.jpg) into a program folder where it is missing.
//   parlowen-artwork DIR
#include "ticketing/kioskartwork.h"

#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    QTextStream err(stderr);
    if (args.size() != 2) {
        err << "Usage: parlowen-artwork DIR" << Qt::endl;
        return 2;
    }
    QString errors;
    const QStringList written = parlowen::kioskartwork::writeMissing(args.at(1), &errors);
    QTextStream out(stdout);
    for (const QString& file : written)
        out << "Wrote " << file << Qt::endl;
    err << errors;
    return errors.isEmpty() ? 0 : 1;
}
