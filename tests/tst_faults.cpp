// Faults during a refresh, met through the whole controller and real local servers: each one
// leaves the application running with the texts the user is meant to see, and the next good
// refresh shows the figures again.
#include "prefs/PrefSlots.h"
#include "ui/WindowPreference.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LocalServer.h"
#include "tests/support/SampleOutage.h"
#include "tests/support/TestSeams.h"
#include "ui/Widgets.h"
#include "ui/Window1.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace kapparo;
using kapparo::test::LocalServer;

namespace {

const QString kDemandPath = QStringLiteral("/forecast/html/images/juyo-j.csv");
const QString kOutagePath = QStringLiteral("/v1.01/TGL/");
const QString kVersionPath = QStringLiteral("/apps/kapparo/attribute.text");

const QString kConnectionError =
    QStringLiteral("インターネット接続にてエラーが起きました。\r接続や設定を確認して下さい。");
const QString kFatalFormat =
    QStringLiteral("申し訳ありませんが、東京電力のデータベース形式に大きな変更があったようです。"
                   "そのため、終了します。");
const QString kOutageUnknown = QStringLiteral("【停電予定情報】取得できませんでした。");

// Three places with names, groups and schedules of their own (group 5E has no outage planned).
const QByteArray kPreferences =
    QStringLiteral("<place1group>1A</place1group><place2group>3C</place2group>"
                   "<place3group>5E</place3group><place2name>勤務先</place2name>"
                   "<place3name>家族</place3name><growlon>0</growlon>")
        .toUtf8();

// What a good refresh shows of the real file at 23:22:05 and of the sample outage reply.
const QStringList kGoodFigures = {
    QStringLiteral("StaticTextPer=76.26% 使用"),
    QStringLiteral("StaticText1=　使用電気量：3698万kW [22:00〜23:00]"),
    QStringLiteral("StaticText2=最大供給見込：4849万kW"),
    QStringLiteral("Message=電力に少し余裕あり、落ち着いています。"),
    QStringLiteral("TepcoMessage="), // message 0 carries no text
    QStringLiteral("StaticTextDATE=2013/12/12 23:20:00 公式情報"),
    QStringLiteral("StaticText3=【2011年12月12日 23時26分時点の停電予定情報】"),
    QStringLiteral("StaticTextA1=自宅：グループ1A：停電グループ1A 6時20分～10時00分"),
    QStringLiteral("StaticTextA2=勤務先：グループ3C：停電グループ3C 12時20分～16時00分"),
    QStringLiteral("StaticTextA3=家族：グループ5E：停電なし"),
    QStringLiteral("bar=143,305 #1200ff"),
};

QByteArray realDemandFile() {
    return test::fixtureBytes(QStringLiteral("juyo-j_2013-12-12_2320.sjis.csv"));
}

// What the main window shows of the demand and outage figures.
QStringList shownFigures(const Window1 &window) {
    QStringList shown;
    for (const char *name :
         {"StaticTextPer", "StaticText1", "StaticText2", "Message", "TepcoMessage",
          "StaticTextDATE", "StaticText3", "StaticTextA1", "StaticTextA2", "StaticTextA3"})
        shown << QLatin1String(name) + u'=' + window.findChild<TextLabel *>(name)->text();
    const QRect bar = window.RectangleBar->geometry();
    shown
        << QStringLiteral("bar=%1,%2 %3").arg(bar.x()).arg(bar.width()).arg(window.BarColor.name());
    return shown;
}

// The three servers on one local port, all answering well.
struct Feed {
    explicit Feed(quint16 port = 0) : server(std::make_unique<LocalServer>(nullptr, port)) {
        answerWell();
    }
    void answerWell() {
        server->serve(kDemandPath, realDemandFile(), 200, {{"Content-Type", "text/csv"}});
        server->serve(kOutagePath, test::sampleOutageReply(1323700000));
        server->serve(kVersionPath, "<version>0.51</version>");
    }
    std::unique_ptr<LocalServer> server;
};

enum class Fault {
    ServerDown,
    Stalled,
    ClosedMidBody,
    NotFoundHtml,
    ServerError,
    HtmlPage,
    HugeFile,
    RefusedProxy
};

} // namespace

class TestFaults : public QObject {
    Q_OBJECT
private slots:
    void refreshSurvives_data();
    void refreshSurvives();
    void preferenceFolderVanishes();
};

void TestFaults::refreshSurvives_data() {
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("connectionError"); // else the file's figures stay as they were
    QTest::addColumn<bool>("outageLost");
    QTest::addColumn<bool>("fatal"); // the demand parser's fatal message, then quit

    QTest::newRow("server down") << Fault::ServerDown << true << true << false;
    QTest::newRow("stalled after the headers") << Fault::Stalled << true << false << false;
    QTest::newRow("closed mid-body") << Fault::ClosedMidBody << true << false << false;
    QTest::newRow("5 MB demand file") << Fault::HugeFile << false << false << false;
    QTest::newRow("refused proxy") << Fault::RefusedProxy << true << true << false;
    // An error status is a failed download, and the next tick tries again.
    QTest::newRow("404 HTML page") << Fault::NotFoundHtml << true << false << false;
    QTest::newRow("500 with a demand file's bytes") << Fault::ServerError << true << false << false;
    // A page served as a success without CR LF is taken for a changed format.
    QTest::newRow("200 HTML page") << Fault::HtmlPage << false << false << true;
}

