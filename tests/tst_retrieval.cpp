/*
 * Tests retrieve, the blocking download call, against local HTTP and HTTPS servers, a local proxy
 * and a base URL that refuses connections. A Download carries the URL, optional proxy settings, a
 * flag and a deadline in milliseconds; retrieve returns the body bytes, or an empty array on any
 * failure. For a URL-built Download, error pages come back as bodies too. downloadFor and
 * demandDownload build Downloads for named resources, and of the three resources only the demand
 * download treats a status of 400 or above as failure. Proxy settings come from slots 4 to 6 of an
 * 18-slot preference list through proxyFromSlots, and decodeShiftJis turns bytes into text.
 */
#include "core/Endpoints.h"
#include "core/Proxy.h"
#include "core/WebRetrieval.h"
#include "tests/support/LocalServer.h"
#include "tests/support/TestSeams.h"
#include "tests/support/TestTls.h"

#include <QTest>
#include <QTimer>

using namespace kapparo;
using kapparo::test::LocalServer;

namespace {

// Long enough for a local answer on a loaded machine, short enough to keep the suite quick.
constexpr int kShortDeadlineMs = 400;

// Builds the 18-slot preference list with slot 4 the on flag, slot 5 the host and slot 6 the port
// text; every other slot stays empty.
QStringList slotsWithProxy(const QString &on, const QString &server, const QString &port) {
    QStringList prefSet(18);
    prefSet[4] = on;
    prefSet[5] = server;
    prefSet[6] = port;
    return prefSet;
}

// The Shift_JIS bytes of a few Japanese lines, "～" written as 0x81 0x60.
const QByteArray kShiftJisSample =
    "\x93\x8c\x8b\x9e\x93\x64\x97\xcd\x2c\x81\x60\x0d\x0a"             // 東京電力,～
    "\x83\x81\x83\x62\x83\x5a\x81\x5b\x83\x57\x82\x6d\x82\x8f\x0d\x0a" // メッセージＮｏ
    "\x90\xdf\x93\x64\x82\xa8\x8a\xe8\x82\xa2\x95\xb6\x0d\x0a";        // 節電お願い文

} // namespace

class TestRetrieval : public QObject {
    Q_OBJECT
private slots:
    void bodyWhateverTheStatus_data();
    void bodyWhateverTheStatus();
    void emptyOnFailure_data();
    void emptyOnFailure();
    void proxyFromSlots_data();
    void proxyFromSlots();
    void headerOnlyRequestFirst_data();
    void headerOnlyRequestFirst();
    void eventLoopRunsWhileWaiting();
    void shiftJisArrivesAsSameCharacters();
    void shiftJisDecoding_data();
    void shiftJisDecoding();
    void proxyRelaysServerBehaviour();
    void errorStatusFailsTheDemandDownloadOnly_data();
    void errorStatusFailsTheDemandDownloadOnly();
    // Declared before httpsDownload, and Qt Test runs slots in declaration order, so this runs
    // before the test authority is trusted.
    void httpsNeedsATrustedCertificate();
    void httpsDownload_data();
    void httpsDownload();
};

void TestRetrieval::bodyWhateverTheStatus_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("delayMs");
    // A plain 200 with a CR LF body is returned as is.
    QTest::newRow("200") << 200 << QByteArray("2013/12/12 23:20 UPDATE\r\n4849,\r\n") << 0;
    // Error statuses still yield their bodies: retrieve does not judge the status for this
    // Download.
    QTest::newRow("404 html page") << 404 << LocalServer::notFoundBody() << 0;
    QTest::newRow("500 page") << 500 << QByteArray("<html>oops</html>") << 0;
    // The explicit length 7 keeps the embedded NUL and the bytes after it, which the char-pointer
    // constructor would cut off.
    QTest::newRow("binary bytes kept") << 200 << QByteArray("a\0b\r\n\xff\x81", 7) << 0;
    // A 50 ms delay stays well inside the 4000 ms deadline.
    QTest::newRow("answer within the deadline") << 200 << QByteArray("late but fine") << 50;
    // An empty 200 body gives an empty array, the same value a failure gives.
    QTest::newRow("200 without body") << 200 << QByteArray() << 0;
}

