// The market price file's download against a local server: the Referer the exchange wants, the
// conditional request over the cached copy and its 304, the size cap and the deadline; and the
// price line of the main window fed by it.
#include "core/Areas.h"
#include "core/ConditionalDownload.h"
#include "core/OwnSettings.h"
#include "market/MarketPrice.h"
#include "market/PriceFetch.h"
#include "tests/support/FakeNotificationService.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LocalServer.h"
#include "tests/support/TestSeams.h"
#include "ui/Widgets.h"
#include "ui/Window1.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kapparo;
using kapparo::test::fixtureBytes;
using kapparo::test::japan;
using kapparo::test::LocalServer;

namespace {

const QString kPath =
    QStringLiteral("/js/csv_read.php?dir=spot_summary&file=spot_summary_2026.csv");
const QString kYearFile = QStringLiteral("jepx_spot_summary_2026_to-0419.csv");

QUrl yearUrl(const LocalServer &server) {
    Endpoints endpoints;
    endpoints.priceBase = server.baseUrl();
    return priceFileUrl(kPriceAddress, 2026, endpoints);
}

// The year's file asked for as the price fetch asks for it, on the cached copy in cacheFolder
// (none where empty); a new file is kept there.
SourceReply fetch(LocalServer &server, const QString &cacheFolder = {}, int deadlineMs = 15000,
                  qint64 maxBytes = kMaxPriceBytes) {
    ConditionalDownload download({yearUrl(server),
                                  {},
                                  deadlineMs,
                                  maxBytes,
                                  {{"Referer", kPriceReferer}},
                                  priceCacheBase(cacheFolder, 2026),
                                  {}});
    SourceReply result;
    bool done = false;
    QObject::connect(&download, &ConditionalDownload::finished, [&](const SourceReply &reply) {
        result = reply;
        done = true;
        download.keep();
    });
    QElapsedTimer waited;
    waited.start();
    while (!done && waited.elapsed() < 20000)
        QTest::qWait(10);
    return result;
}

const QString kNextYearPath =
    QStringLiteral("/js/csv_read.php?dir=spot_summary&file=spot_summary_2027.csv");
const QByteArray kEtag = "\"abc-1\"";
const QByteArray kLastModified = "Sat, 18 Apr 2026 03:00:00 GMT";
const QString kTokyoLine =
    QStringLiteral("市場価格：現在 21.00円（16:30〜17:00）明日 最安 0.01円（9:30〜13:00）"
                   "最高 50.00円（20:00〜20:30）");

// The exchange's server as it answers: the file with its validators, 304 to a request
// conditional on its ETag.
void serveConditionally(LocalServer &server, const QByteArray &file) {
    server.serve(kPath, file, 200, {{"ETag", kEtag}, {"Last-Modified", kLastModified}});
    QObject::connect(
        &server, &LocalServer::requestReceived, &server,
        [&server, file](const LocalServer::Request &request) {
            if (request.path != kPath)
                return;
            if (request.header("If-None-Match") == kEtag)
                server.serve(kPath, QByteArray(), 304, {{"ETag", kEtag}});
            else
                server.serve(kPath, file, 200, {{"ETag", kEtag}, {"Last-Modified", kLastModified}});
        });
}

QList<LocalServer::Request> priceRequests(const LocalServer &server, const QString &path = kPath) {
    QList<LocalServer::Request> asked;
    for (const LocalServer::Request &request : server.requests())
        if (request.path == path)
            asked << request;
    return asked;
}

// The window's n-th request for the price file was answered and read (its fetch is over).
bool fetched(const LocalServer &server, const Window1 &window, int n) {
    return QTest::qWaitFor(
        [&] { return priceRequests(server).size() >= n && !window.findChild<PriceFetch *>(); },
        10000);
}

// A price file of our own in UTF-8: 48 half hours a day, Tokyo at tokyo(時刻コード).
QByteArray priceFile(const QList<QDate> &days, const std::function<QByteArray(int)> &tokyo) {
    QByteArray out = "受渡日,時刻コード,約定総量(kWh),システムプライス(円/kWh),"
                     "エリアプライス東京(円/kWh),エリアプライス九州(円/kWh)\r\n";
    for (const QDate &day : days)
        for (int code = 1; code <= 48; ++code)
            out += day.toString(QStringLiteral("yyyy/MM/dd")).toLatin1() + ',' +
                   QByteArray::number(code) + ",1000,10.00," + tokyo(code) + ",10.00\r\n";
    return out;
}

// A main window of Tokyo's area at 2026/4/18 16:40 with the price file on the server.
struct TokyoWindow {
    explicit TokyoWindow(LocalServer &server, QDateTime at = japan(2026, 4, 18, 16, 40)) {
        env.services.endpoints.priceBase = server.baseUrl();
        env.clock.at = at;
        saveAreaKey(env.prefDir.path(), QStringLiteral("tokyo"));
    }
    Window1 &start() {
        window =
            std::make_unique<Window1>(env.services, QStringLiteral("<tepcomode>hour</tepcomode>"));
        window->StartABC();
        return *window;
    }
    TextLabel *line() const {
        return window->findChild<TextLabel *>(QStringLiteral("StaticTextA4"));
    }
    void pressRefresh() const {
        window->findChild<QPushButton *>(QStringLiteral("PushButton4"))->click();
    }