void TestFaults::refreshSurvives() {
    QFETCH(Fault, fault);
    QFETCH(bool, connectionError);
    QFETCH(bool, outageLost);
    QFETCH(bool, fatal);

    test::TestEnvironment env;
    auto feed = std::make_unique<Feed>();
    const quint16 port = feed->server->port();
    env.services.endpoints = {feed->server->baseUrl(), feed->server->baseUrl(),
                              feed->server->baseUrl()};
    Window1 window(env.services, QString::fromUtf8(kPreferences));
    window.StartABC();
    const QStringList good = kGoodFigures;
    QCOMPARE(shownFigures(window), good);
    env.messages.shown.clear(); // start-up's notices of the missing tray and notifier

    switch (fault) {
    case Fault::ServerDown:
        feed.reset();
        break;
    case Fault::Stalled:
        feed->server->stallAfterHeaders(kDemandPath, realDemandFile().left(300));
        break;
    case Fault::ClosedMidBody:
        feed->server->closeMidBody(kDemandPath, realDemandFile());
        break;
    case Fault::HugeFile: {
        // The real file, then blank lines up to 5 MB.
        QByteArray huge = realDemandFile();
        huge += QByteArray("\r\n").repeated((5 * 1024 * 1024 - huge.size()) / 2);
        feed->server->serve(kDemandPath, huge);
        break;
    }
    case Fault::NotFoundHtml:
        feed->server->notFound(kDemandPath);
        break;
    case Fault::ServerError:
        feed->server->serve(kDemandPath, realDemandFile(), 500);
        break;
    case Fault::HtmlPage:
        feed->server->serve(kDemandPath, LocalServer::notFoundBody());
        break;
    case Fault::RefusedProxy:
        window.PrefSet[4] = QStringLiteral("1");
        window.PrefSet[5] = QStringLiteral("127.0.0.1");
        window.PrefSet[6] = test::refusedBaseUrl().section(u':', -1);
        break;
    }
    window.LoadTOKYO();

    if (fatal) {
        QCOMPARE(env.messages.shown, QStringList{kFatalFormat});
        QCOMPARE(env.quitter.codes, QList<int>{0});
        return;
    }
    QCOMPARE(env.quitter.codes, QList<int>());
    QCOMPARE(env.messages.shown, QStringList());
    QStringList expected = good;
    if (connectionError) {
        expected[0] = QStringLiteral("StaticTextPer=Error");
        expected[1] = QStringLiteral("StaticText1=");
        expected[2] = QStringLiteral("StaticText2=");
        expected[3] = QStringLiteral("Message=") + kConnectionError;
    }
    if (outageLost) {
        expected[6] = QStringLiteral("StaticText3=") + kOutageUnknown;
        expected[7] = QStringLiteral("StaticTextA1=自宅：グループ1A：停電不明");
        expected[8] = QStringLiteral("StaticTextA2=勤務先：グループ3C：停電不明");
        expected[9] = QStringLiteral("StaticTextA3=家族：グループ5E：停電不明");
    }
    QCOMPARE(shownFigures(window), expected);

    // The next refresh against servers that answer well shows the figures again.
    window.PrefSet[4] = QStringLiteral("0");
    if (!feed)
        feed = std::make_unique<Feed>(port);
    feed->answerWell();
    window.LoadTOKYO();
    QCOMPARE(shownFigures(window), good);
    QCOMPARE(env.quitter.codes, QList<int>());
}

void TestFaults::preferenceFolderVanishes() {
    test::TestEnvironment env;
    Feed feed;
    env.services.endpoints = {feed.server->baseUrl(), feed.server->baseUrl(),
                              feed.server->baseUrl()};
    env.writePrefFile(kPreferences);
    Window1 window(env.services, readPrefText(env.prefDir.path()));
    window.StartABC();
    const QStringList good = kGoodFigures;
    QCOMPARE(shownFigures(window), good);
    env.messages.shown.clear();
    QVERIFY(env.prefDir.remove());

    window.LoadTOKYO();
    QCOMPARE(shownFigures(window), good);

    // "設定" makes the folder again and writes the file; the refresh that follows still runs.
    window.showPreferences();
    auto *preferences = window.findChild<WindowPreference *>();
    QVERIFY(preferences);
    auto *save = preferences->findChild<QPushButton *>(QStringLiteral("PushButton1"));
    QVERIFY(save);
    feed.server->clearRequests();
    save->click();
    QVERIFY(feed.server->requests().size() >= 2);
    QVERIFY(env.readPrefFile().contains("<place1group>1A</place1group>"));
    QCOMPARE(env.messages.shown, QStringList());
    QCOMPARE(env.quitter.codes, QList<int>());
    QCOMPARE(window.PrefSet.at(11), QStringLiteral("1A"));
    QCOMPARE(shownFigures(window), good);
}

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
