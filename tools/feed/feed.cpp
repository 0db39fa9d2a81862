// The sample feed: serves the demand file, the outage schedule, the version file and a forecast
// page on 127.0.0.1, so Kapparo shows real-looking, moving figures without the internet. Every
// area's file (today's layout, for today and the seven days before on Japan's clock) and page are
// served at their paths, for a build whose area base URL is the feed, and so are Tokyo's month
// archives of past days and the cross-regional organisation's download of the wide-area reserve
// margins for today and tomorrow. Every area's generation results are served too: this month's
// and last month's file (Tohoku: today's and yesterday's day file), filled up to the last half
// hour that has ended.
#include "core/Areas.h"
#include "core/Endpoints.h"
#include "generation/GenerationMix.h"
#include "tests/support/LocalServer.h"
#include "tests/support/SampleDemand.h"
#include "tests/support/SampleMix.h"
#include "tests/support/SampleOutage.h"
#include "tests/support/ZipArchive.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTextStream>
#include <QTimeZone>
#include <QUrl>
#include <QUrlQuery>

#include <cstdio>

using kapparo::test::LocalServer;

namespace {

// Peak supply of each area in 10,000 kW, near the operators' winter figures.
int areaPeak(const QString &key) {
    static const QHash<QString, int> peaks = {
        {"hokkaido", 530}, {"tohoku", 1450},  {"tokyo", 4900},  {"chubu", 2400},  {"hokuriku", 520},
        {"kansai", 2650},  {"chugoku", 1100}, {"shikoku", 480}, {"kyushu", 1600}, {"okinawa", 150},
    };
    return peaks.value(key, 1000);
}

// The areas of the reserve download's 東京 block, the block a tight day is tight in.
bool tightBlock(const QString &key) {
    return key == u"tohoku" || key == u"tokyo";
}

const QString kReservePath = QStringLiteral("/kks-web-public/download/downloadCsv");
const QString kPricePath = QStringLiteral("/js/csv_read.php");

// The date a query names, written YYYY/MM/DD with the slashes sent as %2F or as they are.
QDate queryDate(const QUrlQuery &query, const QString &key) {
    return QDate::fromString(query.queryItemValue(key, QUrl::FullyDecoded),
                             QStringLiteral("yyyy/MM/dd"));
}

QByteArray samplePage(const QString &title, const QString &text) {
    return (QStringLiteral(
                "<!DOCTYPE html><html lang=\"ja\"><head><meta charset=\"utf-8\"><title>") +
            title +
            QStringLiteral(
                "</title><style>body{font-family:sans-serif;margin:2em;background:#f4f7fb}"
                "h1{color:#1a3d7c}</style></head><body><h1>") +
            title + QStringLiteral("</h1><p>") + text + QStringLiteral("</p></body></html>"))
        .toUtf8();
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Kapparo's sample feed"));
    options.addHelpOption();
    options.addOption({QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: any)."),
                       QStringLiteral("port"), QStringLiteral("0")});
    options.addOption({QStringLiteral("version"), QStringLiteral("Published version number."),
                       QStringLiteral("text"), QStringLiteral("0.51")});
    options.addOption({QStringLiteral("capacity"), QStringLiteral("Peak supply capacity."),
                       QStringLiteral("n"), QStringLiteral("5200")});
    options.addOption({QStringLiteral("log"), QStringLiteral("Print each request on stdout.")});
    options.addOption({QStringLiteral("record"),
                       QStringLiteral("Keep the demand file of the latest request in this file."),
                       QStringLiteral("file")});
    options.addOption({QStringLiteral("area-file"),
                       QStringLiteral("Serve this file, as it is, as the area's file of today and "
                                      "the day before (repeatable)."),
                       QStringLiteral("key=file")});
    options.addOption({QStringLiteral("time"),
                       QStringLiteral("Publish the figures up to this time of today (H:MM) "
                                      "instead of up to now."),
                       QStringLiteral("time")});
    options.addOption({QStringLiteral("now"),
                       QStringLiteral("Take this instant (ISO 8601 with its offset, such as "
                                      "2026-12-13T19:29:00Z) as now instead of the machine's "
                                      "clock."),
                       QStringLiteral("instant")});
    options.addOption(
        {QStringLiteral("tight"),
         QStringLiteral("Make tomorrow a tight day: the 東京 block's reserve under 3 % "
                        "late in the afternoon, a usage peak of 97 % in tomorrow's "
                        "outlook.")});
    options.process(app);
    const bool tight = options.isSet(QStringLiteral("tight"));
    // The time of day the figures are published up to: now, or the one given.
    const QTime fixedTime =
        QTime::fromString(options.value(QStringLiteral("time")), QStringLiteral("H:mm"));
    if (options.isSet(QStringLiteral("time")) && !fixedTime.isValid()) {
        std::fprintf(stderr, "kapparo_feed: --time wants H:MM\n");
        return 1;
    }
    const QDateTime fixedNow =
        QDateTime::fromString(options.value(QStringLiteral("now")), Qt::ISODate);
    if (options.isSet(QStringLiteral("now")) &&
        (!fixedNow.isValid() || fixedNow.timeSpec() == Qt::LocalTime)) {
        std::fprintf(stderr, "kapparo_feed: --now wants a date and time with its offset\n");
        return 1;
    }
    const auto clockNow = [&] {
        return fixedNow.isValid() ? fixedNow : QDateTime::currentDateTime();
    };
    // Every file is stamped on Japan's clock, as the operators stamp theirs, whatever the
    // machine's zone.
    const auto japanNowOf = [&] {
        const QDateTime now = kapparo::japanTime(clockNow());
        return fixedTime.isValid() ? QDateTime(now.date(), fixedTime, now.timeZone()) : now;
    };

