/*
 * Builds synthetic electricity files as encoded bytes: a day of demand in the 2011 layout, a day
 * in today's layout with per-hour supply and outlook blocks, a day-ahead price file and a
 * wide-area reserve download, plus the reserve margins of one area. Every demand figure comes from
 * demandAt's daily curve scaled by a capacity, so the files agree with one another. The reserve
 * download and sampleAreaReserve both use halfHourMargin and kReserveAreas, so an area's margins
 * match between them. Text is joined with CR LF, including after the last line, and encoded as
 * Shift_JIS, except the reserve download, which is UTF-8 behind a byte-order mark.
 */
#include "tests/support/SampleDemand.h"

#include <QStringEncoder>

#include <cmath>
#include <numbers>
#include <optional>

namespace kapparo::test {

namespace {

// Demand in 10,000 kW over the day: a night trough near 4 h and an afternoon peak near 14 h.
int demandAt(double hour, int capacity, int jitter) {
    // shape is 0 at 4 h and 1 at 16 h, so share runs from 0.55 to 0.88 of capacity; e.g. capacity
    // 5200 at 14 h gives shape 0.933, share 0.858 and 4461.
    const double shape = 0.5 - 0.5 * std::cos((hour - 4.0) / 24.0 * 2 * std::numbers::pi);
    // The bounds are strict: 12.5 takes the 0.04 dip, while 12.0 and 13.0 do not.
    const double lunchDip = hour > 12 && hour < 13 ? 0.04 : 0.0;
    const double share = 0.55 + 0.33 * shape - lunchDip;
    // jitter is added after rounding, in the same unit, so 0 leaves the curve unchanged.
    return int(std::lround(capacity * share)) + jitter;
}

// Year, month and day are written without zero padding, e.g. 2011/7/5.
QString dateText(QDate date) {
    return QStringLiteral("%1/%2/%3").arg(date.year()).arg(date.month()).arg(date.day());
}

// Builds rows stepMinutes apart from 0:00. A given line replaces the default row when its second
// comma field equals the slot's time exactly, so its hour must be unpadded and its minutes two
// digits ("9:05", not "09:05"). Given lines that match no slot are dropped, and of two lines for
// one slot the later wins.
QStringList wholeTable(const QString &date, const QStringList &given, int rows, int stepMinutes,
                       const QString &empty) {
    QStringList table;
    for (int i = 0; i < rows; ++i) {
        const int minutes = i * stepMinutes;
        const QString time =
            QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QChar(u'0'));
        // empty is appended straight after the time, so it must begin with its own comma.
        QString row = date + u',' + time + empty;
        for (const QString &line : given) {
            if (line.section(u',', 1, 1) == time)
                row = line;
        }
        table << row;
    }
    return table;
}

} // namespace

// 24 hourly rows; those not given read "date,H:00,0,0".
QStringList wholeHours2011(const QString &date, const QStringList &given) {
    return wholeTable(date, given, 24, 60, QStringLiteral(",0,0"));
}

// 288 five-minute rows; those not given end in a bare comma.
QStringList wholeFiveMinutes2011(const QString &date, const QStringList &given) {
    return wholeTable(date, given, 288, 5, QStringLiteral(","));
}

