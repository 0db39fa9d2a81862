#pragma once

#include "demand/DemandParser.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace kapparo {

// What a chart of the day is drawn from: the last good parse, the mode it was read in and the
// capacity the main window took its percentage over.
struct DemandChartSource {
    DemandParse parse;
    QString mode;
    qint32 capacity = 0;
};

// One published hour of actual demand, drawn as a column over [hour, hour + 1).
struct ChartColumn {
    int hour = 0;
    double value = 0;   // 10,000 kW
    double percent = 0; // of the hour's supply (the peak supply where the hour has none)
    QColor colour;      // the bar's colour for that usage
};

// A figure of an hour (forecast, supply), starting at 0:00 for hour 0.
struct ChartHourValue {
    int hour = 0;
    double value = 0;
};

// A five-minute figure, minute counted from 0:00 of the day.
struct ChartMinuteValue {
    int minute = 0;
    double value = 0;
};

// The figure the main window shows, marked on the chart.
struct ChartMarker {
    double hour = 0;  // position on the time axis, in hours from 0:00
    double value = 0; // 10,000 kW
    QString label;    // its time and the percentage text of the main window
    QColor colour;    // the bar's colour
};

// The day's figures as plain series. Only published figures are present.
struct DemandChart {
    QDate day;
    QString title; // the day, "2013年12月12日"; "" when the file names none
    QList<ChartColumn> actual;
    QList<ChartHourValue> forecast;
    QList<ChartHourValue> supply; // each hour's supply (today's layout)
    std::optional<double> peakSupply;
    QString peakSupplyLabel; // "ピーク時供給力 4849万kW"
    QList<ChartMinuteValue> fiveMinute;
    std::optional<ChartMarker> latest;
    double axisMax = 0;  // top of the demand axis, a whole number of steps above every figure
    double axisStep = 0; // between two labels of the demand axis
    QString note;        // shown instead of figures when there are none

    bool hasData() const {
        return !actual.isEmpty() || !forecast.isEmpty() || !fiveMinute.isEmpty();
    }
};

// The chart of the day from the tables of a demand file: hourly actuals coloured by the usage band
// of each hour, the forecast, the supply, the five-minute actuals and the figure the main window
// shows, with an axis that holds them all.
DemandChart demandChart(const DemandChartSource &source);

// The text under the pointer at a time of day (hours from 0:00): the nearest five-minute figure and
// the figures of that hour, one per line; "" where the day has none.
QString chartToolTip(const DemandChart &chart, double hour);

// "今日の電力使用状況", with the area's label after it when there is one.
QString chartWindowTitle(const QString &areaLabel);

} // namespace kapparo
