#pragma once

#include "core/result.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace parlowen {

class Settings;
class Sound;
class Station;

// Announces calls aloud from recorded clips. A voice template is a text of words separated by "|": word 0
// names the language (the clip folder vs/<language>/ of the program folder), "*" stands for the token text,
// "#" for the counter text, and every other word is a clip played as it stands. Numbers are spoken by one of
// two formats: the first builds 21 from "20" + "1" (English), the second has one clip for each number from 10
// to 99. Playback is synchronous: every operation returns when its last clip has ended.
class Announcer final {
    Q_DISABLE_COPY_MOVE(Announcer)

public:
    enum class NumberFormat { First, Second };

    // home: the program folder holding vs/; settings: where the station keeps its two templates.
    Announcer(QString home, Settings& settings, Sound& sound);
    // The station's program folder, settings store and sound.
    explicit Announcer(Station& station);

    // The template language that selects the first number format; any other word selects the second.
    static QString firstFormatLanguage() { return QStringLiteral("english"); }

    // A call as announced: "room" and "counter" leave the token text; the counter text loses them (lower-cased
    // when it held one) and every space.
    struct CallTexts {
        QString token;
        QString counter;
    };
    static CallTexts normalise(const QString& token, const QString& counter);

    // Announces a call: normalises both texts, then speaks the first and the second stored template, each
    // when it is set.
    void speekNo(const QString& token, const QString& counter);
    // Plays one template for a call. The language word decides the number format unless one is forced.
    void speak(const QString& voiceTemplate, const QString& token, const QString& counter,
               std::optional<NumberFormat> forced = std::nullopt);
    // Plays a template with the sample number "12" for both the token and the counter, in the given format.
    void testTemplate(const QString& voiceTemplate, NumberFormat format);

    // Plays the clip of that name from the current language folder (".wav" added to a name without one).
    void playClip(const QString& name);
    // Plays, for each character in order, the clip named by the character in lower case.
    void spellText(const QString& text);
    // Speaks a token or counter text: its other characters spelled first, then its digits as one number.
    void sayNumber(const QString& text);
    void sayNumber2(const QString& text);

    // The language of the template being played; it decides the folder of every clip.
    const QString& language() const { return m_language; }
    void setLanguage(const QString& language) { m_language = language; }

    // The file a clip name stands for in the current language folder. Where that exact file is absent but
    // the folder or file exists under another case, that one is taken, so a template typed "English" finds
    // the clips of "english" as it would on a case-blind file system.
    QString clipPath(const QString& name) const;

    // Clip words and the language word are names inside the clip folder, never paths: a template with "/",
    // "\\" or ".." in a word is refused with a sentence naming the word, and none of its clips is played.
    static Status checkTemplate(const QString& voiceTemplate);
    static bool isClipName(const QString& name);

    // The clip names (without ".wav") a digit string is spoken with; empty for 0 or more than 15 digits.
    static QStringList numberClips(const QString& digits, NumberFormat format);

private:
    void sayText(const QString& text, NumberFormat format);
    void playTemplate(const QString& voiceTemplate, const QString& token, const QString& counter,
                      std::optional<NumberFormat> forced, bool sample);

    QString m_home;
    Settings& m_settings;
    Sound& m_sound;
    QString m_language;
};

} // namespace parlowen
