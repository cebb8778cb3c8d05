#pragma once

#include <QString>

namespace parlowen {

// What the header of a WAV file says about its sound: enough to tell whether a clip can be played and how
// long it lasts, so a synchronous player can bound its wait even where the audio system never reports the end.
struct WavInfo {
    bool valid = false;
    int format = 0; // 1 PCM, 3 floating point, 0xFFFE extensible
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    qint64 dataBytes = 0;
    qint64 durationMs = 0;

    // Reads the RIFF header and chunks of a file; invalid for a missing, short or non-WAV file and for
    // encodings other than PCM and floating point.
    static WavInfo read(const QString& file);
    static WavInfo parse(const QByteArray& header, qint64 fileSize);
};

} // namespace parlowen