    test::TestEnvironment env;
    std::unique_ptr<Window1> window;
};

} // namespace

class TestPriceDownload : public QObject {
    Q_OBJECT
private slots:
    void refererAndValidators() {
        LocalServer server;
        const QByteArray file = fixtureBytes(kYearFile);
        server.serve(kPath, file, 200,
                     {{"ETag", "\"abc-1\""}, {"Last-Modified", "Sat, 18 Apr 2026 03:00:00 GMT"}});
        QTemporaryDir cache;
        const SourceReply first = fetch(server, cache.path());
        QCOMPARE(first.bytes, file);
        QVERIFY(!first.notModified);
        QCOMPARE(server.requests().size(), 1);
        const LocalServer::Request request = server.requests().first();
        QCOMPARE(request.path, kPath);
        QCOMPARE(request.header("Referer"), "https://www.jepx.jp/electricpower/market-data/spot/");
        QCOMPARE(request.header("If-None-Match"), QByteArray());

        // Kept in the cache folder with its address and validators, asked for again on
        // condition; 304 gives the kept copy.
        const std::optional<CachedCopy> kept =
            readCachedCopy(priceCacheBase(cache.path(), 2026), kMaxPriceBytes);
        QVERIFY(kept);
        QCOMPARE(kept->bytes, file);
        QCOMPARE(kept->url, yearUrl(server));
        QCOMPARE(kept->etag, "\"abc-1\"");
        QCOMPARE(kept->lastModified, "Sat, 18 Apr 2026 03:00:00 GMT");
        server.serve(kPath, QByteArray(), 304);
        server.clearRequests();
        const SourceReply second = fetch(server, cache.path());
        QVERIFY(second.notModified);
        QCOMPARE(second.bytes, file);
        QCOMPARE(server.requests().first().header("If-None-Match"), "\"abc-1\"");
        QCOMPARE(server.requests().first().header("If-Modified-Since"),
                 "Sat, 18 Apr 2026 03:00:00 GMT");
        // A 304 without a kept copy is no file.
        QCOMPARE(fetch(server).bytes, QByteArray());
        QVERIFY(!readCachedCopy(priceCacheBase(cache.path(), 2027), kMaxPriceBytes));
    }

