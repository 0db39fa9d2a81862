/*
 * Checks parseDemand and normalisedDateTime against stored server files and against variants of
 * one 2011-layout file, built by replacing a line chosen by its number from 1. Each `_data` slot
 * fills a table that QtTest feeds, row by row, to the slot of the same name, which parses the text
 * and compares fields of the returned DemandParse. Together the tables cover row choice, line
 * kinds, the stamp, the message, fatal input, noisy input and the line limit. Tests that edit the
 * text build CR LF lines with withLine, crlf and repeated.
 */
#include "core/WebRetrieval.h"
#include "demand/DemandParser.h"
#include "tests/support/Fixtures.h"

#include <QRandomGenerator>
#include <QTest>

#include <limits>

using namespace kapparo;

namespace {

// A real file with the line ends the server sends: those stored with LF get CR LF back.
QString realFile(const QString &name) {
    QString text = test::realFile(name);
    // The check is on the name only, so text stored with CR LF must not match; replacing its '\n'
    // would give "\r\r\n".
    if (name.contains(u"-lf"))
        text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

// A file of the 2011 layout: stamp 2011/7/1 14:05, capacity 5200 on line 3, hourly rows for
// 0:00 to 23:00 on lines 9 to 32 with figures up to 13:00, a message heading on line 34 and
// five-minute rows from 13:40 on lines 39 to 45 with figures up to 14:00.
QString afternoon() {
    // The static local reads and decodes the fixture once per process; callers get a shared copy,
    // so withLine's edits never reach it.
    static const QString text =
        QString::fromUtf8(test::testData(QStringLiteral("demand_afternoon.csv")));
    return text;
}

// The afternoon file with line k (from 1) replaced.
QString withLine(int k, const QString &line, QString text = afternoon()) {
    // The text ends in CR LF, so splitting leaves an empty last element and joining gives the
    // trailing CR LF back. k must be between 1 and the number of lines, since lines[k - 1] is not
    // checked. Nested calls apply the inner edit first.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    lines[k - 1] = line;
    return lines.join(QStringLiteral("\r\n"));
}

// The last line gets its CR LF too; the parser drops text after the last CR LF, as lineKinds
// shows.
QString crlf(const QStringList &lines) {
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// Each line costs its length plus two units for CR LF. repeated("", n) gives n empty lines, which
// push what follows to line n + 1.
QString repeated(const QString &line, int times) {
    QString text;
    text.reserve((line.size() + 2) * times);
    for (int i = 0; i < times; ++i)
        text += line + QStringLiteral("\r\n");
    return text;
}

// Every expected message that comes from a heading ends with this suffix, even when the text after
// the heading is empty.
const QString kSuffix = QStringLiteral(" [東京電力より]");

} // namespace

class TestDemandParser : public QObject {
    Q_OBJECT
private slots:
    void realFiles_data();
    void realFiles();
    void rowChoice_data();
    void rowChoice();
    void lineKinds_data();
    void lineKinds();
    void stamp_data();
    void stamp();
    void message_data();
    void message();
    void fatal_data();
    void fatal();
    void hostileInput_data();
    void hostileInput();
    void lineLimit();
    void normalisedDateTime_data();
    void normalisedDateTime();
};

void TestDemandParser::realFiles_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("rowTime");
    QTest::addColumn<QString>("rowDemand");
    QTest::addColumn<QDateTime>("rowDateTime");
    QTest::addColumn<int>("hourlyRows");
    QTest::addColumn<int>("fiveMinuteRows");
    QTest::addColumn<QString>("message");

    // The expected date-time is the end of the chosen interval: hourly row 23 (22:00) gives 23:00,
    // while five-minute row 281 (23:20) gives 23:20 itself.
    const auto at = [](int day, int h, int m) {
        return QDateTime(QDate(2013, 12, day), QTime(h, m), Qt::UTC);
    };
    // The two next-day lines carry "～" (0x81 0x60) and are no hourly rows; the UTF-8 copy
    // turned it into the wave dash, which excludes nothing, so there they are rows 25 and 26.
    QTest::newRow("23:20 shift_jis hour") << "juyo-j_2013-12-12_2320.sjis.csv"
                                          << "hour" << 4849 << 23 << "22:00"
                                          << "3698" << at(12, 23, 0) << 24 << 288 << "0," + kSuffix;
    // Five-minute rows start at 0:00 as row 1, so 23:20 is 1400 / 5 + 1 = 281. In the same way,
    // 3:45 is 225 / 5 + 1 = 46 and hourly 2:00 is row 3.
    QTest::newRow("23:20 shift_jis 5min")
        << "juyo-j_2013-12-12_2320.sjis.csv"
        << "5min" << 4849 << 281 << "23:20"
        << "3524" << at(12, 23, 20) << 24 << 288 << "0," + kSuffix;
    QTest::newRow("23:20 utf-8 with wave dash hour")
        << "juyo-j_2013-12-12_2320.utf8.csv"
        << "hour" << 4849 << 23 << "22:00"
        << "3698" << at(12, 23, 0) << 26 << 288 << "0," + kSuffix;
    QTest::newRow("3:45 hour") << "juyo-j_2013-12-12_0345.utf8.csv"
                               << "hour" << 4926 << 3 << "2:00"
                               << "2854" << at(12, 3, 0) << 24 << 288 << "," + kSuffix;
    QTest::newRow("3:45 5min") << "juyo-j_2013-12-12_0345.utf8.csv"
                               << "5min" << 4926 << 46 << "3:45"
                               << "2796" << at(12, 3, 45) << 24 << 288 << "," + kSuffix;
    // The later layout has 6-field hourly and 5-field five-minute rows: no row qualifies.
    QTest::newRow("later layout hour") << "juyo-d1-j_2023-10-07.sjis-lf.csv"
                                       << "hour" << 3602 << 0 << ""
                                       << "" << QDateTime() << 0 << 0 << "";
    QTest::newRow("later layout 5min") << "juyo-d1-j_2023-10-07.sjis-lf.csv"
                                       << "5min" << 3602 << 0 << ""
                                       << "" << QDateTime() << 0 << 0 << "";
}

void TestDemandParser::realFiles() {
    QFETCH(QString, file);
    QFETCH(QString, mode);
    const DemandParse parse = parseDemand(realFile(file), mode);
    QVERIFY(!parse.fatal);
    QTEST(int(parse.capacity.value_or(-1)), "capacity");
    QTEST(parse.row, "row");
    QTEST(parse.rowTime, "rowTime");
    QTEST(parse.rowDemand, "rowDemand");
    QFETCH(QDateTime, rowDateTime);
    if (rowDateTime.isValid())
        QCOMPARE(parse.rowDateTime, rowDateTime);
    QTEST(int(parse.hourly.size()), "hourlyRows");
    QTEST(int(parse.fiveMinute.size()), "fiveMinuteRows");
    QTEST(parse.message, "message");
    QVERIFY(parse.rowChosen);
    // value_or("-") turns a missing stamp into a mismatch instead of an exception.
    QCOMPARE(parse.stampDate.value_or("-"), file.contains(u"d1") ? "2023/10/7" : "2013/12/12");
    QCOMPARE(parse.stampTime.value_or("-"), file.contains(u"d1")     ? "14:55"
                                            : file.contains(u"0345") ? "3:45"
                                                                     : "23:20");
}

void TestDemandParser::rowChoice_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("rowTime");
    QTest::addColumn<QString>("rowDemand");
    QTest::addColumn<QDate>("date"); // not checked when invalid
    QTest::addColumn<QTime>("time"); // invalid: no date-time at all

