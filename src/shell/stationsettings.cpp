/*
 * Backs the station settings screen. load copies the stored settings into a StationSettingsForm,
 * and the list methods fetch department, theme and counter names from the station's database. save
 * writes the form back and updates the running StationValues. Switches are stored as "1" and "0".
 * save may rewrite fields of the form it is given, so the caller sees the corrected values in that
 * same form.
 */
#include "shell/stationsettings.h"

#include "core/lookups.h"
#include "core/printer.h"
#include "core/station.h"

namespace parlowen {

namespace {

// Gives the stored form of a switch; ticked reads it back.
QString flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// A missing connection fails with the database's no-connection text instead of calling texts.
// Otherwise texts returns the given column of each row, in the query's order.
Result<QStringList> firstColumn(const Database* db, const QString& sql, const QVariantList& params, int column) {
    if (!db)
        return Result<QStringList>::failure(Database::noConnectionText());
    return db->texts(sql, params, column);
}

// The screen reads some keys with a value of its own for "not stored".
QString storedOr(const Settings& settings, const SettingKey& key, const QString& shown) {
    // Passes the key's app, section and key texts, with shown as the value that comes back when
    // nothing is stored.
    return settings.get(QString::fromLatin1(key.app), QString::fromLatin1(key.section), QString::fromLatin1(key.key),
                        shown);
}

bool ticked(const Settings& settings, const SettingKey& key) {
    // Only "1" after trimming counts as on: " 1" is ticked, while "true", "2" or an empty value is
    // not.
    return settings.get(key).trimmed() == QLatin1String("1");
}

} // namespace

StationSettings::StationSettings(Station& station)
    : m_station(station) {}

QStringList StationSettings::printerEntries(const QStringList& installed) {
    return installed.isEmpty() ? QStringList{noPrinterEntry()} : installed;
}

Result<QStringList> StationSettings::departmentNames() const {
    return firstColumn(m_station.db(), QStringLiteral("select deptName from tbldept order by deptAuto"), {}, 0);
}

Result<QStringList> StationSettings::themeNames() const {
    return firstColumn(m_station.db(), QStringLiteral("select themeName from tbltheme order by themeauto"), {}, 0);
}

Result<QStringList> StationSettings::activeCounterNames() const {
    // Position 2 of a counter row is its name.
    return firstColumn(m_station.db(), QStringLiteral("select * from tblcounter where active = ? order by cntAuto"),
                       {1}, 2);
}

StationSettingsForm StationSettings::load() const {
    const Settings& s = m_station.settings();
    StationSettingsForm form;
    form.arabic = ticked(s, keys::SecondLanguageColumn);
    form.voice1 = storedOr(s, keys::VoiceFormat1, defaultVoice1());
    form.voice2 = storedOr(s, keys::VoiceFormat2, defaultVoice2());
    form.flash = ticked(s, keys::FlashEnable);
    form.defaultDept = s.get(keys::DefaultDept);
    form.autoStart = ticked(s, keys::DisplayAuto);
    form.copies = s.get(keys::PrintCopies);
    form.ticketScreen = s.get(keys::TicketScreen);
    form.defaultTransfer = s.get(keys::TicketTransfer);
    form.screenMode = s.get(keys::ThemeScreen);
    form.printer = s.get(keys::PrinterName);
    form.paperWidth = s.get(keys::PaperWidth);
    form.printerOutput = s.get(keys::PrinterOutput);
    form.rowHeight = s.get(keys::PrinterRow);
    form.scrollSpeed = s.get(keys::ScrollSpeed);
    form.theme = s.get(keys::ThemeOnSettingsOpen);
    form.labelCut = s.get(keys::ThemeCut);
    form.videoIn = ticked(s, keys::VideoIn);
    bool ok = false;
    // The video source is a non-negative position. A non-number or a negative value loads as -1,
    // so "3" gives 3 while "" and "-2" give -1.
    const int source = s.get(keys::VideoSource).trimmed().toInt(&ok);
    form.videoSource = ok && source >= 0 ? source : -1;
    // The waiting-time switch and the public address come from Settings' own accessors rather than
    // from a key read here.
    form.waitInfo = s.waitInfo();
    form.publicAddress = s.publicAddress();
    return form;
}

bool StationSettings::isNumber(const QString& text) {
    bool ok = false;
    // " 12 " and "-1" pass; "12.5", "12a" and "" do not.
    text.trimmed().toInt(&ok);
    return ok;
}

int StationSettings::numberOf(const QString& text) {
    // toInt gives 0 when the text is not a whole number, so "abc" gives 0.
    return text.trimmed().toInt();
}

StationSettings::SaveOutcome StationSettings::save(StationSettingsForm& form, QString* message) {
    Settings& s = m_station.settings();
    s.save(keys::SecondLanguageColumn, flag(form.arabic));
    s.save(keys::DefaultDept, form.defaultDept);
    s.save(keys::DisplayAuto, flag(form.autoStart));
    s.save(keys::WaitInfo, flag(form.waitInfo));
    s.save(keys::PublicAddress, form.publicAddress.trimmed());

    // Each default goes into the form, so the caller's box shows what was stored; a row height of
    // "abc" comes back as "500".
    if (!isNumber(form.rowHeight))
        form.rowHeight = QStringLiteral("500");
    if (!isNumber(form.scrollSpeed))
        form.scrollSpeed = QStringLiteral("30");
    // The copy count gets the rule of its box also when the save runs without the box losing the focus.
    if (!isNumber(form.copies))
        form.copies = QStringLiteral("1");

    if (form.theme.trimmed().isEmpty()) {
        if (message)
            *message = noThemeMessage();
        // On this path the run's copy count, theme id and scroll speed stay as they were.
        s.save(keys::ScrollSpeed, form.scrollSpeed);
        return SaveOutcome::NoTheme;
    }

    StationValues& run = m_station.values();
    s.save(keys::TicketScreen, form.ticketScreen);
    s.save(keys::TicketTransfer, form.defaultTransfer);
    s.save(keys::FlashEnable, flag(form.flash));
    s.save(keys::PrintCopies, form.copies);
    // The run's copy count follows the stored text, which is numeric by now, so " 2 " gives 2.
    run.printCopies = numberOf(form.copies);
    s.save(keys::PrinterName, form.printer);
    // A paper the tickets cannot be laid out for leaves the choice to the printer's own media.
    const auto paper = TicketPaper::fromSetting(form.paperWidth);
    // An unknown paper becomes empty in both the form and the store. A known one is stored as the
    // text settingText gives it.
    form.paperWidth = paper ? paper->settingText() : QString();
    s.save(keys::PaperWidth, form.paperWidth);
    // Any output other than ESC/POS is normalized to "PDF" in the form and the store.
    form.printerOutput =
        ticketOutputOf(form.printerOutput) == TicketOutput::EscPos ? QStringLiteral("ESC/POS") : QStringLiteral("PDF");
    s.save(keys::PrinterOutput, form.printerOutput);
    s.save(keys::PrinterRow, form.rowHeight);
    s.save(keys::ScrollSpeed, form.scrollSpeed);
    s.save(keys::VoiceFormat1, form.voice1);
    s.save(keys::VoiceFormat2, form.voice2);
    s.save(keys::ThemeOnSettingsSave, form.theme);
    s.save(keys::ThemeScreen, form.screenMode);
    s.save(keys::ThemeCut, form.labelCut);
    s.save(keys::VideoIn, flag(form.videoIn));
    // Any negative source is stored as -1.
    s.save(keys::VideoSource, QString::number(form.videoSource < 0 ? -1 : form.videoSource));

    // The theme is looked up by the name just stored. A failed lookup keeps the previous
    // currentThemeId and passes the error text through message. Without a connection the id
    // becomes 0.
    const QString themeName = s.get(keys::ThemeOnSettingsSave);
    if (Database* db = m_station.db()) {
        auto theme = getThemeId(*db, themeName);
        if (theme)
            run.currentThemeId = *theme;
        else if (message)
            *message = theme.error();
    } else {
        run.currentThemeId = 0;
    }
    // The scroll speed runs from the checked text, so "abc" typed in the box ends up as 30.
    run.scrollSpeed = numberOf(form.scrollSpeed);
    return SaveOutcome::Saved;
}

} // namespace parlowen
