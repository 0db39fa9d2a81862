#pragma once

#include <QString>
#include <QStringList>

#include <array>

namespace kapparo {

// Entries of the preferences window's pop-up menus, in the order they are listed.
extern const QStringList kPeriodEntries;      // PopupMenu1
extern const QStringList kTepcoModeEntries;   // PopupMenu34
extern const QStringList kGrowlOnEntries;     // PopupMenu2
extern const QStringList kGrowlModeEntries;   // PopupMenu4
extern const QStringList kWindowOnOffEntries; // PopupMenu33

// What the preferences window's controls show: pop-up menus as the position of their selected
// entry (-1 for none), check boxes as booleans, text fields as their texts. A default-built form
// is the window's layout state.
struct PrefForm {
    int period = 0;    // "5分", "15分", "60分"
    int tepcoMode = 0; // hourly results, five-minute figures
    bool proxyOn = false;
    QString proxyServer;
    QString proxyPort;
    int growlOn = 0;   // "OFF", "ON"
    int growlMode = 0; // sticky, fading
    std::array<bool, 3> placeUse{true, true, true};
    std::array<int, 3> placeName{0, 0, 0};  // position in kPlaceLabels
    std::array<int, 3> placeGroup{0, 0, 0}; // position in kGroupLabels
    int windowOnOff = 0;                    // shown at start-up, hidden

    bool operator==(const PrefForm &) const = default;
};

// The controls' state for the slots. A value the window would never write leaves its control at
// the layout state; a place name outside the list takes the position of the place before it;
// a group number outside the list keeps "なし". groupNumber maps a group label to its number.
PrefForm formFromSlots(const QStringList &prefSet, int (*groupNumber)(const QString &));

// Writes slots 1..17 from the controls, in the window's order. A pop-up menu without a selected
// entry leaves its slot as it was; texts are taken unchanged.
void slotsFromForm(const PrefForm &form, QStringList &prefSet);

} // namespace kapparo
