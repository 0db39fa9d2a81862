/*
 * Qt Test suite for the outage-schedule code. It feeds parseOutageReply hand-built replies, then
 * checks outageHeading, group-label numbering and outageLine formatting, and finally runs Window1
 * end to end against test::LocalServer. Each table-driven case pairs a _data slot that declares
 * columns and rows with a test slot that QFETCHes them in the same order. The network cases build
 * a fresh TestEnvironment, point its endpoints at a local server, and then read the window's
 * TeidenYotei and TeidenLastupdate state along with the messages the environment recorded. In the
 * expected text lists, index n belongs to group n.
 */
#include "outage/OutageDisplay.h"
#include "outage/OutageQuery.h"
#include "prefs/PrefSlots.h"
#include "tests/support/LocalServer.h"
#include "tests/support/SampleOutage.h"
#include "tests/support/TestSeams.h"
#include "ui/Widgets.h"
#include "ui/Window1.h"

#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <ctime>

using namespace kapparo;

namespace {

// Expected strings from the code under test: kUnknown for groups never filled, kNone for groups
// whose text is empty or only hyphens, kHint when no group is chosen, and kNoHeading when the
// update time is zero or unusable.
const QString kUnknown = QStringLiteral("不明");
const QString kNone = QStringLiteral("なし");
const QString kHint = QStringLiteral("環境設定からグループを設定して下さい。");
const QString kNoHeading = QStringLiteral("【停電予定情報】取得できませんでした。");

// 2011-03-25 00:00:00 UTC.
constexpr qint64 kMarch25 = 1301011200;

// One group's marker and text element, ending in a newline. The parser pairs each GroupID with the
// next All element.
QString group(int n, const QString &text) {
    return QStringLiteral("<GroupID>%1</GroupID><All>%2</All>\n").arg(n).arg(text);
}

// Covers from..to inclusive, so from greater than to yields an empty string.
QString groups(int from, int to, const QString &text) {
    QString reply;
    for (int n = from; n <= to; ++n)
        reply += group(n, text);
    return reply;
}

// Entry 0 "なし", entries 1..filledTo the given text, the rest "不明".
QStringList texts(int filledTo, const QString &text) {
    QStringList list = unknownOutageTexts();
    for (int n = 1; n <= filledTo; ++n)
        list[n] = text;
    return list;
}

// Takes the list by value so that nested calls build an expected list without altering their
// argument.
QStringList with(QStringList list, int n, const QString &text) {
    list[n] = text;
    return list;
}

double japanClock(qint64 unixSeconds) {
    // Turns Unix seconds into the clock value parseOutageReply should return: a fixed base offset
    // plus 32400 seconds (nine hours). This is why kMarch25, a UTC midnight, reads as 09:00 in
    // every heading below.
    return double(unixSeconds) + 2082844800.0 + 32400.0;
}

// Paths the local servers answer. Recorded requests are compared against them.
const QString kOutagePath = QStringLiteral("/v1.01/TGL/");
const QString kDemandPath = QStringLiteral("/forecast/html/images/juyo-j.csv");

// A fixture that fails to open yields an empty QByteArray, which is then served as an empty body.
QByteArray realDemandFile() {
    QFile file(QStringLiteral(KAPPARO_FIXTURES_DIR "/juyo-j_2013-12-12_2320.sjis.csv"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Slots ending in _data supply rows for the slot with the same name minus the suffix.
class TestOutage : public QObject {
    Q_OBJECT
private slots:
    // missingGroup is the first group number whose marker is absent, or 0. Parsing stops there, so
    // later groups keep kUnknown.
    void parseReply_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<double>("lastUpdate");
        QTest::addColumn<int>("missingGroup");

        const QString stamp =
            QStringLiteral("<PowerCutTimeData>%1</PowerCutTimeData>").arg(kMarch25);
        const QString error =
            QStringLiteral("<html><head><title>500 Internal Server Error</title></head>"
                           "<body>Internal Server Error</body></html>");

        QTest::newRow("every group -")
            << stamp + groups(1, 25, "-") << texts(25, kNone) << japanClock(kMarch25) << 0;
        // Every hyphen is removed, including those inside the text, not just trailing ones.
        QTest::newRow("hyphens inside texts")
            << groups(1, 24, "x") + group(25, "グループ5-E 9時20分～13時00分-")
            << with(texts(24, "x"), 25, "グループ5E 9時20分～13時00分") << 0.0 << 0;
        // Spaces around " y " survive, while empty and all-hyphen texts both become kNone.
        QTest::newRow("empty and hyphens only")
            << group(1, "") + group(2, "---") + groups(3, 25, " y ")
            << with(with(texts(25, " y "), 1, kNone), 2, kNone) << 0.0 << 0;
        QTest::newRow("groups 1 to 10 only")
            << stamp + groups(1, 10, "z") << texts(10, "z") << japanClock(kMarch25) << 11;
        // Groups 8 to 25 are present but stay kUnknown, because parsing ends at the first absent
        // group.
        QTest::newRow("gap at group 7")
            << groups(1, 6, "z") + groups(8, 25, "z") << texts(6, "z") << 0.0 << 7;
        // Replies holding markers 11 and 21 must not be read as containing group 1.
        QTest::newRow("group 1 is not group 11") << groups(2, 25, "z") << texts(0, "") << 0.0 << 1;
        QTest::newRow("error page") << error << texts(0, "") << 0.0 << 1;
        // The time element is read independently of the groups, so an error page can still set
        // lastUpdate.
        QTest::newRow("error page with time")
            << error + stamp << texts(0, "") << japanClock(kMarch25) << 1;
        // An empty reply reports no missing group, unlike an error page, which reports group 1.
        QTest::newRow("empty reply") << QString() << texts(0, "") << 0.0 << 0;
        // Group 3's marker has no element of its own, so it takes group 4's text.
        QTest::newRow("marker without its own element takes the next")
            << groups(1, 2, "a") + "<GroupID>3</GroupID>\n" + groups(4, 25, "b")
            << with(with(texts(25, "b"), 1, "a"), 2, "a") << 0.0 << 0;
        // A trailing marker with no element after it yields kNone rather than kUnknown.
        QTest::newRow("last marker without element") << groups(1, 24, "a") + "<GroupID>25</GroupID>"
                                                     << with(texts(24, "a"), 25, kNone) << 0.0 << 0;
        // Non-numeric time text counts as zero seconds and is still converted, whereas an empty
        // element leaves lastUpdate at 0.0.
        QTest::newRow("time not a number")
            << "<PowerCutTimeData>soon</PowerCutTimeData>" + groups(1, 25, "a") << texts(25, "a")
            << japanClock(0) << 0;
        QTest::newRow("empty time element")
            << "<PowerCutTimeData></PowerCutTimeData>" + groups(1, 25, "a") << texts(25, "a") << 0.0
            << 0;
    }
    // All three result fields are compared, so a row with correct texts still fails on a wrong
    // time or missing group.
    void parseReply() {
        QFETCH(QString, reply);
        QFETCH(QStringList, texts);
        QFETCH(double, lastUpdate);
        QFETCH(int, missingGroup);
        const OutageResult result = parseOutageReply(reply);
        QCOMPARE(result.texts, texts);
        QCOMPARE(result.lastUpdate, lastUpdate);
        QCOMPARE(result.missingGroup, missingGroup);
    }

    // Index 6 is group 2A, because 1A to 1E take indexes 1 to 5.
    void sampleReplyFillsEveryGroup() {
        const OutageResult result =
            parseOutageReply(QString::fromUtf8(test::sampleOutageReply(kMarch25)));
        QCOMPARE(result.missingGroup, 0);
        QCOMPARE(result.lastUpdate, japanClock(kMarch25));
        QCOMPARE(result.texts[6], QStringLiteral("グループ2A 9時20分～13時00分"));
        QCOMPARE(result.texts[15], kNone);
        QCOMPARE(result.texts.count(kNone), 5);
        QVERIFY(!result.texts.contains(kUnknown));
    }

    // Each row gives a POSIX TZ string and that zone's offset at kMarch25.
    void updateTimeIgnoresTimeZone_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<int>("offsetHours");
        QTest::newRow("UTC") << QByteArray("UTC0") << 0;
        // Daylight time is already in force at kMarch25 under this rule, hence -4 rather than -5.
        QTest::newRow("New York") << QByteArray("EST5EDT,M3.2.0,M11.1.0") << -4;
        // POSIX offsets have the opposite sign, so -14 here means fourteen hours east of UTC.
        QTest::newRow("Kiritimati") << QByteArray("<+14>-14") << 14;
    }
    void updateTimeIgnoresTimeZone() {
        QFETCH(QByteArray, zone);
        QFETCH(int, offsetHours);
        const QByteArray saved = qgetenv("TZ");
        const bool hadZone = qEnvironmentVariableIsSet("TZ");
        // Restores or removes TZ and calls tzset again even when a QCOMPARE returns early, so
        // later tests do not run in a foreign zone.
        const auto restore = qScopeGuard([&] {
            if (hadZone)
                qputenv("TZ", saved);
            else
                qunsetenv("TZ");
            tzset();
        });
        qputenv("TZ", zone);
        tzset();
        const QDateTime instant = QDateTime::fromSecsSinceEpoch(kMarch25, Qt::UTC);
        QCOMPARE(instant.toLocalTime().offsetFromUtc(), offsetHours * 3600); // the zone applies

        const QString reply =
            QStringLiteral("<PowerCutTimeData>%1</PowerCutTimeData>").arg(kMarch25);
        // Whatever TZ holds, kMarch25 must read as 09:00, so neither outageClockTime nor
        // outageHeading may depend on the local zone.
        const QDateTime read = outageClockTime(parseOutageReply(reply).lastUpdate);
        QCOMPARE(read.date(), QDate(2011, 3, 25));
        QCOMPARE(read.time(), QTime(9, 0, 0));
        QCOMPARE(outageHeading(parseOutageReply(reply).lastUpdate),
                 QStringLiteral("【2011年3月25日 09時00分時点の停電予定情報】"));
    }

    // Hours and minutes are zero-padded to two digits, while year, month and day are not.
    void heading_data() {
        QTest::addColumn<double>("lastUpdate");
        QTest::addColumn<QString>("heading");
        QTest::newRow("unknown") << 0.0 << kNoHeading;
        QTest::newRow("no leading zeros in the date")
            << japanClock(kMarch25 + 5 * 60)
            << QStringLiteral("【2011年3月25日 09時05分時点の停電予定情報】");
        // UTC 23:59:59 plus nine hours lands at 08:59 on the following day, which checks the day
        // and year rollover.
        QTest::newRow("two-digit fields")
            << japanClock(1325375999)
            << QStringLiteral("【2012年1月1日 08時59分時点の停電予定情報】");
        QTest::newRow("epoch") << japanClock(0)
                               << QStringLiteral("【1970年1月1日 09時00分時点の停電予定情報】");
        // 59.9 extra seconds must not be rounded up into the next minute.
        QTest::newRow("fraction of a second")
            << japanClock(kMarch25) + 59.9
            << QStringLiteral("【2011年3月25日 09時00分時点の停電予定情報】");
        // A value too large for any date falls back to kNoHeading instead of producing a heading.
        QTest::newRow("beyond any calendar") << 1e300 << kNoHeading;
    }
    void heading() {
        QFETCH(double, lastUpdate);
        QFETCH(QString, heading);
        QCOMPARE(outageHeading(lastUpdate), heading);
    }

    // The rows fix the numbering: (first digit - 1) * 5, plus 1 to 5 for A to E. Examples: 3B = 10
    // + 2 = 12. A letter beyond E adds nothing (2F = 5), and a non-digit counts as 0 (XA = -5 + 1
    // = -4).
    void groupNumber_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("number");
        QTest::newRow("1A") << "1A" << 1;
        QTest::newRow("1E") << "1E" << 5;
        QTest::newRow("2A") << "2A" << 6;
        QTest::newRow("3B") << "3B" << 12;
        QTest::newRow("5E") << "5E" << 25;
        QTest::newRow("なし") << "なし" << 0;
        QTest::newRow("-") << "-" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("one character") << "3" << 0;
        QTest::newRow("letter beyond E") << "2F" << 5;
        QTest::newRow("not a digit") << "XA" << -4;
        QTest::newRow("later characters ignored") << "4C9" << 18;
        QTest::newRow("9E beyond the groups") << "9E" << 45;
        QTest::newRow("0A") << "0A" << -4;
    }
    // The free function and the Window1 static must agree on every row.
    void groupNumber() {
        QFETCH(QString, label);
        QFETCH(int, number);
        QCOMPARE(groupIDout(label), number);
        QCOMPARE(Window1::groupIDout(label), number);
    }

    // kGroupLabels[n] must number to n, which ties the label list to the text-list indexes used by
    // outageLine.
    void groupLabelsNumberInOrder() {
        for (int n = 0; n < kGroupLabels.size(); ++n)
            QCOMPARE(groupIDout(kGroupLabels[n]), n);
    }

    // A use value other than "1" hides both line and icon. Otherwise the group number picks the
    // schedule entry, and numbers outside 0..25 show kUnknown.
    void placeLine_data() {
        QTest::addColumn<QString>("use");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("icon");
        QTest::addColumn<QString>("text");
        QTest::newRow("not in use") << "0"
                                    << "自宅"
                                    << "1A" << false << "";
        QTest::newRow("use slot empty") << ""
                                        << "自宅"
                                        << "1A" << false << "";
        QTest::newRow("no group chosen") << "1"
                                         << "自宅"
                                         << "-" << true << kHint;
        QTest::newRow("3B") << "1"
                            << "勤務先"
                            << "3B" << true << "勤務先：グループ3B：停電T12";
        QTest::newRow("なし") << "1"
                              << "家族"
                              << "なし" << true << "家族：グループなし：停電T0";
        QTest::newRow("empty name") << "1"
                                    << ""
                                    << "1A" << true << "：グループ1A：停電T1";
        QTest::newRow("2F reads 1E") << "1"
                                     << "病院"
                                     << "2F" << true << "病院：グループ2F：停電T5";
        QTest::newRow("below the groups") << "1"
                                          << "病院"
                                          << "XA" << true << "病院：グループXA：停電不明";
        QTest::newRow("above the groups") << "1"
                                          << "病院"
                                          << "9E" << true << "病院：グループ9E：停電不明";
    }
    // Entries T0 to T25 make the expected text reveal which index was read.
    void placeLine() {
        QFETCH(QString, use);
        QFETCH(QString, name);
        QFETCH(QString, group);
        QFETCH(bool, icon);
        QFETCH(QString, text);
        QStringList schedule;
        for (int n = 0; n <= 25; ++n)
            schedule << QStringLiteral("T%1").arg(n);
        QCOMPARE(outageLine(use, name, group, schedule), (OutageLine{icon, text}));
    }

    // Lines read from texts S1 to S25, so each expected line shows the group index used.
    void display_data() {
        QTest::addColumn<QString>("preftext");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<bool>>("icons");
        const QString heading = QStringLiteral("【2011年3月25日 09時00分時点の停電予定情報】");
        const QString groupsSet = QStringLiteral("<place1group>1A</place1group>"
                                                 "<place2name>家族</place2name>"
                                                 "<place2group>なし</place2group>"
                                                 "<place3name>勤務先</place3name>"
                                                 "<place3group>5E</place3group>");
        // Empty preferences leave all three places in use with no group, so each shows kHint with
        // its icon.
        QTest::newRow("fresh defaults")
            << QString() << true << heading << QStringList{kHint, kHint, kHint}
            << QList<bool>{true, true, true};
        QTest::newRow("no place in use")
            << "<place1use>0</place1use><place2use>0</place2use><place3use>0</place3use>" << true
            << heading << QStringList{"", "", ""} << QList<bool>{false, false, false};
        QTest::newRow("place 2 off")
            << groupsSet + "<place2use>0</place2use>" << true << heading
            << QStringList{"自宅：グループ1A：停電S1", "", "勤務先：グループ5E：停電S25"}
            << QList<bool>{true, false, true};
        // An empty reply gives every group kUnknown and a zero time, but the kNone group still
        // reads index 0.
        QTest::newRow("failed query")
            << groupsSet << false << kNoHeading
            << QStringList{"自宅：グループ1A：停電不明", "家族：グループなし：停電なし",
                           "勤務先：グループ5E：停電不明"}
            << QList<bool>{true, true, true};
    }
    void display() {
        QFETCH(QString, preftext);
        QFETCH(bool, answered);
        QFETCH(QString, heading);
        QFETCH(QStringList, lines);
        QFETCH(QList<bool>, icons);
        test::TestEnvironment env;
        Window1 window(env.services, preftext);
        // Loads preftext into PrefSet after construction, so showOutage reads these values.
        fillSlots(window.PrefSet, preftext);
        QString reply;
        for (int n = 1; n <= 25; ++n)
            reply += group(n, QStringLiteral("S%1").arg(n));
        const OutageResult result = parseOutageReply(
            answered
                ? QStringLiteral("<PowerCutTimeData>%1</PowerCutTimeData>").arg(kMarch25) + reply
                : QString());
        window.TeidenYotei = result.texts;
        window.TeidenLastupdate = result.lastUpdate;
        const char *const lineNames[] = {"StaticTextA1", "StaticTextA2", "StaticTextA3"};
        const char *const iconNames[] = {"Canvas3", "Canvas4", "Canvas5"};
        // Geometries are captured before showOutage so that moved rows can be detected.
        QList<QRect> rows;
        for (const char *name : lineNames)
            rows << window.findChild<TextLabel *>(name)->geometry();

        window.showOutage();

        QCOMPARE(window.findChild<TextLabel *>("StaticText3")->text(), heading);
        for (int place = 0; place < 3; ++place) {
            auto *line = window.findChild<TextLabel *>(lineNames[place]);
            QCOMPARE(line->text(), lines[place]);
            QVERIFY(!line->isHidden());
            QCOMPARE(line->geometry(), rows[place]); // rows never move up
            QCOMPARE(!window.findChild<PictureCanvas *>(iconNames[place])->isHidden(),
                     icons[place]);
        }
    }

    // The rows expect exactly one error message when parsing reports a missing group, regardless
    // of HTTP status, and none for an empty body.
    void queryAgainstServer_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("filledTo");
        QTest::addColumn<double>("lastUpdate");
        QTest::addColumn<int>("messages");
        const QByteArray sample = test::sampleOutageReply(kMarch25);
        QTest::newRow("sample") << 200 << sample << 25 << japanClock(kMarch25) << 0;
        // Truncates the sample just before group 11's marker, so groups 1 to 10 fill and 11 is
        // reported missing.
        QTest::newRow("cut after group 10") << 200 << sample.left(sample.indexOf("<GroupID>11<"))
                                            << 10 << japanClock(kMarch25) << 1;
        QTest::newRow("404 page") << 404 << test::LocalServer::notFoundBody() << 0 << 0.0 << 1;
        // A 500 body is still parsed, so its time sets lastUpdate.
        QTest::newRow("500 page with time")
            << 500 << QByteArray("<html><PowerCutTimeData>1301011200</PowerCutTimeData></html>")
            << 0 << japanClock(kMarch25) << 1;
        QTest::newRow("empty body") << 200 << QByteArray() << 0 << 0.0 << 0;
    }
    void queryAgainstServer() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, filledTo);
        QFETCH(double, lastUpdate);
        QFETCH(int, messages);
        test::LocalServer server;
        server.serve(kOutagePath, body, status);
        test::TestEnvironment env;
        env.services.endpoints.outageBase = server.baseUrl();
        Window1 window(env.services, {});
        fillSlots(window.PrefSet, {});

        window.LoadTeidenAPI();

        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests()[0].method, QByteArray("GET"));
        QCOMPARE(server.requests()[0].path, kOutagePath);
        // Groups up to filledTo must differ from kUnknown, and every later group must equal it.
        for (int n = 1; n <= 25; ++n)
            QCOMPARE(window.TeidenYotei[n] == kUnknown, n > filledTo);
        QCOMPARE(window.TeidenLastupdate, lastUpdate);
        QCOMPARE(env.messages.shown,
                 QStringList(QList<QString>(messages,
                                            QStringLiteral("停電情報の取得エラーが生じました。"))));
    }

    // The proxy preferences must route the request through the local proxy, which still returns
    // the origin's sample text.
    void queryGoesThroughTheProxy() {
        test::LocalServer origin;
        origin.serve(kOutagePath, test::sampleOutageReply(kMarch25));
        test::LocalServer proxy;
        proxy.startProxy();
        test::TestEnvironment env;
        env.services.endpoints.outageBase = origin.baseUrl();
        Window1 window(env.services, {});
        fillSlots(window.PrefSet,
                  QStringLiteral("<proxyon>1</proxyon><proxyserver>127.0.0.1</proxyserver>"
                                 "<proxyport>%1</proxyport>")
                      .arg(proxy.port()));

        window.LoadTeidenAPI();

        QCOMPARE(proxy.requests().size(), 1);
        QVERIFY(proxy.requests()[0].viaProxy);
        QCOMPARE(proxy.requests()[0].path, kOutagePath);
        QCOMPARE(window.TeidenYotei[1], QStringLiteral("グループ1A 6時20分～10時00分"));
    }

    // firstLine is the expected text for place 1; the no-place row expects it empty.
    void oneQueryPerRefreshBeforeTheDemandFile_data() {
        QTest::addColumn<QString>("preftext");
        QTest::addColumn<QString>("firstLine");
        const QString off = QStringLiteral("<place%1use>0</place%1use>");
        QTest::newRow("no place") << off.arg(1) + off.arg(2) + off.arg(3) << QString();
        QTest::newRow("one place") << "<place1group>2B</place1group>" + off.arg(2) + off.arg(3)
                                   << "自宅：グループ2B：停電グループ2B 9時20分～13時00分";
        QTest::newRow("three places")
            << "<place1group>1A</place1group><place2group>2B</place2group>"
               "<place3group>3E</place3group>"
            << "自宅：グループ1A：停電グループ1A 6時20分～10時00分";
    }
    void oneQueryPerRefreshBeforeTheDemandFile() {
        QFETCH(QString, preftext);
        QFETCH(QString, firstLine);
        test::LocalServer server;
        server.serve(kOutagePath, test::sampleOutageReply(kMarch25));
        server.serve(kDemandPath, realDemandFile());
        test::TestEnvironment env;
        env.services.endpoints.outageBase = server.baseUrl();
        env.services.endpoints.forecastBase = server.baseUrl();
        Window1 window(env.services, {});
        fillSlots(window.PrefSet, preftext);

        // Two refreshes confirm that a second LoadTOKYO neither skips the outage query nor repeats
        // it.
        for (int refresh = 1; refresh <= 2; ++refresh) {
            // Clears the requests so that each refresh is counted on its own.
            server.clearRequests();
            window.LoadTOKYO();
            QStringList paths;
            for (const auto &request : server.requests())
                paths << request.path;
            QCOMPARE(paths.count(kOutagePath), 1);
            // The outage query must come before any other request in the refresh, including the
            // demand file.
            QCOMPARE(paths.first(), kOutagePath);
            QVERIFY(paths.contains(kDemandPath));
        }
        QCOMPARE(window.findChild<TextLabel *>("StaticTextA1")->text(), firstLine);
        QCOMPARE(window.findChild<TextLabel *>("StaticText3")->text(),
                 QStringLiteral("【2011年3月25日 09時00分時点の停電予定情報】"));
        QCOMPARE(env.messages.shown, QStringList());
    }

    // No server is started here, so the query gets no answer. Earlier texts and time must be reset
    // to the unknown state without showing any message.
    void queryWithoutAnswerResetsSilently() {
        test::TestEnvironment env;
        Window1 window(env.services, {});
        fillSlots(window.PrefSet, {});
        window.TeidenYotei = texts(25, "old");
        window.TeidenLastupdate = japanClock(kMarch25);
        window.LoadTeidenAPI();
        QCOMPARE(window.TeidenYotei, texts(0, ""));
        QCOMPARE(window.TeidenLastupdate, 0.0);
        QCOMPARE(env.messages.shown, QStringList());
    }
};

QTEST_MAIN(TestOutage)
#include "tst_outage.moc"
