/*
 * Tests the announcer, which turns a voice template, a token and a counter text into an ordered
 * list of clip files handed to a sound port. Each test builds a fresh Fixture with its own
 * temporary program folder, its own settings store and a RecordingSound that keeps every path it
 * is given. Expected clip names are expanded to full paths under vs/<language>/ with a .wav ending
 * and compared with what was played. The rows cover number spelling in two formats, whole calls,
 * templates stored in settings, the test-template button, clip path naming, language folder
 * lookup, rejection of path-like template words and normalisation of token and counter texts.
 */
#include "core/settings.h"
#include "core/sound.h"
#include "core/station.h"
#include "voice/announcer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace parlowen;
using Format = Announcer::NumberFormat;

namespace {

// Records the files it is asked to play, in order.
class RecordingSound final : public Sound {
public:
    // Appending instead of playing keeps the call order, so a test can compare the whole sequence
    // at once.
    void play(const QString& file) override { played << file; }
    QStringList played;
};

// A program folder and settings store of their own, with a recording sound.
struct Fixture {
    QTemporaryDir home;
    QTemporaryDir settingsDir;
    // Settings and the announcer are built from the temporary directories' paths. This only works
    // because C++ initialises members in declaration order and both directories are declared above
    // them.
    Settings settings{settingsDir.path()};
    RecordingSound sound;
    // Declared last so that the settings and the sound it is given already exist when it is
    // constructed.
    Announcer announcer{home.path(), settings, sound};

    // The files of the given clip names in a language folder, as the announcer names them.
    QStringList files(const QString& language, const QStringList& clips) const {
        // Always appends .wav, so files("english", {"20", "1"}) gives home/vs/english/20.wav and
        // home/vs/english/1.wav.
        QStringList out;
        for (const QString& clip : clips)
            out << home.path() + QStringLiteral("/vs/") + language + QLatin1Char('/') + clip + QStringLiteral(".wav");
        return out;
    }
};

// Splits a comma list and trims each piece. The text ", ding" gives {"", "ding"}, which the
// empty-word row relies on.
QStringList clips(const char* commaSeparated) {
    const QString text = QString::fromUtf8(commaSeparated);
    // QString::split on an empty text returns one empty entry, so without this return "" would
    // mean one clip named "" instead of no clips.
    if (text.isEmpty())
        return {};
    QStringList list = text.split(QLatin1Char(','));
    for (QString& c : list)
        c = c.trimmed();
    return list;
}

} // namespace

// Each slot with a _data companion is run once per row that the companion adds.
class TestAnnouncer : public QObject {
    Q_OBJECT

private slots:
    void numbers_data();
    void numbers();
    void calls_data();
    void calls();
    void storedTemplates_data();
    void storedTemplates();
    void testTemplateUsesTwelve_data();
    void testTemplateUsesTwelve();
    void clipNames_data();
    void clipNames();
    void languageFolderFoundWithoutRegardToCase();
    void pathWordsPlayNothing_data();
    void pathWordsPlayNothing();
    void normalise_data();
    void normalise();
};

