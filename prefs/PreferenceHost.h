#pragma once

#include "core/Areas.h"
#include "demand/SupplyAlert.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace kapparo {

// What the preferences window needs of the application: the slots it edits, the settings kept
// beside them, and what 「設定」 sets off.
class PreferenceHost {
public:
    virtual ~PreferenceHost() = default;

    virtual QStringList &preferenceSlots() = 0;
    virtual QString resourcesFolder() const = 0;
    virtual QString preferencesFolder() const = 0;
    virtual const AreaTable &areaTable() const = 0;
    virtual QString areaKey() const = 0;
    virtual AlertThreshold alertThreshold() const = 0;
    // Whether the desktop starts the program at login (its autostart entry is there).
    virtual bool startsAtLogin() const = 0;
    // Whether tomorrow's market prices are announced when they first arrive.
    virtual bool announcesPrices() const = 0;
    // Whether the first curtailment of the sun or the wind in a day is announced.
    virtual bool announcesCurtailment() const = 0;
    // How long the history is kept: "1y", "3y", or "" for ever.
    virtual QString historyRetention() const = 0;
    // The window the preferences window belongs to.
    virtual QWidget *preferencesParent() = 0;
    // A message about what was typed, over the window in front (OK only).
    virtual void showPreferenceMessage(const QString &text) = 0;

    // Writes the preference file from the slots.
    virtual void savePreferences() = 0;
    // Takes the area of the key; false when its file could not be written.
    virtual bool chooseArea(const QString &key) = 0;
    // False when the setting could not be written.
    virtual bool setAlertThreshold(AlertThreshold threshold) = 0;
    // Writes or removes the autostart entry; false when that failed.
    virtual bool setStartAtLogin(bool on) = 0;
    // False when the setting could not be written.
    virtual bool setAnnouncesPrices(bool on) = 0;
    virtual bool setAnnouncesCurtailment(bool on) = 0;
    virtual bool setHistoryRetention(const QString &retention) = 0;
    // The plan of the 料金プラン window was written to the own settings: it is read anew and the
    // price lines show it at once.
    virtual void planChanged() = 0;
    // Refreshes at once, or right after the refresh that is running.
    virtual void refreshNow() = 0;
    // Starts the refresh period anew with the period of the slots.
    virtual void restartTimer() = 0;
};

} // namespace kapparo
