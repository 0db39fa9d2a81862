/*
 * Lists the tray menu's entries top to bottom from the texts the main window supplies: version,
 * status lines, outage places, commands and quit.
 */
#include "menubar/StatusMenu.h"

#include "core/Version.h"

namespace kapparo {

QList<StatusMenuEntry> statusMenuEntries(const StatusMenuTexts &texts) {
    // This one separator value is reused, with no text and kTagNone, as separators require.
    const StatusMenuEntry separator{true, {}, kTagNone};
    QList<StatusMenuEntry> entries{
        {false, QStringLiteral("Kapparo for Mac Ver.") + ownVersionText(), kTagAbout},
        separator,
        {false, texts.usage, kTagNone},
        {false, texts.supply, kTagNone},
        separator,
    };
    bool anyPlace = false;
    // Place i keeps tag kTagPlace1 + i, so the third place is 13 even when an earlier place is
    // empty.
    for (int i = 0; i < 3; ++i) {
        if (texts.places[i].isEmpty())
            continue;
        anyPlace = true;
        entries.append({false, texts.places[i], kTagPlace1 + i});
    }
    if (!anyPlace)
        entries.append(
            {false, QStringLiteral("(停電情報が非表示になっています。)"), kTagOutageHidden});
    entries.append(separator);
    // The label offers the opposite of the window's current state.
    entries.append(
        {false,
         texts.windowVisible ? QStringLiteral("モニタ表示OFF") : QStringLiteral("モニタ表示ON"),
         kTagShowHide});
    entries.append({false, QStringLiteral("手動情報取得"), kTagRefresh});
    entries.append({false, QStringLiteral("環境設定"), kTagPreferences});
    if (texts.planAvailable)
        entries.append({false, QStringLiteral("料金プラン…"), kTagPlan});
    entries.append(separator);
    entries.append({false, QStringLiteral("終了"), kTagQuit});
    return entries;
}

} // namespace kapparo