// The first and second columns hold the clips expected from the First and Second number formats.
void TestAnnouncer::numbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");

    // The worked examples.
    QTest::newRow("5") << "5" << clips("5") << clips("5");
    QTest::newRow("15") << "15" << clips("15") << clips("15");
    // The First format says 21 as tens and then units; the Second format has a single clip for
    // each number up to 99.
    QTest::newRow("21") << "21" << clips("20, 1") << clips("21");
    QTest::newRow("40") << "40" << clips("40") << clips("40");
    QTest::newRow("07") << "07" << clips("7") << clips("7");
    // Hundreds are a digit followed by the "00" clip, so 105 is "1, 00, 5".
    QTest::newRow("100") << "100" << clips("1, 00") << clips("1, 00");
    QTest::newRow("105") << "105" << clips("1, 00, 5") << clips("1, 00, 5");
    QTest::newRow("110") << "110" << clips("1, 00, 10") << clips("1, 00, 10");
    QTest::newRow("1000") << "1000" << clips("1, 000") << clips("1, 000");
    QTest::newRow("1234") << "1234" << clips("1, 000, 2, 00, 30, 4") << clips("1, 000, 2, 00, 34");
    // A one-digit thousands part uses the "000" clip, as in 1234, while 12345 speaks its group
    // "12" followed by "thousand".
    QTest::newRow("12345") << "12345" << clips("12, thousand, 3, 00, 40, 5") << clips("12, thousand, 3, 00, 45");
    QTest::newRow("1000000") << "1000000" << clips("1, million") << clips("1, million");

    // Zero and empty say nothing; a digit string over 15 digits is not spoken.
    QTest::newRow("0") << "0" << QStringList() << QStringList();
    QTest::newRow("000") << "000" << QStringList() << QStringList();
    QTest::newRow("empty") << "" << QStringList() << QStringList();
    // Sixteen digits are too many and nothing is spoken, while the fifteen-digit row below is
    // still spoken in full.
    QTest::newRow("16 digits") << "1234567890123456" << QStringList() << QStringList();

    // Every scale, zero groups skipped, the leading group spoken by the same format.
    QTest::newRow("10") << "10" << clips("10") << clips("10");
    QTest::newRow("2005") << "2005" << clips("2, 000, 5") << clips("2, 000, 5");
    // Leading zeros are dropped, so "0099" reads as 99.
    QTest::newRow("0099") << "0099" << clips("90, 9") << clips("99");
    QTest::newRow("100000") << "100000" << clips("1, 00, thousand") << clips("1, 00, thousand");
    QTest::newRow("000021") << "000021" << clips("20, 1") << clips("21");
    QTest::newRow("98000000") << "98000000" << clips("90, 8, million") << clips("98, million");
    QTest::newRow("1000001") << "1000001" << clips("1, million, 1") << clips("1, million, 1");
    QTest::newRow("1001000") << "1001000" << clips("1, million, 1, thousand") << clips("1, million, 1, thousand");
    QTest::newRow("3000000000") << "3000000000" << clips("3, billion") << clips("3, billion");
    // Each group of three digits is spoken as hundreds, "00" and tens, followed by its scale word;
    // the last group has none.
    QTest::newRow("15 digits") << "123456789012345"
                               << clips("1, 00, 20, 3, trillion, 4, 00, 50, 6, billion, 7, 00, 80, 9, million, 12, "
                                        "thousand, 3, 00, 40, 5")
                               << clips("1, 00, 23, trillion, 4, 00, 56, billion, 7, 00, 89, million, 12, thousand, 3, "
                                        "00, 45");
}

void TestAnnouncer::numbers() {
    QFETCH(QString, text);
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);

    Fixture f;
    f.announcer.setLanguage(QStringLiteral("english"));
    f.announcer.sayNumber(text);
    QCOMPARE(f.sound.played, f.files(QStringLiteral("english"), first));

    // The fixture is reused and play only appends, so the First format's files must be cleared
    // before the second check.
    f.sound.played.clear();
    f.announcer.setLanguage(QStringLiteral("hindi"));
    f.announcer.sayNumber2(text);
    QCOMPARE(f.sound.played, f.files(QStringLiteral("hindi"), second));

    // The static numberClips must agree with both spoken results, so the played names and the
    // returned names follow the same rules.
    QCOMPARE(Announcer::numberClips(text, Format::First), first);
    QCOMPARE(Announcer::numberClips(text, Format::Second), second);
}

