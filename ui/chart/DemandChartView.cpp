// The chart window's drawing with Qt Charts, built as a module so that Qt Charts is loaded only
// when the window is first opened. It draws the series it is given and decides nothing.
#include "demand/DemandChart.h"
#include "ui/ChartView.h"

#include <QAreaSeries>
#include <QBrush>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QObject>
#include <QPen>
#include <QScatterSeries>
#include <QToolTip>
#include <QValueAxis>

namespace kapparo {

namespace {

const QColor kForecastColour(0xE0, 0x70, 0x00);
const QColor kSupplyColour(0x2E, 0x8B, 0x57);
const QColor kFiveMinuteColour(0x30, 0x30, 0x30);

// A text on a light box, kept beside a point of the chart when the plot area moves.
struct Callout {
    QGraphicsRectItem *box = nullptr;
    QPointF at; // chart values
    bool leftOfPoint = false;
    QPointF offset; // pixels from the point
};

class ChartView final : public QChartView {
public:
    ChartView(QWidget *parent, std::function<QString(double)> toolTipAt)
        : QChartView(new QChart, parent), m_toolTipAt(std::move(toolTipAt)) {
        setObjectName(QStringLiteral("Chart1"));
        setRenderHint(QPainter::Antialiasing);
        setMouseTracking(true);
        chart()->legend()->setAlignment(Qt::AlignBottom);
        chart()->setBackgroundRoundness(0);
        chart()->layout()->setContentsMargins(0, 0, 0, 0);
        connect(chart(), &QChart::plotAreaChanged, this, [this] { placeCallouts(); });
    }