QByteArray sampleDemandFile(const QDateTime &now, int capacity, int jitter, bool tightTomorrow) {
    const QDate today = now.date();
    const QTime time = now.time();
    // At 0:xx this is -1, so no hour has an actual figure yet.
    const int lastHour = time.hour() - 1;                        // the hour that ended last
    // The index of the current five-minute slot: 14:37 gives 175, rows up to and including it get
    // a figure, and stamp becomes 14:35.
    const int lastFive = (time.hour() * 60 + time.minute()) / 5; // the figure of this slot is out
    const QString day = dateText(today);
    const QString md = QStringLiteral("%1/%2").arg(today.month()).arg(today.day());
    const QTime stamp = QTime(0, 0).addSecs(lastFive * 300);

    QStringList lines;
    lines << QStringLiteral("%1 %2:%3 UPDATE")
                 .arg(day)
                 .arg(stamp.hour())
                 .arg(stamp.minute(), 2, 10, QLatin1Char('0'));
    lines << QStringLiteral("ピーク時供給力(万kW),時間帯,供給力情報更新日,供給力情報更新時刻");
    lines << QStringLiteral("%1,14:00～15:00,%2,8:30").arg(capacity).arg(md);
    lines << QString();
    lines << QStringLiteral(
        "予想最大電力(万kW),時間帯,予想最大電力情報更新日,予想最大電力情報更新時刻");
    // Today's expected peak is the unjittered curve at 14 h.
    lines << QStringLiteral("%1,14:00～15:00,%2,8:30").arg(demandAt(14, capacity, 0)).arg(md);
    lines << QString();
    lines << QStringLiteral("DATE,TIME,当日実績(万kW),予測値（万kW)");
    for (int h = 0; h < 24; ++h) {
        // Later hours write 0 for the actual; the forecast column is always filled and never
        // jittered.
        const int actual = h <= lastHour ? demandAt(h + 0.5, capacity, jitter) : 0;
        lines << QStringLiteral("%1,%2:00,%3,%4")
                     .arg(day)
                     .arg(h)
                     .arg(actual)
                     .arg(demandAt(h + 0.5, capacity, 0));
    }
    lines << QString();
    lines << QStringLiteral(
        "翌日のピーク時供給力(万kW),時間帯,供給力情報更新日,供給力情報更新時刻");
    // Tomorrow's supply is capacity plus 100.
    lines << QStringLiteral("%1,14:00～15:00,%2,17:30").arg(capacity + 100).arg(md);
    lines << QString();
    lines << QStringLiteral(
        "翌日の予想最大電力(万kW),時間帯,予想最大電力情報更新日,予想最大電力情報更新時刻");
    // Integer arithmetic: with capacity 5200 a tight day gives 5300*97/100 = 5141, otherwise 4461
    // - 50 = 4411.
    const int tomorrowExpected =
        tightTomorrow ? (capacity + 100) * 97 / 100 : demandAt(14, capacity, 0) - 50;
    lines << QStringLiteral("%1,14:00～15:00,%2,17:30").arg(tomorrowExpected).arg(md);
    lines << QString();
    lines << QStringLiteral("メッセージＮｏ,節電お願い文");
    lines << QStringLiteral(
        "1,"
        "夕方の時間帯は電力需給が厳しくなる見込みです。引き続き節電へのご協力をお願いいたします。");
    lines << QStringLiteral("1,Please continue to save electricity in the evening hours.");
    lines << QString();
    lines << QStringLiteral("DATE,TIME,当日実績（５分間隔値）(万kW)");
    for (int i = 0; i < 288; ++i) {
        // Five-minute figures use the slot's start hour (i / 12.0) rather than its middle, and
        // later slots leave the field empty.
        const QString figure =
            i <= lastFive ? QString::number(demandAt(i / 12.0, capacity, jitter)) : QString();
        lines << QStringLiteral("%1,%2:%3,%4")
                     .arg(day)
                     .arg(i / 12)
                     .arg(i % 12 * 5, 2, 10, QLatin1Char('0'))
                     .arg(figure);
    }
    QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    QStringEncoder encoder("Shift_JIS");
    return encoder.encode(text);
}

namespace {

// e.g. 9 gives "9:00～10:00" and 23 gives "23:00～24:00".
QString bandText(int hour) {
    return QStringLiteral("%1:00～%2:00").arg(hour).arg(hour + 1);
}

// One outlook of a day for the blocks of today's layout: the hour with the highest expected
// demand and the hour with the highest expected usage, with their supply.
struct SampleOutlook {
    int demandHour = 0;
    int usageHour = 0;
    QList<int> supply;   // per hour
    QList<int> expected; // per hour
};

// Rounds to the nearest whole percent.
int roundedPercent(double part, double whole) {
    return int(std::lround(part * 100 / whole));
}

// A pair of outlook blocks of today's layout (the supply block and the expected-demand block) for
// the demand peak or the usage peak, prefixed 翌日の for tomorrow; empty fields when the hour is
// not published.
QStringList peakBlocks(const QString &prefix, bool usagePeak, const QString &md,
                       const QString &time, std::optional<int> hour, const SampleOutlook &outlook) {
    const QString kind = usagePeak ? QStringLiteral("使用率ピーク時") : QStringLiteral("ピーク時");
    const QString expectHead =
        usagePeak ? QStringLiteral("使用率ピーク時予想電力") : QStringLiteral("予想最大電力");
    const QString expectInfo =
        usagePeak ? QStringLiteral("予想電力") : QStringLiteral("予想最大電力");
    QStringList lines;
    lines << prefix + kind +
                 QStringLiteral("供給力(万kW),時間帯,供給力情報更新日,供給力情報更新時刻,") + kind +
                 QStringLiteral("予備率(%),") + kind + QStringLiteral("使用率(%)");
    // With an hour, the row holds supply, band, date, time, reserve margin ((supply - expected) /
    // expected) and usage; e.g. supply 5000 and expected 4500 give 11 and 90.
    if (hour) {
        const int supply = outlook.supply[*hour];
        const int expected = outlook.expected[*hour];
        // The three-string arg fills %2, %3 and %4 in one pass.
        lines << QStringLiteral("%1,%2,%3,%4,%5,%6")
                     .arg(supply)
                     .arg(bandText(*hour), md, time)
                     .arg(roundedPercent(supply - expected, expected))
                     .arg(roundedPercent(expected, supply));
    } else {
        // Six empty fields, one per header column.
        lines << QStringLiteral(",,,,,");
    }
    lines << QString();
    lines << prefix + expectHead + QStringLiteral("(万kW),時間帯,") + expectInfo +
                 QStringLiteral("情報更新日,") + expectInfo + QStringLiteral("情報更新時刻");
    lines << (hour ? QStringLiteral("%1,%2,%3,%4")
                         .arg(outlook.expected[*hour])
                         .arg(bandText(*hour), md, time)
                   : QStringLiteral(",,,"));
    lines << QString();
    return lines;
}

} // namespace

