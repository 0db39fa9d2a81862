/*
 * Reads the table of supply areas, a JSON object whose "areas" list gives each area's key, label,
 * operator, file and page, and turns an area's addresses into URLs on the configured servers. A
 * table in the preference folder is used only if every entry passes parseAreaTable; otherwise the
 * table shipped in the resources is used, and if that cannot be read, a one-entry table of the
 * built-in legacy area. loadTableAddress reads a single top-level address from the same two files
 * under the same all-or-nothing rule. The rest covers saving the area key, Japan time, and the
 * titles and names shown for an area.
 */
#include "core/Areas.h"

#include "core/Extraction.h"
#include "core/OwnSettings.h"
#include "core/PrefFolder.h"
#include "core/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTimeZone>

namespace kapparo {

namespace {

// An address the table may hold: a path on the forecast server or an absolute web address.
bool isAddress(QString address) {
    // A template address is checked with a sample date put in place of its placeholder, so the
    // placeholder itself never has to parse as part of a URL.
    address.replace(kAreaDatePlaceholder, QStringLiteral("20110311"));
    if (address.startsWith(u'/'))
        return !address.startsWith(QStringLiteral("//"));
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") &&
           !url.host().isEmpty();
}

// The one area the application cannot be without, should the shipped table be unreadable.
Area legacyArea() {
    // The fields are, in order, key, label, operator, file and page.
    return {kLegacyAreaKey, QStringLiteral("東京電力（2011年形式）"), QStringLiteral("東京電力"),
            QStringLiteral("/forecast/html/images/juyo-j.csv"),
            QStringLiteral("/forecast/index-j.html")};
}

QUrl resolve(const QString &address, const Endpoints &endpoints) {
    if (address.startsWith(u'/')) {
        QString base = endpoints.forecastBase;
        while (base.endsWith(u'/'))
            base.chop(1);
        return QUrl(base + address);
    }
    return withServerOf(QUrl(address), endpoints.areaBase);
}

} // namespace

// Path and query are kept. Scheme, host and port come from base; a base without a port gives port
// -1, which clears any port the address had. An empty base leaves the address unchanged.
QUrl withServerOf(QUrl url, const QString &base) {
    if (base.isEmpty())
        return url;
    const QUrl server(base);
    url.setScheme(server.scheme());
    url.setHost(server.host());
    url.setPort(server.port());
    return url;
}

// The checks run in order: size, JSON syntax, an object at the top, an "areas" array, the count,
// then each entry in turn. The first failure refuses the whole table and, if error is given,
// writes a Japanese message that also says the shipped table will be used.
std::optional<AreaTable> parseAreaTable(const QByteArray &json, QString *error) {
    const auto refuse = [error](const QString &why) -> std::optional<AreaTable> {
        if (error)
            *error = QStringLiteral("エリアの表 ") + kAreaTableFileName +
                     QStringLiteral(" は使いません。") + CR + why + CR +
                     QStringLiteral("同梱の表を使います。");
        return std::nullopt;
    };
    // The size limit is checked before any parsing.
    if (json.size() > kMaxAreaTableBytes)
        return refuse(QStringLiteral("ファイルが1 MBを超えています。"));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return refuse(
            QStringLiteral("JSONとして読めません（%1バイト目）。").arg(parseError.offset));
    if (!document.isObject())
        return refuse(QStringLiteral("全体が { } のオブジェクトではありません。"));
    const QJsonValue areas = document.object().value(QStringLiteral("areas"));
    if (!areas.isArray())
        return refuse(QStringLiteral("「areas」の一覧がありません。"));
    const QJsonArray entries = areas.toArray();
    if (entries.size() > kMaxAreas)
        return refuse(QStringLiteral("エリアが%1件あり、上限の%2件を超えています。")
                          .arg(entries.size())
                          .arg(kMaxAreas));

    AreaTable table;
    QSet<QString> keys;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString entryName = QStringLiteral("%1番目のエリア").arg(i + 1);
        if (!entries[i].isObject())
            return refuse(entryName + QStringLiteral("が { } のオブジェクトではありません。"));
        const QJsonObject object = entries[i].toObject();
        // A missing field or one that is not a string reads as an empty string, so the emptiness
        // check below refuses both.
        const auto field = [&object](const char *name) {
            return object.value(QLatin1String(name)).toString();
        };
        const Area area{field("key"), field("label"), field("operator"), field("file"),
                        field("page")};
        const QString named =
            area.key.isEmpty() ? entryName : entryName + QStringLiteral("（") + area.key + u'）';
        // The pairs refer to the area's own strings; fields[3] and fields[4] are file and page,
        // the only two checked as addresses.
        const std::pair<const char *, const QString &> fields[] = {{"key", area.key},
                                                                   {"label", area.label},
                                                                   {"operator", area.operatorName},
                                                                   {"file", area.file},
                                                                   {"page", area.page}};
        for (const auto &[name, value] : fields) {
            if (value.isEmpty())
                return refuse(named + QStringLiteral("の「") + QLatin1String(name) +
                              QStringLiteral("」が空か、文字列ではありません。"));
        }
        // The check comes before the insert, so a duplicate is reported at its second occurrence.
        if (keys.contains(area.key))
            return refuse(named + QStringLiteral("の「key」が前のエリアと重なっています。"));
        for (const auto &[name, value] : {fields[3], fields[4]}) {
            if (!isAddress(value))
                return refuse(named + QStringLiteral("の「") + QLatin1String(name) +
                              QStringLiteral("」が / で始まるパスでも http(s) "
                                             "のアドレスでもありません。"));
        }
        keys.insert(area.key);
        table.append(area);
    }
    // The legacy key must be in every accepted table, so areaFor on an accepted table never falls
    // back to the built-in area.
    if (!keys.contains(kLegacyAreaKey))
        return refuse(QStringLiteral("「") + kLegacyAreaKey +
                      QStringLiteral("」のエリアがありません。"));
    return table;
}

