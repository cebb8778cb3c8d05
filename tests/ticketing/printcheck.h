#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

namespace parlowen::test {

// A PDF's first page size in points (pdfinfo); empty when it cannot be read.
QSizeF pdfPageSize(const QString& file);
// The first page of a PDF drawn as a picture at the given resolution (pdftoppm); null when it cannot be.
QImage renderPdf(const QString& file, int dpi);
// The text of the QR codes zbarimg finds in the picture, one per line; empty when none (or no zbarimg).
QString decodeQr(const QImage& picture);
bool haveZbar();
// Whether the picture has a pixel close to the colour.
bool hasColour(const QImage& picture, QColor colour);

// ESC/POS commands read back: the lines of text with their print mode, the raster pictures, and the
// command sequence in order (for checks such as "initialise first, cut last").
struct EscPosLine {
    QByteArray text; // as sent, leading blanks included
    bool doubleSize = false;
    bool bold = false;
    bool smallFont = false; // font B
    // Dots the line takes across the paper.
    int dots() const { return static_cast<int>(text.size()) * (smallFont ? 9 : 12) * (doubleSize ? 2 : 1); }
};
struct EscPosRead {
    QList<EscPosLine> lines;
    QList<QImage> pictures;
    QList<QByteArray> commands; // each command's bytes, "text" entries as "T:" + the line
    bool complete = true;       // false when a command was cut short or unknown
};
EscPosRead readEscPos(const QByteArray& bytes);

} // namespace parlowen::test
