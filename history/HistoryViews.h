#pragma once

#include "history/HistoryDay.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

namespace kapparo {

// The hourly actuals of a day as the chart's 「昨日」 line: (hour + 0.5, 10,000 kW) per recorded
// hour, in the middle of the hour like the forecast.
QList<QPointF> yesterdayLine(const std::optional<HistoryDay> &yesterday);

// 「昨日の同時刻より +120万kW（+3.1%）」: the figure shown (its row's time in the mode it was read
// in, "hour" or "5min") beside the previous day's figure of the same time (the five-minute row,
// or the hour's actual where the five-minute row is missing). "" when either is missing.
QString yesterdayComparison(const QString &mode, const QString &rowTime, double shownValue,
                            const std::optional<HistoryDay> &yesterday);

// One day's peak on the week's chart.
struct WeekPeak {
    double x = 0;     // hours from 0:00 of the first day (the middle of the hour)
    double value = 0; // 10,000 kW
    // "12/10 18時 4210万kW（87%）"; the percentage where the hour's supply (or else the day's
    // peak supply) is known
    QString label;
};

// The hourly actuals of seven days on one time axis.
struct WeekChart {
    QDate first; // the first of the seven days
    QString title;
    QList<QList<QPointF>> days; // per day, oldest first: (hours from 0:00 of the first day, value)
    QList<WeekPeak> peaks;
    QStringList dayLabels; // "12/7(日)" per day
    double axisMax = 0;
    double axisStep = 0;
    QString note; // instead of the chart when no day has figures

    bool hasData() const { return !peaks.isEmpty(); }
};

// The seven days ending with lastDay, from the recorded days among them.
WeekChart weekChart(const QList<HistoryDay> &recorded, QDate lastDay);

// The shown days as CSV: UTF-8 with a byte-order mark, CR LF, a heading of Japanese column names;
// one line per hour, or per half hour where a day has margins, prices or the generation mix (an
// hour's figures, being average power, stand on both of its half hours). Solar and wind are the
// averages of their five-minute rows; the mix gives each source's output of the half hour, its
// CO2 intensity and the solar and wind output thrown away.
QByteArray historyCsv(const QList<HistoryDay> &days);

// The retention setting 「履歴の保存期間」: "1y", "3y" or "" (無期限, the default).
struct RetentionChoice {
    QString value;
    QString label;
};
QList<RetentionChoice> retentionChoices();
// The first day to keep under a setting on Japan's today; nothing keeps every day.
std::optional<QDate> retentionStart(const QString &setting, QDate japanToday);

} // namespace kapparo
