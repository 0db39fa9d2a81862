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
DemandReading readDemandText(const QString &text, const QString &tepcomode, bool legacyArea);

// Until this hour of Japan's day the previous day's file stands in for today's.
inline constexpr int kMidnightGraceHours = 3;

// Whether the refresh also reads the previous day's file: the area's file name carries the day,
// Japan's clock is just after midnight, and today's file failed or has no published row yet.
bool wantsPreviousDay(const DemandReading &today, const Area &area, const QDateTime &japanNow);

// The reading to show of today's and the previous day's: the previous day's when it has a
// published row and today's has none.
DemandReading preferredReading(const DemandReading &today, const DemandReading &previous);

// The outlook of a reading as seen on Japan's day: a file of that day as it stands; the previous
// day's file (read just after midnight) gives its tomorrow as today and nothing for tomorrow; a
// file of any other day, or of no readable day, gives nothing.
DemandOutlook outlookOfDay(const DemandReading &reading, QDate japanToday);

// Whether the parse has a row to show: always for the 2011 layout (its rules decide), and for
// today's layout only a published row (actual above 0). Without one the previous figures stay.
bool showsRow(const DemandParse &parse);

// What the message panel shows: the company's message of a 2011 file; for today's layout, which
// has no message block, a note when its stamp is more than two hours behind Japan's clock.
QString companyMessage(const DemandParse &parse, const QDateTime &japanNow);

} // namespace kapparo
