#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>

namespace kapparo {

// What one evaluation of the demand figures shows.
struct UsageView {
    QString
        usageLine; // demand and the row's time ("hour": the interval, "5min": the figure's time)
    QString supplyLine;  // peak supply capacity
    float wariai = 0;    // usage in percent
    QString percentText; // wariai as "##.00" + "% 使用"
    int barWidth = 0;    // the bar keeps its right edge at x = 448 and grows leftwards
    int barLeft = 448;
    QColor barColor;
    QString message; // advisory message of the usage band
};

// Evaluates the chosen row. mode is the tepcomode slot; a mode other than "hour" or "5min" sets
// neither line and keeps previousWariai. rowDemand/rowTime are the row's fields 3 and 2 as in the
// file; rowDateTime is the row's date-time on a zone-less clock. A capacity of 0 counts as 0 %.
UsageView evaluateUsage(const QString &mode, const QString &rowDemand, const QString &rowTime,
                        const QDateTime &rowDateTime, qint32 capacity, float previousWariai);

// What the window shows while the day's first figure is not published yet and no earlier figure
// of the run can stay: a plain state in place of the percentage and the figure lines, an empty
// bar and no advice.
inline const QString kUnpublishedPercentText = QStringLiteral("未発表");
inline const QString kUnpublishedUsageLine = QStringLiteral("　まだ発表されていません");
UsageView unpublishedUsageView();

// What the window of an area of today's layout shows while its first file is awaited: a waiting
// state in place of the percentage, no figure lines, an empty bar and a line that names the area
// (「九州エリアのデータを取得しています…」).
inline const QString kAwaitedPercentText = QStringLiteral("取得中…");
UsageView awaitedUsageView(const QString &areaLabel);

// Usage in percent of a demand over a capacity, as the main window computes it (division first,
// in double precision, kept as a float); 0 for a capacity of 0 or a result that is no number.
float usagePercent(double demand, qint32 capacity);

// The colour of the usage band of a percentage: the bar's colour for that usage.
QColor usageBandColour(double wariai);

// The row's time as the usage line shows it: "hour" the interval ("13:00〜14:00", from the row's
// time to the end of the hour), "5min" the figure's time ("15:40の速報値"); "" in any other mode.
QString usageTimeText(const QString &mode, const QString &rowTime, const QDateTime &rowDateTime);

// "##.00": integer digits without leading zeros, two decimals (85.5 -> "85.50", 0.5 -> ".50").
QString formatPercent(double value);

// The notification's title and body for a new row time.
QString notificationTitle(const QDateTime &rowDateTime, const QString &percentText);
QString notificationBody(const QString &demandText, const QString &supplyLine);

// The file's stamp, the connection-error message and the time of the check.
QString stampText(const QString &date, const QString &time);
QString connectionErrorMessage();
QString checkTimeText(const QDateTime &checkTime);

} // namespace kapparo