void TestAnnouncer::calls_data() {
    QTest::addColumn<QString>("voiceTemplate");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("expected");

    // Words are separated by "|". The first word picks the language and is not played, "*" stands
    // for the spelled token, "#" for the counter, and every other word is played as a clip name.
    const QString english = QStringLiteral("english|ding|token|*|please|roomno|#");
    // With this hindi template the numbers come out in the Second format, with 21 as a single
    // clip.
    const QString hindi = QStringLiteral("hindi|ding|token|*|please|roomno|#|go");
    QTest::newRow("A15 Room 3") << english << "A15"
                                << "Room 3"
                                << "english" << clips("ding, token, a, 15, please, roomno, 3");
    // Letters are spoken before digits, so "15A" sounds the same as "A15".
    QTest::newRow("15A spells the letter first") << english << "15A"
                                                 << "3"
                                                 << "english" << clips("ding, token, a, 15, please, roomno, 3");
    // The hyphen is a clip of its own, and the zero in front of 15 is dropped.
    QTest::newRow("N-015") << english << "N-015"
                           << "Room 1"
                           << "english" << clips("ding, token, n, -, 15, please, roomno, 1");
    QTest::newRow("Counter 12") << english << "A1"
                                << "Counter 12"
                                << "english" << clips("ding, token, a, 1, please, roomno, 12");
    // A counter without digits is spelled letter by letter in lower case.
    QTest::newRow("Cardiology spelled") << english << "B7"
                                        << "Cardiology"
                                        << "english"
                                        << clips("ding, token, b, 7, please, roomno, c, a, r, d, i, o, l, o, g, y");
    // Token "0" adds no clips, since zero says nothing.
    QTest::newRow("token 0") << english << "0"
                             << "2"
                             << "english" << clips("ding, token, please, roomno, 2");
    QTest::newRow("second format") << hindi << "A21"
                                   << "Room 34"
                                   << "hindi" << clips("ding, token, a, 21, please, roomno, 34, go");
    // Only the exact lower-case "english" gives the First format, as the next row shows; "English"
    // reads 21 as one clip.
    QTest::newRow("English with a capital E") << "English|*"
                                              << "21"
                                              << ""
                                              << "English" << clips("21");
    QTest::newRow("lower-case english") << "english|*"
                                        << "21"
                                        << ""
                                        << "english" << clips("20, 1");
    // The 17-digit run is over the 15-digit limit and is dropped, while the letter is still
    // spoken.
    QTest::newRow("long number still spelled") << english << "Z12345678901234567"
                                               << "3"
                                               << "english" << clips("ding, token, z, please, roomno, 3");
    // "Ü" is lower-cased to "ü", and the emoji is kept as a clip; both come before the digit.
    QTest::newRow("letters beyond ASCII") << "english|*"
                                          << "Ü7😀"
                                          << ""
                                          << "english" << clips("ü, 😀, 7");
    QTest::newRow("language only") << "english"
                                   << "A15"
                                   << "3"
                                   << "english" << QStringList();
    // The empty word between "||" still becomes a clip, named "".
    QTest::newRow("empty words are clips") << "english||ding"
                                           << ""
                                           << ""
                                           << "english" << clips(", ding");
}

void TestAnnouncer::calls() {
    QFETCH(QString, voiceTemplate);
    QFETCH(QString, token);
    QFETCH(QString, counter);
    QFETCH(QString, language);
    QFETCH(QStringList, expected);

    Fixture f;
    // Normalises the texts first, as a real call would, then speaks them. The check below shows
    // that speak sets the language to the template's first word, keeping its case.
    const Announcer::CallTexts call = Announcer::normalise(token, counter);
    f.announcer.speak(voiceTemplate, call.token, call.counter);
    QCOMPARE(f.sound.played, f.files(language, expected));
    QCOMPARE(f.announcer.language(), language);
}

// The two templates are stored under VoiceFormat1 and VoiceFormat2, and speekNo plays the first
// and then the second.
void TestAnnouncer::storedTemplates_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QStringList>("expected");

    const QString english = QStringLiteral("english|ding|token|*|please|roomno|#");
    const QString hindi = QStringLiteral("hindi|ding|token|*|please|roomno|#|go");
    // Played paths are absolute and lie under the fixture's temporary folder, so the expected
    // paths are written relative to it.
    auto relative = [](const char* language, const QStringList& names) {
        QStringList out;
        for (const QString& name : names)
            out << QStringLiteral("vs/") + QString::fromLatin1(language) + QLatin1Char('/') + name +
                       QStringLiteral(".wav");
        return out;
    };
    const QStringList inEnglish = relative("english", clips("ding, token, a, 20, 1, please, roomno, 3"));
    const QStringList inHindi = relative("hindi", clips("ding, token, a, 21, please, roomno, 3, go"));
    QTest::newRow("both") << english << hindi << inEnglish + inHindi;
    // A template that was never saved is skipped, and the other one still plays.
    QTest::newRow("only the second") << "" << hindi << inHindi;
    QTest::newRow("only the first") << english << "" << inEnglish;
    QTest::newRow("none") << ""
                          << "" << QStringList();
}

