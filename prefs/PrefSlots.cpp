/*
 * Defines the 18 preference slots' keys and defaults and the place and group label lists, and
 * moves slots between memory and the preference file. fillSlots extracts each key's element from
 * the file text and falls back to defaults; prefFileText writes the slots back one element per
 * line; StandardPrefSave tidies slot 6 and writes the file through the preference-folder helpers.
 */
#include "prefs/PrefSlots.h"

#include "core/Extraction.h"
#include "core/PrefFolder.h"
#include "core/Text.h"

namespace kapparo {

// Index i here is slot i everywhere else, so inserting a key would shift every slot number
// PrefForm uses.
const std::array<QString, kPrefSlotCount> kPrefKeys = {
    QStringLiteral("prefversion"), QStringLiteral("period"),      QStringLiteral("growlon"),
    QStringLiteral("growlmode"),   QStringLiteral("proxyon"),     QStringLiteral("proxyserver"),
    QStringLiteral("proxyport"),   QStringLiteral("place1use"),   QStringLiteral("place2use"),
    QStringLiteral("place3use"),   QStringLiteral("place1name"),  QStringLiteral("place1group"),
    QStringLiteral("place2name"),  QStringLiteral("place2group"), QStringLiteral("place3name"),
    QStringLiteral("place3group"), QStringLiteral("windowonoff"), QStringLiteral("tepcomode"),
};

// Aligned with kPrefKeys: period 15, notifications on in mode 1, proxy off, all three places used
// at 自宅 with group "-", window shown, hourly mode.
const std::array<QString, kPrefSlotCount> kPrefDefaults = {
    QStringLiteral("1"),    QStringLiteral("15"), QStringLiteral("1"),    QStringLiteral("1"),
    QStringLiteral("0"),    QString(),            QString(),              QStringLiteral("1"),
    QStringLiteral("1"),    QStringLiteral("1"),  QStringLiteral("自宅"), QStringLiteral("-"),
    QStringLiteral("自宅"), QStringLiteral("-"),  QStringLiteral("自宅"), QStringLiteral("-"),
    QStringLiteral("on"),   QStringLiteral("hour"),
};

const QStringList kPlaceLabels = {
    QStringLiteral("自宅"),   QStringLiteral("家族"),   QStringLiteral("別荘"),
    QStringLiteral("勤務先"), QStringLiteral("恋人宅"), QStringLiteral("愛人宅"),
    QStringLiteral("病院"),
};

// Built as "なし" then "1A".."5E" digit by digit, so each label's index equals groupIDout of it,
// e.g. "3D" at 14.
const QStringList kGroupLabels = [] {
    QStringList labels{QStringLiteral("なし")};
    for (char digit = '1'; digit <= '5'; ++digit)
        for (char letter = 'A'; letter <= 'E'; ++letter)
            labels << QString(QChar(digit)) + QChar(letter);
    return labels;
}();

QStringList emptyPrefSet() {
    QStringList prefSet;
    // Every slot starts empty, so defaults appear only after fillSlots runs.
    prefSet.resize(kPrefSetSize);
    return prefSet;
}

void fillSlots(QStringList &prefSet, const QString &preftext) {
    if (prefSet.size() < kPrefSetSize)
        prefSet.resize(kPrefSetSize);
    // With no text, slots keep what they held and only empty ones get defaults; with text, slots
    // 0..17 are first overwritten by the extracted values.
    if (!preftext.isEmpty()) {
        for (int i = 0; i < kPrefSlotCount; ++i)
            prefSet[i] = StandardExtraction(preftext, kPrefKeys[i]);
    }
    for (int i = 0; i < kPrefSlotCount; ++i) {
        if (prefSet[i].isEmpty())
            prefSet[i] = kPrefDefaults[i];
    }
}

QByteArray prefFileText(const QStringList &prefSet) {
    // File order differs from slot order: the place names and groups come before the switches.
    static constexpr int order[] = {1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15, 7, 8, 9, 16, 17};
    const auto line = [](const QString &key, const QString &value) {
        return u'<' + key + u'>' + value + QStringLiteral("</") + key + u'>' + CR;
    };
    // prefversion is written as "1" whatever slot 0 holds.
    QString text = line(kPrefKeys[0], QStringLiteral("1"));
    for (int slot : order)
        text += line(kPrefKeys[slot], slot < prefSet.size() ? prefSet[slot] : QString());
    return text.toUtf8();
}

QString readPrefText(const QString &folder) {
    const std::optional<QByteArray> text = readPrefFolderFile(folder, kPrefFileName);
    // Decoded as UTF-8, the encoding prefFileText writes.
    return text ? QString::fromUtf8(*text) : QString();
}

bool StandardPrefSave(QStringList &prefSet, const QString &folder) {
    if (prefSet.size() < kPrefSetSize)
        prefSet.resize(kPrefSetSize);
    // Removes spaces from the proxy port slot so the saved value and the one in memory agree.
    prefSet[6].remove(u' ');
    return writePrefFolderFile(folder, kPrefFileName, prefFileText(prefSet));
}

} // namespace kapparo