    void failures() {
        LocalServer server;
        // An error page is no file.
        server.serve(kPath, "<html>busy</html>", 503);
        QCOMPARE(fetch(server).bytes, QByteArray());
        // A body above the cap (small here, 8 MB in use) is cut off and fails.
        server.serve(kPath, QByteArray(4096, '1'));
        QCOMPARE(fetch(server, {}, 15000, 1024).bytes, QByteArray());
        server.serve(kPath, QByteArray(1024, '1'));
        QCOMPARE(fetch(server, {}, 15000, 1024).bytes.size(), 1024);
        // An endless body and a server that never answers end at the deadline.
        for (const bool endless : {true, false}) {
            if (endless)
                server.trickle(kPath, 5);
            else
                server.neverAnswer(kPath);
            QElapsedTimer timer;
            timer.start();
            QCOMPARE(fetch(server, {}, 400).bytes, QByteArray());
            QVERIFY(timer.elapsed() < 5000);
        }
    }

    // The main window of Tokyo's area shows the line once the download is in, without the
    // refresh waiting for it; a start without network shows the cached day.
    void priceLineInThePanel() {
        LocalServer server;
        test::TestEnvironment env;
        env.services.endpoints.priceBase = server.baseUrl();
        env.clock.at = japan(2026, 4, 18, 16, 40);
        QVERIFY(saveAreaKey(env.prefDir.path(), QStringLiteral("tokyo")));
        server.serve(kPath, fixtureBytes(kYearFile));
        const QString expected =
            QStringLiteral("市場価格：現在 21.00円（16:30〜17:00）明日 最安 0.01円（9:30〜13:00）"
                           "最高 50.00円（20:00〜20:30）");
        {
            Window1 window(env.services, QStringLiteral("<tepcomode>hour</tepcomode>"));
            window.StartABC();
            auto *line = window.findChild<TextLabel *>(QStringLiteral("StaticTextA4"));
            QVERIFY(line);
            QTRY_COMPARE(line->text(), expected);
            QVERIFY(line->isVisibleTo(&window));
            QCOMPARE(line->toolTip(), "明日いちばん安い3時間：9:30〜12:30（平均 0.01円）");
            // The line is never cut: its font steps down until it fits.
            QVERIFY(line->wordWrap());
            QVERIFY(QFontMetrics(line->font())
                        .boundingRect(QRect(0, 0, line->width() - 2, 1000), Qt::TextWordWrap,
                                      line->text())
                        .height() <= line->height());
            // At most once per 30 minutes: a refresh meanwhile asks nothing.
            QVERIFY(fetched(server, window, 1));
            window.LoadTOKYO();
            QVERIFY(!window.findChild<PriceFetch *>());
            // 手動更新 asks at once; a failed download keeps today's good prices on screen.
            server.serve(kPath, "<html>busy</html>", 503);
            window.findChild<QPushButton *>(QStringLiteral("PushButton4"))->click();
            QVERIFY(fetched(server, window, 2));
            QCOMPARE(priceRequests(server).size(), 2);
            QCOMPARE(line->text(), expected);
            QCOMPARE(line->toolTip(), "明日いちばん安い3時間：9:30〜12:30（平均 0.01円）");
        }
        server.shutDown();
        Window1 offline(env.services, QStringLiteral("<tepcomode>hour</tepcomode>"));
        offline.StartABC();
        auto *line = offline.findChild<TextLabel *>(QStringLiteral("StaticTextA4"));
        QTRY_COMPARE(line->text(), expected);
    }

