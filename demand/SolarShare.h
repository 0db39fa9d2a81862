#pragma once

#include "demand/DemandParser.h"

#include <QString>

#include <optional>

namespace kapparo {

// How much of the demand the sun (and, where the file has it, the wind) met in one five-minute row.
struct SolarShare {
    int percent = 0;
    QString time;          // the row's time, as in the file ("11:30")
    bool withWind = false; // the share adds wind output (Tohoku)
    QDate date;            // the row's day; invalid where it did not read
};

// The share of one five-minute row of today's layout: the operator's own percentage where the
// row gives one, otherwise floor((solar [+ wind]) / actual * 100). Nothing when a figure it needs
// is unset (not published) or the row's time did not read.
std::optional<SolarShare> shareOfRow(const FiveMinuteRow &row, bool withWind);

// The latest row's share and the day's highest (the earliest row on a tie). Nothing for a file
// without a solar column or without a row that has one.
std::optional<SolarShare> latestSolarShare(const DemandParse &parse);
std::optional<SolarShare> highestSolarShare(const DemandParse &parse);

// "太陽光 42%（11:30・需要に対する割合）" ("太陽光・風力 …" with wind); "" without a share.
QString solarShareLine(const std::optional<SolarShare> &share);

// The overview's cell: "42%（11:30）", "太陽光・風力 38%（11:30）" with wind; "" without a share.
QString solarShareCell(const std::optional<SolarShare> &share);

// The tooltip's line for the day's highest: "今日の太陽光の最高 61%（11:45）" when the share is of
// Japan's today (or its day did not read), otherwise named with its day, "2月5日の太陽光の最高
// 61%（11:45）", so that a file left behind is never taken for today's; "" without a share.
QString highestSolarShareLine(const std::optional<SolarShare> &share, QDate japanToday);

} // namespace kapparo