    // Hour mode takes the last row of the unbroken run of hourly rows that have a figure and adds
    // one hour. Here 13:00 is row 14, which gives 14:00.
    QTest::newRow("hour: end of the 13:00 hour") << afternoon() << "hour" << true << 14 << "13:00"
                                                 << "4380" << QDate(2011, 7, 1) << QTime(14, 0);
    QTest::newRow("hour: zero at 5:00 ends the run")
        << withLine(14, "2011/7/1,5:00,0,0") << "hour" << true << 5 << "4:00"
        << "2840" << QDate(2011, 7, 1) << QTime(5, 0);
    QTest::newRow("hour: empty figure ends the run")
        << withLine(19, "2011/7/1,10:00,,0") << "hour" << true << 10 << "9:00"
        << "4200" << QDate(2011, 7, 1) << QTime(10, 0);
    // In hour mode a slash ends the run at 2:00. The five-minute case below shows that it does not
    // end a five-minute run.
    QTest::newRow("hour: slash in the figure ends the run")
        << withLine(12, "2011/7/1,3:00,28/20,0") << "hour" << true << 3 << "2:00"
        << "2870" << QDate(2011, 7, 1) << QTime(3, 0);
    QTest::newRow("hour: figure after a dot counts")
        << withLine(23, "2011/7/1,14:00,0.5,0") << "hour" << true << 15 << "14:00"
        << "0.5" << QDate(2011, 7, 1) << QTime(15, 0);
    // With no figure in the first row, hour mode still yields a valid date-time at 1:00. The date
    // is not checked.
    QTest::newRow("hour: first row empty gives row 0 at 1:00")
        << withLine(9, "2011/7/1,0:00,,0") << "hour" << true << 0 << ""
        << "" << QDate() << QTime(1, 0);
    QString fullDay = afternoon();
    for (int h = 14; h < 24; ++h)
        fullDay = withLine(9 + h, QStringLiteral("2011/7/1,%1:00,3000,0").arg(h), fullDay);
    QTest::newRow("hour: 23:00 row ends at midnight of the next day")
        << fullDay << "hour" << true << 24 << "23:00"
        << "3000" << QDate(2011, 7, 2) << QTime(0, 0);
    // The afternoon's five-minute figures run 13:40 to 14:00, which is five rows. Five-minute mode
    // uses the row's own time, not the next one.
    QTest::newRow("5min: last of the unbroken run") << afternoon() << "5min" << true << 5 << "14:00"
                                                    << "4390" << QDate(2011, 7, 1) << QTime(14, 0);
    QTest::newRow("5min: empty figure ends the run")
        << withLine(41, "2011/7/1,13:50,") << "5min" << true << 2 << "13:45"
        << "4362" << QDate(2011, 7, 1) << QTime(13, 45);
    QTest::newRow("5min: slash does not end the run")
        << withLine(41, "2011/7/1,13:50,43/71") << "5min" << true << 5 << "14:00"
        << "4390" << QDate(2011, 7, 1) << QTime(14, 0);
    // Four hundred nines cannot be read as a number, so the row counts as having no figure.
    QTest::newRow("5min: figure too long to be a number ends the run")
        << withLine(41, "2011/7/1,13:50," + QString(400, u'9')) << "5min" << true << 2 << "13:45"
        << "4362" << QDate(2011, 7, 1) << QTime(13, 45);
    // In five-minute mode an empty first row gives 0:00, where hour mode gives 1:00.
    QTest::newRow("5min: first row empty gives row 0 at 0:00")
        << withLine(39, "2011/7/1,13:40,") << "5min" << true << 0 << ""
        << "" << QDate() << QTime(0, 0);
    QTest::newRow("5min: no five-minute table")
        << crlf({"x", "", "", "", "", "", "", "2011/7/1,13:00,4000,0"}) << "5min" << true << 0 << ""
        << "" << QDate() << QTime(0, 0);
    QTest::newRow("5min: date and time out of range carry over")
        << crlf({"", "", "", "", "", "", "", "2011/6/31,24:75,4000"}) << "5min" << true << 1
        << "24:75"
        << "4000" << QDate(2011, 7, 2) << QTime(1, 15);
    // The mode must be exactly "hour" or "5min"; anything else chooses nothing and leaves the
    // date-time invalid.
    for (const char *mode : {"Hour", "5MIN", "", "day"})
        QTest::addRow("other mode \"%s\": no row", mode) << afternoon() << mode << false << 0 << ""
                                                         << "" << QDate() << QTime();
}