    LocalServer server(nullptr, quint16(options.value(QStringLiteral("port")).toUInt()));
    if (!server.isListening()) {
        std::fprintf(stderr, "kapparo_feed: cannot listen on 127.0.0.1:%s\n",
                     qPrintable(options.value(QStringLiteral("port"))));
        return 1;
    }
    const int capacity = options.value(QStringLiteral("capacity")).toInt();
    const QByteArray version =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<attribute>\n<version>" +
        options.value(QStringLiteral("version")).toUtf8() + "</version>\n</attribute>\n";
    const QByteArray page = samplePage(
        QStringLiteral("でんき予報（サンプル）"),
        QStringLiteral("本日の電力需給の見通しです。ピーク時の使用率は約85%の見込みです。"));

    // Files given on the command line stand in for the generated ones of their areas.
    QHash<QString, QByteArray> givenFiles;
    for (const QString &given : options.values(QStringLiteral("area-file"))) {
        QFile file(given.section(u'=', 1));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "kapparo_feed: cannot read %s\n", qPrintable(file.fileName()));
            return 1;
        }
        givenFiles.insert(given.section(u'=', 0, 0), file.readAll());
    }

    // The areas' files and pages, at the paths their addresses have on the feed.
    kapparo::Endpoints onFeed{server.baseUrl(), server.baseUrl(), server.baseUrl(),
                              server.baseUrl()};
    const auto areaFiles = [&] {
        const QDateTime japanNow = japanNowOf();
        QHash<QString, QPair<kapparo::Area, QDate>> files;
        for (const kapparo::Area &area : kapparo::shippedAreaTable()) {
            if (area.isLegacy())
                continue;
            // Today's last: a file name without the day is today's file.
            for (int back = 7; back >= 0; --back) {
                const QDate day = japanNow.date().addDays(-back);
                files.insert(kapparo::areaFileUrl(area, day, onFeed).path(), {area, day});
            }
        }
        return files;
    };
    const auto serveArea = [&](const QString &path, const kapparo::Area &area, QDate day) {
        if (givenFiles.contains(area.key)) {
            server.serve(path, givenFiles.value(area.key), 200,
                         {{"Content-Type", "text/csv; charset=Shift_JIS"}});
            return;
        }
        const QDateTime japanNow = japanNowOf();
        // Past days differ from each other, so that a week of them shows its days apart.
        const int jitter = day < japanNow.date()
                               ? (int(day.day() % 7) - 3) * areaPeak(area.key) / 70
                               : int(QRandomGenerator::global()->bounded(-3, 4));
        server.serve(path,
                     kapparo::test::sampleTodayFile(day, japanNow, areaPeak(area.key), jitter,
                                                    tight && tightBlock(area.key)),
                     200, {{"Content-Type", "text/csv; charset=Shift_JIS"}});
    };
    // The generation results files at their addresses' paths: each area's key and a day the file
    // holds. A file named by its month holds this month (or last month), one named by its day
    // holds today (or yesterday).
    const auto mixFiles = [&] {
        const QDate today = japanNowOf().date();
        QHash<QString, QPair<QString, QDate>> files;
        for (const kapparo::Area &area : kapparo::shippedAreaTable()) {
            const QString address = kapparo::loadMixAddress(QString(), area.key);
            if (address.isEmpty())
                continue;
            const QDate before = address.contains(kapparo::kMixDayPlaceholder)
                                     ? today.addDays(-1)
                                     : today.addMonths(-1);
            for (const QDate day : {before, today})
                files.insert(kapparo::mixFileUrl(address, day, onFeed).path(), {area.key, day});
        }
        return files;
    };
    const auto serveMix = [&](const QString &path, const QString &areaKey, QDate day) {
        server.serve(path, kapparo::test::sampleMixFile(areaKey, day, japanNowOf()), 200,
                     {{"Content-Type", areaKey == u"tokyo" ? "text/csv; charset=UTF-8"
                                                           : "text/csv; charset=Shift_JIS"}});
    };

    // Tokyo's month archives of the seven days before today: one zip per month, a member per day.
    const auto tokyoArchives = [&] {
        const QDateTime japanNow = japanNowOf();
        QHash<QString, QList<QPair<QString, QByteArray>>> archives;
        for (int back = 7; back >= 1; --back) {
            const QDate day = japanNow.date().addDays(-back);
            archives[QStringLiteral("/forecast/html/images/%1_power_usage.zip")
                         .arg(day.toString(QStringLiteral("yyyyMM")))]
                << qMakePair(day.toString(QStringLiteral("yyyyMMdd")) +
                                 QStringLiteral("_power_usage.csv"),
                             kapparo::test::sampleTodayFile(day, japanNow, areaPeak("tokyo"),
                                                            (int(day.day() % 7) - 3) * 70));
        }
        return archives;
    };
    const auto serveArchives = [&] {
        const auto archives = tokyoArchives();
        for (auto archive = archives.cbegin(); archive != archives.cend(); ++archive)
            server.serve(archive.key(), kapparo::test::zipArchive(archive.value()), 200,
                         {{"Content-Type", "application/zip"}});
    };
    serveArchives();
    const auto allAreaFiles = areaFiles();
    for (auto file = allAreaFiles.cbegin(); file != allAreaFiles.cend(); ++file)
        serveArea(file.key(), file.value().first, file.value().second);
    for (const kapparo::Area &area : kapparo::shippedAreaTable()) {
        const QString path = kapparo::areaPageUrl(area, onFeed).path();
        if (path != u"/forecast/index-j.html")
            server.serve(path,
                         samplePage(area.operatorName + QStringLiteral(" でんき予報（サンプル）"),
                                    area.label + QStringLiteral("の本日の電力需給の見通しです。")),
                         200, {{"Content-Type", "text/html; charset=utf-8"}});
    }

    // Every request gets freshly generated figures for the current time of day.
    const QString record = options.value(QStringLiteral("record"));
    const QString demandPath = QStringLiteral("/forecast/html/images/juyo-j.csv");
    // recordIt: the file is the one a request for the demand file gets, and is kept as it was
    // served (a later request for anything else must not replace it).
    const auto refresh = [&](bool recordIt) {
        const QDateTime now = japanNowOf();
        const int jitter = int(QRandomGenerator::global()->bounded(-20, 21));
        const QByteArray demand = kapparo::test::sampleDemandFile(now, capacity, jitter, tight);
        server.serve(QStringLiteral("/forecast/html/images/juyo-j.csv"), demand, 200,
                     {{"Content-Type", "text/csv; charset=Shift_JIS"}});
        if (recordIt && !record.isEmpty()) {
            QSaveFile file(record);
            if (file.open(QIODevice::WriteOnly) && file.write(demand) == demand.size())
                file.commit();
        }
        server.serve(QStringLiteral("/v1.01/TGL/"),
                     kapparo::test::sampleOutageReply(clockNow().toSecsSinceEpoch()), 200,
                     {{"Content-Type", "application/xml; charset=utf-8"}});
    };
    refresh(true);
    server.serve(QStringLiteral("/apps/kapparo/attribute.text"), version, 200,
                 {{"Content-Type", "text/plain; charset=utf-8"}});
    server.serve(QStringLiteral("/forecast/index-j.html"), page, 200,
                 {{"Content-Type", "text/html; charset=utf-8"}});

    // The reserve download answers today and tomorrow; any other dates get the page the real
    // server sends when it has no data, with status 200.
    const auto serveReserve = [&](const QString &target) {
        const QUrlQuery query(QUrl(target).query(QUrl::FullyEncoded));
        const QDateTime japanNow = japanNowOf();
        const QDate today = japanNow.date();
        if (query.queryItemValue(QStringLiteral("jhSybt")) == u"02" &&
            queryDate(query, QStringLiteral("tgtYmdFrom")) == today &&
            queryDate(query, QStringLiteral("tgtYmdTo")) == today.addDays(1)) {
            server.serve(target, kapparo::test::sampleReserveDownload(today, japanNow, tight), 200,
                         {{"Content-Type", "application/csv"}});
        } else {
            server.serve(target,
                         samplePage(QStringLiteral("広域予備率"),
                                    QStringLiteral("該当するデータがありません。")),
                         200, {{"Content-Type", "text/html; charset=utf-8"}});
        }
    };
    serveReserve(kReservePath);

    // The market price file of any fiscal year: yesterday, today and tomorrow with a cheap midday.
    const auto servePrices = [&](const QString &target) {
        server.serve(target, kapparo::test::samplePriceFile(japanNowOf().date()), 200,
                     {{"Content-Type", "text/csv"}});
    };

    const bool log = options.isSet(QStringLiteral("log"));
    QObject::connect(
        &server, &LocalServer::requestReceived, &server, [&](const LocalServer::Request &request) {
            if (log)
                QTextStream(stdout) << request.method << ' ' << request.path << Qt::endl;
            // Answered right after this signal: fresh figures for every request.
            refresh(request.path == demandPath);
            if (request.path.section(u'?', 0, 0) == kReservePath) {
                serveReserve(request.path);
                return;
            }
            if (request.path.section(u'?', 0, 0) == kPricePath) {
                servePrices(request.path);
                return;
            }
            if (request.path.endsWith(u"_power_usage.zip"))
                serveArchives();
            const auto files = areaFiles();
            const auto file = files.constFind(request.path);
            if (file != files.cend())
                serveArea(file.key(), file.value().first, file.value().second);
            const auto mixes = mixFiles();
            const auto mix = mixes.constFind(request.path);
            if (mix != mixes.cend())
                serveMix(mix.key(), mix.value().first, mix.value().second);
        });

    QTextStream(stdout) << server.baseUrl() << Qt::endl;
    return app.exec();
}
