#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace kapparo {

// One forecast peak of a day, as one pair of the demand file's blocks gives it (supply block and
// expected-demand block). Unset values are "not yet published": a block that is empty, zero or
// unreadable is never 0 %.
struct PeakForecast {
    std::optional<int> usagePercent;   // 使用率(%) of the peak band
    std::optional<int> reservePercent; // 予備率(%); unset where the file has no such column
    QString band;                      // the band as "17:00〜18:00" (U+301C, hours unpadded)
    std::optional<qint32> supply;      // 供給力 (万kW)
    std::optional<qint32> expected; // expected demand (予想最大電力 / 予想電力) (万kW)

    bool published() const { return usagePercent.has_value(); }
};

// One day's outlook.
struct DayOutlook {
    PeakForecast usagePeak; // 使用率ピーク時…; the demand peak where the file has no such blocks
    PeakForecast demandPeak; // (需要)ピーク時…

    bool published() const { return usagePeak.published() || demandPeak.published(); }
};

// The outlook blocks above and below a demand file's hourly table, found by their headings.
struct DemandOutlook {
    DayOutlook today;
    DayOutlook tomorrow; // 翌日の… (Chubu: 翌日需要ピーク時…, 翌日使用率ピーク時…)
    std::optional<int> highestUsage; // 最大使用率(%) so far today
    QString highestUsageBand;        // its band, "" where the file gives none
    // Set where the outlook stands for a day its file does not cover: the day of that file, whose
    // blocks are of no use for today and tomorrow.
    QDate otherDay;
    // Set where no file could be had (a failed download): the days are not known, which is not
    // the same as not yet published.
    bool unavailable = false;
};

// Reads the outlook blocks of a decoded demand text of either layout (CR LF or LF, lines padded
// with commas or not). A usage percentage the file does not write is the expected demand over the
// supply, rounded to a whole percent (the 2011 layout writes none). Never fails: what cannot be
// read stays unset.
// - a block is its heading (names as the areas write them, full-width digits and brackets read as
//   half-width) and the line after it; a peak is published when its supply is above 0 and a usage
//   above 0 is written or can be worked out; an unpublished peak holds nothing;
// - columns are found by the heading's names (時間帯, …予備率…, …使用率…), the value first;
// - the first block of a name counts; a day without usage-peak blocks (the 2011 layout) takes
//   its demand peak for them; at most kMaxDemandLines lines are read.
DemandOutlook readDemandOutlook(const QString &text);

// "8:00～9:00", "08:00～09:00" (U+FF5E or U+301C) -> "8:00〜9:00"; "" when the text is no band.
QString normalisedBand(const QString &text);

} // namespace kapparo
