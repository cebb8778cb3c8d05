/*
 * Builds the announce command, which reads a call's token and counter and takes the voice
 * templates from --template or from the station's two stored ones. It then drives an Announcer
 * through a Sound that it chooses itself. With --list, a ClipList only collects paths, which are
 * printed with whether each file exists. Otherwise a ReportingSound plays valid clips on a
 * ClipPlayer and records the rest. A local event loop then waits until the player is done or a
 * one-minute timer stops it, and the clips that were not heard are reported.
 */
#include "voice/announcecommands.h"

#include "core/settings.h"
#include "core/station.h"
#include "voice/announcer.h"
#include "voice/clipplayer.h"
#include "voice/wavinfo.h"

#include <QEventLoop>
#include <QTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace parlowen {

namespace {

// The longest wait for playback, in milliseconds; the report divides it by 1000, so it reads as 60
// seconds.
constexpr int announceLimitMs = 60000;

// Collects the clips of an announcement instead of playing them.
class ClipList final : public Sound {
public:
    // Only records the path, in playing order; whether the file exists is checked afterwards by
    // the list output.
    void play(const QString& file) override { files << file; }
    QStringList files;
};

// Plays each clip and remembers the clips that made no sound and why.
class ReportingSound final : public Sound {
public:
    // player null: there is no audio output; the clips are only checked.
    explicit ReportingSound(ClipPlayer* player)
        : m_player(player) {}
    // The checks run in this order, so each clip lands in exactly one place: absent file, then a
    // file whose WAV header is not valid, then played; only a valid clip with no player counts as
    // unheard.
    void play(const QString& file) override {
        if (!QFileInfo(file).isFile())
            missing << file;
        else if (!WavInfo::read(file).valid)
            unplayable << file;
        else if (m_player)
            m_player->play(file);
        else
            ++unheard;
    }
    QStringList missing;
    QStringList unplayable;
    // Any value above zero prints a single line, not one line per clip.
    int unheard = 0;

private:
    ClipPlayer* m_player;
};

int announce(CliContext& ctx, const ClipOutputFactory& outputs) {
    if (!ctx.has(QStringLiteral("token")))
        return ctx.usage(QStringLiteral("announce needs --token TEXT"));
    if (!ctx.has(QStringLiteral("counter")))
        return ctx.usage(QStringLiteral("announce needs --counter TEXT"));
    // Stays empty without --format, so each template's language word chooses the number format.
    std::optional<Announcer::NumberFormat> forced;
    if (ctx.has(QStringLiteral("format"))) {
        const QString format = ctx.option(QStringLiteral("format"));
        if (format == QLatin1String("1"))
            forced = Announcer::NumberFormat::First;
        else if (format == QLatin1String("2"))
            forced = Announcer::NumberFormat::Second;
        else
            return ctx.usage(QStringLiteral("--format needs 1 or 2"));
    }

    Station& station = ctx.station();
    QStringList templates;
    if (ctx.has(QStringLiteral("template"))) {
        templates << ctx.option(QStringLiteral("template"));
    } else {
        // Both stored templates in order; removeAll drops the unset ones, so an empty setting adds
        // no pass.
        templates << station.settings().get(keys::VoiceFormat1) << station.settings().get(keys::VoiceFormat2);
        templates.removeAll(QString());
        if (templates.isEmpty()) {
            ctx.err() << "No voice template is stored for this station (Voice Lang.1 and Voice Lang 2 of the "
                         "settings screen are empty): nothing to announce"
                      << Qt::endl;
            return exitcode::Success;
        }
    }

    // A word that is a path would reach outside the language folder: refused before any clip is looked for.
    for (const QString& voiceTemplate : std::as_const(templates)) {
        // Every template is checked before any sound is made, so one bad template stops the whole
        // announcement. A bad --template is a usage error, while a bad stored template is refused
        // with a note that it comes from the settings.
        if (Status clipNames = Announcer::checkTemplate(voiceTemplate); !clipNames) {
            if (ctx.has(QStringLiteral("template")))
                return ctx.usage(clipNames.error());
            return ctx.refuse(clipNames.error() + QStringLiteral(" (a stored voice template of this station)"));
        }
    }

    const Announcer::CallTexts call =
        Announcer::normalise(ctx.option(QStringLiteral("token")), ctx.option(QStringLiteral("counter")));
    // A fresh Announcer for each Sound, so listing and playing go through the same template logic
    // and differ only in what the Sound does with each path.
    auto compose = [&](Sound& sound) {
        Announcer announcer(station.home(), station.settings(), sound);
        for (const QString& voiceTemplate : templates)
            announcer.speak(voiceTemplate, call.token, call.counter, forced);
    };

    if (ctx.has(QStringLiteral("list"))) {
        ClipList clips;
        compose(clips);
        QJsonArray list;
        int missing = 0;
        for (const QString& file : clips.files) {
            const bool exists = QFileInfo(file).isFile();
            missing += exists ? 0 : 1;
            if (ctx.json())
                list.append(QJsonObject{{QStringLiteral("file"), file}, {QStringLiteral("exists"), exists}});
            else
                ctx.out() << (exists ? "ok       " : "missing  ") << file << Qt::endl;
        }
        if (ctx.json())
            ctx.out() << QJsonDocument(list).toJson(QJsonDocument::Indented);
        // The count goes to the error stream, so the JSON on the output stream stays parseable.
        ctx.err() << clips.files.size() << (clips.files.size() == 1 ? " clip, " : " clips, ") << missing << " missing"
                  << Qt::endl;
        return exitcode::Success;
    }

    // An empty factory and a factory returning null both mean there is no audio output; the clips
    // are then still checked.
    std::unique_ptr<ClipOutput> output = outputs ? outputs() : nullptr;
    const bool audible = output != nullptr;
    ClipPlayer player(std::move(output));
    ReportingSound sound(audible ? &player : nullptr);
    compose(sound);
    // The command has nothing else to do meanwhile and no other event loop: it waits here until the last clip
    // has ended, at most a minute (an announcement lasts seconds; a sound output that never ends is stopped).
    QEventLoop wait;
    player.whenDone([&wait]() { wait.quit(); });
    bool overdue = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &wait, [&]() {
        overdue = true;
        player.stopAll();
        wait.quit();
    });
    // When nothing started (no output, or every clip missing or unplayable), the loop is skipped
    // instead of waiting for the timer.
    if (player.isPlaying()) {
        limit.start(announceLimitMs);
        wait.exec();
    }
    if (overdue)
        ctx.err() << "The announcement did not end within " << announceLimitMs / 1000 << " seconds; it was stopped"
                  << Qt::endl;
    // Problems are reported only after playback and leave the exit code at success.
    for (const QString& file : sound.missing)
        ctx.err() << "missing clip " << file << Qt::endl;
    for (const QString& file : sound.unplayable)
        ctx.err() << "not a playable WAV clip " << file << Qt::endl;
    if (sound.unheard > 0)
        ctx.err() << "No audio output device: nothing was heard" << Qt::endl;
    return exitcode::Success;
}

} // namespace