// The outlooks are built first because the leading blocks need their peak hours. The hourly rows
// then track the highest actual usage for the block that follows them.
QByteArray sampleTodayFile(QDate day, const QDateTime &japanNow, int peak, int jitter,
                           bool tightTomorrow) {
    // Minutes of the day that are over: all of them for a day that has ended.
    const QDate nowDay = japanNow.date();
    // A past day counts 1440 minutes, a future day -1 (nothing published), and today the minutes
    // elapsed; e.g. 10:07 gives 607, lastHour 9, lastFive 121 and stamp 10:05.
    const int minutes = nowDay > day   ? 24 * 60
                        : nowDay < day ? -1
                                       : japanNow.time().hour() * 60 + japanNow.time().minute();
    // -1 / 60 truncates to 0, so a future day also gets -1 here, and a past day gets 23.
    const int lastHour = minutes / 60 - 1;
    // Clamped to the last slot index, 287 (23:55).
    const int lastFive = minutes < 0 ? -1 : qMin(minutes / 5, 287);
    const QString date = dateText(day);
    const QString md = QStringLiteral("%1/%2").arg(day.month()).arg(day.day());
    // qMax keeps a future day's stamp at 0:00 rather than negative seconds.
    const QTime stamp = QTime(0, 0).addSecs(qMax(lastFive, 0) * 300);
    // A finished day is stamped at 0:05 of the next day (see the header line).
    const QDate stampDay = nowDay > day ? day.addDays(1) : day;
    // The hour's supply follows the demand at a distance, so that the usage stays credible, and
    // sags when the sun has set: the usage peaks in the early evening.
    const auto supplyAt = [peak](int hour) {
        // A Gaussian dip centred on 17 h with unit spread.
        const double evening = std::exp(-(hour - 17.0) * (hour - 17.0) / 2);
        // demandAt at capacity 100 gives the curve as a percent (about 55–88), mapped to about
        // 0–1; e.g. hour 17 gives 87, so peak 5200 is scaled by 0.78 + 0.213 - 0.06 = 0.933 to
        // 4853.
        return int(std::lround(
            peak * (0.78 + 0.22 * (demandAt(hour + 0.5, 100, 0) - 55) / 33.0 - 0.06 * evening)));
    };
    // Actual demand uses 98 % of peak as its capacity and carries the jitter.
    const auto demand = [peak, jitter](double hour) {
        return demandAt(hour, int(peak * 0.98), jitter);
    };

    // Today's outlook from the forecast column, tomorrow's from a day a little busier.
    SampleOutlook today;
    SampleOutlook tomorrow;
    for (int h = 0; h < 24; ++h) {
        today.supply << supplyAt(h);
        // Expected figures follow the same curve without jitter; tomorrow's use 99 % of peak
        // against the same supply.
        today.expected << demandAt(h + 0.5, int(peak * 0.98), 0);
        tomorrow.supply << supplyAt(h);
        tomorrow.expected << demandAt(h + 0.5, int(peak * 0.99), 0);
    }
    // The scan starts at hour 1 with strict comparisons, so a tie keeps the earliest hour.
    for (SampleOutlook *outlook : {&today, &tomorrow})
        for (int h = 1; h < 24; ++h) {
            if (outlook->expected[h] > outlook->expected[outlook->demandHour])
                outlook->demandHour = h;
            // Usage is compared as a double ratio, so integer truncation cannot hide a difference.
            if (double(outlook->expected[h]) / outlook->supply[h] >
                double(outlook->expected[outlook->usageHour]) / outlook->supply[outlook->usageHour])
                outlook->usageHour = h;
        }
    if (tightTomorrow) {
        // The evening, when the sun has gone and the demand has not: 97 % of the supply.
        tomorrow.usageHour = 17;
        // Rounded so that expected over supply comes to about 0.97 at 17 h; demandHour is not
        // recomputed.
        tomorrow.supply[17] = int(std::lround(tomorrow.expected[17] * 100 / 97.0));
    }
    // Tomorrow's blocks are published at 18:00 of the day; a day that is over had them.
    const bool tomorrowPublished = minutes >= 18 * 60;
    const QString updated = QStringLiteral("8:30");

    QStringList lines;
    lines << QStringLiteral("%1 %2:%3 UPDATE")
                 .arg(dateText(stampDay))
                 .arg(nowDay > day ? 0 : stamp.hour())
                 .arg(nowDay > day ? 5 : stamp.minute(), 2, 10, QLatin1Char('0'));
    // Today's two pairs of blocks always carry figures, at the fixed 8:30 update.
    lines << peakBlocks(QString(), false, md, updated, today.demandHour, today);
    lines << peakBlocks(QString(), true, md, updated, today.usageHour, today);
    lines << QStringLiteral("DATE,TIME,当日実績(万kW),予測値(万kW),使用率(%),供給力(万kW)");
    std::optional<int> highest;
    int highestHour = 0;
    for (int h = 0; h < 24; ++h) {
        const int supply = today.supply[h];
        const int actual = h <= lastHour ? demand(h + 0.5) : 0;
        // Integer division floors the usage, e.g. actual 4300 over supply 4853 gives 88;
        // unpublished hours have actual 0 and no usage.
        const std::optional<int> usage =
            actual > 0 ? std::optional<int>(actual * 100 / supply) : std::nullopt;
        // Strict > keeps the first hour that reaches the highest usage.
        if (usage && (!highest || *usage > *highest)) {
            highest = usage;
            highestHour = h;
        }
        lines << QStringLiteral("%1,%2:00,%3,%4,%5,%6")
                     .arg(date)
                     .arg(h)
                     .arg(actual)
                     .arg(today.expected[h])
                     .arg(usage ? QString::number(*usage) : QString())
                     .arg(supply);
    }
    lines << QString();
    lines << QStringLiteral("最大使用率(%),時間帯");
    // With no published hour the block is two empty fields.
    lines << (highest ? QStringLiteral("%1,%2").arg(*highest).arg(bandText(highestHour))
                      : QStringLiteral(","));
    lines << QString();
    // Before 18:00 both hours are nullopt, so peakBlocks writes rows of empty fields.
    const std::optional<int> demandHour =
        tomorrowPublished ? std::optional<int>(tomorrow.demandHour) : std::nullopt;
    const std::optional<int> usageHour =
        tomorrowPublished ? std::optional<int>(tomorrow.usageHour) : std::nullopt;
    lines << peakBlocks(QStringLiteral("翌日の"), false, md, QStringLiteral("18:00"), demandHour,
                        tomorrow);
    lines << peakBlocks(QStringLiteral("翌日の"), true, md, QStringLiteral("18:00"), usageHour,
                        tomorrow);
    lines << QStringLiteral(
        "DATE,TIME,当日実績(５分間隔値)(万kW),太陽光発電実績(５分間隔値)(万kW)");
    for (int i = 0; i < 288; ++i) {
        const bool published = i <= lastFive;
        const double hour = i / 12.0;
        // Solar is a half sine from 6:30 to 17:30 that tops out at 12 % of peak at 12:00,
        // truncated toward zero.
        const int solar = hour > 6.5 && hour < 17.5
                              ? int(peak * 0.12 * std::sin((hour - 6.5) / 11 * std::numbers::pi))
                              : 0;
        lines << QStringLiteral("%1,%2:%3,%4,%5")
                     .arg(date)
                     .arg(i / 12)
                     .arg(i % 12 * 5, 2, 10, QLatin1Char('0'))
                     .arg(published ? QString::number(demand(hour)) : QString())
                     .arg(published ? QString::number(solar) : QString());
    }
    const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    return QStringEncoder("Shift_JIS").encode(text);
}