void TestDemandParser::rowChoice() {
    QFETCH(QString, text);
    QFETCH(QString, mode);
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    const DemandParse parse = parseDemand(text, mode);
    QTEST(parse.rowChosen, "chosen");
    QTEST(parse.row, "row");
    QTEST(parse.rowTime, "rowTime");
    QTEST(parse.rowDemand, "rowDemand");
    // An invalid expected time means no date-time may be produced at all.
    if (!time.isValid()) {
        QVERIFY(!parse.rowDateTime.isValid());
        return;
    }
    QCOMPARE(parse.rowDateTime.timeSpec(), Qt::UTC);
    QCOMPARE(parse.rowDateTime.time(), time);
    if (date.isValid())
        QCOMPARE(parse.rowDateTime.date(), date);
}

void TestDemandParser::lineKinds_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("capacity"); // -1: none
    QTest::addColumn<int>("hourlyRows");
    QTest::addColumn<int>("fiveMinuteRows");

    QTest::newRow("afternoon") << afternoon() << 5200 << 24 << 7;
    QTest::newRow("capacity line without commas")
        << withLine(3, "", withLine(2, "4900:")) << 4900 << 24 << 7;
    QTest::newRow("last capacity line of 1 to 3 wins") << withLine(2, "4900:") << 5200 << 24 << 7;
    QTest::newRow("capacity on line 1 without UPDATE")
        << withLine(3, "", withLine(1, "7000 12:00")) << 7000 << 24 << 7;
    QTest::newRow("stamp line is no capacity") << withLine(3, "") << -1 << 24 << 7;
    QTest::newRow("capacity without colon") << withLine(3, "5200,7/1") << -1 << 24 << 7;
    QTest::newRow("no capacity on line 4")
        << withLine(4, "6000,13:00", withLine(3, "")) << -1 << 24 << 7;
    QTest::newRow("capacity figure too large is clamped")
        << withLine(3, "99999999999,1:00") << std::numeric_limits<int>::max() << 24 << 7;
    QTest::newRow("four fields on line 7 are no row")
        << withLine(7, "a,1:00,3,4") << 5200 << 24 << 7;
    QTest::newRow("four fields on line 33 are a row")
        << withLine(33, "a,1:00,3,4") << 5200 << 25 << 7;
    QTest::newRow("three fields on line 7 are no row")
        << withLine(7, "a,1:00,3") << 5200 << 24 << 7;
    // Only U+FF5E marks a next-day line. U+301C has the same look but excludes nothing, as the
    // wave-dash file above shows.
    QTest::newRow("fullwidth tilde excludes a row")
        << withLine(9, "2011/7/1,0:00\uFF5E1:00,3100,0") << 5200 << 23 << 7;
    QTest::newRow("wave dash does not")
        << withLine(9, "2011/7/1,0:00\u301C1:00,3100,0") << 5200 << 24 << 7;
    QTest::newRow("UPDATE excludes a row") << withLine(40, "UPDATE,13:45,4362") << 5200 << 24 << 6;
    QTest::newRow("letter case is exact") << withLine(40, "update,13:45,4362") << 5200 << 24 << 7;
    // The time field needs a colon. A fifth field, even an empty one, makes the line neither an
    // hourly nor a five-minute row.
    QTest::newRow("row without colon") << withLine(9, "2011/7/1,0.00,3100,0") << 5200 << 23 << 7;
    QTest::newRow("five fields are neither")
        << withLine(9, "2011/7/1,0:00,3100,0,") << 5200 << 23 << 7;
    QTest::newRow("text after the last CR LF is not read")
        << afternoon().chopped(2) << 5200 << 24 << 6;
    QTest::newRow("a row after the last CR LF is not read")
        << afternoon() + "2011/7/1,14:15,4400" << 5200 << 24 << 7;
}

