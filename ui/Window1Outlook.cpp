// Window1's supply outlook: the wide-area reserve download, the outlook panel of today's areas,
// the tray's outlook lines and the supply alerts.
#include "ui/Window1.h"

#include "core/OwnSettings.h"
#include "demand/DemandReading.h"
#include "demand/UsageEvaluation.h"
#include "notify/MyGrowlMBS.h"
#include "ui/Widgets.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

namespace kapparo {

namespace {

// The reserve download is asked for at most this often, except on a manual refresh.
constexpr qint64 kReserveIntervalSecs = 30 * 60;

QPixmap levelIcon(std::optional<Severity> severity, qreal dpr) {
    QPixmap icon(QSize(22, 24) * dpr);
    icon.setDevicePixelRatio(dpr);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x33, 0x33, 0x33), 1));
    painter.setBrush(severity ? severityColour(*severity) : QColor(0xB0, 0xB0, 0xB0));
    painter.drawEllipse(QRectF(3.5, 4.5, 15, 15));
    return icon;
}

} // namespace

// The outage panel's font, made smaller where a line would not fit its label (the reserve line
// of two days is longer than any outage line).
void Window1::fitOutlookLine(TextLabel *label, const QString &text) {
    QFont font = osakaFont();
    const int available = label->width() - 2;
    // A wrapping label (the price line) may take its two rows.
    const auto fits = [&](const QFont &candidate) {
        const QFontMetrics metrics(candidate);
        if (!label->wordWrap())
            return metrics.horizontalAdvance(text) <= available;
        return metrics.boundingRect(QRect(0, 0, available, 1000), Qt::TextWordWrap, text)
                   .height() <= label->height();
    };
    for (int pixels = QFontInfo(font).pixelSize(); pixels > 9 && !fits(font); --pixels)
        font.setPixelSize(pixels - 1);
    label->setFont(font);
    label->setText(text);
}

void Window1::placeOutlookLines(bool withPriceLine) {
    // Three lines 20 pixels apart and the price line's two rows fit the panel; the outage lines
    // keep their places.
    const int step = withPriceLine ? 20 : 28, top = withPriceLine ? 309 : 315;
    PictureCanvas *const icons[] = {Canvas3, Canvas4, Canvas5};
    TextLabel *const lines[] = {StaticTextA1, StaticTextA2, StaticTextA3};
    for (int i = 0; i < 3; ++i) {
        icons[i]->move(icons[i]->x(), top - 1 + i * step);
        lines[i]->move(lines[i]->x(), top + i * step);
    }
    StaticTextA4->setVisible(withPriceLine);
}

void Window1::LoadReserve(const QDateTime &checkTime) {
    const QDateTime japanNow = japanTime(checkTime);
    const bool due = std::exchange(m_reserveForced, false) || !m_reserveFetched.isValid() ||
                     m_reserveFetched.secsTo(checkTime) >= kReserveIntervalSecs ||
                     m_reserveFetched.secsTo(checkTime) < 0;
    if (!due)
        return;
    m_reserveFetched = checkTime;
    Download request{reserveDownloadUrl(m_reserveAddress, japanNow.date(), m_services.endpoints),
                     proxyFromSlots(PrefSet), false};
    request.deadlineMs = m_services.reserveDeadlineMs;
    request.failOnHttpError = true;
    const QByteArray reply = retrieve(request);
    if (m_quitting)
        return;
    // A failed download keeps nothing: the panel says it cannot be had.
    m_reserve = readReserveDownload(reply);
}

std::optional<AreaReserve> Window1::currentReserve(const QDateTime &checkTime) const {
    if (!m_reserve)
        return std::nullopt;
    return areaReserve(*m_reserve, reserveAreaName(m_area.key), japanTime(checkTime).date());
}

DemandOutlook Window1::currentOutlook(const QDateTime &checkTime) const {
    // An outlook read on an earlier day of Japan's calendar is no outlook for today.
    if (m_outlookDay != japanTime(checkTime).date())
        return {};
    return m_outlook;
}

void Window1::keepOutlook(const DemandReading &reading, const QDateTime &checkTime) {
    if (reading.kind != DemandReading::Kind::Read)
        return; // a failed download keeps the last good file's outlook for its day
    const QDate today = japanTime(checkTime).date();
    m_outlook = outlookOfDay(reading, today);
    m_outlookDay = today;
}

void Window1::showOutlookPanel(const QDateTime &checkTime) {
    const OutlookPanel panel =
        outlookPanel(m_area.label, m_area.operatorName, currentOutlook(checkTime),
                     currentReserve(checkTime), japanTime(checkTime));
    StaticText3->setText(panel.heading);
    PictureCanvas *const icons[] = {Canvas3, Canvas4, Canvas5};
    TextLabel *const lines[] = {StaticTextA1, StaticTextA2, StaticTextA3};
    for (int i = 0; i < 3; ++i) {
        icons[i]->setPicture(levelIcon(panel.lines[i].severity, devicePixelRatioF()));
        icons[i]->setVisible(true);
        fitOutlookLine(lines[i], panel.lines[i].text);
    }
    StaticText4->setText(panel.footnote);
    placeOutlookLines(true);
    showPrices(checkTime);
}

QStringList Window1::outlookLines(const QDateTime &checkTime) const {
    const OutlookPanel panel =
        outlookPanel(m_area.label, m_area.operatorName, currentOutlook(checkTime),
                     currentReserve(checkTime), japanTime(checkTime));
    QStringList lines;
    for (const OutlookLine &line : panel.lines)
        lines << line.text;
    return lines;
}

void Window1::announceSupply(const QDateTime &checkTime, std::optional<double> shownPercent,
                             const QString &shownBand) {
    const QDateTime japanNow = japanTime(checkTime);
    const std::array<HorizonReading, 3> readings =
        horizonReadings(shownPercent, shownBand, currentOutlook(checkTime),
                        currentReserve(checkTime), reserveAreaName(m_area.key), japanNow);
    const QString folder = m_services.prefFolder;
    const AlertThreshold threshold =
        alertThresholdFromText(readOwnSetting(folder, own::kAlertLevel));
    const AlertState state = alertStateFromText(readOwnSetting(folder, own::kAlertsAnnounced));
    const AlertDecision decision = decideAlerts(state, readings, threshold, japanNow.date());
    if (alertStateText(decision.state) != alertStateText(state))
        writeOwnSetting(folder, own::kAlertsAnnounced, alertStateText(decision.state));
    if (Systemmode != u"Mac")
        return;
    for (const AlertNotice &notice : decision.notices)
        PushAlert(notice);
}

AlertThreshold Window1::alertThreshold() const {
    return alertThresholdFromText(readOwnSetting(m_services.prefFolder, own::kAlertLevel));
}

bool Window1::setAlertThreshold(AlertThreshold threshold) {
    return writeOwnSetting(m_services.prefFolder, own::kAlertLevel, alertThresholdText(threshold));
}

} // namespace kapparo