    // A cached copy that does not read is asked for whole: kept with its validators, it would
    // be answered 304 for as long as the exchange's file stays the same.
    void damagedCacheAskedWhole_data() {
        QTest::addColumn<QByteArray>("cached");
        const QByteArray file = fixtureBytes(kYearFile);
        QTest::newRow("cut in a line") << file.left(file.size() - 1000);
        // At a line end in today: today lacks half hours and is the file's last day.
        const qsizetype today = file.indexOf("2026/04/18,40,");
        QTest::newRow("cut at a line end") << file.left(today);
        QByteArray altered = file;
        altered.replace(0, 6, "xxxxxx"); // 受渡日 in CP932
        QTest::newRow("altered heading") << altered;
        QTest::newRow("an HTML page") << QByteArray("<html>maintenance</html>\n");
    }
    void damagedCacheAskedWhole() {
        QFETCH(QByteArray, cached);
        LocalServer server;
        const QByteArray file = fixtureBytes(kYearFile);
        serveConditionally(server, file);
        TokyoWindow tokyo(server);
        QVERIFY(storeCachedCopy(priceCacheBase(tokyo.env.services.cacheFolder, 2026),
                                {cached, yearUrl(server), kEtag, kLastModified}));
        tokyo.start();
        QTRY_COMPARE(tokyo.line()->text(), kTokyoLine);
        QCOMPARE(priceRequests(server).first().header("If-None-Match"), QByteArray());
        QCOMPARE(priceRequests(server).first().header("If-Modified-Since"), QByteArray());
        QVERIFY(fetched(server, *tokyo.window, 1));
        const std::optional<CachedCopy> kept =
            readCachedCopy(priceCacheBase(tokyo.env.services.cacheFolder, 2026), kMaxPriceBytes);
        QVERIFY(kept);
        QVERIFY(kept->bytes == file);
        QCOMPARE(kept->etag, kEtag);
    }

    // A good cached copy is asked for on condition; after the 304 it keeps its validators, so
    // the next request (手動更新, the button) is conditional again.
    void notModifiedKeepsTheValidators() {
        LocalServer server;
        const QByteArray file = fixtureBytes(kYearFile);
        serveConditionally(server, file);
        TokyoWindow tokyo(server);
        QVERIFY(storeCachedCopy(priceCacheBase(tokyo.env.services.cacheFolder, 2026),
                                {file, yearUrl(server), kEtag, kLastModified}));
        Window1 &window = tokyo.start();
        QVERIFY(fetched(server, window, 1));
        QCOMPARE(tokyo.line()->text(), kTokyoLine);
        tokyo.pressRefresh();
        QVERIFY(fetched(server, window, 2));
        const QList<LocalServer::Request> asked = priceRequests(server);
        QCOMPARE(asked.size(), 2);
        for (const LocalServer::Request &request : asked) {
            QCOMPARE(request.header("If-None-Match"), kEtag);
            QCOMPARE(request.header("If-Modified-Since"), kLastModified);
        }
        QCOMPARE(tokyo.line()->text(), kTokyoLine);
        const std::optional<CachedCopy> kept =
            readCachedCopy(priceCacheBase(tokyo.env.services.cacheFolder, 2026), kMaxPriceBytes);
        QVERIFY(kept);
        QCOMPARE(kept->etag, kEtag);
        QCOMPARE(kept->lastModified, kLastModified);
    }

    // On March 31 tomorrow is April 1, in the next fiscal year's file: both are fetched.
    void marchThirtyFirst() {
        LocalServer server;
        server.serve(kPath, priceFile({QDate(2027, 3, 30), QDate(2027, 3, 31)},
                                      [](int) { return QByteArray("21.00"); }));
        server.serve(kNextYearPath, priceFile({QDate(2027, 4, 1)}, [](int code) {
                         return code >= 20 && code <= 26 ? QByteArray("0.01")
                                : code == 41             ? QByteArray("50.00")
                                                         : QByteArray("10.00");
                     }));
        TokyoWindow tokyo(server, japan(2027, 3, 31, 16, 40));
        Window1 &window = tokyo.start();
        QTRY_COMPARE(tokyo.line()->text(), kTokyoLine);
        QVERIFY(fetched(server, window, 1));
        QCOMPARE(priceRequests(server).size(), 1);
        QCOMPARE(priceRequests(server, kNextYearPath).size(), 1);
        QCOMPARE(tokyo.line()->toolTip(), "明日いちばん安い3時間：9:30〜12:30（平均 0.01円）");
    }

