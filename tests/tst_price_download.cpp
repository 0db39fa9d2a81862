// The market price file's download against a local server: the Referer the exchange wants, the
// conditional request over the cached copy and its 304, the size cap and the deadline; and the
// price line of the main window fed by it.
#include "core/Areas.h"
#include "core/OwnSettings.h"
#include "market/MarketPrice.h"
#include "market/PriceDownload.h"
#include "tests/support/FakeNotificationService.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LocalServer.h"
#include "tests/support/TestSeams.h"
#include "ui/Widgets.h"
#include "ui/Window1.h"

#include <QElapsedTimer>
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

PriceReply fetch(LocalServer &server, const std::optional<CachedPriceFile> &cached,
                 int deadlineMs = 15000, qint64 maxBytes = kMaxPriceBytes) {
    Endpoints endpoints;
    endpoints.priceBase = server.baseUrl();
    PriceDownload download(priceFileUrl(kPriceAddress, 2026, endpoints), {}, cached, deadlineMs,
                           maxBytes);
    PriceReply result;
    bool done = false;
    QObject::connect(&download, &PriceDownload::finished, [&](const PriceReply &reply) {
        result = reply;
        done = true;
    });
    QElapsedTimer waited;
    waited.start();
    while (!done && waited.elapsed() < 20000)
        QTest::qWait(10);
    return result;
}

QByteArray headerOf(const LocalServer::Request &request, const QByteArray &name) {
    for (const QByteArray &line : request.head.split('\n'))
        if (line.toLower().startsWith(name.toLower() + ':'))
            return line.mid(name.size() + 1).trimmed();
    return {};
}

} // namespace

class TestPriceDownload : public QObject {
    Q_OBJECT
private slots:
    void refererAndValidators() {
        LocalServer server;
        const QByteArray file = fixtureBytes(kYearFile);
        server.serve(kPath, file, 200,
                     {{"ETag", "\"abc-1\""}, {"Last-Modified", "Sat, 18 Apr 2026 03:00:00 GMT"}});
        const PriceReply first = fetch(server, std::nullopt);
        QCOMPARE(first.bytes, file);
        QVERIFY(!first.notModified);
        QCOMPARE(first.etag, "\"abc-1\"");
        QCOMPARE(first.lastModified, "Sat, 18 Apr 2026 03:00:00 GMT");
        QCOMPARE(server.requests().size(), 1);
        const LocalServer::Request request = server.requests().first();
        QCOMPARE(request.path, kPath);
        QCOMPARE(headerOf(request, "Referer"),
                 "https://www.jepx.jp/electricpower/market-data/spot/");
        QCOMPARE(headerOf(request, "If-None-Match"), QByteArray());

        // Kept in the cache folder, asked for again on condition; 304 gives the kept copy.
        QTemporaryDir cache;
        QVERIFY(storeCachedPriceFile(cache.path(), 2026,
                                     {first.bytes, first.etag, first.lastModified}));
        const std::optional<CachedPriceFile> kept = readCachedPriceFile(cache.path(), 2026);
        QVERIFY(kept);
        QCOMPARE(kept->bytes, file);
        server.serve(kPath, QByteArray(), 304);
        server.clearRequests();
        const PriceReply second = fetch(server, kept);
        QVERIFY(second.notModified);
        QCOMPARE(second.bytes, file);
        QCOMPARE(headerOf(server.requests().first(), "If-None-Match"), "\"abc-1\"");
        QCOMPARE(headerOf(server.requests().first(), "If-Modified-Since"),
                 "Sat, 18 Apr 2026 03:00:00 GMT");
        // A 304 without a kept copy is no file.
        QCOMPARE(fetch(server, std::nullopt).bytes, QByteArray());
        QVERIFY(!readCachedPriceFile(cache.path(), 2027));
    }

    void failures() {
        LocalServer server;
        // An error page is no file.
        server.serve(kPath, "<html>busy</html>", 503);
        QCOMPARE(fetch(server, std::nullopt).bytes, QByteArray());
        // A body above the cap (small here, 8 MB in use) is cut off and fails.
        server.serve(kPath, QByteArray(4096, '1'));
        QCOMPARE(fetch(server, std::nullopt, 15000, 1024).bytes, QByteArray());
        server.serve(kPath, QByteArray(1024, '1'));
        QCOMPARE(fetch(server, std::nullopt, 15000, 1024).bytes.size(), 1024);
        // An endless body and a server that never answers end at the deadline.
        for (const bool endless : {true, false}) {
            if (endless)
                server.trickle(kPath, 5);
            else
                server.neverAnswer(kPath);
            QElapsedTimer timer;
            timer.start();
            QCOMPARE(fetch(server, std::nullopt, 400).bytes, QByteArray());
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
            window.LoadTOKYO();
            QTest::qWait(200);
            QCOMPARE(server.requests().size(), 1);
        }
        server.shutDown();
        Window1 offline(env.services, QStringLiteral("<tepcomode>hour</tepcomode>"));
        offline.StartABC();
        auto *line = offline.findChild<TextLabel *>(QStringLiteral("StaticTextA4"));
        QTRY_COMPARE(line->text(), expected);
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
            QTest::qWait(300);
            QCOMPARE(service.received.size(), 0);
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
        QTRY_COMPARE(server.requests().size(), 2);
        QTest::qWait(500);
        QCOMPARE(service.received.size(), 1);
    }

    void okinawaAndLegacy() {
        test::TestEnvironment env;
        env.clock.at = japan(2026, 4, 18, 16, 40);
        QVERIFY(saveAreaKey(env.prefDir.path(), QStringLiteral("okinawa")));
        {
            Window1 window(env.services, QStringLiteral("<tepcomode>hour</tepcomode>"));
            window.StartABC();
            auto *line = window.findChild<TextLabel *>(QStringLiteral("StaticTextA4"));
            QTRY_COMPARE(line->text(), "市場価格：沖縄エリアにはありません");
        }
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
