// Window1's market price and solar share: the price file's download beside the refresh, the
// panel's price line and the lines of the sun under the figure.
#include "ui/Window1.h"

#include "core/OwnSettings.h"
#include "demand/SolarShare.h"
#include "history/HistoryDay.h"
#include "market/MarketPrice.h"
#include "market/PriceFetch.h"
#include "ui/Widgets.h"
#include "ui/WindowChart.h"

namespace kapparo {

void Window1::loadCachedPrices() {
    // A start without network still shows today's prices of the last good file.
    m_prices =
        cachedMarketPrices(m_services.cacheFolder, japanTime(m_services.clock->now()).date());
}

void Window1::loadPlan() {
    const PlanReading reading = readPlan(m_services.prefFolder);
    if (!reading.error.isEmpty() && reading.error != m_planError)
        qWarning("kapparo: %s", qUtf8Printable(reading.error));
    m_planError = reading.error;
    m_plan = reading.plan;
    // An open chart draws the user's price by the plan as it is now.
    if (m_chart) {
        m_chart->setPlan(m_area.isLegacy() ? PricePlan{} : m_plan);
        keepMarketAndMixForChart();
    }
}

void Window1::LoadPrices(const QDateTime &checkTime) {
    // The 2011 layout stays as it was, and Okinawa has no market: no price file for them.
    if (m_area.isLegacy() || priceAreaName(m_area.key).isEmpty() || m_priceFetch)
        return;
    const QDate today = japanTime(checkTime).date();
    const std::optional<MarketPrices> current = pricesOfDay(m_prices, today);
    if (!m_priceSchedule->isDue(current.has_value(), current && current->hasTomorrow()))
        return;
    m_priceSchedule->started();
    auto *fetch = new PriceFetch({m_priceAddress, m_services.endpoints, proxyFromSlots(PrefSet),
                                  m_services.cacheFolder, m_services.priceDeadlineMs, today},
                                 this);
    m_priceFetch = fetch;
    connect(fetch, &PriceFetch::finished, this,
            [this, fetch, today](const std::optional<MarketPrices> &read) {
                fetch->deleteLater();
                m_priceFetch = nullptr;
                pricesArrived(read, today);
            });
}

void Window1::pricesArrived(const std::optional<MarketPrices> &read, QDate day) {
    if (m_quitting)
        return;
    // A failed download keeps today's last good prices, nothing older.
    m_prices = read ? read : pricesOfDay(m_prices, day);
    if (read)
        recordPrices();
    showPrices(m_services.clock->now());
    keepMarketAndMixForChart();
    SetUpMenu();
    announcePrices();
    checkThresholds();
    overviewPrices();
    emit statusChanged();
}

void Window1::recordPrices() {
    const QString name = priceAreaName(m_area.key);
    if (!m_prices || name.isEmpty())
        return;
    QList<HistoryDay> days;
    const auto add = [&](const AreaPrices &prices, QDate day) {
        if (const auto found = prices.constFind(name); found != prices.cend())
            days << HistoryDay{m_area.key, day, std::nullopt, std::nullopt, *found};
    };
    add(m_prices->todayPrices, m_prices->today);
    add(m_prices->tomorrowPrices, m_prices->today.addDays(1));
    writeHistory(days);
}

void Window1::showPrices(const QDateTime &checkTime) {
    if (m_area.isLegacy())
        return;
    const QDateTime japanNow = japanTime(checkTime);
    const std::optional<MarketPrices> current = pricesOfDay(m_prices, japanNow.date());
    // The user's own price under the market's, in the panel's one font as well.
    StaticTextA5->setFont(osakaFont());
    StaticTextA5->setWordWrap(true);
    StaticTextA5->setText(planLine(m_plan, current, m_area.key, m_area.label, japanNow));
    StaticTextA5->setToolTip(planToolTip(m_plan, current, m_area.key, japanNow));
    fitOutlookLine(StaticTextA4, priceLine(current, m_area.key, m_area.label, japanNow));
    StaticTextA4->setToolTip(cheapestHoursLine(current, m_area.key));
}

QStringList Window1::priceAndSunLines(const QDateTime &checkTime) const {
    if (m_area.isLegacy())
        return {};
    const QDateTime japanNow = japanTime(checkTime);
    const std::optional<MarketPrices> current = pricesOfDay(m_prices, japanNow.date());
    QStringList lines{priceLine(current, m_area.key, m_area.label, japanNow),
                      planLine(m_plan, current, m_area.key, m_area.label, japanNow),
                      cheapestHoursLine(current, m_area.key), m_solarLine, m_solarHighestLine};
    lines.removeAll(QString());
    return lines;
}

void Window1::keepSolarShare(const DemandParse &parse) {
    // The 2011 layout stays as it was, whatever file its address serves.
    const bool shown = !m_area.isLegacy();
    m_solarShare = shown ? latestSolarShare(parse) : std::nullopt;
    m_solarLine = solarShareLine(m_solarShare);
    m_solarHighestLine = shown ? highestSolarShareLine(highestSolarShare(parse),
                                                       japanTime(m_services.clock->now()).date())
                               : QString();
    StaticTextSun->setText(m_solarLine);
    StaticTextSun->setToolTip(m_solarHighestLine);
    StaticTextSun->setVisible(!m_solarLine.isEmpty());
}

bool Window1::announcesPrices() const {
    return ownFlag(m_services.prefFolder, own::kPriceNotice);
}

bool Window1::setAnnouncesPrices(bool on) {
    const bool written = setOwnFlag(m_services.prefFolder, own::kPriceNotice, on);
    // Turned on after tomorrow's prices came in: they are announced now, still once a day.
    if (written && on)
        announcePrices();
    return written;
}

void Window1::announcePrices() {
    if (m_area.isLegacy() || !announcesPrices() || Systemmode != u"Mac")
        return;
    const QDate today = japanTime(m_services.clock->now()).date();
    const std::optional<MarketPrices> current = pricesOfDay(m_prices, today);
    const std::optional<PaidPrices> paid = paidPrices(m_plan, current, m_area.key, today);
    const std::optional<PriceNotice> notice = tomorrowPriceNotice(
        current, m_area.key, m_area.label, paid && paid->tomorrow ? &*paid->tomorrow : nullptr);
    if (!notice)
        return;
    // Once a day: the day announced is kept, so a restart does not repeat it.
    const QString tomorrow = today.addDays(1).toString(Qt::ISODate);
    if (firstAnnouncement(m_services.prefFolder, own::kPricesAnnounced, tomorrow))
        PushGrowl(notice->summary, notice->body);
}

} // namespace kapparo
