/*
 * Typed getters over the station's settings store: each reads one keyed value through get, number
 * or isOn and hands it back as text, a number or a flag, a few of them trimmed, clamped or given a
 * fallback. Paths are built from a key's three parts, all lowercased and joined with slashes.
 */
#include "core/settings.h"

namespace parlowen {

namespace {

// True only for text that reads as the integer 1 once trimmed: " 1 " is on, while "2", "yes" or an
// empty text are off.
bool on(const QString& text) {
    bool ok = false;
    return text.trimmed().toInt(&ok) == 1 && ok;
}

} // namespace

// Example: "Main", "Theme", "Scroll" give "main/theme/scroll".
QString Settings::pathOf(const QString& app, const QString& section, const QString& key) {
    return app.toLower() + QLatin1Char('/') + section.toLower() + QLatin1Char('/') + key.toLower();
}

QString Settings::pathOf(const SettingKey& key) {
    return pathOf(QString::fromLatin1(key.app), QString::fromLatin1(key.section), QString::fromLatin1(key.key));
}

QString Settings::theme() const {
    return get(keys::ThemeAtStart);
}

int Settings::scrollSpeed() const {
    return number(keys::ScrollSpeed);
}

bool Settings::flashEnabled() const {
    return isOn(keys::FlashEnable);
}

bool Settings::newsEnabled() const {
    return isOn(keys::ThemeScroll);
}

bool Settings::displayAuto() const {
    return isOn(keys::DisplayAuto);
}

int Settings::highlightSeconds() const {
    // A negative stored value is reported as 0 seconds.
    return qMax(0, number(keys::DisplayHighlight));
}

bool Settings::secondLanguageColumns() const {
    return isOn(keys::SecondLanguageColumn);
}

int Settings::pictureDuration() const {
    return number(keys::PictureDuration);
}

QString Settings::screenMode() const {
    return get(keys::ThemeScreen);
}

bool Settings::alertSound() const {
    return isOn(keys::AlertSound);
}

bool Settings::waitInfo() const {
    return isOn(keys::WaitInfo);
}

QString Settings::publicAddress() const {
    return get(keys::PublicAddress).trimmed();
}

QString Settings::webListen() const {
    const QString value = get(keys::WebListen).trimmed();
    // A blank or whitespace-only value falls back to the key's own default value.
    return value.isEmpty() ? QString::fromLatin1(keys::WebListen.defaultValue) : value;
}

bool Settings::shortcutsEnabled(bool onTerminal) const {
    return isOn(onTerminal ? keys::ShortcutTerminal : keys::ShortcutConsole);
}

bool Settings::showBoth(bool fallback) const {
    const SettingKey& key = keys::ShowBoth;
    // The caller's fallback is passed to get as the default text, "1" or "0", and the result is
    // then read through on().
    return on(get(QString::fromLatin1(key.app), QString::fromLatin1(key.section), QString::fromLatin1(key.key),
                  fallback ? QStringLiteral("1") : QStringLiteral("0")));
}

int Settings::printCopies() const {
    return number(keys::PrintCopies);
}

QString Settings::printerName() const {
    return get(keys::PrinterName);
}

int Settings::printerRow() const {
    return number(keys::PrinterRow);
}

QList<qint64> Settings::counterKeys(int themeId) const {
    QList<qint64> keys;
    // Comma-separated ids: empty parts and parts that are not whole numbers are dropped, so "12,
    // x,,7" gives 12 and 7.
    for (const QString& part : counterList(themeId).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 key = part.trimmed().toLongLong(&ok);
        if (ok)
            keys << key;
    }
    return keys;
}

} // namespace parlowen
