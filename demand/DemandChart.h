#pragma once

#include "demand/DemandOutlook.h"
#include "demand/DemandParser.h"
#include "demand/ReserveMargin.h"
#include "generation/MixPlot.h"
#include "market/PricePlot.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

namespace kapparo {

// What a chart of the day is drawn from: the last good parse, the mode it was read in and the
// capacity the main window took its percentage over; the file's outlook and the area's wide-area
// reserve margins when the refresh had them; Japan's clock when it was kept (which day is today,
// which half hour is the current one).
struct DemandChartSource {
    DemandParse parse;
    QString mode;
    qint32 capacity = 0;
    std::optional<DemandOutlook> outlook;
    std::optional<AreaReserve> reserve;
    QString reserveArea; // the download's area name, "東京"
    QDateTime japanNow;
    QList<QPointF> yesterday; // the previous day's hourly actuals, (hour + 0.5, 10,000 kW)
    // The area's market prices: the price columns' name of the area ("東京"; "" where the chart
    // has no price plot: Okinawa, the 2011 mode) and today's and tomorrow's half hours where
    // they are known.
    QString priceArea;
    std::optional<HalfHourPrices> prices;
    std::optional<HalfHourPrices> tomorrowPrices;
    // The household's plan: its price is drawn beside the area's (none: nothing more is drawn).
    PricePlan plan;
    // The area's generation by source of the chart's day: the area's short name ("九州"; ""
    // where the chart has no mix plot: the 2011 mode) and the day's half hours when known.
    QString mixArea;
    std::optional<DayMix> mix;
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
    // The label goes on the side of the point away from the hour's supply, so it never hides it.
    bool labelBelow = true;
};

// Today's usage-peak forecast of the file's outlook, marked at its band.
struct ChartForecastMark {
    double fromHour = 0;
    double toHour = 0;
    double value = 0; // the expected demand of the band (10,000 kW), 0 when the file gives none
    QString label;    // "使用率ピーク予想 90%（5:00〜6:00）"
};

// A level line of the reserve plot.
struct ReserveLevel {
    double margin = 0;
    QString label;
};

// One area's margins on a plot of several areas.
struct ReserveLine {
    QString name;          // the download's name of the area, 「東京」
    QList<QPointF> points; // as ReservePlot::points
};

// The wide-area reserve margins of today and tomorrow, per half hour, under the day.
struct ReservePlot {
    QString title;              // "広域予備率（東京）"
    QList<QPointF> points;      // x: hours from 0:00 today (the middle of each half hour), y: %
    QList<ReserveLevel> levels; // 5 % 注意報の水準, 3 % 警報の水準
    std::optional<double> now;  // the middle of the current half hour, hours from 0:00 today
    double axisMax = 0;         // top of the margin axis, in steps of 5 %
    QString note;               // instead of the plot when there are no margins
    QList<ReserveLine> areas;   // every area's line, on the overview's plot (points stay empty)

    bool hasData() const { return !points.isEmpty() || !areas.isEmpty(); }
};

// The day's figures as plain series. Only published figures are present.
struct DemandChart {
    QDate day;
    // 「今日の電力使用状況」 for Japan's today (and a day without a date), otherwise the day's
    // 「2026年12月10日の電力使用状況」
    QString title = QStringLiteral("今日の電力使用状況");
    QList<ChartColumn> actual;
    QList<ChartHourValue> forecast;
    QList<ChartHourValue> supply; // each hour's supply (today's layout)
    std::optional<double> peakSupply;
    QString peakSupplyLabel; // "ピーク時供給力 4849万kW"
    QList<ChartMinuteValue> fiveMinute;
    // The five-minute solar output (「太陽光」) and wind output (「風力」, Tohoku) of today's
    // layout, filled under the demand: runs of published figures, (hours from 0:00, 10,000 kW),
    // split where a field is empty; nothing where the file has no such column.
    QList<QList<QPointF>> solar;
    QList<QList<QPointF>> wind;
    QList<QPointF> yesterday; // 「昨日」: the previous day's hourly actuals, a thin grey line
    std::optional<ChartMarker> latest;
    std::optional<ChartForecastMark> usagePeak;
    ReservePlot reserve;
    PricePlot prices;    // beside the reserve plot
    MixPlot mix;         // under the reserve and price plots
    double axisMax = 0;  // top of the demand axis, a whole number of steps above every figure
    double axisStep = 0; // between two labels of the demand axis
    QString note;        // shown instead of figures when there are none

    bool hasData() const {
        return !actual.isEmpty() || !forecast.isEmpty() || !fiveMinute.isEmpty();
    }
};

// A demand axis: label steps of 1, 2 or 5 times a power of ten, five to eight of them up to the
// largest figure, the axis ending one step or less above it (0 to 1000 by 200 without figures).
struct DemandAxis {
    double step = 0;
    double max = 0;
};
DemandAxis demandAxis(double largest);

// The chart of the day from the tables of a demand file: hourly actuals coloured by the usage band
// of each hour, the forecast, the supply, the five-minute actuals and the figure the main window
// shows, with an axis that holds them all.
DemandChart demandChart(const DemandChartSource &source);

// The text under the pointer at a time of day (hours from 0:00): the nearest five-minute figure and
// the figures of that hour, one per line; "" where the day has none.
QString chartToolTip(const DemandChart &chart, double hour);

// The chart's title, with the area's label after it when there is one.
QString chartWindowTitle(const QString &areaLabel,
                         const QString &title = QStringLiteral("今日の電力使用状況"));

// The reserve plot of an area's margins of today and tomorrow; a note when there are none.
ReservePlot reservePlot(const std::optional<AreaReserve> &reserve, const QString &areaName,
                        const QDateTime &japanNow);

} // namespace kapparo
