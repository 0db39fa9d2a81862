#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace kapparo {

// Kapparo's own settings, kept beside the 18-line preference file in the area file
// (com.brisklane.Kapparo.area.pref): one "<tag>value</tag>" line per setting, each ended by CR,
// read and written like the preference file. The preference file itself is never touched by them.
// Values are stored with &, <, >, CR and LF escaped as XML character references, so any text
// (a folder name, say) comes back as it was written.
namespace own {
inline const QString kArea = QStringLiteral("area");                  // the area's key
inline const QString kAlertLevel = QStringLiteral("alertlevel");      // 需給警告's threshold
inline const QString kAlertsAnnounced = QStringLiteral("alertstate"); // today's announced alerts
inline const QString kAutostart = QStringLiteral("autostart");        // start at login
inline const QString kPictureFolder = QStringLiteral("picturefolder"); // last folder of 画像を保存
inline const QString kHistoryRetention = QStringLiteral("historykeep"); // 履歴の保存期間
inline const QString kDataFolder = QStringLiteral("datafolder"); // last folder of データを書き出す
inline const QString kPriceNotice = QStringLiteral("pricenotice"); // 明日の市場価格を通知 ("1": on)
inline const QString kPricesAnnounced = QStringLiteral("pricesannounced"); // tomorrow announced
inline const QString kCurtailNotice =
    QStringLiteral("curtailnotice"); // 再エネ出力制御を通知 ("1": on)
inline const QString kCurtailAnnounced = QStringLiteral("curtailannounced"); // the day announced
// The lines of the threshold notices ("" off): 単価 at or under / at or over (円/kWh), CO2 at or
// under (g/kWh); and what was said of them today.
inline const QString kNoticeBelow = QStringLiteral("noticebelow");
inline const QString kNoticeAbove = QStringLiteral("noticeabove");
inline const QString kNoticeCo2 = QStringLiteral("noticeco2");
inline const QString kThresholdState = QStringLiteral("thresholdstate");
} // namespace own

// The value of tag in a settings text; "" when the tag is missing.
QString ownSettingFromText(const QString &text, const QString &tag);
// The settings text with tag set to value: its line replaced in place, or appended when missing;
// every other line stays as it was.
QString withOwnSetting(const QString &text, const QString &tag, const QString &value);

// The whole settings text of the preferences folder, for reading several values at once; "" when
// the file is missing.
QString readOwnSettingsText(const QString &prefFolder);
// The value stored in the preferences folder; "" when the file or the tag is missing.
QString readOwnSetting(const QString &prefFolder, const QString &tag);
// Sets one value, keeping the others, and replaces the file atomically; false (the old file left
// whole) when it cannot be written.
bool writeOwnSetting(const QString &prefFolder, const QString &tag, const QString &value);
// Sets several values at once, in one replacement of the file: either all of them are kept or,
// when it cannot be written (false), none. A value equal to the stored one (a missing tag counting
// as "") leaves its line as it was, and a file left as it was is not written.
bool writeOwnSettings(const QString &prefFolder,
                      const QList<std::pair<QString, QString>> &settings);
// Writes the value only when it differs from the stored one (a missing tag counting as
// missingMeans), so that choices left as they were leave the file as small as it was.
bool changeOwnSetting(const QString &prefFolder, const QString &tag, const QString &value,
                      const QString &missingMeans = QString());

// A check box of the preferences kept as "1" (on) or "0"; off when missing.
bool ownFlag(const QString &prefFolder, const QString &tag);
bool setOwnFlag(const QString &prefFolder, const QString &tag, bool on);
// What a once-a-day notification has said is kept under tag: false when value is kept there
// already, else it is kept now and true (say it).
bool firstAnnouncement(const QString &prefFolder, const QString &tag, const QString &value);

} // namespace kapparo
