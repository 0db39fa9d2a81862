#pragma once

#include <QtPlugin>

#include <functional>

class QString;
class QWidget;

namespace kapparo {

struct DemandChart;
struct MixPlot;
struct PricePlot;
struct ReservePlot;
struct WeekChart;

// The chart window's drawing lives in a module loaded on first use, so that a run that never opens
// the window never loads Qt Charts (and the OpenGL libraries it brings).
class ChartViewFactory {
public:
    virtual ~ChartViewFactory() = default;
    // A new chart view named "Chart1", child of parent. toolTipAt gives the text for the point
    // under the pointer from its time of day in hours ("" for none).
    virtual QWidget *createView(QWidget *parent, std::function<QString(double hour)> toolTipAt) = 0;
    // Replaces everything the view draws with the chart.
    virtual void draw(QWidget *view, const DemandChart &chart) = 0;
    // A new view of the wide-area reserve margins named "Chart2", child of parent.
    virtual QWidget *createReserveView(QWidget *parent) = 0;
    virtual void drawReserve(QWidget *view, const ReservePlot &plot) = 0;
    // A new view of seven days' hourly actuals named "Chart3", child of parent.
    virtual QWidget *createWeekView(QWidget *parent) = 0;
    virtual void drawWeek(QWidget *view, const WeekChart &week) = 0;
    // A new view of the market price per half hour named "Chart4", child of parent.
    virtual QWidget *createPriceView(QWidget *parent) = 0;
    virtual void drawPrices(QWidget *view, const PricePlot &plot) = 0;
    // A new view of the day's generation by source named "Chart5", child of parent.
    virtual QWidget *createMixView(QWidget *parent) = 0;
    virtual void drawMix(QWidget *view, const MixPlot &plot) = 0;
};

// The module's factory, loaded once; null when the module is missing or cannot be loaded.
ChartViewFactory *chartViewFactory();

} // namespace kapparo

#define KapparoChartViewFactory_iid "com.brisklane.Kapparo.ChartViewFactory/1.5"
Q_DECLARE_INTERFACE(kapparo::ChartViewFactory, KapparoChartViewFactory_iid)
