// The sample feed as the demo and the end-to-end tests use it: the real binary on a local port.
#include "core/Areas.h"
#include "generation/GenerationMix.h"
#include "market/MarketPrice.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>

using namespace kapparo;

namespace {

// The feed started with the options, stopped with the object.
struct Feed {
    // Starts the feed binary with the given options and environment, then waits up to 10 s for its
    // first output line, taken as the base address of its server. If nothing arrives, base stays
    // empty, which each test checks before making any request.
    explicit Feed(const QStringList &options, const QProcessEnvironment &environment =
                                                  QProcessEnvironment::systemEnvironment()) {
        process.setProcessEnvironment(environment);
        process.setProgram(QStringLiteral(KAPPARO_FEED_BINARY));
        process.setArguments(options);
        process.start();
        if (process.waitForReadyRead(10000))
            base = QString::fromUtf8(process.readLine()).trimmed();
    }
    // Kills the process and waits for it to end, so a feed never outlives the test function that
    // created it; each test starts its own feed.
    ~Feed() {
        process.kill();
        process.waitForFinished();
    }
    struct Answer {
        int status = 0;
        QByteArray contentType;
        QByteArray body;
    };
    // Blocks on a local event loop until the reply finishes or 5 s pass. On a timeout the reply is
    // read as it stands: the status attribute gives 0 when there is none, and the body holds
    // whatever arrived.
    Answer get(const QString &pathAndQuery) {
        QNetworkAccessManager network;
        QNetworkReply *reply = network.get(QNetworkRequest(QUrl(base + pathAndQuery)));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The cap on the wait, so a hung feed fails the comparisons instead of stalling the whole
        // test run.
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                      reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(),
                      reply->readAll()};
        // The reply is deleted here, before the per-call network manager goes out of scope at the
        // return.
        delete reply;
        return answer;
    }
    QProcess process;
    QString base;
};

// The date on Japan's clock, so "today" in a query matches the feed's stamping even when the
// machine's zone lies behind Japan.
QDate japanToday() {
    return japanTime(QDateTime::currentDateTime()).date();
}

// Builds the reserve download query for a date range. With encoded set, 2026/04/02 becomes
// 2026%2F04%2F02, so the tests cover both spellings the feed must accept.
QString reserveQuery(QDate from, QDate to, bool encoded) {
    const QString slash = encoded ? QStringLiteral("%2F") : QStringLiteral("/");
    const auto date = [&](QDate day) {
        return day.toString(QStringLiteral("yyyy/MM/dd")).replace(u'/', slash);
    };
    return QStringLiteral("/kks-web-public/download/downloadCsv?jhSybt=02&tgtYmdFrom=") +
           date(from) + QStringLiteral("&tgtYmdTo=") + date(to);
}

// The download's rows of one area and day, as their fields without the quotes.
QList<QStringList> reserveRows(const QByteArray &body, const QString &area, QDate day) {
    // Rows are split on CR LF, the outer quotes are cut off, and the rest is split at the
    // quote-comma-quote separators. The update line yields one field and is dropped. The heading
    // row has 12 fields, but its first field is not a date.
    QList<QStringList> rows;
    for (const QString &line : QString::fromUtf8(body).split(QStringLiteral("\r\n"))) {
        const QStringList fields = line.mid(1, line.size() - 2).split(QStringLiteral("\",\""));
        if (fields.size() == 12 && fields[3] == area &&
            fields[0] == day.toString(QStringLiteral("yyyy/MM/dd")))
            rows << fields;
    }
    return rows;
}

// The lines of an area file of today's layout that follow a heading.
QString lineAfter(const QString &text, const QString &heading) {
    // Finds the exact heading line and returns the next one. An absent heading gives "(missing)",
    // so the comparison fails with a readable value. A heading on the last line gives an empty
    // string.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    const qsizetype at = lines.indexOf(heading);
    return at < 0 ? QStringLiteral("(missing)") : lines.value(at + 1);
}

// The heading of tomorrow's usage peak block; the row after it holds six comma-separated fields.
const QString kTomorrowUsagePeak =
    QStringLiteral("翌日の使用率ピーク時供給力(万kW),時間帯,供給力情報更新日,供給力情報更新時刻,"
                   "使用率ピーク時予備率(%),使用率ピーク時使用率(%)");

