/*
 * Helpers that let ticket tests inspect printed output. PDF output is measured and drawn with the
 * poppler tools pdfinfo and pdftoppm, and QR codes are read back with zbarimg, each through a
 * child process with a 30-second limit. Raw printer bytes are split by readEscPos into text lines
 * that carry the print mode in force when each ended, raster pictures rebuilt as images, and the
 * ordered list of commands.
 */
#include "printcheck.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace parlowen::test {

namespace {

// Standard output is returned even when the program failed or timed out; only ok, when given,
// tells success, which is a normal exit with code 0 within 30 seconds.
QByteArray run(const QString& program, const QStringList& arguments, bool* ok = nullptr) {
    QProcess process;
    process.start(program, arguments);
    const bool done = process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit;
    if (ok)
        *ok = done && process.exitCode() == 0;
    return process.readAllStandardOutput();
}

} // namespace

// Matches pdfinfo's "Page size: 164 x 567 pts" line and returns 164×567; with no match it returns
// an empty size.
QSizeF pdfPageSize(const QString& file) {
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {file}));
    static const QRegularExpression size(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    const auto m = size.match(info);
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

QImage renderPdf(const QString& file, int dpi) {
    QTemporaryDir dir;
    const QString stem = QDir(dir.path()).filePath(QStringLiteral("page"));
    bool ok = false;
    // -singlefile makes pdftoppm write stem.png for the first page only, with no page number in
    // the name; the image is loaded before the temporary folder is removed.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), QStringLiteral("-singlefile"), file, stem},
        &ok);
    return ok ? QImage(stem + QStringLiteral(".png")) : QImage();
}

bool haveZbar() {
    return !QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty();
}

QString decodeQr(const QImage& picture) {
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("code.png"));
    if (!picture.save(file))
        return {};
    // --raw prints only the decoded text, -q drops the summary line, and -Sbinary keeps the bytes
    // undecoded; trimming removes the final newline.
    return QString::fromUtf8(run(QStringLiteral("zbarimg"),
                                 {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), file}))
        .trimmed();
}

// A pixel matches when each channel differs by less than 40: for red (255,0,0), (220,30,10)
// matches but (200,0,0) does not, since 255−200 = 55.
bool hasColour(const QImage& picture, QColor colour) {
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) < 40 && qAbs(c.green() - colour.green()) < 40 &&
                qAbs(c.blue() - colour.blue()) < 40)
                return true;
        }
    return false;
}

EscPosRead readEscPos(const QByteArray& b) {
    EscPosRead read;
    bool doubleSize = false;
    bool bold = false;
    bool small = false;
    QByteArray text;
    // need(n) checks that n bytes remain from i; when they don't, it marks the read incomplete and
    // the caller stops the whole loop.
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(b.at(i)); };
    qsizetype i = 0;
    const auto need = [&](qsizetype n) {
        if (i + n > b.size()) {
            read.complete = false;
            return false;
        }
        return true;
    };
    while (i < b.size()) {
        const unsigned char c = at(i);
        if (c == 0x1b) {
            if (!need(2))
                break;
            const unsigned char op = at(i + 1);
            // ESC @ and ESC 2 take no parameter; every other ESC command is read as one parameter
            // byte, so an unknown one is still skipped but marks the read incomplete.
            const qsizetype len = op == '@' || op == '2' ? 2 : 3;
            if (!need(len))
                break;
            if (op == 'E')
                bold = at(i + 2) != 0;
            else if (op == 'M')
                small = at(i + 2) == 1;
            else if (op != '@' && op != '2' && op != 't' && op != 'a' && op != 'd')
                read.complete = false;
            read.commands << b.mid(i, len);
            i += len;
        } else if (c == 0x1d) {
            if (!need(2))
                break;
            const unsigned char op = at(i + 1);
            if (op == '!') {
                if (!need(3))
                    break;
                // Only the value 0x11 counts as double size; any other GS ! value turns it off for
                // the lines that follow.
                doubleSize = at(i + 2) == 0x11;
                read.commands << b.mid(i, 3);
                i += 3;
            } else if (op == 'V') {
                if (!need(3))
                    break;
                // A cut mode of 65 or more carries one more byte after the mode, so the command is
                // 4 bytes long instead of 3.
                const qsizetype len = at(i + 2) >= 65 ? 4 : 3;
                if (!need(len))
                    break;
                read.commands << b.mid(i, len);
                i += len;
            } else if (op == 'v') {
                if (!need(8))
                    break;
                // Width in bytes and height in rows are little-endian pairs: bytes 2 and 3 with
                // header bytes 8 and 9 give a 16×3 picture made from the 6 data bytes that follow.
                const int bytesPerRow = at(i + 4) | (at(i + 5) << 8);
                const int rows = at(i + 6) | (at(i + 7) << 8);
                if (!need(8 + static_cast<qsizetype>(bytesPerRow) * rows))
                    break;
                QImage picture(bytesPerRow * 8, rows, QImage::Format_RGB32);
                picture.fill(Qt::white);
                for (int y = 0; y < rows; ++y)
                    for (int x = 0; x < bytesPerRow * 8; ++x)
                        if (at(i + 8 + y * bytesPerRow + x / 8) & (0x80 >> (x % 8)))
                            picture.setPixel(x, y, qRgb(0, 0, 0));
                read.pictures << picture;
                // Only the 8-byte header goes into commands; the picture data is kept in pictures
                // instead.
                read.commands << b.mid(i, 8);
                i += 8 + static_cast<qsizetype>(bytesPerRow) * rows;
            } else {
                // An unknown GS command skips just the 0x1d byte, so its following bytes are read
                // again as text or commands.
                read.complete = false;
                ++i;
            }
        } else if (c == '\n') {
            // A line takes the size, bold and font settings in force when its newline arrives, and
            // is also entered in commands as "T:" plus its text.
            read.lines << EscPosLine{text, doubleSize, bold, small};
            read.commands << "T:" + text;
            text.clear();
            ++i;
        } else {
            text += static_cast<char>(c);
            ++i;
        }
    }
    // Text after the last newline still becomes a line, but it is not entered in commands.
    if (!text.isEmpty())
        read.lines << EscPosLine{text, doubleSize, bold, small};
    return read;
}

} // namespace parlowen::test
