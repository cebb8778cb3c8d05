/*
 * Reads a WAV file's RIFF header to find its format and length. read passes at most the first 64
 * KiB and the file size to parse. parse walks the chunks from offset 12 and keeps the fields of
 * the fmt chunk. On reaching the data chunk it computes the duration, setting valid only for PCM,
 * floating point or extensible formats with a positive byte rate.
 */
#include "voice/wavinfo.h"

#include <QFile>
#include <QtEndian>

namespace parlowen {

namespace {

// The chunks before the sound data (format, lists, facts) are small; this much of a file holds them.
constexpr qint64 headerLimit = 64 * 1024;

// Reads a little-endian field at a byte offset; the callers check the bounds before reading.
quint32 u32(const QByteArray& b, qint64 at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}

quint16 u16(const QByteArray& b, qint64 at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}

} // namespace

WavInfo WavInfo::read(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return parse(f.read(headerLimit), f.size());
}

WavInfo WavInfo::parse(const QByteArray& header, qint64 fileSize) {
    WavInfo info;
    if (header.size() < 12 || !header.startsWith("RIFF") || header.mid(8, 4) != "WAVE")
        return info;
    bool haveFormat = false;
    qint64 at = 12;
    while (at + 8 <= header.size()) {
        const QByteArray id = header.mid(at, 4);
        const qint64 size = u32(header, at + 4);
        const qint64 body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > header.size())
                return info;
            info.format = u16(header, body);
            info.channels = u16(header, body + 2);
            info.sampleRate = static_cast<int>(u32(header, body + 4));
            info.bitsPerSample = u16(header, body + 14);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat)
                return info;
            // A header written while recording may claim more than the file holds.
            info.dataBytes = qMin(size, qMax<qint64>(0, fileSize - body));
            const bool knownFormat = info.format == 1 || info.format == 3 || info.format == 0xFFFE;
            const qint64 bytesPerSecond =
                static_cast<qint64>(info.sampleRate) * info.channels * ((info.bitsPerSample + 7) / 8);
            if (!knownFormat || info.channels <= 0 || info.sampleRate <= 0 || bytesPerSecond <= 0)
                return info;
            // Example: 44100 Hz, 2 channels and 16 bits give 176400 bytes per second, so 352800
            // data bytes last 2000 ms.
            info.durationMs = info.dataBytes * 1000 / bytesPerSecond;
            info.valid = true;
            return info;
        }
        // Chunk bodies are padded to an even length, so an odd size skips one extra byte.
        at = body + size + (size & 1);
    }
    return info;
}

} // namespace parlowen
