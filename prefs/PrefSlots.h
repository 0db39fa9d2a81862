#pragma once

#include "core/PrefFolder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>

namespace kapparo {

inline constexpr int kPrefSetSize = 1001; // slots 0..1000; 0..17 carry the preferences
inline constexpr int kPrefSlotCount = 18;

// Keys of slots 0..17, in slot order.
extern const std::array<QString, kPrefSlotCount> kPrefKeys;
// Defaults of slots 0..17, in slot order.
extern const std::array<QString, kPrefSlotCount> kPrefDefaults;

// The seven place labels and the 26 group labels, in the order the user picks them.
extern const QStringList kPlaceLabels;
extern const QStringList kGroupLabels;

// A fresh, empty PrefSet of kPrefSetSize slots.
QStringList emptyPrefSet();

// Fills slots 0..17 from the preference text, then gives every empty slot its default. A value
// that is present is kept even when the preferences window would never write it.
void fillSlots(QStringList &prefSet, const QString &preftext);

// The file's 18 lines, each ended by CR, in their fixed order; prefversion is always 1.
QByteArray prefFileText(const QStringList &prefSet);

// The whole preference file of the folder as UTF-8 text; empty when the folder is unknown or
// the file is missing or unreadable.
QString readPrefText(const QString &folder);

// Removes the blanks from slot 6 (in memory too), then replaces the file atomically. Returns
// false, leaving the old file whole, when the folder is unknown or the file cannot be written.
bool StandardPrefSave(QStringList &prefSet, const QString &folder);

} // namespace kapparo
