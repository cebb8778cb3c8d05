/*
 * Turns a voice template and a call into a sequence of clip files handed to a Sound. playTemplate
 * sets m_language from the template's first word, picks the number format and walks the remaining
 * words. Token and counter words go through sayText, which spells the non-digits and speaks the
 * digits through addNumberClips. Every clip name must pass isClipName and is resolved by clipPath
 * under home/vs/<language>/. m_language persists between calls, so later playClip calls use
 * whatever the last template or setLanguage set.
 */
#include "voice/announcer.h"

#include "core/settings.h"
#include "core/sound.h"
#include "core/station.h"

#include <QDir>
#include <QFileInfo>

namespace parlowen {

namespace {

bool isDigit(QStringView c) {
    return c.size() == 1 && c.at(0) >= QLatin1Char('0') && c.at(0) <= QLatin1Char('9');
}

// The characters of a text one by one, a character outside the basic plane kept whole.
QStringList charactersOf(const QString& text) {
    QStringList characters;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate followed by another unit takes two units, so an emoji is one entry; a
        // high surrogate at the very end stays alone.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        characters << text.mid(i, length);
        i += length - 1;
    }
    return characters;
}

// Also true for an empty view; it keeps a leading group of zeros from adding a scale word.
bool allZero(QStringView digits) {
    for (QChar c : digits) {
        if (c != QLatin1Char('0'))
            return false;
    }
    return true;
}

// The scale words after the leading group of a number of 5 to 15 digits, with the length of the rest.
struct Scale {
    int restLength;
    const char* clip;
};

// Maps the whole length to its scale: 7 digits gives million with 6 after, leaving a head of 1.
// Lengths up to 4 need no scale, and lengths above 15 have none.
std::optional<Scale> scaleOf(qsizetype length) {
    if (length >= 5 && length <= 6)
        return Scale{3, "thousand"};
    if (length >= 7 && length <= 9)
        return Scale{6, "million"};
    if (length >= 10 && length <= 12)
        return Scale{9, "billion"};
    if (length >= 13 && length <= 15)
        return Scale{12, "trillion"};
    return std::nullopt;
}

// Appends clips recursively by splitting off the top digit or group, and zero digits stay silent,
// so "0" and "00" add nothing. Tracing "1234567" in First: "1" and million, then 2, 00, 30, 4 and
// thousand, then 5, 00, 60, 7.
void addNumberClips(QStringView d, Announcer::NumberFormat format, QStringList& clips) {
    const qsizetype length = d.size();
    if (length == 0 || length > 15)
        return;
    if (length == 1) {
        if (d.at(0) != QLatin1Char('0'))
            clips << d.toString();
        return;
    }
    if (length == 2) {
        const QChar first = d.at(0);
        if (first == QLatin1Char('0')) {
            addNumberClips(d.mid(1), format, clips);
        } else if (format == Announcer::NumberFormat::Second || first == QLatin1Char('1')) {
            clips << d.toString();
        } else {
            clips << QString(first) + QLatin1Char('0');
            addNumberClips(d.mid(1), format, clips);
        }
        return;
    }
    if (length == 3 || length == 4) {
        if (d.at(0) != QLatin1Char('0')) {
            addNumberClips(d.left(1), format, clips);
            // The clip after the leading digit of a three- or four-digit number: 2015 gives 2,
            // 000, then "015" gives 15.
            clips << (length == 3 ? QStringLiteral("00") : QStringLiteral("000"));
        }
        addNumberClips(d.mid(1), format, clips);
        return;
    }
    // Only lengths 5 to 15 reach this point, so scaleOf always has a value.
    const Scale scale = *scaleOf(length);
    const QStringView head = d.left(length - scale.restLength);
    if (!allZero(head)) {
        addNumberClips(head, format, clips);
        clips << QString::fromLatin1(scale.clip);
    }
    addNumberClips(d.right(scale.restLength), format, clips);
}

// The entry of a folder whose name matches without regard to case, or the name itself when none does.
QString entryIn(const QString& folder, const QString& name) {
    // The exact name wins; otherwise the first case-insensitive match is used. If nothing matches,
    // the name stays unchanged and the path points at a missing file.
    if (name.isEmpty() || QFileInfo::exists(folder + QLatin1Char('/') + name))
        return name;
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return name;
}

} // namespace

bool Announcer::isClipName(const QString& name) {
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1String(".."));
}

Status Announcer::checkTemplate(const QString& voiceTemplate) {
    for (const QString& word : voiceTemplate.split(QLatin1Char('|'))) {
        if (!isClipName(word))
            return Status::failure(
                QStringLiteral("The voice template word \"%1\" is not a clip name: clip names hold no "
                               "\"/\", \"\\\" or \"..\"")
                    .arg(word));
    }
    return {};
}