void TestDemandParser::lineKinds() {
    QFETCH(QString, text);
    const DemandParse parse = parseDemand(text, "hour");
    QTEST(int(parse.capacity.value_or(-1)), "capacity");
    QTEST(int(parse.hourly.size()), "hourlyRows");
    QTEST(int(parse.fiveMinute.size()), "fiveMinuteRows");
    // Hourly rows keep all four fields. The 2011 layout carries no solar or wind columns, so none
    // are set.
    for (const QStringList &row : parse.hourly)
        QCOMPARE(row.size(), 4);
    for (const FiveMinuteRow &row : parse.fiveMinute)
        QVERIFY(!row.solar && !row.solarShare && !row.wind);
}

void TestDemandParser::stamp_data() {
    QTest::addColumn<QString>("line1");
    QTest::addColumn<QString>("date"); // "-": no stamp
    QTest::addColumn<QString>("time");
    QTest::newRow("date and time") << "2011/7/1 14:05 UPDATE"
                                   << "2011/7/1"
                                   << "14:05";
    QTest::newRow("UPDATE alone") << "UPDATE"
                                  << "UPDATE"
                                  << "";
    QTest::newRow("two blanks") << "2011/7/1  14:05 UPDATE"
                                << "2011/7/1"
                                << "";
    QTest::newRow("leading blank") << " 2011/7/1 UPDATE"
                                   << ""
                                   << "2011/7/1";
    QTest::newRow("lower case") << "2011/7/1 14:05 update"
                                << "-"
                                << "-";
    QTest::newRow("no UPDATE") << "2011/7/1 14:05"
                               << "-"
                               << "-";
}

