/*
 * Turns a ticket into one growing buffer of ESC/POS bytes. The constructor writes the printer's
 * setup, text lines and pictures append their commands while moving the vertical position down in
 * twips, and endDocument adds the cut and hands the whole buffer to the delivery function once.
 * Sizes convert between twips and the 203-dpi dots, at about 7.09 twips per dot. Font commands are
 * resent only when the size, small-font or bold state differs from the last one sent. Text becomes
 * code page 1252 bytes before it enters the buffer.
 */
#include "core/escpos.h"

#include <QHash>
#include <QStringList>

#include <cmath>

namespace parlowen {

namespace {

constexpr char ESC = 0x1b;
constexpr char GS = 0x1d;
constexpr char LF = 0x0a;

QByteArray command(std::initializer_list<int> bytes) {
    QByteArray out;
    for (int b : bytes)
        out.append(static_cast<char>(b));
    return out;
}

double twipsPerDot() {
    return 1440.0 / EscPosPrintDevice::DotsPerInch;
}

// Rounds to the nearest dot; for example, 1440 twips (one inch) gives 203 dots.
int dotsOf(int twips) {
    return static_cast<int>(std::lround(twips / twipsPerDot()));
}

} // namespace

// Surrounding blanks are ignored, so " partial" and "p" give Partial, while an empty text gives
// Full.
PaperCut paperCutOf(const QString& setting) {
    return setting.trimmed().startsWith(QLatin1Char('P'), Qt::CaseInsensitive) ? PaperCut::Partial : PaperCut::Full;
}

EscPosPrintDevice::EscPosPrintDevice(const TicketPaper& paper, PaperCut cut, Delivery delivery)
    : m_dots(dotsAcross(paper))
    , m_cut(cut)
    , m_delivery(std::move(delivery)) {
    m_out += command({ESC, '@'});     // initialise
    m_out += command({ESC, 't', 16}); // code page 1252
    m_out += command({ESC, '2'});     // default line spacing
}

// Paper that is not a roll, and rolls of 70 mm or more, get the 576-dot width.
int EscPosPrintDevice::dotsAcross(const TicketPaper& paper) {
    // The print head is narrower than the roll: 48 mm of a 58 mm roll, 72 mm of an 80 mm one.
    if (paper.isRoll() && paper.widthMm() < 70)
        return 384;
    return 576;
}

// 384 dots come to lround(2723.9) = 2724 twips, and 576 dots to 4086.
int EscPosPrintDevice::printableWidth() const {
    return static_cast<int>(std::lround(m_dots * twipsPerDot()));
}

double EscPosPrintDevice::characterTwips() const {
    return (isSmall() ? SmallCharacterDots : CharacterDots) * twipsPerDot() * (isDouble() ? 2 : 1);
}

// Counts encoded bytes, so dropped control characters take no room; the widest line of a
// multi-line text sets the width.
int EscPosPrintDevice::textWidth(const QString& text) const {
    qsizetype widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, encode(line).size());
    return static_cast<int>(std::lround(widest * characterTwips()));
}

int EscPosPrintDevice::lineHeight() const {
    // One sixth of an inch per line, twice that in double height.
    return isDouble() ? 480 : 240;
}

void EscPosPrintDevice::selectFont() {
    // Only the low byte reaches the printer (0x11 is double width and height). The bold and small
    // bits sit above it only so that a change of either is noticed.
    const int mode = (isDouble() ? 0x11 : 0x00) | (m_font.bold() ? 0x100 : 0) | (isSmall() ? 0x200 : 0);
    if (mode == m_mode)
        return;
    m_mode = mode;
    m_out += command({ESC, 'M', isSmall() ? 1 : 0});
    m_out += command({GS, '!', mode & 0xff});
    m_out += command({ESC, 'E', m_font.bold() ? 1 : 0});
}

void EscPosPrintDevice::printLine(const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray bytes = encode(lines.at(i));
        if (!bytes.isEmpty()) {
            selectFont();
            // Only the first line starts at the current position and later lines start at the left
            // edge. With m_x at 850 twips in font A (about 85.1 twips per character), 850 / 85.1
            // rounds to 10 blanks.
            const int indent = i == 0 ? m_x : 0;
            const int blanks = std::max(0, static_cast<int>(std::lround(indent / characterTwips())));
            m_out += QByteArray(blanks, ' ');
            m_out += bytes;
        }
        // An empty line still feeds and moves down one line height, so blank lines keep their
        // space.
        m_out += LF;
        m_y += lineHeight();
    }
    m_x = 0;
}

QByteArray EscPosPrintDevice::encode(const QString& text) {
    static const QHash<char16_t, char> cp1252 = {
        {u'€', '\x80'}, {u'‚', '\x82'}, {u'ƒ', '\x83'}, {u'„', '\x84'}, {u'…', '\x85'}, {u'†', '\x86'}, {u'‡', '\x87'},
        {u'ˆ', '\x88'}, {u'‰', '\x89'}, {u'Š', '\x8a'}, {u'‹', '\x8b'}, {u'Œ', '\x8c'}, {u'Ž', '\x8e'}, {u'‘', '\x91'},
        {u'’', '\x92'}, {u'“', '\x93'}, {u'”', '\x94'}, {u'•', '\x95'}, {u'–', '\x96'}, {u'—', '\x97'}, {u'˜', '\x98'},
        {u'™', '\x99'}, {u'š', '\x9a'}, {u'›', '\x9b'}, {u'œ', '\x9c'}, {u'ž', '\x9e'}, {u'Ÿ', '\x9f'}};
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0))
            continue; // control characters would be commands to the printer
        // Characters from 0xa0 to 0xff have the same byte in code page 1252, so they pass
        // unchanged.
        if (c < 0x80 || (c >= 0xa0 && c <= 0xff)) {
            out += static_cast<char>(c);
        } else if (const auto it = cp1252.constFind(c); it != cp1252.constEnd()) {
            out += *it;
        } else {
            // Both halves of a surrogate pair are consumed together; a lone surrogate still gives
            // one '?'.
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i; // one character, one question mark
            out += '?';
        }
    }
    return out;
}