AreaTable shippedAreaTable() {
    // The resource is read and parsed once per process; every later call returns a copy of that
    // first result.
    static const AreaTable table = [] {
        QFile file(QStringLiteral(":/kapparo/areas.json"));
        std::optional<AreaTable> parsed;
        if (file.open(QIODevice::ReadOnly))
            parsed = parseAreaTable(file.readAll());
        return parsed.value_or(AreaTable{legacyArea()});
    }();
    return table;
}

AreaTable loadAreaTable(const QString &prefFolder, QString *error) {
    if (prefFolder.isEmpty())
        return shippedAreaTable();
    // A file too large is refused before it is read into memory.
    const QFileInfo info(QDir(prefFolder).filePath(kAreaTableFileName));
    if (info.isFile() && info.size() > kMaxAreaTableBytes) {
        // A blank buffer one byte over the limit is parsed only to produce the same "too large"
        // message, without reading the real file into memory.
        parseAreaTable(QByteArray(kMaxAreaTableBytes + 1, ' '), error);
        return shippedAreaTable();
    }
    if (const std::optional<QByteArray> text = readPrefFolderFile(prefFolder, kAreaTableFileName)) {
        if (std::optional<AreaTable> table = parseAreaTable(*text, error))
            return *table;
    }
    return shippedAreaTable();
}

std::optional<QString> addressInTable(const QByteArray &json, const TableAddress &address) {
    // The address is a top-level string of the JSON, outside the "areas" list. A missing key or
    // malformed JSON gives an empty string, which always fails the URL check.
    const QString text = QJsonDocument::fromJson(json).object().value(address.key).toString();
    QString sample = text;
    for (const auto &[placeholder, value] : address.samples) {
        // Every placeholder must appear in the text. Each is replaced by its sample value only for
        // the check; the text returned still holds the placeholders.
        if (!text.contains(placeholder))
            return std::nullopt;
        sample.replace(placeholder, value);
    }
    const QUrl url(sample, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") ||
        url.host().isEmpty())
        return std::nullopt;
    return text;
}