void TestAnnouncer::storedTemplates() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QStringList, expected);

    Fixture f;
    // Only non-empty templates are saved, so the empty columns test keys that were never written.
    if (!first.isEmpty())
        f.settings.save(keys::VoiceFormat1, first);
    if (!second.isEmpty())
        f.settings.save(keys::VoiceFormat2, second);
    f.announcer.speekNo(QStringLiteral("A21"), QStringLiteral("Room 3"));
    // Every path lies in this fixture's own folder; compare the parts below it.
    QStringList relative;
    for (const QString& file : f.sound.played)
        relative << QDir(f.home.path()).relativeFilePath(file);
    QCOMPARE(relative, expected);
}

void TestAnnouncer::testTemplateUsesTwelve_data() {
    QTest::addColumn<QString>("voiceTemplate");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("expected");

    // testTemplate uses 12 for both the token and the counter.
    QTest::newRow("first button") << "english|ding|token|*|please|roomno|#" << 1 << "english"
                                  << clips("ding, token, 12, please, roomno, 12");
    QTest::newRow("second button") << "hindi|ding|token|*|please|roomno|#|go" << 2 << "hindi"
                                   << clips("ding, token, 12, please, roomno, 12, go");
    // Twelve reads the same in both formats, and the clips still come from the folder named by the
    // template's language word.
    QTest::newRow("format follows the button") << "hindi|*" << 1 << "hindi" << clips("12");
    // An empty template plays nothing; the empty language only builds an empty expected list.
    QTest::newRow("empty template") << "" << 1 << "" << QStringList();
}

void TestAnnouncer::testTemplateUsesTwelve() {
    QFETCH(QString, voiceTemplate);
    QFETCH(int, format);
    QFETCH(QString, language);
    QFETCH(QStringList, expected);

    Fixture f;
    f.announcer.testTemplate(voiceTemplate, format == 1 ? Format::First : Format::Second);
    QCOMPARE(f.sound.played, f.files(language, expected));
}

void TestAnnouncer::clipNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");

    // clipPath adds .wav only when the name has no extension and keeps any other extension as it
    // is.
    QTest::newRow("no extension") << "ding"
                                  << "ding.wav";
    QTest::newRow("wav named") << "ding.wav"
                               << "ding.wav";
    QTest::newRow("other extension kept") << "chime.mp3"
                                          << "chime.mp3";
    QTest::newRow("hyphen") << "-.wav"
                            << "-.wav";
    // The name is appended to the folder path unchanged, so the expected path ends in
    // "english//.wav".
    QTest::newRow("slash stays in the folder") << "/.wav"
                                               << "/.wav";
}

void TestAnnouncer::clipNames() {
    QFETCH(QString, name);
    QFETCH(QString, file);

    Fixture f;
    f.announcer.setLanguage(QStringLiteral("english"));
    QCOMPARE(f.announcer.clipPath(name), f.home.path() + QStringLiteral("/vs/english/") + file);
}

