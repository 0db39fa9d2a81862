#pragma once

#include <QByteArray>
#include <QDateTime>

namespace kapparo::test {

// A realistic day's demand file in the 2011 layout, Shift_JIS with CR LF, whose latest hourly
// row is the last complete hour before `now` and whose latest five-minute row is the last five
// minutes. `jitter` (0 for none) shifts the figures a little, so repeated requests move.
QByteArray sampleDemandFile(const QDateTime &now, int capacity = 5200, int jitter = 0);

} // namespace kapparo::test