// The handler captures the factory by value, so the returned command keeps working once the
// caller's copy is gone.
QList<CliCommand> announceCommands(ClipOutputFactory outputs) {
    return {
        {QStringLiteral("announce"),
         QStringLiteral("speak a call from the station's voice templates, or list the clips it would play"),
         QStringLiteral("The token and counter texts are prepared as the display's announcer does (\"room\" and\n"
                        "\"counter\" dropped, spaces dropped from the counter), then the station's Voice Lang.1 and\n"
                        "Voice Lang 2 templates are spoken, each when set. Clips come from vs/<language>/ of the\n"
                        "program folder. --list plays nothing: it prints the clip files in playing order and marks\n"
                        "the missing ones, to check a language folder."),
         {{QStringLiteral("token"), QStringLiteral("TEXT"), QStringLiteral("token text of the call, e.g. A15")},
          {QStringLiteral("counter"), QStringLiteral("TEXT"),
           QStringLiteral("counter text of the call, e.g. \"Room 3\"")},
          {QStringLiteral("template"), QStringLiteral("T"),
           QStringLiteral(
               "speak this template instead of the stored ones, e.g. \"english|ding|token|*|please|roomno|#\"")},
          {QStringLiteral("format"), QStringLiteral("1|2"),
           QStringLiteral("number format for the token and counter whatever the language word says")},
          {QStringLiteral("list"), QString(),
           QStringLiteral("print the clip files in playing order instead of playing")}},
         [outputs](CliContext& ctx) { return announce(ctx, outputs); }},
    };
}

} // namespace parlowen