Announcer::Announcer(QString home, Settings& settings, Sound& sound)
    : m_home(std::move(home))
    , m_settings(settings)
    , m_sound(sound) {}

Announcer::Announcer(Station& station)
    : Announcer(station.home(), station.settings(), station.sound()) {}

Announcer::CallTexts Announcer::normalise(const QString& token, const QString& counter) {
    const QString room = QStringLiteral("room");
    const QString counterWord = QStringLiteral("counter");
    CallTexts call{token, counter};
    // The token loses these words only in exactly this case, while the counter matches them in any
    // case: "Room 3" becomes "3" and "Counter B" becomes "b".
    call.token.remove(room, Qt::CaseSensitive);
    call.token.remove(counterWord, Qt::CaseSensitive);
    if (call.counter.toLower().contains(room))
        call.counter = call.counter.toLower().remove(room);
    if (call.counter.toLower().contains(counterWord))
        call.counter = call.counter.toLower().remove(counterWord);
    call.counter.remove(QLatin1Char(' '));
    return call;
}

void Announcer::speekNo(const QString& token, const QString& counter) {
    const CallTexts call = normalise(token, counter);
    const QString first = m_settings.get(keys::VoiceFormat1);
    if (!first.isEmpty())
        speak(first, call.token, call.counter);
    const QString second = m_settings.get(keys::VoiceFormat2);
    if (!second.isEmpty())
        speak(second, call.token, call.counter);
}

void Announcer::speak(const QString& voiceTemplate, const QString& token, const QString& counter,
                      std::optional<NumberFormat> forced) {
    playTemplate(voiceTemplate, token, counter, forced, false);
}

void Announcer::testTemplate(const QString& voiceTemplate, NumberFormat format) {
    playTemplate(voiceTemplate, QString(), QString(), format, true);
}

void Announcer::playTemplate(const QString& voiceTemplate, const QString& token, const QString& counter,
                             std::optional<NumberFormat> forced, bool sample) {
    // A refused template plays nothing, not even the clips before its bad word.
    if (voiceTemplate.isEmpty() || !checkTemplate(voiceTemplate))
        return;
    const QStringList words = voiceTemplate.split(QLatin1Char('|'));
    m_language = words.at(0);
    // A forced format overrides the language word; otherwise only "english" selects First.
    const NumberFormat format =
        forced.value_or(m_language == firstFormatLanguage() ? NumberFormat::First : NumberFormat::Second);
    const QString sampleNumber = QStringLiteral("12");
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString& word = words.at(i);
        if (word == QLatin1String("*"))
            sayText(sample ? sampleNumber : token, format);
        else if (word == QLatin1String("#"))
            sayText(sample ? sampleNumber : counter, format);
        else
            playClip(word);
    }
}

QString Announcer::clipPath(const QString& name) const {
    QString file = name;
    // A name that already has any suffix is used as is; spelled characters arrive with .wav
    // already added.
    if (QFileInfo(name).suffix().isEmpty())
        file += QStringLiteral(".wav");
    // Plain joining keeps every clip inside the language folder, whatever characters a token holds.
    const QString voices = m_home + QStringLiteral("/vs");
    const QString folder = voices + QLatin1Char('/') + entryIn(voices, m_language);
    return folder + QLatin1Char('/') + entryIn(folder, file);
}

// The language is checked too, because setLanguage accepts any text.
void Announcer::playClip(const QString& name) {
    // A spelled character such as "/" names no clip: nothing outside the language folder is ever played.
    if (isClipName(name) && isClipName(m_language))
        m_sound.play(clipPath(name));
}

void Announcer::spellText(const QString& text) {
    for (const QString& character : charactersOf(text))
        playClip(character.toLower() + QStringLiteral(".wav"));
}

void Announcer::sayNumber(const QString& text) {
    sayText(text, NumberFormat::First);
}

void Announcer::sayNumber2(const QString& text) {
    sayText(text, NumberFormat::Second);
}

// All digits are joined into one number and spoken after every other character, wherever they
// stand: "B2C3" plays b, c, then 20 and 3 in First.
void Announcer::sayText(const QString& text, NumberFormat format) {
    QString digits;
    QString others;
    for (const QString& character : charactersOf(text))
        (isDigit(character) ? digits : others) += character;
    spellText(others);
    for (const QString& clip : numberClips(digits, format))
        playClip(clip + QStringLiteral(".wav"));
}

QStringList Announcer::numberClips(const QString& digits, NumberFormat format) {
    QStringList clips;
    addNumberClips(digits, format, clips);
    return clips;
}

} // namespace parlowen
