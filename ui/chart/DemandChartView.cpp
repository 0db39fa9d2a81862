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
class Callout {
public:
    Callout(QGraphicsItem *parent, const QColor &colour) : m_box(new QGraphicsRectItem(parent)) {
        m_label = new QGraphicsSimpleTextItem(m_box);
        m_label->setPos(3, 1);
        QFont font = m_label->font();
        font.setBold(true);
        m_label->setFont(font);
        setColour(colour);
        m_box->setBrush(QColor(255, 255, 255, 210));
        m_box->setPen(Qt::NoPen);
        m_box->setZValue(10);
        m_box->hide();
    }

    void setColour(const QColor &colour) { m_label->setBrush(colour.darker(130)); }

    // Shown at the point (chart values) with its corner offset pixels away, on the left of the
    // point or on its right; hidden for an empty text.
    void set(const QString &text, QPointF at, bool leftOfPoint, QPointF offset) {
        m_label->setText(text);
        const QRectF textRect = m_label->boundingRect();
        m_box->setRect(0, 0, textRect.width() + 6, textRect.height() + 2);
        m_box->setVisible(!text.isEmpty());
        m_at = at;
        m_leftOfPoint = leftOfPoint;
        m_offset = offset;
    }

    void place(QChart *chart, QAbstractSeries *series) {
        const QPointF point = chart->mapToPosition(m_at, series);
        const QRectF box = m_box->rect();
        const qreal left = point.x() + m_offset.x() - (m_leftOfPoint ? box.width() : 0);
        m_box->setPos(left, point.y() + m_offset.y() - box.height());
    }

private:
    QGraphicsRectItem *m_box;
    QGraphicsSimpleTextItem *m_label;
    QPointF m_at;
    bool m_leftOfPoint = false;
    QPointF m_offset;
};

QLineSeries *lineSeries(const QString &name, const QPen &pen) {
    auto *series = new QLineSeries;
    series->setName(name);
    series->setPen(pen);
    return series;
}

// The series are made once and given new points at every update, which is far cheaper for Qt
// Charts than new series.
class ChartView final : public QChartView {
public:
    ChartView(QWidget *parent, std::function<QString(double)> toolTipAt)
        : QChartView(new QChart, parent), m_toolTipAt(std::move(toolTipAt)),
          m_peakLabel(chart(), kSupplyColour), m_latestLabel(chart(), Qt::black) {
        setObjectName(QStringLiteral("Chart1"));
        setRenderHint(QPainter::Antialiasing);
        setMouseTracking(true);
        QChart *c = chart();
        c->legend()->setAlignment(Qt::AlignBottom);
        c->setBackgroundRoundness(0);
        c->layout()->setContentsMargins(0, 0, 0, 0);

        m_x->setRange(0, 24);
        m_x->setTickCount(9);
        m_x->setMinorTickCount(2);
        m_x->setLabelFormat(QStringLiteral("%d:00"));
        m_y->setLabelFormat(QStringLiteral("%d"));
        m_y->setTitleText(QStringLiteral("万kW"));
        c->addAxis(m_x, Qt::AlignBottom);
        c->addAxis(m_y, Qt::AlignLeft);

        m_forecast = lineSeries(QStringLiteral("予測"), QPen(kForecastColour, 2, Qt::DashLine));
        m_supply = lineSeries(QStringLiteral("供給力"), QPen(kSupplyColour, 2));
        m_peak = lineSeries(QStringLiteral("供給力"), QPen(kSupplyColour, 1.5, Qt::DotLine));
        m_fiveMinute = lineSeries(QStringLiteral("5分値"), QPen(kFiveMinuteColour, 1));
        m_latest = new QScatterSeries;
        m_latest->setMarkerShape(QScatterSeries::MarkerShapeCircle);
        m_latest->setMarkerSize(11);
        m_latest->setBorderColor(Qt::white);
        // Series of equal kind are drawn in the order they were added: the columns first, behind
        // the lines. Four areas hold the four bands of a day.
        for (int i = 0; i < 4; ++i)
            addColumnArea();
        const QList<QAbstractSeries *> lines{m_forecast, m_supply, m_peak, m_fiveMinute, m_latest};
        for (QAbstractSeries *series : lines)
            add(series);
        connect(c, &QChart::plotAreaChanged, this, [this] { placeCallouts(); });
    }