void TestRetrieval::bodyWhateverTheStatus() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, delayMs);
    LocalServer server;
    // Answers the row's body with the row's status after delayMs.
    server.serve("/file", {LocalServer::Mode::Answer, body, status, {}, delayMs});
    QCOMPARE(retrieve({QUrl(server.baseUrl() + "/file"), {}, false, 4000}), body);
}

void TestRetrieval::emptyOnFailure_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("refused");
    QTest::newRow("never answers") << "/silent" << false;
    QTest::newRow("stalls after the headers") << "/stall" << false;
    QTest::newRow("stalls within the body") << "/stall-body" << false;
    QTest::newRow("trickles past the deadline") << "/trickle" << false;
    QTest::newRow("closes at once") << "/close" << false;
    QTest::newRow("closes within the body") << "/cut" << false;
    QTest::newRow("answers after the deadline") << "/late" << false;
    QTest::newRow("connection refused") << "/file" << true;
}

void TestRetrieval::emptyOnFailure() {
    QFETCH(QString, path);
    QFETCH(bool, refused);
    LocalServer server;
    // Each path fails in its own way on the same server; the row picks which one is fetched.
    server.neverAnswer("/silent");
    server.stallAfterHeaders("/stall");
    server.stallAfterHeaders("/stall-body", "2013/12/12 23:20 UPDATE\r\n");
    server.trickle("/trickle", 20); // a byte every 20 ms: an inactivity time-out never fires
    server.closeAtOnce("/close");
    server.closeMidBody("/cut", "2013/12/12 23:20 UPDATE\r\n4849,17:00\r\n");
    // 4 × 400 = 1600 ms, well past the 400 ms deadline.
    server.serveDelayed("/late", "too late", 4 * kShortDeadlineMs);
    const QString base = refused ? test::refusedBaseUrl() : server.baseUrl();
    // Every failure, whether refused, cut or timed out, gives an empty array; the trickle row
    // shows the deadline bounds the total time, not idle time.
    QCOMPARE(retrieve({QUrl(base + path), {}, true, kShortDeadlineMs}), QByteArray());
}

void TestRetrieval::proxyFromSlots_data() {
    QTest::addColumn<QString>("on");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("portText"); // "%1" stands for the proxy's port
    QTest::addColumn<bool>("viaProxy");
    QTest::addColumn<bool>("answered");
    // Flag "1" with a host and a usable port routes through the proxy.
    QTest::newRow("proxy on") << "1"
                              << "127.0.0.1"
                              << "%1" << true << true;
    // The port text is read by its leading digits, so trailing letters are ignored.
    QTest::newRow("port followed by letters") << "1"
                                              << "127.0.0.1"
                                              << "%1abc" << true << true;
    QTest::newRow("off ignores the values") << "0"
                                            << "127.0.0.1"
                                            << "%1" << false << true;
    QTest::newRow("empty ignores the values") << ""
                                              << "127.0.0.1"
                                              << "%1" << false << true;
    // Only "1" switches the proxy on; "on" counts as off.
    QTest::newRow("on written differently") << "on"
                                            << "127.0.0.1"
                                            << "%1" << false << true;
    // An empty host disables the proxy even with the flag on.
    QTest::newRow("port without address goes direct") << "1"
                                                      << ""
                                                      << "%1" << false << true;
    // Letters only give port 0: the download neither goes direct nor reaches the proxy, so the
    // reply is empty and neither server sees a request.
    QTest::newRow("port letters only gives 0") << "1"
                                               << "127.0.0.1"
                                               << "abc" << false << false;
    QTest::newRow("host with a port is not split") << "1"
                                                   << "127.0.0.1:%1"
                                                   << "%1" << false << false;
}

