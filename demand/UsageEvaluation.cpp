/*
 * Turns a chosen demand row, its capacity and the previous percentage into what the window shows:
 * usage and supply lines, a percentage text, a bar and an advisory band. It also builds the fixed
 * texts for notifications, the stamp, connection errors and the check time. evaluateUsage gets the
 * percentage from usagePercent, formats it with formatPercent and takes colour and message from
 * bandFor. The unpublished and awaited views reuse the lowest band's colour. No state is shared
 * between the functions.
 */
#include "demand/UsageEvaluation.h"

#include "core/Text.h"

#include <cmath>

namespace kapparo {

namespace {

QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Hour without a leading zero and a two-digit minute: "0:00", "14:05".
QString clockText(const QDateTime &at) {
    // An invalid date-time is shown as "0:00".
    const QTime time = at.isValid() ? at.time() : QTime(0, 0);
    return QString::number(time.hour()) + u':' + twoDigits(time.minute());
}

struct Band {
    QColor colour;
    QString message;
};

// Bands are tested from the top with strict greater-than, so exactly 94 falls to the band above 90
// and exactly 85 gets the lowest band. A NaN fails every test and also gets the lowest band.
Band bandFor(double wariai) {
    if (wariai > 94)
        return {QColor(0xFF, 0x00, 0x00),
                QStringLiteral("緊急事態です。大規模停電になる可能性がありますので、最大限の緊急節"
                               "電をお願いします。")};
    if (wariai > 90)
        return {QColor(0xFF, 0x00, 0x6C),
                QStringLiteral("電力は不足傾向にあります。") + CR +
                    QStringLiteral("引き続き、最大限の節電をお願いします。")};
    if (wariai > 85)
        return {QColor(0x9C, 0x00, 0xFF), QStringLiteral("電力は順調に節電できています。") + CR +
                                              QStringLiteral("現状維持の節電をお願いします。")};
    return {QColor(0x12, 0x00, 0xFF), QStringLiteral("電力に少し余裕あり、落ち着いています。")};
}

} // namespace

QString formatPercent(double value) {
    if (!std::isfinite(value))
        value = 0;
    // Two-decimal rounding happens before the zero is dropped: 0.504 gives "0.50", then ".50";
    // -0.25 gives "-.25". A non-finite value shows as ".00".
    QString text = QString::number(value, 'f', 2);
    // "#" digits: a lone zero before the point is not written.
    if (text.startsWith(QStringLiteral("0.")))
        text.remove(0, 1);
    else if (text.startsWith(QStringLiteral("-0.")))
        text.remove(1, 1);
    return text;
}

float usagePercent(double demand, qint32 capacity) {
    // The division comes before the multiplication: 3500 over 4200 gives 0.8333…, then 83.33. A
    // double beyond float range becomes infinite after the cast, which is why the result is
    // checked twice.
    const double ratio = capacity != 0 ? demand / double(capacity) * 100 : 0;
    const float percent = std::isfinite(ratio) ? float(ratio) : 0.0f;
    return std::isfinite(percent) ? percent : 0.0f;
}

UsageView unpublishedUsageView() {
    UsageView view;
    view.usageLine = kUnpublishedUsageLine;
    view.percentText = kUnpublishedPercentText;
    view.barColor = bandFor(0).colour;
    return view;
}

UsageView awaitedUsageView(const QString &areaLabel) {
    UsageView view;
    view.percentText = kAwaitedPercentText;
    view.barColor = bandFor(0).colour;
    view.message = areaLabel + QStringLiteral("のデータを取得しています…");
    return view;
}

QColor usageBandColour(double wariai) {
    return bandFor(wariai).colour;
}

QString usageTimeText(const QString &mode, const QString &rowTime, const QDateTime &rowDateTime) {
    // Only the hour and minute fields are kept: "13:00:00" gives "13:00", while a time without a
    // colon such as "13" gives "13:".
    const QString start = rowTime.section(u':', 0, 0) + u':' + rowTime.section(u':', 1, 1);
    if (mode == u"hour")
        return start + QStringLiteral("〜") + clockText(rowDateTime);
    if (mode == u"5min")
        return start + QStringLiteral("の速報値");
    return {};
}

UsageView evaluateUsage(const QString &mode, const QString &rowDemand, const QString &rowTime,
                        const QDateTime &rowDateTime, qint32 capacity, float previousWariai) {
    UsageView view;
    view.wariai = previousWariai;
    if (mode == u"hour" || mode == u"5min") {
        view.usageLine = QStringLiteral("　使用電気量：") + rowDemand + QStringLiteral("万kW [") +
                         usageTimeText(mode, rowTime, rowDateTime) + u']';
        view.supplyLine =
            QStringLiteral("最大供給見込：") + QString::number(capacity) + QStringLiteral("万kW");
        // The new percentage replaces previousWariai only in these two modes.
        view.wariai = usagePercent(leadingNumber(rowDemand), capacity);
    }
    const double wariai = view.wariai;
    view.percentText = formatPercent(wariai) + QStringLiteral("% 使用");
    // Kept within what a widget can take; real figures are far inside this range.
    const double width = std::clamp(std::round(wariai * 400 / 100), -1.0e6, 1.0e6);
    view.barWidth = int(width);
    view.barLeft = 448 - view.barWidth;
    const Band band = bandFor(wariai);
    view.barColor = band.colour;
    view.message = band.message;
    return view;
}

QString notificationTitle(const QDateTime &rowDateTime, const QString &percentText) {
    return clockText(rowDateTime) + QStringLiteral("の情報：") + percentText;
}

QString notificationBody(const QString &demandText, const QString &supplyLine) {
    return QStringLiteral("　使用電気量：") + demandText + QStringLiteral("万kW") + CR + supplyLine;
}

QString stampText(const QString &date, const QString &time) {
    // Seconds are always written as ":00": "2013/12/12" with "23:20" gives "2013/12/12 23:20:00
    // 公式情報".
    return date + u' ' + time + QStringLiteral(":00 公式情報");
}

QString connectionErrorMessage() {
    return QStringLiteral("インターネット接続にてエラーが起きました。") + CR +
           QStringLiteral("接続や設定を確認して下さい。");
}

// All three fields are zero-padded here, unlike clockText: 9:05:03 gives "09:05:03 最終確認".
QString checkTimeText(const QDateTime &checkTime) {
    const QTime t = checkTime.time();
    return twoDigits(t.hour()) + u':' + twoDigits(t.minute()) + u':' + twoDigits(t.second()) +
           QStringLiteral(" 最終確認");
}

} // namespace kapparo
