/*
 * Maps between the preference slots, which hold strings, and the preferences window's controls.
 * formFromSlots selects each pop-up entry whose stored value matches and leaves unknown values at
 * the default-built form; slotsFromForm writes each control back to its slot, leaving a slot
 * untouched when its menu has no valid selection. Both use the same slot numbers: 1 to 6, 16 and
 * 17 for the single settings, 7 to 9 for the places' use switches and 10 to 15 for name and group
 * pairs.
 */
#include "prefs/PrefForm.h"

#include "prefs/PrefSlots.h"

namespace kapparo {

const QStringList kPeriodEntries = {QStringLiteral("5分"), QStringLiteral("15分"),
                                    QStringLiteral("60分")};
const QStringList kTepcoModeEntries = {QStringLiteral("1時間毎の実績情報を表示"),
                                       QStringLiteral("5分毎の速報値を表示")};
const QStringList kGrowlOnEntries = {QStringLiteral("OFF"), QStringLiteral("ON")};
const QStringList kGrowlModeEntries = {QStringLiteral("スティッキー(消えない)"),
                                       QStringLiteral("自動フェードアウト")};
const QStringList kWindowOnOffEntries = {QStringLiteral("起動時、モニタ表示する"),
                                         QStringLiteral("起動時、モニタ表示しない")};

namespace {

// Slot values in the order of their pop-up menu's entries.
const QStringList kPeriodValues = {QStringLiteral("5"), QStringLiteral("15"), QStringLiteral("60")};
const QStringList kTepcoModeValues = {QStringLiteral("hour"), QStringLiteral("5min")};
const QStringList kSwitchValues = {QStringLiteral("0"), QStringLiteral("1")};
const QStringList kGrowlModeValues = {QStringLiteral("1"), QStringLiteral("2")};
const QStringList kWindowOnOffValues = {QStringLiteral("on"), QStringLiteral("off")};

// Selects the entry whose value equals the slot; any other value keeps the current selection.
void select(int &position, const QStringList &values, const QString &slot) {
    // The match is exact and case-sensitive, so "Hour" or " 15" leaves the selection alone.
    const qsizetype found = values.indexOf(slot);
    if (found >= 0)
        position = int(found);
}

void check(bool &checked, const QString &slot) {
    // Any value but "1" or "0" keeps the box as it was, which for placeUse is checked.
    if (slot == u"1")
        checked = true;
    else if (slot == u"0")
        checked = false;
}

// The slot takes the value of the selected entry; no selection leaves it as it was.
void store(QString &slot, const QStringList &values, int position) {
    // Guards against -1 and any position past the list, so an out-of-range position never writes a
    // slot.
    if (position >= 0 && position < values.size())
        slot = values[position];
}

QString switchValue(bool checked) {
    return checked ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

PrefForm formFromSlots(const QStringList &prefSet, int (*groupNumber)(const QString &)) {
    // Slots past the list's end read as empty, and an empty value matches no menu entry.
    const auto slot = [&](int i) { return i < prefSet.size() ? prefSet[i] : QString(); };
    PrefForm form;
    select(form.period, kPeriodValues, slot(1));
    select(form.growlOn, kSwitchValues, slot(2));
    select(form.growlMode, kGrowlModeValues, slot(3));
    check(form.proxyOn, slot(4));
    form.proxyServer = slot(5);
    form.proxyPort = slot(6);
    // The three place-name menus share one selection number: a name outside the list repeats
    // the position of the place before it.
    int placeName = 0;
    for (int place = 0; place < 3; ++place) {
        // For example names "家族", "xyz", "病院" give positions 1, 1 and 6.
        select(placeName, kPlaceLabels, slot(10 + 2 * place));
        form.placeName[place] = placeName;
        // Slots 11, 13 and 15 hold the groups; with groupIDout, "2C" gives 8, which is where
        // kGroupLabels holds "2C".
        const int group = groupNumber(slot(11 + 2 * place));
        if (group >= 0 && group < kGroupLabels.size())
            form.placeGroup[place] = group;
        check(form.placeUse[place], slot(7 + place));
    }
    select(form.windowOnOff, kWindowOnOffValues, slot(16));
    select(form.tepcoMode, kTepcoModeValues, slot(17));
    return form;
}

void slotsFromForm(const PrefForm &form, QStringList &prefSet) {
    // Grows the list first so the fixed indexes up to 17 exist; a longer list keeps its extra
    // slots.
    if (prefSet.size() < kPrefSetSize)
        prefSet.resize(kPrefSetSize);
    store(prefSet[1], kPeriodValues, form.period);
    store(prefSet[2], kSwitchValues, form.growlOn);
    store(prefSet[3], kGrowlModeValues, form.growlMode);
    // Check boxes and text fields always overwrite their slots, unlike pop-up menus.
    prefSet[4] = switchValue(form.proxyOn);
    prefSet[5] = form.proxyServer;
    prefSet[6] = form.proxyPort;
    for (int place = 0; place < 3; ++place) {
        store(prefSet[10 + 2 * place], kPlaceLabels, form.placeName[place]);
        store(prefSet[11 + 2 * place], kGroupLabels, form.placeGroup[place]);
    }
    // The use switches are written after the names and groups; the slots are distinct, so the
    // order does not change the result.
    for (int place = 0; place < 3; ++place)
        prefSet[7 + place] = switchValue(form.placeUse[place]);
    store(prefSet[16], kWindowOnOffValues, form.windowOnOff);
    store(prefSet[17], kTepcoModeValues, form.tepcoMode);
}

} // namespace kapparo