void TestRetrieval::proxyFromSlots() {
    QFETCH(QString, on);
    QFETCH(QString, host);
    QFETCH(QString, portText);
    QFETCH(bool, viaProxy);
    QFETCH(bool, answered);
    LocalServer origin;
    origin.serve("/forecast/html/images/juyo-j.csv", "demand");
    LocalServer proxy;
    proxy.startProxy();
    const QString port = QString::number(proxy.port());
    // The first Endpoints base is the forecast server, so demandFile points at the origin's demand
    // path served above.
    const QUrl url = Endpoints{origin.baseUrl(), {}, {}}.demandFile();

    // replace edits host and portText in place, putting the proxy's port where %1 stands.
    const auto prefSet = slotsWithProxy(on, host.replace("%1", port), portText.replace("%1", port));
    const QByteArray reply = retrieve({url, kapparo::proxyFromSlots(prefSet), false, 4000});

    QCOMPARE(reply, answered ? QByteArray("demand") : QByteArray());
    if (viaProxy) {
        QCOMPARE(proxy.requests().size(), 1);
        // Through a proxy the request line carries the full URL, recorded as target.
        QCOMPARE(proxy.requests()[0].target, url.toString());
        QVERIFY(proxy.requests()[0].viaProxy);
    } else {
        QVERIFY(proxy.requests().isEmpty());
    }
    QCOMPARE(origin.requests().size(), answered ? 1 : 0);
    // The origin sees the relayed request as a direct one.
    if (answered)
        QVERIFY(!origin.requests()[0].viaProxy);
}

void TestRetrieval::headerOnlyRequestFirst_data() {
    QTest::addColumn<int>("resource");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("methods");
    // Demand and version downloads send a header-only request before the GET; the outage schedule
    // sends only the GET.
    QTest::newRow("demand file") << int(Resource::DemandFile) << "/forecast/html/images/juyo-j.csv"
                                 << QStringList{"HEAD", "GET"};
    QTest::newRow("version file") << int(Resource::VersionFile) << "/apps/kapparo/attribute.text"
                                  << QStringList{"HEAD", "GET"};
    QTest::newRow("outage schedule")
        << int(Resource::OutageSchedule) << "/v1.01/TGL/" << QStringList{"GET"};
}

void TestRetrieval::headerOnlyRequestFirst() {
    QFETCH(int, resource);
    QFETCH(QString, path);
    QFETCH(QStringList, methods);
    LocalServer server;
    server.serve(path, "body");
    // All three bases point at one server, so each resource's path is served there.
    const Endpoints endpoints{server.baseUrl(), server.baseUrl(), server.baseUrl()};

    // An empty 18-slot preference list leaves the proxy off.
    const Download download = downloadFor(Resource(resource), endpoints, QStringList(18));
    // downloadFor gives each of these resources a 4000 ms deadline.
    QCOMPARE(download.deadlineMs, 4000);
    QCOMPARE(retrieve(download), QByteArray("body"));
    // Waits up to 1000 ms for every expected request to be recorded before reading them.
    server.waitForRequests(methods.size(), 1000);
    QStringList seen;
    for (const auto &request : server.requests()) {
        QCOMPARE(request.path, path);
        seen << QString::fromLatin1(request.method);
    }
    // Order matters: the header-only request must come before the GET.
    QCOMPARE(seen, methods);
}

void TestRetrieval::eventLoopRunsWhileWaiting() {
    LocalServer server;
    // The reply comes 150 ms late while a 10 ms timer runs on the same thread; any tick shows
    // retrieve kept the event loop running.
    server.serveDelayed("/file", "body", 150);
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    QCOMPARE(retrieve({QUrl(server.baseUrl() + "/file"), {}, true, 4000}), QByteArray("body"));
    QVERIFY(ticks > 0);
}