void TestAnnouncer::languageFolderFoundWithoutRegardToCase() {
    Fixture f;
    QVERIFY(QDir(f.home.path()).mkpath(QStringLiteral("vs/english")));
    // On disk the file is "Ding.wav" while the template says "ding", so file names are also
    // matched without regard to case.
    for (const char* clip : {"21.wav", "Ding.wav"}) {
        QFile file(f.home.path() + QStringLiteral("/vs/english/") + QString::fromLatin1(clip));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The capital E still selects the second number format, and finds the clips of "english".
    f.announcer.speak(QStringLiteral("English|ding|*|please"), QStringLiteral("21"), QString());
    const QString folder = f.home.path() + QStringLiteral("/vs/english/");
    // No please.wav exists, so it is played under its template spelling in the found folder.
    QCOMPARE(f.sound.played, (QStringList{folder + "Ding.wav", folder + "21.wav", folder + "please.wav"}));
    QCOMPARE(f.announcer.language(), QStringLiteral("English"));

    // A folder without clips plays nothing audible: the sound port is handed files that do not exist.
    f.sound.played.clear();
    // No french folder exists, yet both clips, ding and the single clip for 12, are still handed
    // to the sound port.
    f.announcer.testTemplate(QStringLiteral("french|ding|*"), Format::Second);
    for (const QString& file : f.sound.played)
        QVERIFY(!QFile::exists(file));
    QCOMPARE(f.sound.played.size(), 2);
}

void TestAnnouncer::pathWordsPlayNothing_data() {
    QTest::addColumn<QString>("voiceTemplate");
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("played"); // clip names in the english folder
    // Every rejected template expects an empty list, so even its valid words, such as "ding", are
    // not played.
    QTest::newRow("parent folder word") << "english|ding|../../../trav|*"
                                        << "A1" << false << QStringList();
    QTest::newRow("slash in a word") << "english|ding|sub/trav"
                                     << "A1" << false << QStringList();
    QTest::newRow("backslash in a word") << "english|ding|sub\\trav"
                                         << "A1" << false << QStringList();
    QTest::newRow("language is a path") << "../../english|ding"
                                        << "A1" << false << QStringList();
    QTest::newRow("plain words") << "english|ding|*"
                                 << "A1" << true << QStringList{"ding", "a", "1"};
    // A token's own characters are spelled clip by clip; a "/" or "." in it names no clip and plays nothing.
    QTest::newRow("slash in the token") << "english|*"
                                        << "A/1" << true << QStringList{"a", "1"};
    QTest::newRow("dot in the token") << "english|*"
                                      << "A.1" << true << QStringList{"a", "1"};
}

void TestAnnouncer::pathWordsPlayNothing() {
    QFETCH(QString, voiceTemplate);
    QFETCH(QString, token);
    QFETCH(bool, accepted);
    QFETCH(QStringList, played);
    Fixture f;
    // Rejected templates have an error text that starts with the same phrase.
    QCOMPARE(Announcer::checkTemplate(voiceTemplate).ok(), accepted);
    if (!accepted)
        QVERIFY(Announcer::checkTemplate(voiceTemplate).error().startsWith(QStringLiteral("The voice template word")));
    // speak is called even for rejected templates, to show they play nothing at all rather than
    // only skipping the bad word.
    f.announcer.speak(voiceTemplate, token, QString(), Format::First);
    QCOMPARE(f.sound.played, f.files(QStringLiteral("english"), played));
    // Every played file must sit directly in vs/english, never above or below it.
    for (const QString& file : f.sound.played)
        QVERIFY(QFileInfo(file).absolutePath() == f.home.path() + QStringLiteral("/vs/english"));
}

void TestAnnouncer::normalise_data() {
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QString>("outToken");
    QTest::addColumn<QString>("outCounter");

    QTest::newRow("Room 3") << "A15"
                            << "Room 3"
                            << "A15"
                            << "3";
    QTest::newRow("Counter 12") << "A15"
                                << "Counter 12"
                                << "A15"
                                << "12";
    // When neither word is present the counter keeps its case and loses only its spaces.
    QTest::newRow("neither keeps case, loses spaces") << "A1"
                                                      << "Lab Report 2"
                                                      << "A1"
                                                      << "LabReport2";
    // After the room word is removed, the rest of the counter is lower-cased.
    QTest::newRow("room lower-cases the rest") << "A1"
                                               << "ROOM B"
                                               << "A1"
                                               << "b";
    // Only the lower-case words "room" and "counter" are removed from a token; the next row keeps
    // "Room" and its spaces.
    QTest::newRow("token loses lower-case words only") << "roomA1counter"
                                                       << "1"
                                                       << "A1"
                                                       << "1";
    QTest::newRow("token keeps capitals and spaces") << "Room A 1"
                                                     << "1"
                                                     << "Room A 1"
                                                     << "1";
    // Both words are removed from the counter, leaving only the 4.
    QTest::newRow("both words") << "X"
                                << "Counter Room 4"
                                << "X"
                                << "4";
}

void TestAnnouncer::normalise() {
    QFETCH(QString, token);
    QFETCH(QString, counter);
    QFETCH(QString, outToken);
    QFETCH(QString, outCounter);

    const Announcer::CallTexts call = Announcer::normalise(token, counter);
    QCOMPARE(call.token, outToken);
    QCOMPARE(call.counter, outCounter);
}

// Gives a main that needs no GUI application. The moc include is needed because the Q_OBJECT class
// is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestAnnouncer)
#include "tst_announcer.moc"
