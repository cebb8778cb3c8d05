#pragma once

#include <QList>
#include <QString>

namespace parlowen::test {

// One line of text of a PDF page with its box in points, as pdftotext -bbox-layout reads it.
struct PdfLine {
    QString text;
    double xMin = 0;
    double yMin = 0;
    double xMax = 0;
    double yMax = 0;
    double centre() const { return (xMin + xMax) / 2; }
};

struct PdfPage {
    double width = 0;
    double height = 0;
    QList<PdfLine> lines; // top to bottom
};

// The first page of a PDF file as lines with positions; empty page (width 0) when pdftotext fails.
PdfPage readPdfPage(const QString& file);
// pdftotext -layout of the whole file.
QString pdfLayoutText(const QString& file);
// Number of pictures in the file (pdfimages -list).
int pdfImageCount(const QString& file);

} // namespace parlowen::test