// The path of an area's generation results file holding the day, on the feed.
QString mixPath(const Feed &feed, const QString &areaKey, QDate day) {
    // All four endpoints point at the feed, so the built address lies on it. Only the path is
    // kept, because get prefixes the base itself.
    const Endpoints onFeed{feed.base, feed.base, feed.base, feed.base};
    return mixFileUrl(loadMixAddress(QString(), areaKey), day, onFeed).path();
}

// 12:10 in Japan on 2026-04-02. It is passed to the feed as --now and also used as "now" when
// lines are formatted from what the feed serves.
const QDateTime kAprilSecondNoon = QDateTime::fromString("2026-04-02T12:10:00+09:00", Qt::ISODate);

} // namespace

class TestFeed : public QObject {
    Q_OBJECT
private slots:
    // Any fiscal year's price file: today and tomorrow filled, Tokyo's midday cheap.
    void priceFileWithACheapMidday() {
        // 2027-03-31 09:00 in Japan: the last day of fiscal year 2026, tomorrow in 2027's file.
        Feed feed({QStringLiteral("--now"), QStringLiteral("2027-03-31T00:00:00Z")});
        // Each fiscal year file asked for must come back with status 200 and parse with tomorrow
        // filled, for the 31 March of the feed's clock.
        QVERIFY2(!feed.base.isEmpty(), "the feed did not start");
        for (const char *file : {"spot_summary_2026.csv", "spot_summary_2031.csv"}) {
            const Feed::Answer answer = feed.get(
                QStringLiteral("/js/csv_read.php?dir=spot_summary&file=") + QLatin1String(file));
            QCOMPARE(answer.status, 200);
            const std::optional<MarketPrices> prices =
                readMarketPrices(answer.body, {}, QDate(2027, 3, 31));
            QVERIFY(prices && prices->hasTomorrow());
            QCOMPARE(cheapestBandCell(prices, QStringLiteral("tokyo")), "0.01円 10:00〜13:00");
            QCOMPARE(cheapestHoursLine(prices, QStringLiteral("tokyo")),
                     "明日いちばん安い3時間：10:00〜13:00（平均 0.01円）");
            // The same files give Okinawa no cheap band at all.
            QCOMPARE(cheapestBandCell(prices, QStringLiteral("okinawa")), "なし");
        }
    }

    // The files are stamped on Japan's clock whatever the machine's zone: at 19:29 UTC it is
    // 4:29 of the next day in Japan.
    void stampedOnJapansClock_data() {
        QTest::addColumn<QString>("zone");
        QTest::newRow("UTC") << "UTC";
        QTest::newRow("Los Angeles") << "America/Los_Angeles";
    }
    void stampedOnJapansClock() {
        QFETCH(QString, zone);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // TZ is set only in the feed process's environment, so the feed's local zone differs from
        // Japan's in both rows.
        environment.insert(QStringLiteral("TZ"), zone);
        Feed feed({QStringLiteral("--now"), QStringLiteral("2026-12-13T19:29:00Z")}, environment);
        QVERIFY2(!feed.base.isEmpty(), "the feed did not start");

        const QString demandText =
            QStringDecoder("Shift_JIS")
                .decode(feed.get(QStringLiteral("/forecast/html/images/juyo-j.csv")).body);
        const QStringList demand = demandText.split(QStringLiteral("\r\n"));
        // 19:29 UTC on the 13th is 4:29 on the 14th in Japan; the stamp reads 4:25 of the 14th,
        // not any hour of the 13th.
        QCOMPARE(demand.value(0), QStringLiteral("2026/12/14 4:25 UPDATE"));
        // section from the third comma-separated field onward, i.e. everything after the first two
        // fields.
        QCOMPARE(demand.value(2).section(u',', 2), QStringLiteral("12/14,8:30"));
        // Hours up to 3:00 have their figures; 4:00 has not ended.
        QVERIFY2(demand.value(11).startsWith(QStringLiteral("2026/12/14,3:00,")) &&
                     !demand.value(11).startsWith(QStringLiteral("2026/12/14,3:00,0,")),
                 qPrintable(demand.value(11)));
        // The 4:00 hour has not ended at 4:29, so its row carries zeros after the time.
        QVERIFY2(demand.value(12).startsWith(QStringLiteral("2026/12/14,4:00,0,")),
                 qPrintable(demand.value(12)));

        // The body must carry exactly this PowerCutTimeData element.
        QVERIFY(feed.get(QStringLiteral("/v1.01/TGL/"))
                    .body.contains("<PowerCutTimeData>1797190140</PowerCutTimeData>"));

        const Area tokyo = areaFor(shippedAreaTable(), QStringLiteral("tokyo"));
        const Endpoints onFeed{feed.base, feed.base, feed.base, feed.base};
        const QString today =
            QStringDecoder("Shift_JIS")
                .decode(feed.get(areaFileUrl(tokyo, QDate(2026, 12, 14), onFeed).path()).body);
        // Tokyo's area file for the 14th, fetched by path from the feed, carries the same
        // Japan-clock stamp as the demand file.
        QCOMPARE(today.section(QStringLiteral("\r\n"), 0, 0),
                 QStringLiteral("2026/12/14 4:25 UPDATE"));
    }

