// Window1's supply outlook: the wide-area reserve download, the outlook panel of today's areas,
// the tray's outlook lines and the supply alerts.
#include "ui/Window1.h"

#include "core/ConditionalDownload.h"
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

// A panel line of today's areas in the panel's one font: a text longer than the label takes a
// second row, for which the panel makes room, rather than a smaller font.
void Window1::fitOutlookLine(TextLabel *label, const QString &text) {
    label->setFont(osakaFont());
    label->setWordWrap(true);
    label->setText(text);
    placeOutlookLines(true);
}

void Window1::placeOutlookLines(bool withPriceLine) {
    PictureCanvas *const icons[] = {Canvas3, Canvas4, Canvas5};
    TextLabel *const lines[] = {StaticTextA1, StaticTextA2, StaticTextA3, StaticTextA4,
                                StaticTextA5};
    const int panelTop = Rectangle1->y();
    if (!withPriceLine) {
        // The outage lines: one row each, 28 pixels apart, in the panel's own height.
        for (int i = 0; i < 3; ++i) {
            lines[i]->setWordWrap(false);
            icons[i]->move(icons[i]->x(), panelTop + 33 + i * 28);
            lines[i]->setGeometry(lines[i]->x(), panelTop + 34 + i * 28, lines[i]->width(), 20);
        }
        StaticTextA4->setVisible(false);
        StaticTextA5->setVisible(false);
        m_outlookGrown = 0;
        placeMixRows();
        return;
    }
    // The user's price takes a line only while it says something.
    const bool withPlanLine = !StaticTextA5->text().isEmpty();
    std::array<int, kOutlookPanelLines> textHeights{};
    for (std::size_t i = 0; i < kOutlookPanelLines; ++i) {
        const QLabel *line = lines[i];
        textHeights[i] =
            QFontMetrics(line->font())
                .boundingRect(QRect(0, 0, line->width(), 10000), Qt::TextWordWrap, line->text())
                .height();
    }
    const OutlookPlaces places = outlookPlaces(textHeights, withPlanLine ? 5 : 4);
    for (std::size_t i = 0; i < kOutlookPanelLines; ++i) {
        if (i < 3)
            icons[i]->move(icons[i]->x(), panelTop + places.tops[i] - 1);
        if (places.heights[i] > 0)
            lines[i]->setGeometry(lines[i]->x(), panelTop + places.tops[i], lines[i]->width(),
                                  places.heights[i]);
    }
    StaticTextA4->setVisible(true);
    StaticTextA5->setVisible(withPlanLine);
    m_outlookGrown = places.panelHeight - kOutlookPanelHeight;
    placeMixRows();
}

bool Window1::LoadReserve(const QDateTime &checkTime) {
    const QDateTime japanNow = japanTime(checkTime);
    if (!m_reserveSchedule->isDue())
        return false;
    m_reserveSchedule->started();
    const QByteArray reply =
        retrieveSource({reserveDownloadUrl(m_reserveAddress, japanNow.date(), m_services.endpoints),
                        proxyFromSlots(PrefSet), m_services.reserveDeadlineMs, kReserveMaxBytes});
    if (m_quitting)
        return false;
    // A failed download keeps nothing: the panel says it cannot be had.
    m_reserve = readReserveDownload(reply);
    return true;
}

std::optional<AreaReserve> Window1::currentReserve(const QDateTime &checkTime) const {
    if (!m_reserve)
        return std::nullopt;
    return areaReserve(*m_reserve, areaShortName(m_area.key), japanTime(checkTime).date());
}

DemandOutlook Window1::currentOutlook(const QDateTime &checkTime) const {
    // The file's blocks as seen on Japan's day: after midnight yesterday's tomorrow is today.
    return outlookForDay(m_outlook, m_outlookDay, japanTime(checkTime).date());
}

void Window1::keepOutlook(const DemandReading &reading) {
    if (reading.kind != DemandReading::Kind::Read) {
        // A failed download keeps the last good file's outlook for its day; with none, the days
        // cannot be had.
        m_outlook.unavailable = !m_outlookDay.isValid();
        return;
    }
    m_outlook = reading.outlook;
    m_outlookDay = fileDay(reading);
}

void Window1::showOutlookPanel(const QDateTime &checkTime) {
    drawOutlookPanel(outlookPanel(m_area.label, m_area.operatorName, currentOutlook(checkTime),
                                  currentReserve(checkTime), japanTime(checkTime)));
    showPrices(checkTime);
}

void Window1::drawOutlookPanel(const OutlookPanel &panel) {
    StaticText3->setText(panel.heading);
    PictureCanvas *const icons[] = {Canvas3, Canvas4, Canvas5};
    TextLabel *const lines[] = {StaticTextA1, StaticTextA2, StaticTextA3};
    // The colour alone says nothing to a colour-blind user or a screen reader: the dots name it.
    for (int i = 0; i < 3; ++i) {
        icons[i]->setPicture(levelIcon(panel.lines[i].severity, devicePixelRatioF()));
        icons[i]->setVisible(true);
        icons[i]->setToolTip(panel.lines[i].levelText);
        icons[i]->setAccessibleName(panel.lines[i].levelText);
        fitOutlookLine(lines[i], panel.lines[i].text);
        lines[i]->setToolTip(outlookExplanation());
    }
    StaticText3->setToolTip(outlookExplanation());
    StaticText4->setText(panel.footnote);
    placeOutlookLines(true);
}

std::array<HorizonReading, 3> Window1::outlookReadings(const QDateTime &checkTime,
                                                       std::optional<double> shownPercent,
                                                       const QString &shownBand) const {
    return horizonReadings(shownPercent, shownBand, currentOutlook(checkTime),
                           currentReserve(checkTime), areaShortName(m_area.key),
                           japanTime(checkTime));
}

void Window1::showStandingAlert() {
    // The 2011 area keeps its tray and window as they always were.
    std::array<HorizonReading, 3> readings;
    if (!m_area.isLegacy() && m_lastCheck.isValid())
        readings = outlookReadings(m_lastCheck, std::nullopt, QString());
    const std::optional<Severity> level = standingAlertLevel(readings);
    if (emenu)
        emenu->setMark(level ? severityColour(*level) : QColor());
    StaticTextAlert->setText(standingAlertText(readings));
    applyHeight();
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
        outlookReadings(checkTime, shownPercent, shownBand);
    const QString folder = m_services.prefFolder;
    const AlertThreshold threshold =
        alertThresholdFromText(readOwnSetting(folder, own::kAlertLevel));
    const AlertState state = alertStateFromText(readOwnSetting(folder, own::kAlertsAnnounced));
    const AlertDecision decision =
        decideAlerts(state, readings, threshold, japanNow.date(), m_area.key);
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
