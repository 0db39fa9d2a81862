#pragma once

#include "core/Endpoints.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

namespace kapparo {

// The area of the July 2011 file: every text of the application stays as it was for it, and a
// missing, empty or unknown area setting means it.
inline const QString kLegacyAreaKey = QStringLiteral("tokyo2011");
// The area setting's own file beside the preference file: "<area>KEY</area>" + CR.
inline const QString kAreaFileName = QStringLiteral("com.brisklane.Kapparo.area.pref");
// A table of the shipped form in the preferences folder replaces the shipped one when valid.
inline const QString kAreaTableFileName = QStringLiteral("com.brisklane.Kapparo.areas.json");
// Stands for Japan's date, written YYYYMMDD, in a file address.
inline const QString kAreaDatePlaceholder = QStringLiteral("{YYYYMMDD}");

// One grid operator's area. An address that starts with "/" is a path on the configured forecast
// server; any other is an absolute http or https address.
struct Area {
    QString key;
    QString label;        // what the preferences window lists
    QString operatorName; // window titles and texts
    QString file;         // the demand file, with kAreaDatePlaceholder where the name has a date
    QString page;         // the operator's forecast page

    bool isLegacy() const { return key == kLegacyAreaKey; }
    // Whether the file's name carries the day, so that the previous day's file can be asked for.
    bool namesTheDay() const { return file.contains(kAreaDatePlaceholder); }
    bool operator==(const Area &) const = default;
};

using AreaTable = QList<Area>;

// Limits of a table of areas: a larger one is refused before it is read.
inline constexpr qint64 kMaxAreaTableBytes = 1024 * 1024;
inline constexpr int kMaxAreas = 100;

// The table of a JSON text {"areas": [{"key", "label", "operator", "file", "page"}, ...]}, or
// nothing when the text is not such a table: at most kMaxAreaTableBytes and kMaxAreas areas,
// every field a non-empty text, keys unique, addresses paths or http(s) URLs with a host, and the
// tokyo2011 area present. Other top-level keys are allowed. When error is given it receives, for a
// refused text, the user's message in Japanese naming the entry and the field at fault.
std::optional<AreaTable> parseAreaTable(const QByteArray &json, QString *error = nullptr);

// The table shipped in the program's resources.
AreaTable shippedAreaTable();

// The preferences folder's table when it is there and valid, otherwise the shipped one. When the
// folder's file is there but refused, error receives the message parseAreaTable gives.
AreaTable loadAreaTable(const QString &prefFolder, QString *error = nullptr);

// An address kept as data beside the areas' table, with placeholders where values go.
struct TableAddress {
    QString key;      // its name in the table's JSON ("reserve", "price")
    QString fallback; // the shipped address, when no table holds a valid one
    // Each placeholder and a sample value: the address counts when it holds every placeholder and,
    // the samples put in, is an http(s) URL with a host.
    QList<std::pair<QString, QString>> samples;
};
// The address under the key of a table's JSON text when valid, otherwise nothing.
std::optional<QString> addressInTable(const QByteArray &json, const TableAddress &address);
// The preferences folder's table's address when the folder holds a table the area reader accepts
// with a valid one, otherwise the shipped table's, otherwise the fallback.
QString loadTableAddress(const QString &prefFolder, const TableAddress &address);

// The area of the key; tokyo2011 for an empty or unknown key.
Area areaFor(const AreaTable &table, const QString &key);

// The area key of the area file's text ("" for none); the caller maps unknown keys with areaFor.
QString areaKeyFromText(const QString &text);
// The area key stored in the preferences folder; "" when the file is missing or unreadable.
QString readAreaKey(const QString &prefFolder);
// The area file's one line.
QByteArray areaFileText(const QString &key);
// Replaces the area file atomically; false, leaving the old file whole, when it cannot be written.
bool saveAreaKey(const QString &prefFolder, const QString &key);

// The area of a first start: today's Tokyo file, the 2011 one being no longer published.
inline const QString kFirstStartAreaKey = QStringLiteral("tokyo");
// The area key to write at start-up, "" for none: a first start (no preference file) without a
// stored area takes kFirstStartAreaKey; a user who has a preference file keeps what was stored
// (tokyo2011 without an area file).
QString firstStartAreaKey(bool prefFileExists, const QString &storedKey);
// Writes the first start's area into the preferences folder when firstStartAreaKey asks for it.
void settleFirstStartArea(const QString &prefFolder);

// Japan's clock (Asia/Tokyo) at the moment now, whatever zone now is given in.
QDateTime japanTime(const QDateTime &now);
// Milliseconds from now to the next midnight of Japan's calendar (a whole day at midnight itself).
qint64 msUntilJapanMidnight(const QDateTime &now);

// The area's demand file for a day of Japan's calendar, and its forecast page. Paths go to the
// forecast server; absolute addresses keep their path and, when the build sets an area base URL,
// take its scheme, host and port.
QUrl areaFileUrl(const Area &area, QDate japanDay, const Endpoints &endpoints);
QUrl areaPageUrl(const Area &area, const Endpoints &endpoints);
// The address with the scheme, host and port of a base URL ("http://127.0.0.1:8080"); path and
// query stay. The address as it is when base is empty.
QUrl withServerOf(QUrl url, const QString &base);

// Where the user sees the area. tokyo2011 keeps the application's own texts.
QString mainWindowTitle(const Area &area);
QString aboutTitle(const Area &area);
QString forecastTitle(const Area &area);
QString trayToolTip(const QString &title, const Area &area);

// The short name the wide-area reserve download and the price file's columns give an area of the
// table (tokyo2011 and tokyo -> 東京); "" for a key it does not know.
QString areaShortName(const QString &areaKey);

} // namespace kapparo