QByteArray EscPosPrintDevice::raster(const QImage& picture, int widthDots) {
    widthDots = std::max(8, widthDots);
    // The height keeps the aspect ratio: a 100 x 50 picture at 200 dots becomes 200 x 100. A
    // zero-width picture is treated as width 1, and the height is never below 1.
    const int height = std::max(1, static_cast<int>(std::lround(static_cast<double>(picture.height()) * widthDots /
                                                                std::max(1, picture.width()))));
    // Pictures far smaller than their place (a code of one pixel per module) are enlarged without blurring.
    const bool blocky = picture.width() * 2 <= widthDots;
    const QImage scaled = picture.convertToFormat(QImage::Format_ARGB32)
                              .scaled(widthDots, height, Qt::IgnoreAspectRatio,
                                      blocky ? Qt::FastTransformation : Qt::SmoothTransformation);
    // Rows are padded to whole bytes: 384 dots need 48 bytes and 100 dots need 13.
    const int bytesPerRow = (widthDots + 7) / 8;
    // Grey levels dithered to black and white; a black-and-white picture stays exactly as it is.
    QList<float> grey(static_cast<qsizetype>(widthDots) * height);
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
        for (int x = 0; x < widthDots; ++x) {
            const QRgb p = line[x];
            const float alpha = qAlpha(p) / 255.0f;
            // Blends each pixel over white by its alpha, so transparent areas print blank.
            grey[y * widthDots + x] = qGray(p) * alpha + 255.0f * (1 - alpha);
        }
    }
    QByteArray data(static_cast<qsizetype>(bytesPerRow) * height, '\0');
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < widthDots; ++x) {
            const float old = grey[y * widthDots + x];
            // Floyd-Steinberg dithering: the threshold is 128, and the error goes to the unvisited
            // neighbours in 7, 3, 5 and 1 sixteenths. Pure 0 and 255 carry no error, which keeps
            // black-and-white pictures exact.
            const bool black = old < 128;
            const float error = old - (black ? 0 : 255);
            if (black)
                data[y * bytesPerRow + x / 8] = static_cast<char>(data[y * bytesPerRow + x / 8] | (0x80 >> (x % 8)));
            // Neighbours beyond the left, right or bottom edge are skipped, and their share of the
            // error is lost.
            auto spread = [&](int dx, int dy, float share) {
                const int nx = x + dx, ny = y + dy;
                if (nx >= 0 && nx < widthDots && ny < height)
                    grey[ny * widthDots + nx] += error * share;
            };
            spread(1, 0, 7 / 16.0f);
            spread(-1, 1, 3 / 16.0f);
            spread(0, 1, 5 / 16.0f);
            spread(1, 1, 1 / 16.0f);
        }
    }
    QByteArray out = command({GS, 'v', '0', 0, bytesPerRow & 0xff, bytesPerRow >> 8, height & 0xff, height >> 8});
    out += data;
    return out;
}

void EscPosPrintDevice::emitPicture(const QImage& picture, int widthDots, const QRect& twips) {
    m_out += command({ESC, 'a', 1}); // centred on the paper
    m_out += raster(picture, std::min(widthDots, m_dots));
    m_out += command({ESC, 'a', 0});
    // The position only moves down to the bottom of the picture's box, never back up.
    m_y = std::max(m_y, twips.y() + twips.height());
}

void EscPosPrintDevice::drawPicture(const QImage& picture, const QRect& twips) {
    if (picture.isNull())
        return;
    emitPicture(picture, dotsOf(twips.width()), twips);
}

void EscPosPrintDevice::drawQrCode(const QrCode& code, const QRect& twips) {
    // Whole dots per module, so that every module prints the same size.
    const int modules = code.size() + 2 * QrCode::QuietZone;
    // For example, a code of 33 modules in all in a 2880-twip box gives 406 dots, capped at 384,
    // so 384 / 33 = 11 dots per module; a box that is too small still gets 1.
    const int perModule = std::max(1, std::min(dotsOf(twips.width()), m_dots) / modules);
    emitPicture(code.image(perModule), modules * perModule, twips);
}

bool EscPosPrintDevice::endDocument() {
    // The first result is kept, so a repeated call neither appends a second cut nor delivers
    // again.
    if (m_ended)
        return *m_ended;
    // Feed to the cutter, then cut: full (GS V 65) or partial (GS V 66).
    m_out += command({GS, 'V', m_cut == PaperCut::Full ? 65 : 66, 0});
    // Without a delivery function the document counts as printed, and the bytes stay available
    // through commands().
    const QString failed = m_delivery ? m_delivery(m_out) : QString();
    if (!failed.isEmpty())
        m_failure = failed;
    m_ended = failed.isEmpty();
    return *m_ended;
}

} // namespace parlowen