namespace {

// The wide-area reserve margin (%) of a block at a time of day (hours): high at night, lowest late
// in the afternoon when the sun's share has gone and the demand has not.
double blockMargin(int block, double hour, int dayIndex) {
    // Indexed by block 0–4, although kReserveAreas uses only blocks 1–4.
    const double offset[] = {0, 2.0, 0, 1.0, 4.0};
    // A base of 15 % plus 0.4 points per later day, a cosine of amplitude 4.5 at its highest at
    // 3:30, and a 3-point Gaussian dip at 17:30.
    return 15.0 + offset[block] + 0.4 * dayIndex +
           4.5 * std::cos((hour - 3.5) / 24 * 2 * std::numbers::pi) -
           3.0 * std::exp(-(hour - 17.5) * (hour - 17.5) / 2);
}

// The margin of a half hour (0..47) as the download writes it, to the hundredth. The tight day's
// dip reaches 2.81 % at the half hour from 17:30 to 18:00 in the 東京 block.
double halfHourMargin(int block, int index, int dayIndex, bool tightTomorrow) {
    // The middle of the half hour, e.g. index 35 is 17.75.
    const double hour = index * 0.5 + 0.25;
    double margin = blockMargin(block, hour, dayIndex);
    if (tightTomorrow && dayIndex == 1 && block == 2) {
        // At hour 17.75 the exponential is 1, so the margin lands exactly on 2.81; neighbouring
        // half hours recover along the Gaussian.
        const double dip = blockMargin(2, 17.75, 1) - 2.81;
        margin -= dip * std::exp(-(hour - 17.75) * (hour - 17.75) / 1.6);
    }
    // Rounded to two decimals, as the download prints them.
    return std::round(margin * 100) / 100;
}

struct ReserveArea {
    // A UTF-16 literal, compared through QString::fromUtf16.
    const char16_t *name;
    // Areas with the same block number share the block's demand, supply and margin.
    int block;
    int peakMw; // the area's demand at its busiest
};

// Ten areas; 東北 and 東京 share block 2.
const ReserveArea kReserveAreas[] = {
    {u"北海道", 1, 4200}, {u"東北", 2, 12500}, {u"東京", 2, 46000}, {u"中部", 3, 21500},
    {u"北陸", 3, 4600},   {u"関西", 3, 24000}, {u"中国", 3, 9800},  {u"四国", 3, 4300},
    {u"九州", 3, 14500},  {u"沖縄", 4, 1300},
};

} // namespace