void TestDemandParser::stamp() {
    QFETCH(QString, line1);
    const DemandParse parse = parseDemand(withLine(1, line1), "hour");
    QTEST(parse.stampDate.value_or("-"), "date");
    QTEST(parse.stampTime.value_or("-"), "time");
    // A stamp on another line does not count.
    QVERIFY(!parseDemand(withLine(2, line1, withLine(1, "")), "hour").stampDate);
}

void TestDemandParser::message_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // The message is the line after the last heading, with its first "1," removed and the suffix
    // added.
    QTest::newRow("afternoon") << afternoon() << "節電にご協力ください。" + kSuffix;
    QTest::newRow("no heading") << withLine(34, "") << "";
    QTest::newRow("second heading wins")
        << withLine(37, "メッセージ", withLine(38, "1,二つ目")) << "二つ目" + kSuffix;
    QTest::newRow("heading on the last line") << afternoon() + "メッセージ\r\n" << kSuffix;
    QTest::newRow("heading right after a heading")
        << withLine(35, "メッセージ") << "Please save electricity." + kSuffix;
    QTest::newRow("first 1, only") << withLine(35, "1,a1,b") << "a1,b" + kSuffix;
    QTest::newRow("1, in the middle") << withLine(35, "お願い1,です") << "お願いです" + kSuffix;
    // Removing the first "1," from "11,x" leaves "1x".
    QTest::newRow("11,") << withLine(35, "11,x") << "1x" + kSuffix;
    QTest::newRow("heading after the last CR LF") << withLine(34, "") + "メッセージ\r"
                                                  << "";
}

void TestDemandParser::message() {
    QFETCH(QString, text);
    QTEST(parseDemand(text, "hour").message, "message");
}

void TestDemandParser::fatal_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fatal");
    // Text with no CR LF at all is fatal, whatever its line ends are. A single CR LF is enough to
    // parse.
    QTest::newRow("LF only") << QString(afternoon()).replace("\r\n", "\n") << true;
    QTest::newRow("CR only") << QString(afternoon()).replace("\r\n", "\r") << true;
    QTest::newRow("LF CR") << "a\n\rb" << true;
    QTest::newRow("single line") << "2011/7/1 14:05 UPDATE" << true;
    QTest::newRow("html page") << "<html><body>Not Found</body></html>\n" << true;
    QTest::newRow("one CR LF") << "\r\n" << false;
    QTest::newRow("one line") << "4849,17:00\r\n" << false;
}

