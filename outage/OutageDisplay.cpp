/*
 * Turns the outage query's results into display text: a second count since 1904 becomes the
 * heading's clock time, and each place's use, name and group slots become one row whose schedule
 * is looked up through groupIDout.
 */
#include "outage/OutageDisplay.h"

#include "outage/OutageQuery.h"

#include <cmath>

namespace kapparo {

QDateTime outageClockTime(double secondsSince1904) {
    // Beyond 2^53 seconds (about 285 million years) the count is neither exact nor a date.
    if (!std::isfinite(secondsSince1904) || std::abs(secondsSince1904) >= 9.0e15)
        return {};
    // Held as UTC so addSecs applies no zone or daylight shift and the fields read back exactly as
    // counted.
    const QDateTime epoch(QDate(1904, 1, 1), QTime(0, 0), Qt::UTC);
    // floor rounds toward earlier seconds, so -0.5 gives 1903-12-31 23:59:59 rather than midnight.
    return epoch.addSecs(qint64(std::floor(secondsSince1904)));
}

QString outageHeading(double lastUpdate) {
    // Zero means no update time was read, even though 0 seconds would itself be 1904-01-01 00:00.
    const QDateTime at = lastUpdate == 0 ? QDateTime() : outageClockTime(lastUpdate);
    if (!at.isValid())
        return QStringLiteral("【停電予定情報】取得できませんでした。");
    const QDate date = at.date();
    const QTime time = at.time();
    return QStringLiteral("【%1年%2月%3日 %4時%5分時点の停電予定情報】")
        .arg(date.year())
        .arg(date.month())
        .arg(date.day())
        .arg(time.hour(), 2, 10, QChar(u'0'))
        .arg(time.minute(), 2, 10, QChar(u'0'));
}

OutageLine outageLine(const QString &use, const QString &name, const QString &group,
                      const QStringList &texts) {
    // Any use value but "1" gives no icon and empty text.
    if (use != u"1")
        return {};
    if (group == u"-")
        return {true, QStringLiteral("環境設定からグループを設定して下さい。")};
    // For example group "2C" gives (2-1)*5+3 = 8, so the row shows texts[8].
    const int id = groupIDout(group);
    const QString schedule = id >= 0 && id < texts.size() ? texts[id] : QStringLiteral("不明");
    return {true,
            name + QStringLiteral("：グループ") + group + QStringLiteral("：停電") + schedule};
}

} // namespace kapparo
