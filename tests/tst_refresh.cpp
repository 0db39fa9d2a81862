/*
 * Drives the main window end to end against a local HTTP server that serves a generated or
 * recorded demand CSV in Shift_JIS. Each test builds a Fixture, which points the forecast endpoint
 * at that server and shortens the download deadline. It then starts the window, whose StartABC
 * runs a refresh before returning, and reads labels by object name along with the bar and public
 * fields. Clock, message boxes and quitting come from the test environment, so the check time and
 * the fatal exit can be asserted. The last test shows the window's event loop keeps running while
 * a download waits.
 */
#include "tests/support/LocalServer.h"
#include "tests/support/SampleDemand.h"
#include "tests/support/TestSeams.h"
#include "ui/Widgets.h"
#include "ui/Window1.h"

#include <QFile>
#include <QPushButton>
#include <QStringEncoder>
#include <QTest>
#include <QTimer>

using namespace kapparo;
using kapparo::test::LocalServer;

namespace {

// Path requested under the forecast base; demandRequests counts hits on it by method.
const QString kDemandPath = QStringLiteral("/forecast/html/images/juyo-j.csv");

// Encodes the generated text to Shift_JIS bytes, so the window decodes it as it would a served
// file.
QByteArray sjis(const QString &text) {
    return QStringEncoder("Shift_JIS").encode(text);
}

// A small demand file in the 2011 layout: capacity on line 3, hourly rows from line 9 with
// figures up to `lastHour`, five-minute rows up to `lastFive` (as "H:MM").
QByteArray demandFile(int capacity, int lastHourDemand, int lastHour = 13,
                      const QString &message = {}) {
    QStringList lines{QStringLiteral("2011/7/1 14:05 UPDATE"),
                      QStringLiteral("ピーク時供給力(万kW),時間帯"),
                      QStringLiteral("%1,14:00～15:00,7/1,8:30").arg(capacity),
                      QString(),
                      QString(),
                      QString(),
                      QString(),
                      QStringLiteral("DATE,TIME,当日実績(万kW),予測値")};
    for (int h = 0; h < 24; ++h) {
        // Earlier hours read 2000, lastHour reads lastHourDemand and later hours 0, so the
        // lastHour row is the last with a figure; with lastHour 13 and 3000 the usage line reports
        // 3000 for 13:00〜14:00.
        const int figure = h < lastHour ? 2000 : h == lastHour ? lastHourDemand : 0;
        lines << QStringLiteral("2011/7/1,%1:00,%2,0").arg(h).arg(figure);
    }
    lines << QStringLiteral("メッセージＮｏ,節電お願い文")
          << (message.isEmpty() ? QStringLiteral("0,") : message);
    // The five-minute block follows the message rows; its last given row, 0:05 with 2600, is what
    // five-minute mode reports.
    lines << QStringLiteral("DATE,TIME,当日実績（５分間隔値）(万kW)")
          << test::wholeFiveMinutes2011(
                 QStringLiteral("2011/7/1"),
                 {QStringLiteral("2011/7/1,0:00,2500"), QStringLiteral("2011/7/1,0:05,2600")});
    // Rows are joined and ended with CR LF; a body with bare LF ends the application instead, as
    // textWithoutCrLfEndsTheApplication shows.
    return sjis(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

QString text(const Window1 &window, const char *name) {
    auto *label = window.findChild<TextLabel *>(name);
    // A missing label yields a placeholder naming it, so QCOMPARE fails with a readable value
    // instead of dereferencing null.
    return label ? label->text() : QStringLiteral("<missing %1>").arg(name);
}

struct Fixture {
    Fixture() {
        // Every window made by this fixture downloads from the local server, and the one-second
        // deadline keeps failure cases short.
        env.services.endpoints.forecastBase = server.baseUrl();
        env.services.downloadDeadlineMs = 1000;
    }
    // StartABC has finished the first refresh when it returns, so callers can check labels right
    // away.
    std::unique_ptr<Window1> start(const QString &preftext = {}) {
        auto window = std::make_unique<Window1>(env.services, preftext);
        window->StartABC();
        return window;
    }
    // The bool comparison adds 0 or 1 for each recorded request.
    int demandRequests(const QByteArray &method = "GET") const {
        int n = 0;
        for (const auto &request : server.requests())
            n += request.path == kDemandPath && request.method == method;
        return n;
    }
    LocalServer server;
    test::TestEnvironment env;
};

} // namespace

class TestRefresh : public QObject {
    Q_OBJECT
private slots:
    void usageAfterOneRefresh_data() {
        QTest::addColumn<int>("capacity");
        QTest::addColumn<int>("demand");
        QTest::addColumn<int>("lastHour");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<int>("width");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("usageLine");
        // Percent is demand over capacity, 3000 / 4000 = 75.00%, and the bar width is demand / 10,
        // here 300.
        QTest::newRow("75 %") << 4000 << 3000 << 13 << "75.00% 使用" << 300 << QColor(0x1200FF)
                              << "　使用電気量：3000万kW [13:00〜14:00]";
        // 3760 / 4000 is exactly 94.00%, pinning which colour the boundary value gets.
        QTest::newRow("exactly 94 %")
            << 4000 << 3760 << 13 << "94.00% 使用" << 376 << QColor(0xFF006C)
            << "　使用電気量：3760万kW [13:00〜14:00]";
        QTest::newRow("105 %") << 4000 << 4200 << 13 << "105.00% 使用" << 420 << QColor(0xFF0000)
                               << "　使用電気量：4200万kW [13:00〜14:00]";
        // The last hour wraps: the 23:00 row's range ends at 0:00, and 3400 / 4000 gives 85.00%.
        QTest::newRow("23:00 row ends at 0:00")
            << 4000 << 3400 << 23 << "85.00% 使用" << 340 << QColor(0x1200FF)
            << "　使用電気量：3400万kW [23:00〜0:00]";
    }
    void usageAfterOneRefresh() {
        QFETCH(int, capacity);
        QFETCH(int, demand);
        QFETCH(int, lastHour);
        QFETCH(QString, percent);
        QFETCH(int, width);
        QFETCH(QColor, colour);
        QFETCH(QString, usageLine);
        Fixture f;
        f.server.serve(kDemandPath, demandFile(capacity, demand, lastHour));
        auto window = f.start();
        QCOMPARE(text(*window, "StaticTextPer"), percent);
        QCOMPARE(text(*window, "StaticText1"), usageLine);
        QCOMPARE(text(*window, "StaticText2"),
                 QStringLiteral("最大供給見込：%1万kW").arg(capacity));
        // The bar grows leftwards with its right edge fixed at x + width = 448, so a 300-wide bar
        // starts at 148.
        QCOMPARE(window->RectangleBar->width(), width);
        QCOMPARE(window->RectangleBar->x(), 448 - width);
        QCOMPARE(window->RectangleBar->fillColor(), colour);
        // The colour is kept in BarColor as well, which a failed refresh leaves unchanged.
        QCOMPARE(window->BarColor, colour);
        QCOMPARE(text(*window, "StaticTextDATE"), QStringLiteral("2011/7/1 14:05:00 公式情報"));
        // The check time comes from the environment's test clock; moving that clock moves this
        // label.
        QCOMPARE(text(*window, "StaticTextPush"), QStringLiteral("23:22:05 最終確認"));
        // Message 0 has no text; the file of 2011/7/1 read on 2013/12/12 is a frozen one.
        QCOMPARE(text(*window, "TepcoMessage"),
                 QStringLiteral("データは2011/7/1 14:05から更新されていません。"));
        // lastdate holds the start of the last hour with a figure: 13 gives "13:00".
        QCOMPARE(window->lastdate, QStringLiteral("%1:00").arg(lastHour));
        // One header-only request precedes the single download of the body.
        QCOMPARE(f.demandRequests("HEAD"), 1);
        QCOMPARE(f.demandRequests("GET"), 1);
    }

    void fiveMinuteMode() {
        Fixture f;
        f.server.serve(kDemandPath, demandFile(4000, 3000));
        // Preference text selects five-minute mode; usage and percent then use the last
        // five-minute figure, 2600 / 4000 = 65.00%.
        auto window = f.start(QStringLiteral("<tepcomode>5min</tepcomode>"));
        QCOMPARE(text(*window, "StaticText1"),
                 QStringLiteral("　使用電気量：2600万kW [0:05の速報値]"));
        QCOMPARE(text(*window, "StaticTextPer"), QStringLiteral("65.00% 使用"));
    }

    void failedDownloadKeepsTheLastGoodFigures() {
        Fixture f;
        f.server.serve(kDemandPath,
                       demandFile(4000, 3000, 13, QStringLiteral("1,節電をお願いします。")));
        auto window = f.start();
        // The file of 2011/7/1 is read on 2013/12/12: a note on its age below the message.
        const QString message = QStringLiteral("節電をお願いします。 [東京電力より]\r"
                                               "データは2011/7/1 14:05から更新されていません。");
        QCOMPARE(text(*window, "TepcoMessage"), message);
        // From here every connection for the demand file closes before an answer, so the next
        // refresh fails.
        f.server.closeAtOnce(kDemandPath);
        // Five minutes on the test clock, so the check time moves from 23:22:05 to 23:27:05 even
        // though the refresh fails.
        f.env.clock.at = f.env.clock.at.addSecs(300);
        // The manual refresh button runs a refresh that has ended by the time click returns.
        window->PushButton4->click();
        // On failure the percent and message labels report the error and the usage labels empty,
        // while the notice, official stamp, bar width, wariai and BarColor keep the last good
        // file's figures (3000 / 4000 = 75).
        QCOMPARE(text(*window, "StaticTextPer"), QStringLiteral("Error"));
        QCOMPARE(text(*window, "Message"),
                 QStringLiteral(
                     "インターネット接続にてエラーが起きました。\r接続や設定を確認して下さい。"));
        QCOMPARE(text(*window, "StaticText1"), QString());
        QCOMPARE(text(*window, "StaticText2"), QString());
        QCOMPARE(text(*window, "TepcoMessage"), message);
        QCOMPARE(text(*window, "StaticTextDATE"), QStringLiteral("2011/7/1 14:05:00 公式情報"));
        QCOMPARE(text(*window, "StaticTextPush"), QStringLiteral("23:27:05 最終確認"));
        QCOMPARE(window->RectangleBar->width(), 300);
        QCOMPARE(window->wariai, 75.0f);
        QCOMPARE(window->BarColor, QColor(0x1200FF));
    }

    void realFileOfTheCompany() {
        // A recorded response from the fixtures directory, served byte for byte.
        QFile file(QStringLiteral(KAPPARO_FIXTURES_DIR "/juyo-j_2013-12-12_2320.sjis.csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        Fixture f;
        f.server.serve(kDemandPath, file.readAll());
        auto window = f.start();
        // Max is the capacity read from the file; 3698 / 4849 gives the 76.26% checked below.
        QCOMPARE(window->Max, 4849);
        QCOMPARE(text(*window, "StaticText1"),
                 QStringLiteral("　使用電気量：3698万kW [22:00〜23:00]"));
        QCOMPARE(text(*window, "StaticTextPer"), QStringLiteral("76.26% 使用"));
        QCOMPARE(text(*window, "StaticTextDATE"), QStringLiteral("2013/12/12 23:20:00 公式情報"));
        // Message 0 without text is no message.
        QCOMPARE(text(*window, "TepcoMessage"), QString());
    }

    void textWithoutCrLfEndsTheApplication() {
        Fixture f;
        // An HTML body with LF line endings only, no CR LF.
        f.server.serve(kDemandPath, "<html>moved</html>\n");
        auto window = f.start();
        const QString fatal = QStringLiteral("申し訳ありませんが、東京電力のデータベース形式に大き"
                                             "な変更があったようです。そのため、終了します。");
        // The fatal notice goes through the environment's message seam exactly once and is the
        // last shown; the quitter then records exit code 0 once.
        QCOMPARE(f.env.messages.shown.count(fatal), 1);
        QCOMPARE(f.env.messages.shown.constLast(), fatal);
        QCOMPARE(f.env.quitter.codes, QList<int>{0});
        // Nothing after the message runs.
        QCOMPARE(text(*window, "StaticTextPush"), QStringLiteral("名称未設定"));
        // Timer1 was never started, as the refresh stopped at the fatal notice.
        QVERIFY(!window->Timer1->isActive());
    }

    void collapseAndExpand() {
        Fixture f;
        // Built without StartABC, so no download runs and only the layout toggle is exercised.
        Window1 window(f.env.services, {});
        QWidget *content = window.centralWidget();
        // PushButton3 toggles the central widget between 145 and 470 pixels high, and its caption
        // switches between two texts.
        window.PushButton3->click();
        QCOMPARE(content->height(), 145);
        QCOMPARE(window.PushButton3->text(), QStringLiteral("最大化"));
        window.PushButton3->click();
        QCOMPARE(content->height(), 470);
        QCOMPARE(window.PushButton3->text(), QStringLiteral("最小化"));
    }

    void windowKeepsRunningWhileADownloadWaits() {
        // The demand download waits for a server that never answers. Once it has arrived there,
        // a timer of the window's thread must keep firing; after ten of its ticks the server goes
        // down, which ends the download. The deadline is only an upper bound: a window that froze
        // while it waits would see no tick before it.
        Fixture f;
        f.server.neverAnswer(kDemandPath);
        // A long deadline, so only the server shutdown at tick ten can end the download within the
        // test.
        f.env.services.downloadDeadlineMs = 30000;
        Window1 window(f.env.services, {});
        int ticks = 0;
        QTimer probe;
        // The timer runs on the window's thread; if the wait blocked that thread, no tick would
        // arrive before the download ended.
        connect(&probe, &QTimer::timeout, [&] {
            ++ticks;
            // The timer's tick during the refresh is skipped, 「手動更新」 waits for its end; the
            // collapse button answers at once.
            if (ticks == 5) {
                // The single GET counted after StartABC returns shows that neither the manual
                // refresh nor the direct Timer1_Action started a second download, while the
                // caption check shows the collapse took effect.
                QVERIFY(window.isRefreshing());
                window.PushButton4->click();
                window.Timer1_Action();
                window.PushButton3->click();
            }
            if (ticks == 10) {
                // Stopping first keeps the count at ten; shutting the server down fails the
                // pending download so StartABC can return.
                probe.stop();
                f.server.shutDown();
            }
        });
        // The probe starts only once the demand GET reaches the server, so ticks count time spent
        // waiting, not start-up; with probe as context the connection goes when the timer does.
        connect(&f.server, &LocalServer::requestReceived, &probe,
                [&](const LocalServer::Request &request) {
                    if (request.path == kDemandPath && request.method == "GET")
                        probe.start(10);
                });
        // Returns only after the download has failed, so all ten ticks ran inside it.
        window.StartABC();
        QCOMPARE(ticks, 10);
        QCOMPARE(window.PushButton3->text(), QStringLiteral("最大化"));
        QCOMPARE(f.demandRequests("GET"), 1);
        // The shutdown shows up as a failed refresh.
        QCOMPARE(text(window, "StaticTextPer"), QStringLiteral("Error"));
    }
};

// The window is a widget, so the test runs under QTEST_MAIN's GUI application.
QTEST_MAIN(TestRefresh)
#include "tst_refresh.moc"
