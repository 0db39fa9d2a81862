// An area's generation results file against a local server: the conditional request over the
// cached copy and its 304, a new month's file asked for whole, the proxy, the size cap and the
// deadline; and the pacing of the downloads.
#include "generation/GenerationMix.h"
#include "generation/MixFetch.h"
#include "generation/MixSchedule.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LocalServer.h"
#include "tests/support/TestSeams.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace kapparo;
using kapparo::test::fixtureBytes;
using kapparo::test::japan;
using kapparo::test::LocalServer;

namespace {

const QString kPath = QStringLiteral("/td_area_jukyu/csv/eria_jukyu_202604_09.csv");
const QString kFile = QStringLiteral("kyushu_eria_jukyu_202604_09_first100.csv");
const QDate kDay(2026, 4, 2);

struct Fetched {
    bool done = false;
    std::optional<GenerationMix> mix;
};

Fetched fetch(LocalServer &server, const QString &cacheFolder, const QString &path = kPath,
              int deadlineMs = kMixDeadlineMs, const ProxySettings &proxy = {}) {
    MixFetch fetch({QUrl(server.baseUrl() + path), QStringLiteral("kyushu"), proxy, cacheFolder,
                    deadlineMs, kDay});
    Fetched result;
    QObject::connect(&fetch, &MixFetch::finished, [&](const std::optional<GenerationMix> &mix) {
        result = {true, mix};
    });
    QElapsedTimer waited;
    waited.start();
    while (!result.done && waited.elapsed() < 25000)
        QTest::qWait(10);
    return result;
}

} // namespace

class TestMixDownload : public QObject {
    Q_OBJECT
private slots:
    void conditionalAndCached() {
        LocalServer server;
        QTemporaryDir cache;
        server.serve(kPath, fixtureBytes(kFile), 200,
                     {{"ETag", "\"k-1\""}, {"Last-Modified", "Thu, 02 Apr 2026 02:00:00 GMT"}});
        const Fetched first = fetch(server, cache.path());
        QVERIFY(first.done && first.mix);
        QCOMPARE(first.mix->todayMix[20].solarCurtailedMw, 1142.0);
        QCOMPARE(server.requests().first().header("If-None-Match"), QByteArray());
        QCOMPARE(cachedGenerationMix(cache.path(), QStringLiteral("kyushu"), kDay)
                     ->todayMix[20]
                     .solarCurtailedMw,
                 1142.0);

        // Asked again on condition; a 304 reads the kept copy.
        server.serve(kPath, QByteArray(), 304);
        server.clearRequests();
        const Fetched second = fetch(server, cache.path());
        QVERIFY(second.mix);
        QCOMPARE(second.mix->todayMix[20].solarCurtailedMw, 1142.0);
        QCOMPARE(server.requests().first().header("If-None-Match"), "\"k-1\"");
        QCOMPARE(server.requests().first().header("If-Modified-Since"),
                 "Thu, 02 Apr 2026 02:00:00 GMT");

        // Another month's address is another file: asked whole, the kept copy not read for it.
        const QString may = QStringLiteral("/td_area_jukyu/csv/eria_jukyu_202605_09.csv");
        server.serve(may, QByteArray(), 304);
        server.clearRequests();
        QVERIFY(!fetch(server, cache.path(), may).mix);
        QCOMPARE(server.requests().first().header("If-None-Match"), QByteArray());

        // A reply that does not read leaves the last good copy as it was.
        server.serve(kPath, "<html>maintenance</html>");
        QVERIFY(!fetch(server, cache.path()).mix);
        QVERIFY(cachedGenerationMix(cache.path(), QStringLiteral("kyushu"), kDay));
        // An area key that is no plain name chooses no path.
        QCOMPARE(mixCacheBase(cache.path(), QStringLiteral("../x")), QString());
    }

    void failures() {
        LocalServer server;
        QTemporaryDir cache;
        // An error page, a body beyond the cap (4 MB; a month is 100 to 200 KB).
        server.serve(kPath, fixtureBytes(kFile), 503);
        QVERIFY(!fetch(server, cache.path()).mix);
        server.serve(kPath, fixtureBytes(kFile) + QByteArray(kMaxMixBytes, ','));
        QVERIFY(!fetch(server, cache.path()).mix);
        // A server that never answers, or trickles forever, costs the deadline and no more.
        for (const bool endless : {true, false}) {
            if (endless)
                server.trickle(kPath, 5);
            else
                server.neverAnswer(kPath);
            QElapsedTimer timer;
            timer.start();
            const Fetched fetched = fetch(server, cache.path(), kPath, 400);
            QVERIFY(fetched.done);
            QVERIFY(!fetched.mix);
            QVERIFY(timer.elapsed() < 5000);
        }
    }

    void throughTheProxy() {
        LocalServer server;
        LocalServer proxy;
        proxy.startProxy();
        QTemporaryDir cache;
        server.serve(kPath, fixtureBytes(kFile));
        ProxySettings settings;
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = proxy.port();
        QVERIFY(fetch(server, cache.path(), kPath, kMixDeadlineMs, settings).mix);
        QCOMPARE(proxy.requests().size(), 1);
        QVERIFY(proxy.requests().first().viaProxy);
    }

    void pacing() {
        test::FixedClock clock;
        clock.at = japan(2026, 4, 2, 10, 0);
        MixSchedule schedule(clock);
        QVERIFY(schedule.isDue()); // at start
        schedule.started();
        clock.at = japan(2026, 4, 2, 10, 29);
        QVERIFY(!schedule.isDue());
        clock.at = japan(2026, 4, 2, 10, 30);
        QVERIFY(schedule.isDue());
        schedule.started();
        // The download started a moment after its tick: the next tick, 29 min 55 s on, is due.
        clock.at = japan(2026, 4, 2, 10, 30).addSecs(5);
        schedule.started();
        clock.at = japan(2026, 4, 2, 11, 0);
        QVERIFY(schedule.isDue());
        schedule.started();
        // Another area is asked for at once; a clock set back holds nothing off.
        schedule.askNow();
        QVERIFY(schedule.isDue());
        schedule.started();
        clock.at = japan(2026, 4, 2, 9, 0);
        QVERIFY(schedule.isDue());
    }
};

QTEST_GUILESS_MAIN(TestMixDownload)
#include "tst_mix_download.moc"