void TestRetrieval::shiftJisArrivesAsSameCharacters() {
    LocalServer server;
    server.serve("/juyo.csv", kShiftJisSample);
    const QByteArray reply = retrieve({QUrl(server.baseUrl() + "/juyo.csv"), {}, true, 4000});
    // The bytes pass through the download unchanged, and the decoded text has U+FF5E where the
    // sample's comment shows ～.
    QCOMPARE(decodeShiftJis(reply),
             QStringLiteral("東京電力,\uFF5E\r\nメッセージＮｏ\r\n節電お願い文\r\n"));
}

void TestRetrieval::shiftJisDecoding_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("tail"); // what must survive at the end
    QTest::newRow("wave dash is the fullwidth tilde")
        << QByteArray("17:00\x81\x60\x31\x38") << "17:00\uFF5E18";
    // Only the tail is checked, so a bad byte may be dropped or replaced, but it must not swallow
    // the CR LF and figures after it.
    QTest::newRow("invalid single byte") << QByteArray("a\xff\r\n4849,\r\n") << "\r\n4849,\r\n";
    // A lead byte followed by CR must not combine with it into one character.
    QTest::newRow("lead byte before CR LF") << QByteArray("a\x81\r\n4849,\r\n") << "\r\n4849,\r\n";
    // The digit after the lead byte may go with it; the comma onward must survive.
    QTest::newRow("lead byte before a digit") << QByteArray("a\x82\x31,2\r\n") << ",2\r\n";
    // Single-byte half-width katakana decode to their half-width forms.
    QTest::newRow("half-width katakana") << QByteArray("\xb6\xaf\xcc\xdf") << "ｶｯﾌﾟ";
    QTest::newRow("ascii unchanged")
        << QByteArray("2013/12/12,23:20,3524\r\n") << "2013/12/12,23:20,3524\r\n";
}

void TestRetrieval::shiftJisDecoding() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, tail);
    const QString text = decodeShiftJis(bytes);
    QVERIFY2(text.endsWith(tail), qPrintable(text));
}

void TestRetrieval::proxyRelaysServerBehaviour() {
    // Through the proxy, a silent origin still ends in an empty reply at the deadline and a
    // refused origin reaches the client as the proxy's error page.
    LocalServer origin;
    origin.neverAnswer("/silent");
    LocalServer proxy;
    proxy.startProxy();
    // Proxy settings given directly, without preference slots.
    const ProxySettings settings{QStringLiteral("127.0.0.1"), proxy.port()};
    // The proxy waits on the silent origin, and the reply is still empty at the 400 ms deadline.
    QCOMPARE(retrieve({QUrl(origin.baseUrl() + "/silent"), settings, false, kShortDeadlineMs}),
             QByteArray());
    const QByteArray page = retrieve({QUrl(test::refusedBaseUrl() + "/x"), settings, false, 4000});
    // The proxy's error page comes back as a body, like any error status for this Download.
    QVERIFY(page.contains("502"));

    LocalServer down;
    // A proxy port that refuses connections: the download fails without falling back to a direct
    // request, so down records nothing.
    const ProxySettings refusedProxy{QStringLiteral("127.0.0.1"),
                                     QUrl(test::refusedBaseUrl()).port()};
    down.serve("/file", "body");
    QCOMPARE(retrieve({QUrl(down.baseUrl() + "/file"), refusedProxy, false, 4000}), QByteArray());
    QVERIFY(down.requests().isEmpty());
}

void TestRetrieval::errorStatusFailsTheDemandDownloadOnly_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("demandBody"); // else the demand download fails
    QTest::newRow("200") << 200 << true;
    // 399 is the highest status still treated as success; 400 is the first failure.
    QTest::newRow("399") << 399 << true;
    QTest::newRow("400") << 400 << false;
    QTest::newRow("404") << 404 << false;
    QTest::newRow("500") << 500 << false;
    QTest::newRow("503") << 503 << false;
}