    void draw(const DemandChart &data) {
        QChart *c = chart();
        c->setTitle(data.title);
        m_y->setRange(0, data.axisMax);
        m_y->setTickCount(data.axisStep > 0 ? int(data.axisMax / data.axisStep) + 1 : 2);

        // Columns: one area per band colour, each column a box on the time axis.
        QList<QRgb> colours;
        QList<QList<QPointF>> boxes;
        for (const ChartColumn &column : data.actual) {
            qsizetype band = colours.indexOf(column.colour.rgb());
            if (band < 0) {
                band = colours.size();
                colours << column.colour.rgb();
                boxes.append(QList<QPointF>());
            }
            boxes[band] << QPointF(column.hour + 0.1, 0) << QPointF(column.hour + 0.1, column.value)
                        << QPointF(column.hour + 0.9, column.value)
                        << QPointF(column.hour + 0.9, 0);
        }
        while (m_columns.size() < colours.size())
            addColumnArea();
        // The legend shows the columns once, in the colour of the figure the main window shows.
        const qsizetype legendBand =
            data.latest ? std::max<qsizetype>(colours.indexOf(data.latest->colour.rgb()), 0) : 0;
        for (qsizetype i = 0; i < m_columns.size(); ++i) {
            QAreaSeries *area = m_columns[i];
            if (i < colours.size())
                area->setColor(QColor::fromRgb(colours[i]));
            area->upperSeries()->replace(boxes.value(i));
            showInLegend(area, i == legendBand && i < colours.size());
        }

        QList<QPointF> points;
        for (const ChartHourValue &value : data.forecast)
            points << QPointF(value.hour + 0.5, value.value);
        replace(m_forecast, points);

        // Each hour's supply as steps; the peak supply as a level, in the legend when it is the
        // only supply.
        points.clear();
        for (const ChartHourValue &value : data.supply)
            points << QPointF(value.hour, value.value) << QPointF(value.hour + 1, value.value);
        replace(m_supply, points);
        points.clear();
        if (data.peakSupply)
            points << QPointF(0, *data.peakSupply) << QPointF(24, *data.peakSupply);
        m_peak->replace(points);
        showInLegend(m_peak, data.supply.isEmpty() && data.peakSupply);
        m_peakLabel.set(data.peakSupplyLabel, {0, data.peakSupply.value_or(0)}, false, {4, -2});

        points.clear();
        for (const ChartMinuteValue &value : data.fiveMinute)
            points << QPointF(value.minute / 60.0, value.value);
        replace(m_fiveMinute, points);

        points.clear();
        if (data.latest) {
            points << QPointF(data.latest->hour, data.latest->value);
            m_latest->setColor(data.latest->colour);
            m_latestLabel.setColour(data.latest->colour);
            const bool left = data.latest->hour > 12;
            m_latestLabel.set(data.latest->label, points.first(), left, {left ? -8.0 : 8.0, -8.0});
        } else {
            m_latestLabel.set(QString(), {}, false, {});
        }
        m_latest->replace(points);
        showInLegend(m_latest, false);
        placeCallouts();
    }

protected:
    void mouseMoveEvent(QMouseEvent *event) override {
        QChart *c = chart();
        const QPointF at = c->mapFromScene(mapToScene(event->position().toPoint()));
        const QString text =
            c->plotArea().contains(at) ? m_toolTipAt(c->mapToValue(at, m_forecast).x()) : QString();
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(event->globalPosition().toPoint(), text, this);
        QChartView::mouseMoveEvent(event);
    }

private:
    void add(QAbstractSeries *series) {
        chart()->addSeries(series);
        series->attachAxis(m_x);
        series->attachAxis(m_y);
    }

    void addColumnArea() {
        auto *area = new QAreaSeries;
        // An area does not own the line it spans.
        area->setUpperSeries(new QLineSeries(area));
        area->setName(QStringLiteral("実績"));
        area->setPen(Qt::NoPen);
        add(area);
        m_columns << area;
    }

    void replace(QLineSeries *series, const QList<QPointF> &points) {
        series->replace(points);
        showInLegend(series, !points.isEmpty());
    }

    void showInLegend(QAbstractSeries *series, bool shown) {
        for (QLegendMarker *marker : chart()->legend()->markers(series))
            marker->setVisible(shown);
    }

    void placeCallouts() {
        m_peakLabel.place(chart(), m_peak);
        m_latestLabel.place(chart(), m_latest);
    }

    std::function<QString(double)> m_toolTipAt;
    QValueAxis *m_x = new QValueAxis;
    QValueAxis *m_y = new QValueAxis;
    QList<QAreaSeries *> m_columns;
    QLineSeries *m_forecast = nullptr;
    QLineSeries *m_supply = nullptr;
    QLineSeries *m_peak = nullptr;
    QLineSeries *m_fiveMinute = nullptr;
    QScatterSeries *m_latest = nullptr;
    Callout m_peakLabel;
    Callout m_latestLabel;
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
