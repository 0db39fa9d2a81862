#pragma once

#include "demand/DemandOutlook.h"
#include "demand/DemandParser.h"
#include "generation/GenerationMix.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace kapparo {

// One hour of a recorded day (10,000 kW); unset where the file had no published figure.
struct HourRecord {
    std::optional<double> actual;
    std::optional<double> forecast;
    std::optional<double> supply;
    bool operator==(const HourRecord &) const = default;
};

// One five-minute row of a recorded day (10,000 kW).
struct FiveMinuteRecord {
    std::optional<double> actual;
    std::optional<double> solar;
    std::optional<double> wind;
    bool operator==(const FiveMinuteRecord &) const = default;
};

using HalfHourValues = std::array<std::optional<double>, 48>;

// What one demand file said of its day.
struct DayDemand {
    std::array<HourRecord, 24> hours;
    std::array<FiveMinuteRecord, 288> fiveMinutes;
    std::optional<double> peakSupply;
    QString stamp;            // the file's stamp, "2023/10/6 23:55"
    QDateTime readAt;         // when the refresh read it
    DayOutlook todayPeaks;    // the peak forecasts for the day, as the file had them
    DayOutlook tomorrowPeaks; // the peak forecasts for the next day, as the file had them
};

// A day of one area as the record keeps it. A part that is unset is not written (and was not
// recorded when read back).
struct HistoryDay {
    QString area; // the area's key ("tokyo", "tokyo2011")
    QDate day;    // Japan's calendar
    std::optional<DayDemand> demand;
    std::optional<HalfHourValues> reserve; // wide-area reserve margin (%) per half hour
    std::optional<HalfHourValues> price;   // market price (yen/kWh) per half hour
    std::optional<DayMix> mix;             // the generation per source and half hour

    bool hasActual() const;
    // The hour's actual, unset where none is recorded.
    std::optional<double> actualAt(int hour) const;
};

// The day a demand file is of, from its rows: the date every dated row names. Invalid when the
// rows name no date or more than one (a file mixing days is not recorded).
QDate demandFileDay(const DemandParse &parse);

// A good demand file's figures as a record of its day; nothing for a text that is not a whole
// file of one day (no rows, mixed dates, an unknown layout).
std::optional<HistoryDay> historyDayOf(const QString &area, const DemandParse &parse,
                                       const DemandOutlook &outlook, const QDateTime &readAt);

// A recorded day as the parse of a file of today's layout, so that a past day is drawn as today.
DemandParse parseOfHistoryDay(const HistoryDay &day);

} // namespace kapparo