// A name that matches no entry leaves reserve default-constructed. Tomorrow's margins use dayIndex
// 1 and may take the tight dip; today's never do.
AreaReserve sampleAreaReserve(const QString &area, bool tightTomorrow) {
    AreaReserve reserve;
    for (const ReserveArea &known : kReserveAreas)
        if (QString::fromUtf16(known.name) == area)
            for (int i = 0; i < 48; ++i) {
                reserve.today[i] = halfHourMargin(known.block, i, 0, false);
                reserve.tomorrow[i] = halfHourMargin(known.block, i, 1, tightTomorrow);
            }
    return reserve;
}

QByteArray samplePriceFile(QDate today) {
    const char *const areas[] = {"北海道", "東北", "東京", "中部", "北陸",
                                 "関西",   "中国", "四国", "九州"};
    QString text = QStringLiteral("受渡日,時刻コード,売り入札量(kWh),買い入札量(kWh),約定総量(kWh),"
                                  "システムプライス(円/kWh)");
    for (const char *area : areas)
        text += QStringLiteral(",エリアプライス%1(円/kWh)").arg(QString::fromUtf8(area));
    text += QStringLiteral(",売りブロック入札総量(kWh),売りブロック約定総量(kWh),"
                           "買いブロック入札総量(kWh),買いブロック約定総量(kWh)\r\n");
    // Three days of 48 codes each; code n is the half hour that starts (n - 1) × 30 minutes into
    // the day.
    for (const QDate day : {today.addDays(-1), today, today.addDays(1)}) {
        for (int code = 1; code <= 48; ++code) {
            const int half = code - 1;
            // Bid volumes, contracted volume and system price are identical on every row.
            text += day.toString(QStringLiteral("yyyy/MM/dd")) +
                    QStringLiteral(",%1,30000000,20000000,16000000,10.00").arg(code);
            for (int a = 0; a < 9; ++a) {
                // Midday from 10:00 to 13:00 at 0.01 (Tokyo, a = 2), a little more elsewhere;
                // an evening peak from 17:00 to 20:00.
                double price = 9.5 + a * 0.4 + (half % 7) * 0.3;
                // Halves 20–25 are 10:00–13:00: 0.01 for a = 2 (東京 in areas) and up to 2.81 for a
                // = 8. Halves 34–39 rise 1.5 per half hour from 18 + 1.1a.
                if (half >= 20 && half < 26)
                    price = a == 2 ? 0.01 : 0.01 + a * 0.35;
                else if (half >= 34 && half < 40)
                    price = 18 + a * 1.1 + (half - 34) * 1.5;
                // Two decimals, e.g. 9.5 becomes "9.50".
                text += QStringLiteral(",%1").arg(price, 0, 'f', 2);
            }
            text += QStringLiteral(",10000000,1000000,3000000,2700000\r\n");
        }
    }
    QStringEncoder encoder("Shift_JIS");
    return encoder.encode(text);
}