    void reserveDownloadOfTodayAndTomorrow_data() {
        QTest::addColumn<bool>("encoded");
        QTest::newRow("slashes as %2F") << true;
        QTest::newRow("slashes as they are") << false;
    }
    void reserveDownloadOfTodayAndTomorrow() {
        QFETCH(bool, encoded);
        // --time sets the feed's clock time of day; the first line of the download carries it as
        // "10:05 UPDATE".
        Feed feed({QStringLiteral("--time"), QStringLiteral("10:05")});
        QVERIFY2(!feed.base.isEmpty(), "the feed did not start");
        const QDate today = japanToday();
        const Feed::Answer answer = feed.get(reserveQuery(today, today.addDays(1), encoded));
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.contentType, QByteArray("application/csv"));
        // The body starts with the UTF-8 byte order mark EF BB BF, followed by the opening quote
        // of the first cell.
        QVERIFY(answer.body.startsWith("\xEF\xBB\xBF\""));
        // mid(3) drops the three-byte mark before the text is split into lines.
        const QStringList lines =
            QString::fromUtf8(answer.body.mid(3)).split(QStringLiteral("\r\n"));
        QCOMPARE(lines[0], u'"' + today.toString(QStringLiteral("yyyy/MM/dd")) +
                               QStringLiteral(" 10:05 UPDATE\""));
        QCOMPARE(lines[1],
                 QStringLiteral("\"対象年月日\",\"時刻\",\"ブロックNo\",\"エリア名\","
                                "\"広域ブロック需要(MW)\",\"広域ブロック供給力(MW)\","
                                "\"広域ブロック予備力(MW)\",\"広域予備率(%)\",\"広域使用率(%)\","
                                "\"エリア需要(MW)\",\"エリア供給力(MW)\",\"エリア予備力(MW)\""));
        // 960 data rows are 20 area-days of 48 half hours each. The final CR LF leaves one empty
        // string after the split.
        QCOMPARE(lines.size(), 2 + 960 + 1); // the last line ends with CR LF too
        QCOMPARE(lines.last(), QString());

