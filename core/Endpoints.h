#pragma once

#include <QString>
#include <QUrl>

namespace kapparo {

// Base URLs (scheme, host, optional port) of the three servers; the paths are fixed here. The
// areas' addresses come from their table (core/Areas.h).
struct Endpoints {
    QString forecastBase; // demand file and forecast page
    QString outageBase;   // planned-outage lookup service
    QString updateBase;   // maker's version file
    // When set, the scheme, host and port of every area's absolute file and page address.
    QString areaBase;
    // When set, the scheme, host and port of the wide-area reserve download's address.
    QString reserveBase;
    // When set, the scheme, host and port of the market price file's address.
    QString priceBase;

    static Endpoints fromBuild();

    QUrl demandFile() const { return join(forecastBase, "/forecast/html/images/juyo-j.csv"); }
    QUrl forecastPage() const { return join(forecastBase, "/forecast/index-j.html"); }
    QUrl outageSchedule() const { return join(outageBase, "/v1.01/TGL/"); }
    QUrl versionFile() const { return join(updateBase, "/apps/kapparo/attribute.text"); }

private:
    static QUrl join(QString base, const char *path) {
        while (base.endsWith(u'/'))
            base.chop(1);
        return QUrl(base + QLatin1String(path));
    }
};

} // namespace kapparo
