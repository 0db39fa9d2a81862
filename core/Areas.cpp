#include "core/Areas.h"

#include "core/Extraction.h"
#include "core/OwnSettings.h"
#include "core/PrefFolder.h"
#include "core/Text.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTimeZone>

namespace kapparo {

namespace {

// An address the table may hold: a path on the forecast server or an absolute web address.
bool isAddress(QString address) {
    address.replace(kAreaDatePlaceholder, QStringLiteral("20110311"));
    if (address.startsWith(u'/'))
        return !address.startsWith(QStringLiteral("//"));
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") &&
           !url.host().isEmpty();
}

// The one area the application cannot be without, should the shipped table be unreadable.
Area legacyArea() {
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

QUrl withServerOf(QUrl url, const QString &base) {
    if (base.isEmpty())
        return url;
    const QUrl server(base);
    url.setScheme(server.scheme());
    url.setHost(server.host());
    url.setPort(server.port());
    return url;
}

std::optional<AreaTable> parseAreaTable(const QByteArray &json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue areas = document.object().value(QStringLiteral("areas"));
    if (!areas.isArray())
        return std::nullopt;

    AreaTable table;
    QSet<QString> keys;
    for (const QJsonValue &entry : areas.toArray()) {
        if (!entry.isObject())
            return std::nullopt;
        const QJsonObject object = entry.toObject();
        const auto field = [&object](const char *name) {
            return object.value(QLatin1String(name)).toString();
        };
        const Area area{field("key"), field("label"), field("operator"), field("file"),
                        field("page")};
        for (const QString &value :
             {area.key, area.label, area.operatorName, area.file, area.page}) {
            if (value.isEmpty())
                return std::nullopt;
        }
        if (keys.contains(area.key) || !isAddress(area.file) || !isAddress(area.page))
            return std::nullopt;
        keys.insert(area.key);
        table.append(area);
    }
    if (!keys.contains(kLegacyAreaKey))
        return std::nullopt;
    return table;
}

AreaTable shippedAreaTable() {
    static const AreaTable table = [] {
        QFile file(QStringLiteral(":/kapparo/areas.json"));
        std::optional<AreaTable> parsed;
        if (file.open(QIODevice::ReadOnly))
            parsed = parseAreaTable(file.readAll());
        return parsed.value_or(AreaTable{legacyArea()});
    }();
    return table;
}

AreaTable loadAreaTable(const QString &prefFolder) {
    if (const std::optional<QByteArray> text = readPrefFolderFile(prefFolder, kAreaTableFileName)) {
        if (std::optional<AreaTable> table = parseAreaTable(*text))
            return *table;
    }
    return shippedAreaTable();
}

Area areaFor(const AreaTable &table, const QString &key) {
    const Area *legacy = nullptr;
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

QDateTime japanTime(const QDateTime &now) {
    // Japan keeps no daylight saving time: a fixed offset serves where no zone data is installed.
    static const QTimeZone japan = [] {
        QTimeZone zone("Asia/Tokyo");
        return zone.isValid() ? zone : QTimeZone(9 * 3600);
    }();
    return now.toTimeZone(japan);
}

QUrl areaFileUrl(const Area &area, QDate japanDay, const Endpoints &endpoints) {
    QString address = area.file;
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

} // namespace kapparo
