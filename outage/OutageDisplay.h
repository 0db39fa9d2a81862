#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kapparo {

// A count of seconds since 1904-01-01 00:00 as calendar fields on a clock without time zone
// (held as UTC so that the computer's zone never shifts them). Invalid when the count is beyond
// any calendar.
QDateTime outageClockTime(double secondsSince1904);

// The footnote under the outage area.
inline const QString kOutageFootnote =
    QStringLiteral("※停電情報は正確さを保証できません。直接、東京電力にご確認下さい。");

// The heading of the outage area: the service's update time, or that none could be obtained
// (0 seconds, or a count beyond any calendar).
QString outageHeading(double lastUpdate);

// One place's row of the outage area.
struct OutageLine {
    bool iconVisible = false;
    QString text;

    bool operator==(const OutageLine &) const = default;
};

// The row of a place from its use, name and group slots and the query's schedule texts. A group
// number outside the texts shows "不明".
OutageLine outageLine(const QString &use, const QString &name, const QString &group,
                      const QStringList &texts);

} // namespace kapparo
