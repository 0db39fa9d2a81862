// Window1's chart window: the last good demand file's tables, the window, and the clicks on the
// percentage and the bar that open it.
#include "ui/Window1.h"

#include "history/HistoryStore.h"
#include "history/HistoryViews.h"
#include "market/MarketPrice.h"
#include "ui/Widgets.h"
#include "ui/WindowChart.h"

#include <QMouseEvent>

namespace kapparo {

namespace {

// Runs an action on a left click (press and release inside the widget) on the widgets it watches.
class ClickOpens : public QObject {
public:
    // The filter is parented to the given object, so it lives as long as that object does; the
    // action is stored and run on every qualifying click.
    ClickOpens(QObject *parent, std::function<void()> action)
        : QObject(parent), m_action(std::move(action)) {}

protected:
    // Only the release is checked, so a press inside followed by a release outside the widget
    // opens nothing. A qualifying release returns true and the widget never sees it; every other
    // event passes on untouched.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const auto *widget = static_cast<QWidget *>(watched);
        if (mouse->button() != Qt::LeftButton ||
            !widget->rect().contains(mouse->position().toPoint()))
            return false;
        m_action();
        return true;
    }

private:
    std::function<void()> m_action;
};

} // namespace

// The window is built on the first call only, with the area's plan (an empty plan for the 2011
// mode) and the history only while it is open. Later calls just bring it to the front, since the
// keep functions below push each new chart into it.
void Window1::showChart() {
    if (!m_chart) {
        m_chart = new WindowChart(m_services, chartAreaLabel());
        m_chart->setPlan(m_area.isLegacy() ? PricePlan{} : m_plan);
        m_chart->setHistory(m_history && m_history->isOpen() ? m_history.get() : nullptr,
                            m_area.key);
        // No demand file kept yet: the window opens without a chart, and the next keepForChart or
        // keepOutlookForChart fills it.
        if (m_chartSource)
            m_chart->setChart(demandChart(*m_chartSource));
    }
    m_chart->show();
    m_chart->raise();
    m_chart->activateWindow();
}

QString Window1::chartAreaLabel() const {
    return m_area.isLegacy() ? QString() : m_area.label;
}

void Window1::keepForChart(const DemandParse &parse, const QString &mode) {
    // The whole previous source is replaced by the new parse. Only the fields copied below survive
    // from it.
    DemandChartSource source{parse, mode, Max};
    // The outlook and the margins stay until the refresh gives new ones.
    if (m_chartSource) {
        source.outlook = m_chartSource->outlook;
        source.reserve = m_chartSource->reserve;
        source.reserveArea = m_chartSource->reserveArea;
    }
    source.japanNow = japanTime(m_services.clock->now());
    source.yesterday = yesterdayLine(m_yesterday);
    addMarketAndMixForChart(source);
    m_chartSource = source;
    if (m_chart)
        m_chart->setChart(demandChart(*m_chartSource));
}

// Creates an empty source when none exists, so an outlook that arrives before the first demand
// file is still kept and charted.
void Window1::keepOutlookForChart(const DemandOutlook &outlook,
                                  const std::optional<AreaReserve> &reserve,
                                  const QString &reserveArea) {
    if (!m_chartSource)
        m_chartSource = DemandChartSource{};
    m_chartSource->outlook = outlook;
    m_chartSource->reserve = reserve;
    m_chartSource->reserveArea = reserveArea;
    m_chartSource->japanNow = japanTime(m_services.clock->now());
    m_chartSource->yesterday = yesterdayLine(m_yesterday);
    addMarketAndMixForChart(*m_chartSource);
    if (m_chart)
        m_chart->setChart(demandChart(*m_chartSource));
}

// Touches only the time and the market and mix fields; the parse, outlook and margins stay as they
// were.
void Window1::keepMarketAndMixForChart() {
    if (!m_chartSource)
        m_chartSource = DemandChartSource{};
    m_chartSource->japanNow = japanTime(m_services.clock->now());
    addMarketAndMixForChart(*m_chartSource);
    if (m_chart)
        m_chart->setChart(demandChart(*m_chartSource));
}

void Window1::addMarketAndMixForChart(DemandChartSource &source) const {
    // The 2011 mode stays as it was: no price plot there.
    source.priceArea = m_area.isLegacy() ? QString() : priceAreaName(m_area.key);
    // Prices are picked by source.japanNow's date. Each caller sets japanNow before calling, so a
    // stale time would pick the wrong day. A missing day, or an area absent from the day's table,
    // gives nullopt.
    const std::optional<MarketPrices> current = pricesOfDay(m_prices, source.japanNow.date());
    const auto pricesOf = [&](const AreaPrices &prices) {
        const auto found = prices.find(source.priceArea);
        return found == prices.end() ? std::nullopt : std::optional(*found);
    };
    source.prices = current ? pricesOf(current->todayPrices) : std::nullopt;
    source.tomorrowPrices = current ? pricesOf(current->tomorrowPrices) : std::nullopt;
    source.plan = m_area.isLegacy() ? PricePlan{} : m_plan;
    // And the area's generation mix of the day.
    source.mixArea = m_area.isLegacy() ? QString() : areaShortName(m_area.key);
    const std::optional<GenerationMix> mix = mixOfDay(m_mix, source.japanNow.date());
    // Only today's half hours go to the chart, even when the mix also holds yesterday's.
    source.mix = mix ? std::optional(mix->todayMix) : std::nullopt;
}

void Window1::connectChartClicks() {
    // One filter serves all three widgets and belongs to the window.
    auto *clicks = new ClickOpens(this, [this] { showChart(); });
    for (QWidget *widget :
         {static_cast<QWidget *>(StaticTextPer), static_cast<QWidget *>(RectangleBar),
          static_cast<QWidget *>(Canvas6)}) {
        widget->installEventFilter(clicks);
        widget->setCursor(Qt::PointingHandCursor);
    }
}

} // namespace kapparo