void TestDemandParser::fatal() {
    QFETCH(QString, text);
    QFETCH(bool, fatal);
    const DemandParse parse = parseDemand(text, "hour");
    QCOMPARE(parse.fatal, fatal);
    if (fatal) {
        // A fatal parse leaves capacity, stamp, row choice and message all unset.
        QVERIFY(!parse.capacity && !parse.stampDate && !parse.rowChosen);
        QVERIFY(parse.message.isEmpty());
    }
}

void TestDemandParser::hostileInput_data() {
    QTest::addColumn<QString>("text");
    // -1 means the hourly count is not checked.
    QTest::addColumn<int>("hourlyRows");

    QTest::newRow("huge line") << QString(8'000'000, u',') + ":\r\n" + afternoon() << 24;
    QTest::newRow("huge row field")
        << repeated("", 8) + "2011/7/1," + QString(4'000'000, u'9') + ":00,1,0\r\n"
        << 1;
    // ",,," has four fields but no colon, so it is no row. ",,:," has a colon, so each of its 50
    // lines is a row.
    QTest::newRow("only commas") << repeated(",,,", 50) + repeated(",,:,", 50) << 50;
    // 20000 empty lines exceed the line limit and contain no rows.
    QTest::newRow("only CR LF") << repeated("", 20000) << 0;

    // The fixed seed makes the noise the same on every run.
    QRandomGenerator random(20111);
    QByteArray bytes(200'000, '\0');
    for (char &b : bytes)
        b = char(random.bounded(256));
    // CR LF with a colon or comma is inserted every 1 to 60 bytes, so the noise splits into many
    // short lines that look like candidate rows. The bound grows with each insert.
    for (int i = 0; i < bytes.size(); i += 1 + random.bounded(60))
        bytes.insert(i, random.bounded(2) ? ":\r\n" : ",\r\n");
    QTest::newRow("noise as shift_jis") << decodeShiftJis(bytes) << -1;
    QTest::newRow("noise as utf-8") << QString::fromUtf8(bytes) << -1;
    QString units(100'000, Qt::Uninitialized);
    for (QChar &c : units)
        c = QChar(char16_t(random.bounded(0x10000)));
    QTest::newRow("lone surrogates") << units + "\r\n" << -1;
}

void TestDemandParser::hostileInput() {
    QFETCH(QString, text);
    for (const char *mode : {"hour", "5min"}) {
        const DemandParse parse = parseDemand(text, mode);
        QVERIFY(parse.rowChosen);
        // These hold for any input: the row lies between 0 and the number of rows, and the
        // date-time is valid. Five-minute minutes stay within one day, and any actual figure is
        // positive.
        QVERIFY(parse.row >= 0 && parse.row <= parse.hourly.size() + parse.fiveMinute.size());
        QVERIFY(parse.rowDateTime.isValid());
        QVERIFY(parse.linesRead <= kMaxDemandLines);
        QFETCH(int, hourlyRows);
        if (hourlyRows >= 0)
            QCOMPARE(int(parse.hourly.size()), hourlyRows);
        for (const QStringList &row : parse.hourly)
            QCOMPARE(row.size(), 4);
        for (const FiveMinuteRow &row : parse.fiveMinute)
            QVERIFY(row.minute < 24 * 60 && (!row.actual || *row.actual > 0));
    }
}

void TestDemandParser::lineLimit() {
    // 100000 five-minute rows: lines 8 to 10000 are read, nothing after them.
    const QString rows = repeated("", 7) + repeated("2011/7/1,0:05,3000", 100'000 - 7);
    // Every row has the figure 3000, so the run covers all rows read and the chosen row equals
    // their count.
    DemandParse parse = parseDemand(rows, "5min");
    QCOMPARE(parse.linesRead, kMaxDemandLines);
    QCOMPARE(int(parse.fiveMinute.size()), kMaxDemandLines - 7);
    QCOMPARE(parse.row, kMaxDemandLines - 7);

    // A heading on line 10000 finds an empty line after it; one on line 10001 is never read.
    const QString head = repeated("", kMaxDemandLines - 1);
    QCOMPARE(parseDemand(head + "メッセージ\r\nx\r\n", "hour").message, kSuffix);
    QCOMPARE(parseDemand(head + "\r\nメッセージ\r\nx\r\n", "hour").message, QString());
}

void TestDemandParser::normalisedDateTime_data() {
    QTest::addColumn<QList<int>>("fields"); // year, month, day, hour, minute
    QTest::addColumn<QDate>("date");        // not checked when invalid
    QTest::addColumn<QTime>("time");

    QTest::newRow("plain") << QList<int>{2013, 12, 12, 23, 20} << QDate(2013, 12, 12)
                           << QTime(23, 20);
    // Each field carries over into the next larger one: hour 24 on 12/31 becomes 0:00 on the next
    // year's 1/1.
    QTest::newRow("hour 24") << QList<int>{2013, 12, 31, 24, 0} << QDate(2014, 1, 1) << QTime(0, 0);
    QTest::newRow("month 13") << QList<int>{2013, 13, 1, 0, 0} << QDate(2014, 1, 1) << QTime(0, 0);
    QTest::newRow("month 0") << QList<int>{2013, 0, 1, 0, 0} << QDate(2012, 12, 1) << QTime(0, 0);
    // Day 0 is the last day of the previous month, and month 0 is December of the previous year.
    QTest::newRow("day 0") << QList<int>{2013, 3, 0, 0, 0} << QDate(2013, 2, 28) << QTime(0, 0);
    QTest::newRow("leap day") << QList<int>{2012, 2, 29, 0, 0} << QDate(2012, 2, 29) << QTime(0, 0);
    QTest::newRow("no leap day") << QList<int>{2013, 2, 29, 0, 0} << QDate(2013, 3, 1)
                                 << QTime(0, 0);
    QTest::newRow("negative hour")
        << QList<int>{2013, 1, 1, -1, 0} << QDate(2012, 12, 31) << QTime(23, 0);
    QTest::newRow("minute 75") << QList<int>{2013, 1, 1, 9, 75} << QDate(2013, 1, 1)
                               << QTime(10, 15);
    // The date is not compared here, but the result must still be a valid UTC date-time.
    QTest::newRow("all zero") << QList<int>{0, 0, 0, 0, 0} << QDate() << QTime(0, 0);
    constexpr int maxInt = std::numeric_limits<int>::max();
    constexpr int minInt = std::numeric_limits<int>::min();
    // The expected time is h·3600 + m·60 seconds reduced into 0 to 86399, computed in 64 bits so
    // that the extreme ints do not overflow. The second modulo lifts negatives: -1 hour gives
    // -3600, which becomes 82800, or 23:00.
    const auto wrapped = [&](qint64 h, qint64 m) {
        const qint64 secs = h * 3600 + m * 60;
        return QTime(0, 0).addSecs(int(((secs % 86400) + 86400) % 86400));
    };
    QTest::newRow("largest") << QList<int>{maxInt, maxInt, maxInt, maxInt, maxInt} << QDate()
                             << wrapped(maxInt, maxInt);
    QTest::newRow("smallest") << QList<int>{minInt, minInt, minInt, minInt, minInt} << QDate()
                              << wrapped(minInt, minInt);
}

void TestDemandParser::normalisedDateTime() {
    QFETCH(QList<int>, fields);
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    const QDateTime value =
        kapparo::normalisedDateTime(fields[0], fields[1], fields[2], fields[3], fields[4]);
    // Even for extreme fields, normalisedDateTime must return a valid UTC value.
    QVERIFY(value.isValid());
    QCOMPARE(value.timeSpec(), Qt::UTC);
    QCOMPARE(value.time(), time);
    if (date.isValid())
        QCOMPARE(value.date(), date);
}

// The parser tests need no GUI, so a core application runs the slots. The moc include is needed
// because the Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(TestDemandParser)
#include "tst_demand_parser.moc"