    void draw(const DemandChart &data) {
        QChart *c = chart();
        m_callouts.clear();
        for (QGraphicsItem *item : std::as_const(m_items))
            delete item;
        m_items.clear();
        c->removeAllSeries();
        for (QAbstractAxis *axis : c->axes()) {
            c->removeAxis(axis);
            delete axis;
        }
        c->setTitle(data.title);

        auto *x = new QValueAxis;
        x->setRange(0, 24);
        x->setTickCount(9);
        x->setMinorTickCount(2);
        x->setLabelFormat(QStringLiteral("%d:00"));
        auto *y = new QValueAxis;
        y->setRange(0, data.axisMax);
        y->setTickCount(data.axisStep > 0 ? int(data.axisMax / data.axisStep) + 1 : 2);
        y->setLabelFormat(QStringLiteral("%d"));
        y->setTitleText(QStringLiteral("万kW"));
        c->addAxis(x, Qt::AlignBottom);
        c->addAxis(y, Qt::AlignLeft);
        const auto add = [&](QAbstractSeries *series, bool inLegend) {
            c->addSeries(series);
            series->attachAxis(x);
            series->attachAxis(y);
            for (QLegendMarker *marker : c->legend()->markers(series))
                marker->setVisible(inLegend);
        };

        // Columns: one area per band colour, each column a box on the time axis.
        QList<QColor> colours;
        for (const ChartColumn &column : data.actual)
            if (!colours.contains(column.colour))
                colours << column.colour;
        // The legend shows the columns once, in the colour of the figure the main window shows.
        const QColor legendColour = data.latest && colours.contains(data.latest->colour)
                                        ? data.latest->colour
                                        : colours.value(0);
        for (const QColor &colour : colours) {
            auto *upper = new QLineSeries;
            for (const ChartColumn &column : data.actual)
                if (column.colour == colour)
                    *upper << QPointF(column.hour + 0.1, 0)
                           << QPointF(column.hour + 0.1, column.value)
                           << QPointF(column.hour + 0.9, column.value)
                           << QPointF(column.hour + 0.9, 0);
            auto *area = new QAreaSeries(upper);
            area->setName(QStringLiteral("実績"));
            area->setColor(colour);
            area->setPen(Qt::NoPen);
            add(area, colour == legendColour);
        }

        auto *forecast = new QLineSeries;
        forecast->setName(QStringLiteral("予測"));
        for (const ChartHourValue &value : data.forecast)
            *forecast << QPointF(value.hour + 0.5, value.value);
        forecast->setPen(QPen(kForecastColour, 2, Qt::DashLine));
        add(forecast, !data.forecast.isEmpty());

        // Each hour's supply as steps; the peak supply as a level.
        if (!data.supply.isEmpty()) {
            auto *supply = new QLineSeries;
            supply->setName(QStringLiteral("供給力"));
            for (const ChartHourValue &value : data.supply)
                *supply << QPointF(value.hour, value.value) << QPointF(value.hour + 1, value.value);
            supply->setPen(QPen(kSupplyColour, 2));
            add(supply, true);
        }
        if (data.peakSupply) {
            auto *peak = new QLineSeries;
            peak->setName(QStringLiteral("供給力"));
            *peak << QPointF(0, *data.peakSupply) << QPointF(24, *data.peakSupply);
            peak->setPen(QPen(kSupplyColour, 1.5, Qt::DotLine));
            add(peak, data.supply.isEmpty());
            addCallout(data.peakSupplyLabel, {0, *data.peakSupply}, kSupplyColour, false, {4, -2});
        }

        auto *fiveMinute = new QLineSeries;
        fiveMinute->setName(QStringLiteral("5分値"));
        for (const ChartMinuteValue &value : data.fiveMinute)
            *fiveMinute << QPointF(value.minute / 60.0, value.value);
        fiveMinute->setPen(QPen(kFiveMinuteColour, 1));
        add(fiveMinute, !data.fiveMinute.isEmpty());

        if (data.latest) {
            auto *latest = new QScatterSeries;
            latest->setName(data.latest->label);
            latest->setMarkerShape(QScatterSeries::MarkerShapeCircle);
            latest->setMarkerSize(11);
            latest->setColor(data.latest->colour);
            latest->setBorderColor(Qt::white);
            *latest << QPointF(data.latest->hour, data.latest->value);
            add(latest, false);
            const bool left = data.latest->hour > 12;
            addCallout(data.latest->label, {data.latest->hour, data.latest->value},
                       data.latest->colour, left, {left ? -8.0 : 8.0, -8.0});
        }
        placeCallouts();
    }

protected:
    void mouseMoveEvent(QMouseEvent *event) override {
        QChart *c = chart();
        const QPointF at = c->mapFromScene(mapToScene(event->position().toPoint()));
        const QString text = c->plotArea().contains(at) && !c->series().isEmpty()
                                 ? m_toolTipAt(c->mapToValue(at).x())
                                 : QString();
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(event->globalPosition().toPoint(), text, this);
        QChartView::mouseMoveEvent(event);
    }

private:
    void addCallout(const QString &text, QPointF at, const QColor &colour, bool leftOfPoint,
                    QPointF offset) {
        auto *box = new QGraphicsRectItem(chart());
        auto *label = new QGraphicsSimpleTextItem(text, box);
        label->setBrush(colour.darker(130));
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        const QRectF textRect = label->boundingRect();
        label->setPos(3, 1);
        box->setRect(0, 0, textRect.width() + 6, textRect.height() + 2);
        box->setBrush(QColor(255, 255, 255, 210));
        box->setPen(Qt::NoPen);
        box->setZValue(10);
        m_items << box;
        m_callouts.append({box, at, leftOfPoint, offset});
    }

    void placeCallouts() {
        QChart *c = chart();
        if (c->series().isEmpty())
            return;
        for (const Callout &callout : std::as_const(m_callouts)) {
            const QPointF point = c->mapToPosition(callout.at, c->series().constFirst());
            const QRectF box = callout.box->rect();
            const qreal left = callout.leftOfPoint ? point.x() + callout.offset.x() - box.width()
                                                   : point.x() + callout.offset.x();
            callout.box->setPos(left, point.y() + callout.offset.y() - box.height());
        }
    }

    std::function<QString(double)> m_toolTipAt;
    QList<QGraphicsItem *> m_items;
    QList<Callout> m_callouts;
};

} // namespace

class DemandChartView final : public QObject, public ChartViewFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KapparoChartViewFactory_iid)
    Q_INTERFACES(kapparo::ChartViewFactory)
public:
    QWidget *createView(QWidget *parent, std::function<QString(double)> toolTipAt) override {
        return new ChartView(parent, std::move(toolTipAt));
    }

    void draw(QWidget *view, const DemandChart &chart) override {
        if (auto *chartView = dynamic_cast<ChartView *>(view))
            chartView->draw(chart);
    }
};

} // namespace kapparo

#include "DemandChartView.moc"
