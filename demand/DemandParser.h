#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace kapparo {

inline const QString kFatalFormatMessage =
    QStringLiteral("申し訳ありませんが、東京電力のデータベース形式に大きな変更があったようです。そ"
                   "のため、終了します。");

// Which reader a demand text is for.
enum class DemandLayout {
    Y2011,   // Tokyo's file of July 2011 (juyo-j.csv)
    Today,   // the operators' common layout of today ("DATE,TIME," tables found by column names)
    Unknown, // neither: a failed refresh for today's areas
};

// One row of a five-minute table, its figures read as numbers where the row is split. A figure
// the file leaves empty (not yet published), has no column for or writes as no number is unset.
struct FiveMinuteRow {
    QDate date;                   // "2026/2/5" or "2026/02/05"; invalid for any other text
    qint16 minute = -1;           // minutes from 0:00 of "H:MM" or "HH:MM"; -1 for any other text
    bool paddedHour = false;      // the hour written with two digits ("09:35")
    std::optional<double> actual; // a figure above 0 (its leading number), no date
    std::optional<double> solar;  // solar output (万kW), the whole field a number
    std::optional<double> solarShare; // the operator's own solar percentage of demand
    std::optional<double> wind;       // wind output (万kW)

    // The time as the file writes it: "9:35" or "09:35"; "" when it did not read.
    QString timeText() const;
    bool operator==(const FiveMinuteRow &) const = default;
};

// Reads one five-minute row's fields (the fields of today's layout's columns the file lacks are
// empty views).
FiveMinuteRow fiveMinuteRowOf(QStringView date, QStringView time, QStringView actual,
                              QStringView solar = {}, QStringView solarShare = {},
                              QStringView wind = {});

// What one demand file says. Values the file does not provide stay unset, so that the caller
// keeps its previous ones.
struct DemandParse {
    bool fatal = false;               // no CR LF at all: show the fatal message and quit
    std::optional<qint32> capacity;   // supply-capacity line among lines 1 to 3 (the last one wins)
    std::optional<QString> stampDate; // line 1 with "UPDATE": its first blank-separated field
    std::optional<QString> stampTime; // its second blank-separated field ("" when there is none)
    QString message;           // line after the last heading + " [東京電力より]"; "" without
    bool rowChosen = false;    // false when tepcomode is neither "hour" nor "5min"
    int row = 0;               // chosen row number in its table (0 = none, fields empty)
    QString rowTime;           // field 2 of the chosen row, as in the file
    QString rowDemand;         // field 3 of the chosen row, as in the file
    QDateTime rowDateTime;     // on a zone-less clock (Qt::UTC); the end of the hour in
                               // "hour" mode
    QList<QStringList> hourly; // rows in file order, fields 1..n at index 0..n-1
    QList<FiveMinuteRow> fiveMinute; // rows in file order
    int linesRead = 0;               // lines classified (at most kMaxDemandLines)

    DemandLayout layout = DemandLayout::Y2011;
    // The day's peak supply block; in the 2011 layout the same figure as capacity. In today's
    // layout capacity is the supply the chosen row's percentage is taken over (that hour's
    // supply, or the peak supply where the hour has none).
    std::optional<qint32> peakSupply;
    // In today's layout the hourly rows are normalised to [date, time, actual, forecast, usage,
    // supply], "" where the file has no such column or leaves the field empty (not published).
    // 2011 hourly rows are [date, time, actual, forecast]; its five-minute rows have no solar,
    // share or wind.
    bool solarColumn = false; // today's five-minute table names a solar output column
    bool windColumn = false;  // ... and a wind output column (Tohoku)
};

// Lines beyond this one are not read.
inline constexpr int kMaxDemandLines = 10000;

// Classifies the lines of a demand text (CR LF line ends, already decoded) and chooses the
// latest figure of the hourly ("hour") or five-minute ("5min") table. Searches are exact,
// letter case included.
DemandParse parseDemand(const QString &text, const QString &tepcomode);

// A calendar clock's reading of year, month, day, hour and minute: values out of range carry
// over into the next larger unit (month 0 is December of the year before, day 0 the last day of
// the month before, hour 24 the next day). Always valid; only the year is kept within 0..9999.
QDateTime normalisedDateTime(int year, int month, int day, int hour, int minute);

} // namespace kapparo