QByteArray sampleReserveDownload(QDate from, const QDateTime &stamp, bool tightTomorrow) {
    const auto &areas = kReserveAreas;
    // Wraps every field in double quotes.
    const auto quoted = [](const QStringList &fields) {
        return u'"' + fields.join(QStringLiteral("\",\"")) + u'"';
    };

    QStringList lines;
    lines << quoted(
        {stamp.toString(QStringLiteral("yyyy/MM/dd HH:mm")) + QStringLiteral(" UPDATE")});
    lines << quoted({QStringLiteral("対象年月日"), QStringLiteral("時刻"),
                     QStringLiteral("ブロックNo"), QStringLiteral("エリア名"),
                     QStringLiteral("広域ブロック需要(MW)"),
                     QStringLiteral("広域ブロック供給力(MW)"),
                     QStringLiteral("広域ブロック予備力(MW)"), QStringLiteral("広域予備率(%)"),
                     QStringLiteral("広域使用率(%)"), QStringLiteral("エリア需要(MW)"),
                     QStringLiteral("エリア供給力(MW)"), QStringLiteral("エリア予備力(MW)")});
    // Two days × ten areas × 48 half hours gives 960 data rows after the stamp and header lines.
    for (int dayIndex = 0; dayIndex < 2; ++dayIndex) {
        const QDate day = from.addDays(dayIndex);
        for (const ReserveArea &area : areas) {
            for (int i = 0; i < 48; ++i) {
                const double hour = i * 0.5 + 0.25;
                const auto areaDemand = [&](const ReserveArea &a) {
                    // The curve's 55–88 % maps to 60–90 % of the area's peakMw.
                    return a.peakMw * (0.6 + 0.3 * (demandAt(hour, 100, 0) - 55) / 33.0);
                };
                const double margin = halfHourMargin(area.block, i, dayIndex, tightTomorrow);
                double blockDemand = 0;
                // Sums every area of the block, so areas that share a block write identical block
                // columns.
                for (const ReserveArea &other : areas)
                    if (other.block == area.block)
                        blockDemand += areaDemand(other);
                // Supply is demand scaled by the margin, so the printed margin and usage agree: a
                // margin of 10 gives a usage of 90.91.
                const double blockSupply = blockDemand * (1 + margin / 100);
                const int demandMw = int(std::lround(areaDemand(area)));
                // Each area's own supply differs from the block's share a little.
                const int supplyMw = int(
                    std::lround(demandMw * (1 + margin / 100 + 0.02 * std::sin(area.peakMw + i))));
                // The end of the half hour; for i = 47 QTime wraps to 00:00, which is why "24:00"
                // is written literally.
                const QTime end = QTime(0, 0).addSecs((i + 1) * 1800);
                lines << quoted(
                    {day.toString(QStringLiteral("yyyy/MM/dd")),
                     i == 47 ? QStringLiteral("24:00") : end.toString(QStringLiteral("HH:mm")),
                     QString::number(area.block), QString::fromUtf16(area.name),
                     QString::number(blockDemand, 'f', 3), QString::number(blockSupply, 'f', 3),
                     QString::number(blockSupply - blockDemand, 'f', 3),
                     QString::number(margin, 'f', 2),
                     QString::number(blockDemand / blockSupply * 100, 'f', 2),
                     QString::number(demandMw), QString::number(supplyMw),
                     QString::number(supplyMw - demandMw)});
            }
        }
    }
    // The UTF-8 byte-order mark, then the CR LF text.
    return "\xEF\xBB\xBF" + (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

} // namespace kapparo::test
