#pragma once

#include "demand/DemandParser.h"

#include <QDateTime>
#include <QString>

namespace kapparo {

// Which reader a demand text is for, decided from the text alone: Today when an hourly
// "DATE,TIME," table names an actual column and a usage or supply column; Y2011 when the text has
// CR LF line ends, "UPDATE" on line 1 and a dated hourly or five-minute row as the 2011 reader
// takes them (or its message heading); Unknown otherwise (an error page, a cut reply).
DemandLayout detectDemandLayout(const QString &text);

// Reads a text of today's layout (any area): fills the same result as the 2011 reader with
// layout Today. Line ends CR LF or LF; columns are found by their names. Never fatal; at most
// kMaxDemandLines lines are read.
// - capacity: the supply the chosen row's percentage is taken over: that hour's supply, or the
//   peak supply where the hour has none (or 0); the peak supply when no row is chosen.
// - chosen row: "hour" the last hourly row whose actual is above 0, "5min" the last five-minute
//   row whose actual is above 0; rowDateTime is the end of the hour in "hour" mode.
// - message: always "" (the layout has no message block).
DemandParse parseTodayDemand(const QString &text, const QString &tepcomode);

// The reader the text asks for. A text in neither layout (Unknown) is read by the 2011 reader when
// legacyFallback is set (its rules decide, fatal message included), and otherwise gives a result
// with layout Unknown (a failed refresh).
DemandParse parseAnyDemand(const QString &text, const QString &tepcomode, bool legacyFallback);

// Whether the file has a figure to show: the chosen row when a row was chosen, otherwise any row
// of either table with an actual above 0. False just after midnight, before the first figure.
bool hasPublishedRow(const DemandParse &parse);

// A note for the message panel when a demand file's stamp (read on Japan's clock) is more than two
// hours before now: "データは<stamp date> <stamp time>から更新されていません。". Both layouts
// write the stamp alike ("2013/12/12 23:20 UPDATE"). "" when the stamp is recent, in the future,
// missing or unreadable.
// now may be given in any time zone (the system clock's local time, or a time on Japan's clock).
QString frozenStampNote(const DemandParse &parse, const QDateTime &now);

} // namespace kapparo
