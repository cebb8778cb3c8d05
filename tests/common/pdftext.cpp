/*
 * Runs the pdftotext and pdfimages command-line tools and turns their output into values that
 * tests can check. readPdfPage reads the -bbox-layout output of the first page with regular
 * expressions. It takes the page size, builds each line's text and box from its words, then sorts
 * the lines by baseline and joins pieces that share one. Every tool call goes through run, so a
 * tool that fails or hangs gives empty text, which makes an empty page or an image count of 0.
 */
#include "pdftext.h"

#include <QProcess>
#include <QRegularExpression>

#include <algorithm>

namespace parlowen::test {

namespace {

// Waits at most 30 seconds. A program that cannot start, times out or exits non-zero yields an
// empty string, and stderr is never read.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// &amp; is replaced last, so "&amp;lt;" becomes "&lt;" and not "<": an escaped ampersand is never
// decoded twice.
QString unescape(QString text) {
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&apos;"), QLatin1String("'"));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

} // namespace

PdfPage readPdfPage(const QString& file) {
    PdfPage page;
    const QString html =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox-layout"), QStringLiteral("-f"), QStringLiteral("1"),
                                          QStringLiteral("-l"), QStringLiteral("1"), file, QStringLiteral("-")});
    // Only the first page element is read. Without it, for example on empty tool output, the page
    // keeps width 0 and no lines.
    const QRegularExpression pageRe(QString::fromLatin1(R"re(<page width="([\d.]+)" height="([\d.]+)")re"));
    const auto pageMatch = pageRe.match(html);
    if (!pageMatch.hasMatch())
        return page;
    page.width = pageMatch.captured(1).toDouble();
    page.height = pageMatch.captured(2).toDouble();
    const QRegularExpression lineRe(
        QString::fromLatin1(
            R"re(<line xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</line>)re"),
        QRegularExpression::DotMatchesEverythingOption);
    // The box of a line is taken from its words: pdftotext misreports a line's left edge when it starts at 0.
    const QRegularExpression wordRe(QString::fromLatin1(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>)re"));
    for (auto it = lineRe.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        PdfLine line;
        QStringList words;
        // Words are searched only inside this line's captured body, so each word belongs to
        // exactly one line.
        for (auto w = wordRe.globalMatch(m.captured(5)); w.hasNext();) {
            const auto word = w.next();
            const double x0 = word.captured(1).toDouble(), y0 = word.captured(2).toDouble();
            const double x1 = word.captured(3).toDouble(), y1 = word.captured(4).toDouble();
            // The first word sets the box and each later word can only widen it.
            if (words.isEmpty()) {
                line.xMin = x0;
                line.yMin = y0;
                line.xMax = x1;
                line.yMax = y1;
            } else {
                line.xMin = std::min(line.xMin, x0);
                line.yMin = std::min(line.yMin, y0);
                line.xMax = std::max(line.xMax, x1);
                line.yMax = std::max(line.yMax, y1);
            }
            words << unescape(word.captured(5));
        }
        // A line without words is dropped, so no line keeps a zero box.
        if (words.isEmpty())
            continue;
        line.text = words.join(QLatin1Char(' '));
        page.lines << line;
    }
    // pdftotext may cut one printed line into blocks of its own: lines on the same baseline are one line.
    std::stable_sort(page.lines.begin(), page.lines.end(), [](const PdfLine& a, const PdfLine& b) {
        // Bottoms less than 0.5 points apart count as one row and sort left to right. For example,
        // yMax 100.2 at x 300 and yMax 100.5 at x 20 give the piece at x 20 first.
        return qAbs(a.yMax - b.yMax) < 0.5 ? a.xMin < b.xMin : a.yMax < b.yMax;
    });
    QList<PdfLine> merged;
    for (const PdfLine& line : page.lines) {
        // Only yMax is left as it is, so every later piece is compared with the bottom of the
        // row's first piece.
        if (!merged.isEmpty() && qAbs(merged.last().yMax - line.yMax) < 0.5) {
            PdfLine& last = merged.last();
            last.text += QLatin1Char(' ') + line.text;
            last.xMin = std::min(last.xMin, line.xMin);
            last.xMax = std::max(last.xMax, line.xMax);
            last.yMin = std::min(last.yMin, line.yMin);
            continue;
        }
        merged << line;
    }
    page.lines = merged;
    return page;
}

QString pdfLayoutText(const QString& file) {
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
}

int pdfImageCount(const QString& file) {
    const QString list = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
    const QStringList lines = list.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Failed output splits into no lines, and max keeps the count at 0 instead of -2.
    return std::max(0, static_cast<int>(lines.size()) - 2); // two header lines
}

} // namespace parlowen::test
