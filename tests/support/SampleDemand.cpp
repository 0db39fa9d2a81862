#include "tests/support/SampleDemand.h"

#include <QStringEncoder>

#include <cmath>
#include <numbers>

namespace kapparo::test {

namespace {

// Demand in 10,000 kW over the day: a night trough near 4 h and an afternoon peak near 14 h.
int demandAt(double hour, int capacity, int jitter) {
    const double shape = 0.5 - 0.5 * std::cos((hour - 4.0) / 24.0 * 2 * std::numbers::pi);
    const double lunchDip = hour > 12 && hour < 13 ? 0.04 : 0.0;
    const double share = 0.55 + 0.33 * shape - lunchDip;
    return int(std::lround(capacity * share)) + jitter;
}

QString dateText(QDate date) {
    return QStringLiteral("%1/%2/%3").arg(date.year()).arg(date.month()).arg(date.day());
}

QStringList wholeTable(const QString &date, const QStringList &given, int rows, int stepMinutes,
                       const QString &empty) {
    QStringList table;
    for (int i = 0; i < rows; ++i) {
        const int minutes = i * stepMinutes;
        const QString time =
            QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QChar(u'0'));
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

QStringList wholeHours2011(const QString &date, const QStringList &given) {
    return wholeTable(date, given, 24, 60, QStringLiteral(",0,0"));
}

QStringList wholeFiveMinutes2011(const QString &date, const QStringList &given) {
    return wholeTable(date, given, 288, 5, QStringLiteral(","));
}

QByteArray sampleDemandFile(const QDateTime &now, int capacity, int jitter) {
    const QDate today = now.date();
    const QTime time = now.time();
    const int lastHour = time.hour() - 1;                        // the hour that ended last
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
    lines << QStringLiteral("%1,14:00～15:00,%2,8:30").arg(demandAt(14, capacity, 0)).arg(md);
    lines << QString();
    lines << QStringLiteral("DATE,TIME,当日実績(万kW),予測値（万kW)");
    for (int h = 0; h < 24; ++h) {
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
    lines << QStringLiteral("%1,14:00～15:00,%2,17:30").arg(capacity + 100).arg(md);
    lines << QString();
    lines << QStringLiteral(
        "翌日の予想最大電力(万kW),時間帯,予想最大電力情報更新日,予想最大電力情報更新時刻");
    lines << QStringLiteral("%1,14:00～15:00,%2,17:30").arg(demandAt(14, capacity, 0) - 50).arg(md);
    lines << QString();
    lines << QStringLiteral("メッセージＮｏ,節電お願い文");
    lines << QStringLiteral(
        "1,"
        "夕方の時間帯は電力需給が厳しくなる見込みです。引き続き節電へのご協力をお願いいたします。");
    lines << QStringLiteral("1,Please continue to save electricity in the evening hours.");
    lines << QString();
    lines << QStringLiteral("DATE,TIME,当日実績（５分間隔値）(万kW)");
    for (int i = 0; i < 288; ++i) {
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

QByteArray sampleTodayFile(QDate day, const QDateTime &japanNow, int peak, int jitter) {
    // Minutes of the day that are over: all of them for a day that has ended.
    const QDate nowDay = japanNow.date();
    const int minutes = nowDay > day   ? 24 * 60
                        : nowDay < day ? -1
                                       : japanNow.time().hour() * 60 + japanNow.time().minute();
    const int lastHour = minutes / 60 - 1;
    const int lastFive = minutes < 0 ? -1 : qMin(minutes / 5, 287);
    const QString date = dateText(day);
    const QString md = QStringLiteral("%1/%2").arg(day.month()).arg(day.day());
    const QTime stamp = QTime(0, 0).addSecs(qMax(lastFive, 0) * 300);
    const QDate stampDay = nowDay > day ? day.addDays(1) : day;
    // The hour's supply follows the demand at a distance, so that the usage stays credible.
    const auto supplyAt = [peak](int hour) {
        return int(std::lround(peak * (0.78 + 0.22 * (demandAt(hour + 0.5, 100, 0) - 55) / 33.0)));
    };
    const auto demand = [peak, jitter](double hour) {
        return demandAt(hour, int(peak * 0.98), jitter);
    };

    QStringList lines;
    lines << QStringLiteral("%1 %2:%3 UPDATE")
                 .arg(dateText(stampDay))
                 .arg(nowDay > day ? 0 : stamp.hour())
                 .arg(nowDay > day ? 5 : stamp.minute(), 2, 10, QLatin1Char('0'));
    lines << QStringLiteral("ピーク時供給力(万kW),時間帯,供給力情報更新日,供給力情報更新時刻,"
                            "ピーク時予備率(%),ピーク時使用率(%)");
    lines << QStringLiteral("%1,17:00～18:00,%2,8:30,12,89").arg(peak).arg(md);
    lines << QString();
    lines << QStringLiteral(
        "予想最大電力(万kW),時間帯,予想最大電力情報更新日,予想最大電力情報更新時刻");
    lines << QStringLiteral("%1,17:00～18:00,%2,8:30").arg(demand(17.5)).arg(md);
    lines << QString();
    lines << QStringLiteral("DATE,TIME,当日実績(万kW),予測値(万kW),使用率(%),供給力(万kW)");
    for (int h = 0; h < 24; ++h) {
        const int supply = supplyAt(h);
        const int actual = h <= lastHour ? demand(h + 0.5) : 0;
        lines << QStringLiteral("%1,%2:00,%3,%4,%5,%6")
                     .arg(date)
                     .arg(h)
                     .arg(actual)
                     .arg(demandAt(h + 0.5, int(peak * 0.98), 0))
                     .arg(actual > 0 ? QString::number(actual * 100 / supply) : QString())
                     .arg(supply);
    }
    lines << QString();
    lines << QStringLiteral(
        "DATE,TIME,当日実績(５分間隔値)(万kW),太陽光発電実績(５分間隔値)(万kW)");
    for (int i = 0; i < 288; ++i) {
        const bool published = i <= lastFive;
        const double hour = i / 12.0;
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

} // namespace kapparo::test
