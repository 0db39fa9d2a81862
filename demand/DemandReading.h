#pragma once

#include "core/Areas.h"
#include "demand/DemandOutlook.h"
#include "demand/DemandParser.h"

#include <QDateTime>
#include <QString>

namespace kapparo {

// What one demand download gave the refresh.
struct DemandReading {
    enum class Kind {
        Failed, // no reply, an error status, or (today's areas) text in neither layout
        Fatal,  // tokyo2011 only: a reply without CR LF ends the application
        Read,   // parse holds the file's figures
    };
    Kind kind = Kind::Failed;
    DemandParse parse;
    DemandOutlook outlook; // the file's outlook blocks (Read only)
};

// Reads one decoded reply ("" for a failed download). The tokyo2011 area keeps the 2011 rules for a
// text in neither layout, fatal message included; every other area takes it for a failed refresh.
// A reply cut short (isWholeDemandFile) is a failed download in both layouts.
DemandReading readDemandText(const QString &text, const QString &tepcomode, bool legacyArea);

// A day's demand file holds all of its rows: 24 hours, and 288 five-minute rows where the layout
// has that table (always in the 2011 layout), and its last line is ended. A reply cut in transfer
// fails one of these; taking it whole would show an older row as the latest figure.
inline constexpr int kHoursPerDay = 24;
inline constexpr int kFiveMinutesPerDay = 288;
bool isWholeDemandFile(const QString &text, const DemandParse &parse);

// The refresh's deadline for the area's demand file: the 2011 file keeps the application's own
// deadline (Services::downloadDeadlineMs); the operators' larger files over https get the longer
// one (Services::todayAreaDeadlineMs).
int demandDeadlineMs(const Area &area, int legacyDeadlineMs, int todayDeadlineMs);

// Until this hour of Japan's day the previous day's file stands in for today's.
inline constexpr int kMidnightGraceHours = 3;

// Whether the refresh also reads the previous day's file: the area's file name carries the day,
// Japan's clock is just after midnight, and today's file failed or has no published row yet.
bool wantsPreviousDay(const DemandReading &today, const Area &area, const QDateTime &japanNow);

// The reading to show of today's and the previous day's: the previous day's when it has a
// published row and today's has none.
DemandReading preferredReading(const DemandReading &today, const DemandReading &previous);

// The outlook of a file of fileDay as seen on Japan's day: a file of that day as it stands; the
// previous day's file (read just after midnight, or held over midnight) gives its tomorrow as
// today and nothing for tomorrow; a file of any other day gives nothing but its day (otherDay);
// no readable day gives nothing but whether it is unavailable.
DemandOutlook outlookForDay(const DemandOutlook &fileOutlook, QDate fileDay, QDate japanToday);
// The day of a read file: the day of its hourly table; none for anything else.
QDate fileDay(const DemandReading &reading);
// outlookForDay of a reading.
DemandOutlook outlookOfDay(const DemandReading &reading, QDate japanToday);

// Whether the parse has a row to show: a chosen row with a published figure (actual above 0), in
// either layout. Without one the previous figures stay.
bool showsRow(const DemandParse &parse);

// Whether the file is good but has no figure yet (a row was asked for, none is published): every
// night before the first hour is over. Not a figure: nothing is announced.
bool awaitsFigure(const DemandParse &parse);

// What the message panel shows: the company's message of a 2011 file (none for a message line
// without text, such as "0,"), and below it, in both layouts, a note when the file's stamp is
// more than two hours behind Japan's clock.
QString companyMessage(const DemandParse &parse, const QDateTime &japanNow);

} // namespace kapparo
