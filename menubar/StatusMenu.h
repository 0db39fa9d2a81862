#pragma once

#include <QList>
#include <QString>

#include <array>

namespace kapparo {

// One line of the tray item's menu. Separators carry neither text nor tag.
struct StatusMenuEntry {
    bool separator = false;
    QString text;
    int tag = 0;
    friend bool operator==(const StatusMenuEntry &, const StatusMenuEntry &) = default;
};

// Commands travel as tags on the entries.
enum StatusMenuTag : int {
    kTagNone = 0,
    kTagShowHide = 1,
    kTagAbout = 2,
    kTagPreferences = 3,
    kTagQuit = 4,
    kTagRefresh = 5,
    kTagPlan = 6,
    kTagPlace1 = 11,
    kTagPlace2 = 12,
    kTagPlace3 = 13,
    kTagOutageHidden = 14,
};

// What the menu repeats from the main window at the moment it is built.
struct StatusMenuTexts {
    QString usage;                 // the usage line
    QString supply;                // the supply line
    std::array<QString, 3> places; // the outage line of each place
    bool windowVisible = true;
    bool planAvailable = false; // 「料金プラン…」 is offered (not in the 2011 file's mode)
};

// The whole menu, top to bottom. Outage lines appear only when not empty; when all three are
// empty a single notice stands in their place.
QList<StatusMenuEntry> statusMenuEntries(const StatusMenuTexts &texts);

} // namespace kapparo
