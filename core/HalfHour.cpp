#include "core/HalfHour.h"

namespace kapparo {

QString halfHourBand(int index) {
    if (index < 0 || index >= 48)
        return {};
    const auto clock = [](int minutes) {
        return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QChar(u'0'));
    };
    return clock(index * 30) + QChar(0x301C) + clock(index * 30 + 30);
}

int halfHourIndex(const QTime &japanTime) {
    if (!japanTime.isValid())
        return 0;
    return japanTime.hour() * 2 + japanTime.minute() / 30;
}

} // namespace kapparo