    // 「明日の市場価格を通知」: nothing while off; turned on after tomorrow's prices came in, they
    // are announced at once; a restart does not repeat them.
    void tomorrowAnnounced() {
        test::PrivateBus bus;
        QVERIFY2(!bus.address().isEmpty(), "dbus-daemon did not start");
        test::FakeNotificationService service(bus.address());
        QVERIFY(service.start());
        LocalServer server;
        test::TestEnvironment env;
        env.services.endpoints.priceBase = server.baseUrl();
        env.services.notificationBus = bus.address();
        env.clock.at = japan(2026, 4, 18, 16, 40);
        QVERIFY(saveAreaKey(env.prefDir.path(), QStringLiteral("tokyo")));
        server.serve(kPath, fixtureBytes(kYearFile));
        {
            Window1 window(env.services, QStringLiteral("<tepcomode>hour</tepcomode>"));
            window.StartABC();
            auto *line = window.findChild<TextLabel *>(QStringLiteral("StaticTextA4"));
            QTRY_VERIFY(line->text().contains(u"明日 最安"));
            // Announced right as the prices are shown, had it been on.
            QCOMPARE(readOwnSetting(env.prefDir.path(), own::kPricesAnnounced), QString());
            QVERIFY(window.setAnnouncesPrices(true));
            QTRY_COMPARE(service.received.size(), 1);
            QCOMPARE(service.received[0].summary, QStringLiteral("明日の市場価格（東京エリア）"));
            QCOMPARE(service.received[0].body,
                     QStringLiteral("最安 0.01円（9:30〜13:00）最高 50.00円（20:00〜20:30）\n"
                                    "いちばん安い3時間：9:30〜12:30"));
        }
        QCOMPARE(readOwnSetting(env.prefDir.path(), own::kPricesAnnounced),
                 QStringLiteral("2026-04-19"));
        env.clock.at = japan(2026, 4, 18, 18, 0);
        Window1 restarted(env.services, QStringLiteral("<tepcomode>hour</tepcomode>"));
        restarted.StartABC();
        QVERIFY(fetched(server, restarted, 2));
        // A later notification arrives after anything the prices sent.
        restarted.PushGrowl(QStringLiteral("later"), QStringLiteral("later"));
        QTRY_COMPARE(service.received.last().summary, QStringLiteral("later"));
        QCOMPARE(service.received.size(), 2);
    }

    // Okinawa has no market: no price file is asked for there.
    void okinawaAndLegacy() {
        LocalServer server;
        server.serve(kPath, fixtureBytes(kYearFile));
        test::TestEnvironment env;
        env.services.endpoints.priceBase = server.baseUrl();
        env.clock.at = japan(2026, 4, 18, 16, 40);
        QVERIFY(saveAreaKey(env.prefDir.path(), QStringLiteral("okinawa")));
        {
            Window1 window(env.services, QStringLiteral("<tepcomode>hour</tepcomode>"));
            window.StartABC();
            auto *line = window.findChild<TextLabel *>(QStringLiteral("StaticTextA4"));
            QTRY_COMPARE(line->text(), "市場価格：沖縄エリアにはありません");
            QVERIFY(!window.findChild<PriceFetch *>());
            window.findChild<QPushButton *>(QStringLiteral("PushButton4"))->click();
            QVERIFY(!window.findChild<PriceFetch *>());
        }
        QCOMPARE(priceRequests(server).size(), 0);
        QVERIFY(saveAreaKey(env.prefDir.path(), QStringLiteral("tokyo2011")));
        Window1 legacy(env.services, QStringLiteral("<tepcomode>hour</tepcomode>"));
        legacy.StartABC();
        auto *line = legacy.findChild<TextLabel *>(QStringLiteral("StaticTextA4"));
        QVERIFY(!line->isVisibleTo(&legacy));
        QCOMPARE(legacy.priceAndSunLines(env.clock.at), QStringList());
    }
};

QTEST_MAIN(TestPriceDownload)
#include "tst_price_download.moc"