void TestRetrieval::errorStatusFailsTheDemandDownloadOnly() {
    QFETCH(int, status);
    QFETCH(bool, demandBody);
    const QByteArray page = "<html><body>page</body></html>\n";
    LocalServer server;
    const Endpoints endpoints{server.baseUrl(), server.baseUrl(), server.baseUrl()};
    // Each resource is served at its own path with the same page and this row's status.
    for (const Resource resource :
         {Resource::DemandFile, Resource::OutageSchedule, Resource::VersionFile})
        server.serve(downloadFor(resource, endpoints, {}).url.path(), page, status);

    QCOMPARE(retrieve(downloadFor(Resource::DemandFile, endpoints, {})),
             demandBody ? page : QByteArray());
    // demandDownload built from a URL behaves as the named demand resource does.
    QCOMPARE(retrieve(demandDownload(endpoints.demandFile(), {})),
             demandBody ? page : QByteArray());
    // The outage and version readers judge an error page themselves.
    QCOMPARE(retrieve(downloadFor(Resource::OutageSchedule, endpoints, {})), page);
    QCOMPARE(retrieve(downloadFor(Resource::VersionFile, endpoints, {})), page);
}

void TestRetrieval::httpsNeedsATrustedCertificate() {
    // Before the test's own authority is trusted the server's certificate is refused.
    LocalServer server(test::tlsServerConfiguration());
    server.serve("/juyo.csv", "demand");
    // The untrusted certificate fails the connection, which gives an empty reply like any other
    // failure.
    QCOMPARE(retrieve(demandDownload(QUrl(server.baseUrl() + "/juyo.csv"), {})), QByteArray());
}

void TestRetrieval::httpsDownload_data() {
    QTest::addColumn<bool>("viaProxy");
    QTest::newRow("direct") << false;
    QTest::newRow("through the proxy") << true;
}

void TestRetrieval::httpsDownload() {
    QFETCH(bool, viaProxy);
    // Trusts the test authority, so the origin's certificate is accepted below.
    test::trustTestCertificateAuthority();
    LocalServer origin(test::tlsServerConfiguration());
    QVERIFY(origin.baseUrl().startsWith(QStringLiteral("https://127.0.0.1:")));
    origin.serve("/area/data/juyo_01_20260205.csv", kShiftJisSample);
    // A 404 here makes the demand download fail with an empty reply.
    origin.notFound("/area/data/juyo_01_20260206.csv");
    LocalServer proxy;
    proxy.startProxy();
    // Without the proxy the list stays empty, which means a direct connection.
    QStringList prefSet(18);
    if (viaProxy)
        prefSet = slotsWithProxy("1", "127.0.0.1", QString::number(proxy.port()));

    const QString base = origin.baseUrl() + QStringLiteral("/area/data/juyo_01_");
    QCOMPARE(retrieve(demandDownload(QUrl(base + "20260205.csv"), prefSet)), kShiftJisSample);
    QCOMPARE(retrieve(demandDownload(QUrl(base + "20260206.csv"), prefSet)), QByteArray());

    // The origin saw the requests themselves (the header-only ones may not get through before
    // their download ends); the proxy only the tunnels to it.
    QStringList seen;
    for (const auto &request : origin.requests()) {
        QVERIFY(!request.viaProxy);
        if (request.method == "GET")
            seen << request.path;
    }
    QCOMPARE(seen,
             QStringList({"/area/data/juyo_01_20260205.csv", "/area/data/juyo_01_20260206.csv"}));
    // The proxy relays HTTPS only through CONNECT tunnels to host:port, so it never sees the
    // paths.
    const QString authority = QStringLiteral("127.0.0.1:%1").arg(origin.port());
    QVERIFY(!proxy.requests().isEmpty() || !viaProxy);
    for (const auto &request : proxy.requests()) {
        QCOMPARE(request.method, QByteArray("CONNECT"));
        QCOMPARE(request.target, authority);
    }
    // The proxy saw requests exactly when the row used it.
    QCOMPARE(proxy.requests().isEmpty(), !viaProxy);
}

// No widgets are built here, so a core application is enough.
QTEST_GUILESS_MAIN(TestRetrieval)
#include "tst_retrieval.moc"
