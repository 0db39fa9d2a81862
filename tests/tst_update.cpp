/*
 * Drives Window1's update check against a local HTTP server and compares the dialog messages it
 * shows. Each data row serves a reply at the version path and calls CheckUpdate(0) and then
 * CheckUpdate(1) on one window. The shown messages are compared after each call and cleared in
 * between. A second test sets a proxy through the preference text. It checks that the start-up
 * check goes straight to the server while the menu action goes through the proxy.
 */
#include "tests/support/LocalServer.h"
#include "tests/support/TestSeams.h"
#include "ui/MenuBar1.h"
#include "ui/Window1.h"

#include <QAction>
#include <QTest>

using namespace kapparo;

namespace {

const QString kVersionPath = QStringLiteral("/apps/kapparo/attribute.text");

// Builds the expected newer-version message with the published text spliced in unchanged. Lines
// are separated by \r, and the current version the text names is fixed, so every row is judged
// against 0.51.
QString newer(const QString &published) {
    return QStringLiteral("最新 Ver.") + published +
           QStringLiteral(
               " (現在 Ver.0.51)が公開されています。\r"
               "最新バージョンに是非アップデートして下さい。\r\r"
               "Sorvendaからダウンロードするか、Googleで「Kapparo Mac」で検索して下さい。");
}

const QString kLatest = QStringLiteral("このソフトは現在の最新バージョンです。");
const QString kUnreachable =
    QStringLiteral("サーバーに接続できず、アップデートチェックできませんでした。");

} // namespace

class TestUpdate : public QObject {
    Q_OBJECT
private slots:
    void versionCheck_data() {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("atStartup");
        QTest::addColumn<QString>("fromMenu");
        // Every row built through this helper is reachable; only the unreachable row is added by
        // hand. The status defaults to 200.
        const auto row = [](const char *name, const QByteArray &reply, const QString &atStartup,
                            const QString &fromMenu, int status = 200) {
            QTest::newRow(name) << true << status << reply << atStartup << fromMenu;
        };
        row("newer", "<app><version>0.52</version></app>\n", newer("0.52"), newer("0.52"));
        // An equal version is silent at start-up but is confirmed when the user asks from the
        // menu.
        row("same", "<version>0.51</version>", {}, kLatest);
        // Read as a number, 0.510 equals 0.51, so it counts as the same version.
        row("same, written longer", "<version>0.510</version>", {}, kLatest);
        // An older version shows nothing, even from the menu.
        row("older", "<version>0.50</version>", {}, {});
        // 0.5.2 is read as 0.5, which is below 0.51, so nothing is shown.
        row("dotted counts as its leading number", "<version>0.5.2</version>", {}, {});
        // The comparison uses the leading number 0.6, but the message repeats the raw element
        // text.
        row("text after the number is shown", "<version>0.6beta</version>", newer("0.6beta"),
            newer("0.6beta"));
        // The reply bytes must be decoded as UTF-8 for the message to match the expected text.
        row("read as UTF-8", "<version>0.6 \xE3\x83\x99\xE3\x83\xBC\xE3\x82\xBF</version>",
            newer("0.6 ベータ"), newer("0.6 ベータ"));
        // Only the first version element is read, so 0.52 wins over the later 0.40.
        row("first element counts", "<version>0.52</version><version>0.40</version>", newer("0.52"),
            newer("0.52"));
        row("no version element", "<html><body>Moved</body></html>", {}, {});
        row("not a number", "<version>beta</version>", {}, {});
        // A 404 reply whose body holds a newer version still produces the message.
        row("status is not examined", "<version>0.52</version>", newer("0.52"), newer("0.52"), 404);
        // An empty body is treated like a failed connection: silent at start-up, an error from the
        // menu.
        row("empty body", "", {}, kUnreachable);
        QTest::newRow("unreachable") << false << 200 << QByteArray() << QString() << kUnreachable;
    }
    void versionCheck() {
        QFETCH(bool, reachable);
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, atStartup);
        QFETCH(QString, fromMenu);
        test::LocalServer server;
        server.serve(kVersionPath, reply, status);
        test::TestEnvironment env;
        // Leaving updateBase unset is what makes the unreachable row fail to connect.
        if (reachable)
            env.services.endpoints.updateBase = server.baseUrl();
        Window1 window(env.services, {});

        const auto expected = [](const QString &message) {
            return message.isEmpty() ? QStringList() : QStringList{message};
        };
        // The messages shown after 0 are compared with the atStartup column, and those after 1
        // with the fromMenu column.
        window.CheckUpdate(0);
        QCOMPARE(env.messages.shown, expected(atStartup));
        env.messages.shown.clear();
        window.CheckUpdate(1);
        QCOMPARE(env.messages.shown, expected(fromMenu));
        if (reachable) {
            // Each check asks for the headers first, then gets the file.
            QVERIFY(server.waitForRequests(4, 2000));
            QStringList methods;
            for (const auto &request : server.requests()) {
                QCOMPARE(request.path, kVersionPath);
                methods << QString::fromLatin1(request.method);
            }
            // Sorting removes any dependence on the order in which the requests arrived.
            methods.sort();
            QCOMPARE(methods, (QStringList{"GET", "GET", "HEAD", "HEAD"}));
        }
    }

    void proxyIsUsedFromTheMenuOnly() {
        test::LocalServer server;
        server.serve(kVersionPath, "<version>0.52</version>");
        // The refresh between the two checks reads a demand file through the proxy too.
        server.serve(QStringLiteral("/forecast/html/images/juyo-j.csv"), "\r\n");
        test::LocalServer proxy;
        proxy.startProxy();
        test::TestEnvironment env;
        env.services.endpoints.updateBase = server.baseUrl();
        env.services.endpoints.forecastBase = server.baseUrl();
        const QString preftext = QStringLiteral("<proxyon>1</proxyon>"
                                                "<proxyserver>127.0.0.1</proxyserver>"
                                                "<proxyport>%1</proxyport>")
                                     .arg(proxy.port());
        Window1 window(env.services, preftext);
        // Counts only GETs of the version file, leaving out the HEADs and the demand file.
        const auto versionRequests = [&](const test::LocalServer &at) {
            int n = 0;
            for (const auto &request : at.requests())
                n += request.method == "GET" && request.path == kVersionPath;
            return n;
        };

        // At start-up the slots are still empty: straight to the server.
        window.StartABC();
        QCOMPARE(env.messages.shown.value(0), newer("0.52"));
        QCOMPARE(versionRequests(proxy), 0);
        QCOMPARE(versionRequests(server), 1);
        QVERIFY(!proxy.requests().isEmpty()); // the refresh after it did use the proxy

        // From the menu, through the proxy as configured.
        env.messages.shown.clear();
        proxy.clearRequests();
        server.clearRequests();
        // Triggering the menu action runs the same check as the menu path of CheckUpdate.
        qobject_cast<MenuBar1 *>(window.menuBar())->CHECKVER->trigger();
        QCOMPARE(env.messages.shown, QStringList{newer("0.52")});
        QCOMPARE(versionRequests(proxy), 1);
        // A proxied request carries the full URL as its target, which shows it was meant for the
        // server.
        QCOMPARE(proxy.requests().last().target, server.baseUrl() + kVersionPath);
    }
};

// QTEST_MAIN sets up a full application object, which the window and menu bar need.
QTEST_MAIN(TestUpdate)
#include "tst_update.moc"
