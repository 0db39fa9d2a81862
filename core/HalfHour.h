#pragma once

#include <QString>
#include <QTime>

namespace kapparo {

// The half hours of a day of Japan's calendar, indexed 0 (0:00〜0:30) to 47 (23:30〜24:00), as the
// reserve download, the price file and the generation mix count them.

// The half hour of an index as "17:30〜18:00" (U+301C), the last one "23:30〜24:00".
QString halfHourBand(int index);
// The clock at the start of the half hour of an index: "1:00", "17:30"; 48 is "24:00".
QString halfHourClock(int index);
// The index of the half hour a time of Japan's day falls in (0..47).
int halfHourIndex(const QTime &japanTime);

} // namespace kapparo