        // Each area has 48 half hours a day, named by their end; a block's areas share its margin.
        const QList<QStringList> tokyo = reserveRows(answer.body, QStringLiteral("東京"), today);
        const QList<QStringList> tohoku = reserveRows(answer.body, QStringLiteral("東北"), today);
        QCOMPARE(tokyo.size(), 48);
        QCOMPARE(reserveRows(answer.body, QStringLiteral("沖縄"), today.addDays(1)).size(), 48);
        // Labels name the end of each half hour, so the first is 00:30 and the last 24:00.
        QCOMPARE(tokyo.first()[1], QStringLiteral("00:30"));
        QCOMPARE(tokyo.last()[1], QStringLiteral("24:00"));
        QCOMPARE(tokyo.first()[2], QStringLiteral("2"));
        // Field 7 (広域予備率) must be equal for Tokyo and Tohoku in every half hour, since they share
        // block 2.
        for (int i = 0; i < 48; ++i)
            QCOMPARE(tokyo[i][7], tohoku[i][7]);
        // Realistic margins, the lowest late in the afternoon.
        int lowest = 0;
        // The strict comparison keeps the earliest of equal minima. Indexes 32 to 37 are the half
        // hours labelled 16:30 (32 + 1 = 33 half hours) through 19:00.
        for (int i = 0; i < 48; ++i) {
            const double margin = tokyo[i][7].toDouble();
            QVERIFY2(margin >= 8 && margin <= 22, qPrintable(tokyo[i].join(u',')));
            if (margin < tokyo[lowest][7].toDouble())
                lowest = i;
        }
        QVERIFY2(lowest >= 32 && lowest <= 37, qPrintable(tokyo[lowest][1]));
    }

    void otherDatesGetThePageWithoutData_data() {
        QTest::addColumn<int>("fromOffset");
        QTest::addColumn<int>("toOffset");
        QTest::newRow("yesterday and today") << -1 << 0;
        QTest::newRow("today only") << 0 << 0;
        QTest::newRow("tomorrow only") << 1 << 1;
    }
    void otherDatesGetThePageWithoutData() {
        QFETCH(int, fromOffset);
        QFETCH(int, toOffset);
        Feed feed({});
        QVERIFY2(!feed.base.isEmpty(), "the feed did not start");
        const QDate today = japanToday();
        // None of these ranges is exactly today to tomorrow. For each, the feed still answers 200,
        // but with an HTML page instead of CSV.
        const Feed::Answer answer =
            feed.get(reserveQuery(today.addDays(fromOffset), today.addDays(toOffset), true));
        QCOMPARE(answer.status, 200);
        QVERIFY(answer.contentType.startsWith("text/html"));
        QVERIFY(answer.body.startsWith("<!DOCTYPE html>"));
    }

    void tightTomorrow() {
        // --tight together with the 19:00 clock time; the checks below show that it lowers
        // tomorrow's margins in Tokyo and Tohoku only.
        Feed feed({QStringLiteral("--tight"), QStringLiteral("--time"), QStringLiteral("19:00")});
        QVERIFY2(!feed.base.isEmpty(), "the feed did not start");
        const QDate today = japanToday();
        const QByteArray body = feed.get(reserveQuery(today, today.addDays(1), true)).body;
        const QDate tomorrow = today.addDays(1);
        for (const QString &area : {QStringLiteral("東京"), QStringLiteral("東北")}) {
            const QList<QStringList> rows = reserveRows(body, area, tomorrow);
            QCOMPARE(rows.size(), 48);
            // Index 35 is the 36th half hour, labelled 18:00, i.e. 17:30〜18:00.
            QCOMPARE(rows[35][1], QStringLiteral("18:00"));
            QCOMPARE(rows[35][7], QStringLiteral("2.81"));
        }
        // Other blocks and today stay comfortable.
        QVERIFY(reserveRows(body, QStringLiteral("関西"), tomorrow)[35][7].toDouble() > 5);
        QVERIFY(reserveRows(body, QStringLiteral("東京"), today)[35][7].toDouble() > 5);

        // Tokyo's file of today's layout: tomorrow's usage peak at 97 %.
        const Area tokyo = areaFor(shippedAreaTable(), QStringLiteral("tokyo"));
        const Endpoints onFeed{feed.base, feed.base, feed.base, feed.base};
        const QString text = QStringDecoder("Shift_JIS")
                                 .decode(feed.get(areaFileUrl(tokyo, today, onFeed).path()).body);
        // section(',', 1) drops the supply figure and compares the rest. On April 2 the expected
        // text is "17:00～18:00,4/2,18:00,3,97", with the month and day unpadded.
        QCOMPARE(
            lineAfter(text, kTomorrowUsagePeak).section(u',', 1),
            QStringLiteral("17:00～18:00,%1/%2,18:00,3,97").arg(today.month()).arg(today.day()));
    }

    // Tomorrow's outlook is published at 18:00; before it the blocks are there but empty.
    void tomorrowsOutlookFromSixOnward_data() {
        QTest::addColumn<QString>("time");
        QTest::addColumn<bool>("published");
        QTest::newRow("17:59") << "17:59" << false;
        QTest::newRow("18:00") << "18:00" << true;
    }
    void tomorrowsOutlookFromSixOnward() {
        QFETCH(QString, time);
        QFETCH(bool, published);
        // Only the clock time is set; the day is the real Japan date, which matches japanToday().
        Feed feed({QStringLiteral("--time"), time});
        QVERIFY2(!feed.base.isEmpty(), "the feed did not start");
        const Area shikoku = areaFor(shippedAreaTable(), QStringLiteral("shikoku"));
        const Endpoints onFeed{feed.base, feed.base, feed.base, feed.base};
        const QString text =
            QStringDecoder("Shift_JIS")
                .decode(feed.get(areaFileUrl(shikoku, japanToday(), onFeed).path()).body);
        const QString row = lineAfter(text, kTomorrowUsagePeak);
        // Once published, the row is supply, an hour band, a date, 18:00, a margin figure and a
        // usage of 80 to 94. Before that, all six fields are empty, which is five commas.
        if (published)
            QVERIFY2(
                QRegularExpression(QStringLiteral("^\\d+,\\d+:00～\\d+:00,\\d+/\\d+,18:00,\\d+,"
                                                  "(8\\d|9[0-4])$"))
                    .match(row)
                    .hasMatch(),
                qPrintable(row));
        else
            QCOMPARE(row, QStringLiteral(",,,,,"));
        // Today's highest usage is the highest of the hourly rows published so far.
        int highest = -1;
        QString band;
        // Hourly rows are told apart by their six fields, a date with '/' in the first one, and a
        // usage figure present. Rows not yet published have an empty fifth field and are skipped.
        for (const QString &line : text.split(QStringLiteral("\r\n"))) {
            const QStringList fields = line.split(u',');
            if (fields.size() == 6 && fields[0].contains(u'/') && !fields[4].isEmpty() &&
                fields[4].toInt() > highest) {
                highest = fields[4].toInt();
                const int hour = fields[1].section(u':', 0, 0).toInt();
                band = QStringLiteral("%1:00～%2:00").arg(hour).arg(hour + 1);
            }
        }
        // At least one published hourly row must have been found, or the comparison below would
        // test nothing.
        QVERIFY(highest > 0);
        // The line after the 最大使用率 heading must be "highest,band", computed from the rows as
        // above.
        QCOMPARE(lineAfter(text, QStringLiteral("最大使用率(%),時間帯")),
                 QStringLiteral("%1,%2").arg(highest).arg(band));
    }

    // Each area's file of this month (Tohoku: of today) at its address, read as the operators'
    // files are: at 12:10 the half hours up to 11:30〜12:00 are out, 12:00〜12:30 is not; the
    // file before it (last month's, Tohoku: yesterday's) is complete.
    void mixFileOfEveryArea_data() {
        QTest::addColumn<QString>("area");
        QTest::addColumn<QDate>("before"); // the last day of the file before
        QTest::addColumn<bool>("nuclear");
        QTest::addColumn<QByteArray>("contentType");
        // Every area but Tokyo is served as Shift_JIS; Tokyo's row overrides this with UTF-8.
        const QByteArray sjis = "text/csv; charset=Shift_JIS";
        const QDate march31(2026, 3, 31);
        QTest::newRow("hokkaido") << "hokkaido" << march31 << false << sjis;
        // Tohoku's files are per day, so the file before is April 1's rather than March's.
        QTest::newRow("tohoku") << "tohoku" << QDate(2026, 4, 1) << false << sjis;
        QTest::newRow("tokyo") << "tokyo" << march31 << false
                               << QByteArray("text/csv; charset=UTF-8");
        QTest::newRow("chubu") << "chubu" << march31 << false << sjis;
        QTest::newRow("hokuriku") << "hokuriku" << march31 << false << sjis;
        // The nuclear flag says whether an area's 11:30〜12:00 half hour has nuclear output. It is
        // true here and for shikoku and kyushu.
        QTest::newRow("kansai") << "kansai" << march31 << true << sjis;
        QTest::newRow("chugoku") << "chugoku" << march31 << false << sjis;
        QTest::newRow("shikoku") << "shikoku" << march31 << true << sjis;
        QTest::newRow("kyushu") << "kyushu" << march31 << true << sjis;
        QTest::newRow("okinawa") << "okinawa" << march31 << false << sjis;
    }
    void mixFileOfEveryArea() {
        QFETCH(QString, area);
        QFETCH(QDate, before);
        QFETCH(bool, nuclear);
        QFETCH(QByteArray, contentType);
        Feed feed({QStringLiteral("--now"), kAprilSecondNoon.toString(Qt::ISODate)});
        QVERIFY2(!feed.base.isEmpty(), "the feed did not start");
        const QDate today(2026, 4, 2);

        const Feed::Answer answer = feed.get(mixPath(feed, area, today));
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.contentType, contentType);
        const std::optional<GenerationMix> mix = readGenerationMix(answer.body, today);
        QVERIFY(mix);
        // Index i covers i × 30 minutes onward, so 23 is 11:30〜12:00, the last half hour ended by
        // 12:10, and 24 is 12:00〜12:30.
        QVERIFY(mix->todayMix[23].published);
        QVERIFY(!mix->todayMix[24].published);
        QVERIFY(!mix->todayMix[47].published);
        QVERIFY(mixLine(mix, kAprilSecondNoon).contains(QStringLiteral("（11:30〜12:00）")));
        QVERIFY(mix->todayMix[23].output(MixSource::Solar) > 0);
        QCOMPARE(mix->todayMix[23].output(MixSource::Nuclear) > 0, nuclear);
        QCOMPARE(mix->todayMix[2].output(MixSource::Solar), 0.0); // 1:00〜1:30, dark

        // The file holding `before` must parse for that day with both its first and last half
        // hours published.
        const Feed::Answer earlier = feed.get(mixPath(feed, area, before));
        QCOMPARE(earlier.status, 200);
        const std::optional<GenerationMix> last = readGenerationMix(earlier.body, before);
        QVERIFY(last);
        QVERIFY(last->todayMix[0].published);
        QVERIFY(last->todayMix[47].published);
    }

    // Kyushu throws solar output away from 10:00 to 14:00 every day.
    void kyushuCurtailsTheSunnyMidday() {
        Feed feed({QStringLiteral("--now"), kAprilSecondNoon.toString(Qt::ISODate)});
        QVERIFY2(!feed.base.isEmpty(), "the feed did not start");
        const QByteArray body =
            feed.get(mixPath(feed, QStringLiteral("kyushu"), QDate(2026, 4, 2))).body;
        // Every cell quoted; the row labelled 10:30 is the half hour that ends then.
        const QList<QByteArray> lines = body.split('\n');
        const auto labelled = std::find_if(lines.cbegin(), lines.cend(), [](const QByteArray &l) {
            // Read end-labelled, this row is 10:00〜10:30, the half hour whose index is 20 in
            // todayMix.
            return l.startsWith("\"20260402\",\"10:30\",");
        });
        QVERIFY(labelled != lines.cend());
        QVERIFY2(labelled->contains(",\"637\",\""), labelled->constData());
        const std::optional<GenerationMix> mix = readGenerationMix(body, QDate(2026, 4, 2));
        QVERIFY(mix);
        QCOMPARE(mix->todayMix[19].solarCurtailedMw, 0.0);   // 9:30〜10:00
        QCOMPARE(mix->todayMix[20].solarCurtailedMw, 637.0); // 10:00〜10:30
        // At 12:10 the latest half hour is 11:30〜12:00. 119万kW means its curtailed MW round to 119
        // in units of ten thousand kW.
        QCOMPARE(curtailmentLine(mix, kAprilSecondNoon),
                 QStringLiteral("再エネ出力制御：太陽光 119万kW（11:30〜12:00）"));
        // The file also holds April 1, kept as yesterday. Curtailment ends with 13:30〜14:00 at
        // index 27; index 28 is 14:00〜14:30.
        QCOMPARE(mix->yesterdayMix[27].solarCurtailedMw, 637.0); // 13:30〜14:00
        QCOMPARE(mix->yesterdayMix[28].solarCurtailedMw, 0.0);
    }
};

// A core application without a GUI supplies the event loop that the network replies and the
// process I/O need.
QTEST_GUILESS_MAIN(TestFeed)

#include "tst_feed.moc"