QString loadTableAddress(const QString &prefFolder, const TableAddress &address) {
    // A replacement table counts only as a whole: one the area reader refuses is not read here.
    if (const std::optional<QByteArray> text = readPrefFolderFile(prefFolder, kAreaTableFileName)) {
        if (parseAreaTable(*text))
            if (std::optional<QString> found = addressInTable(*text, address))
                return *found;
    }
    // The shipped resource is read once; if it cannot be opened, it is empty and the fallback is
    // returned.
    static const QByteArray shipped = [] {
        QFile file(QStringLiteral(":/kapparo/areas.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    return addressInTable(shipped, address).value_or(address.fallback);
}

Area areaFor(const AreaTable &table, const QString &key) {
    const Area *legacy = nullptr;
    // An exact key match wins. Otherwise the last entry with isLegacy() seen is used, and failing
    // that, the built-in legacy area.
    for (const Area &area : table) {
        if (area.key == key)
            return area;
        if (area.isLegacy())
            legacy = &area;
    }
    return legacy ? *legacy : legacyArea();
}

QString areaKeyFromText(const QString &text) {
    return StandardExtraction(text, QStringLiteral("area"));
}

QString readAreaKey(const QString &prefFolder) {
    return readOwnSetting(prefFolder, own::kArea);
}

QByteArray areaFileText(const QString &key) {
    return (QStringLiteral("<area>") + key + QStringLiteral("</area>") + CR).toUtf8();
}

bool saveAreaKey(const QString &prefFolder, const QString &key) {
    // The file also holds Kapparo's other own settings: only the area's line changes.
    return writeOwnSetting(prefFolder, own::kArea, key);
}

QString firstStartAreaKey(bool prefFileExists, const QString &storedKey) {
    // A key is returned only when there is neither a preference file nor a stored key; an empty
    // result means the existing setting stays.
    return prefFileExists || !storedKey.isEmpty() ? QString() : kFirstStartAreaKey;
}

void settleFirstStartArea(const QString &prefFolder) {
    if (prefFolder.isEmpty())
        return;
    const bool prefFileExists = QFileInfo::exists(QDir(prefFolder).filePath(kPrefFileName));
    const QString key = firstStartAreaKey(prefFileExists, readAreaKey(prefFolder));
    if (!key.isEmpty())
        saveAreaKey(prefFolder, key);
}

QDateTime japanTime(const QDateTime &now) {
    // Japan keeps no daylight saving time: a fixed offset serves where no zone data is installed.
    static const QTimeZone japan = [] {
        QTimeZone zone("Asia/Tokyo");
        return zone.isValid() ? zone : QTimeZone(9 * 3600);
    }();
    return now.toTimeZone(japan);
}

// The next midnight is taken on Japan's date, not the local one: at 23:30 in Japan this gives
// 1,800,000 ms, whatever the machine's own time zone is.
qint64 msUntilJapanMidnight(const QDateTime &now) {
    const QDateTime japanNow = japanTime(now);
    const QDateTime midnight(japanNow.date().addDays(1), QTime(0, 0), japanNow.timeZone());
    return japanNow.msecsTo(midnight);
}

QUrl areaFileUrl(const Area &area, QDate japanDay, const Endpoints &endpoints) {
    QString address = area.file;
    // The day is written as yyyyMMdd, so 2026-02-05 becomes "20260205" in every place the
    // placeholder occurs.
    address.replace(kAreaDatePlaceholder, japanDay.toString(QStringLiteral("yyyyMMdd")));
    return resolve(address, endpoints);
}

QUrl areaPageUrl(const Area &area, const Endpoints &endpoints) {
    return resolve(area.page, endpoints);
}

QString mainWindowTitle(const Area &area) {
    const QString title = QStringLiteral("Kapparo for Mac");
    return area.isLegacy() ? title : title + u'（' + area.label + u'）';
}

QString aboutTitle(const Area &area) {
    return area.isLegacy() ? QStringLiteral("名称未設定")
                           : area.label + u'（' + area.operatorName + u'）';
}

QString forecastTitle(const Area &area) {
    return area.isLegacy() ? QStringLiteral("東京電力") : area.operatorName;
}

QString trayToolTip(const QString &title, const Area &area) {
    return area.isLegacy() ? title : title + u' ' + area.label;
}

// An unknown key gives an empty string; "tokyo" and "tokyo2011" both map to the same name.
QString areaShortName(const QString &areaKey) {
    static const QHash<QString, QString> names{
        {QStringLiteral("hokkaido"), QStringLiteral("北海道")},
        {QStringLiteral("tohoku"), QStringLiteral("東北")},
        {QStringLiteral("tokyo"), QStringLiteral("東京")},
        {QStringLiteral("tokyo2011"), QStringLiteral("東京")},
        {QStringLiteral("chubu"), QStringLiteral("中部")},
        {QStringLiteral("hokuriku"), QStringLiteral("北陸")},
        {QStringLiteral("kansai"), QStringLiteral("関西")},
        {QStringLiteral("chugoku"), QStringLiteral("中国")},
        {QStringLiteral("shikoku"), QStringLiteral("四国")},
        {QStringLiteral("kyushu"), QStringLiteral("九州")},
        {QStringLiteral("okinawa"), QStringLiteral("沖縄")},
    };
    return names.value(areaKey);
}

} // namespace kapparo
