/*
 * Converts between the day's half-hour indexes and their clock texts.
 */
#include "core/HalfHour.h"

namespace kapparo {

QString halfHourClock(int index) {
    const int minutes = index * 30;
    // Index 35 is 1050 minutes, giving "17:30": the hour has no leading zero, and the minutes
    // always have two digits.
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QChar(u'0'));
}

QString halfHourBand(int index) {
    if (index < 0 || index >= 48)
        return {};
    return halfHourClock(index) + QChar(0x301C) + halfHourClock(index + 1);
}

int halfHourIndex(const QTime &japanTime) {
    if (!japanTime.isValid())
        return 0;
    return japanTime.hour() * 2 + japanTime.minute() / 30;
}

} // namespace kapparo
