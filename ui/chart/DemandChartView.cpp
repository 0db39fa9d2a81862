// The chart window's drawing with Qt Charts, built as a module so that Qt Charts is loaded only
// when the window is first opened. It draws the series it is given and decides nothing.
#include "demand/DemandChart.h"
#include "generation/MixPlot.h"
#include "history/HistoryViews.h"
#include "ui/ChartView.h"

#include <QAreaSeries>
#include <QBrush>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QHash>
#include <QHelpEvent>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QObject>
#include <QPen>
#include <QResizeEvent>
#include <QScatterSeries>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace kapparo {

namespace {

const QColor kForecastColour(0xE0, 0x70, 0x00);
const QColor kSupplyColour(0x2E, 0x8B, 0x57);
const QColor kFiveMinuteColour(0x30, 0x30, 0x30);
const QColor kYesterdayColour(0x9A, 0x9A, 0x9A);
// The output is filled over the columns, nearly opaque: the part of the demand it met.
const QColor kSolarColour(0xFF, 0xC1, 0x07, 210);
const QColor kSolarEdge(0xE0, 0x8A, 0x00);
const QColor kWindColour(0x26, 0xA6, 0x9A, 190);
const QColor kWindEdge(0x00, 0x79, 0x6B);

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

    // Shown at the point (chart values), the box on the side of it that alignment names (left of
    // it, right of it or centred on it; above or below it), moved by offset pixels, and kept
    // inside the plot area; hidden for an empty text.
    void set(const QString &text, QPointF at, Qt::Alignment alignment, QPointF offset) {
        m_label->setText(text);
        const QRectF textRect = m_label->boundingRect();
        m_box->setRect(0, 0, textRect.width() + 6, textRect.height() + 2);
        m_box->setVisible(!text.isEmpty());
        m_at = at;
        m_alignment = alignment;
        m_offset = offset;
    }

    // Placed beside its point; with boxes already taken, the first place on either side of the
    // point, then farther out, that covers none of them. Returns the box's place in the chart.
    QRectF place(QChart *chart, QAbstractSeries *series, const QList<QRectF> &taken = {}) {
        const QPointF point = chart->mapToPosition(m_at, series);
        const QRectF box = m_box->rect();
        qreal left = point.x() + m_offset.x();
        if (m_alignment & Qt::AlignLeft)
            left -= box.width();
        else if (m_alignment & Qt::AlignHCenter)
            left -= box.width() / 2;
        const QRectF plot = chart->plotArea();
        left = std::clamp(left, plot.left(), std::max(plot.left(), plot.right() - box.width()));
        // A box that would leave the plot area goes to the other side of its point.
        const qreal above = point.y() - std::abs(m_offset.y()) - box.height();
        const qreal below = point.y() + std::abs(m_offset.y());
        const bool preferAbove = m_alignment & Qt::AlignTop;
        qreal top = preferAbove ? above : below;
        if (top < plot.top())
            top = below;
        else if (top + box.height() > plot.bottom())
            top = above;
        const auto free = [&](qreal candidate) {
            const QRectF at(left, candidate, box.width(), box.height());
            return candidate >= plot.top() && candidate + box.height() <= plot.bottom() &&
                   std::none_of(taken.begin(), taken.end(),
                                [&](const QRectF &other) { return other.intersects(at); });
        };
        if (!taken.isEmpty() && !free(top) && m_box->isVisible()) {
            const qreal step = box.height() + 2;
            for (int away = 0; away < 6; ++away) {
                const qreal first = (preferAbove ? above - away * step : below + away * step);
                const qreal second = (preferAbove ? below + away * step : above - away * step);
                if (free(first)) {
                    top = first;
                    break;
                }
                if (free(second)) {
                    top = second;
                    break;
                }
            }
        }
        m_box->setPos(left, top);
        return m_box->isVisible() ? QRectF(left, top, box.width(), box.height()) : QRectF();
    }

    QGraphicsRectItem *box() const { return m_box; }

private:
    QGraphicsRectItem *m_box;
    QGraphicsSimpleTextItem *m_label;
    QPointF m_at;
    Qt::Alignment m_alignment = Qt::AlignRight | Qt::AlignTop;
    QPointF m_offset;
};

QLineSeries *lineSeries(const QString &name, const QPen &pen) {
    auto *series = new QLineSeries;
    series->setName(name);
    series->setPen(pen);
    return series;
}

// The text under the pointer, shown while the pointer moves and kept while it rests: the scene
// answers the application's resting-pointer event with the tooltip of an item under the pointer,
// and none of the chart's items has one, so that event is answered here too.
class ToolTipView : public QChartView {
public:
    using QChartView::QChartView;

protected:
    virtual QString toolTipAt(QPointF inChart) const = 0;

    void showToolTip(QPoint inViewport, QPoint global) {
        const QPointF at = chart()->mapFromScene(mapToScene(inViewport));
        const QString text = chart()->plotArea().contains(at) ? toolTipAt(at) : QString();
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(global, text, this);
    }

    void mouseMoveEvent(QMouseEvent *event) override {
        showToolTip(event->position().toPoint(), event->globalPosition().toPoint());
        QChartView::mouseMoveEvent(event);
    }

    bool viewportEvent(QEvent *event) override {
        if (event->type() == QEvent::ToolTip) {
            const auto *help = static_cast<QHelpEvent *>(event);
            showToolTip(help->pos(), help->globalPos());
            return true;
        }
        return QChartView::viewportEvent(event);
    }
};

// The series are made once and given new points at every update, which is far cheaper for Qt
// Charts than new series.
class ChartView final : public ToolTipView {
public:
    ChartView(QWidget *parent, std::function<QString(double)> toolTipAt)
        : ToolTipView(new QChart, parent), m_toolTipAt(std::move(toolTipAt)),
          m_peakLabel(chart(), kSupplyColour), m_latestLabel(chart(), Qt::black),
          m_usagePeakLabel(chart(), kForecastColour) {
        setObjectName(QStringLiteral("Chart1"));
        setRenderHint(QPainter::Antialiasing);
        setMouseTracking(true);
        QChart *c = chart();
        c->legend()->setAlignment(Qt::AlignBottom);
        c->setBackgroundRoundness(0);
        c->layout()->setContentsMargins(0, 0, 0, 0);
        c->setMargins(QMargins(6, 2, 10, 2));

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
        m_yesterday = lineSeries(QStringLiteral("昨日"), QPen(kYesterdayColour, 1.2));
        m_usagePeakLine =
            lineSeries(QStringLiteral("使用率ピーク予想"), QPen(kForecastColour, 1, Qt::DotLine));
        m_usagePeak = new QScatterSeries;
        m_usagePeak->setMarkerShape(QScatterSeries::MarkerShapeRotatedRectangle);
        m_usagePeak->setMarkerSize(10);
        m_usagePeak->setColor(kForecastColour);
        m_usagePeak->setBorderColor(Qt::white);
        m_latest = new QScatterSeries;
        m_latest->setMarkerShape(QScatterSeries::MarkerShapeCircle);
        m_latest->setMarkerSize(11);
        m_latest->setBorderColor(Qt::white);
        // Series of equal kind are drawn in the order they were added: the columns first, behind
        // the lines. Four areas hold the four bands of a day.
        for (int i = 0; i < 4; ++i)
            addColumnArea();
        // The solar and wind output over the columns, under the lines.
        addFillArea(m_solar, QStringLiteral("太陽光"), kSolarColour, kSolarEdge);
        addFillArea(m_wind, QStringLiteral("風力"), kWindColour, kWindEdge);
        // Yesterday first among the lines: behind today's figures.
        m_lines = {m_yesterday,  m_forecast,      m_supply,    m_peak,
                   m_fiveMinute, m_usagePeakLine, m_usagePeak, m_latest};
        for (QAbstractSeries *series : m_lines)
            add(series);
        m_linesOnTop = true;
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
        fill(m_solar, data.solar, QStringLiteral("太陽光"), kSolarColour, kSolarEdge);
        fill(m_wind, data.wind, QStringLiteral("風力"), kWindColour, kWindEdge);
        raiseLines();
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
        m_peakLabel.set(data.peakSupplyLabel, {0, data.peakSupply.value_or(0)},
                        Qt::AlignRight | Qt::AlignTop, {4, -2});

        replace(m_yesterday, data.yesterday);

        points.clear();
        for (const ChartMinuteValue &value : data.fiveMinute)
            points << QPointF(value.minute / 60.0, value.value);
        replace(m_fiveMinute, points);

        // Today's usage-peak forecast: a mark at the band's expected demand, a thin line down to
        // the time axis and its label at the foot, among the columns, clear of every line above.
        points.clear();
        QList<QPointF> foot;
        if (data.usagePeak) {
            const double middle = (data.usagePeak->fromHour + data.usagePeak->toHour) / 2;
            const double top = data.usagePeak->value > 0 ? data.usagePeak->value : data.axisMax;
            if (data.usagePeak->value > 0)
                points << QPointF(middle, data.usagePeak->value);
            foot << QPointF(middle, 0) << QPointF(middle, top);
            m_usagePeakLabel.set(data.usagePeak->label, {middle, 0},
                                 Qt::AlignHCenter | Qt::AlignTop, {0, -4});
        } else {
            m_usagePeakLabel.set(QString(), {}, {}, {});
        }
        m_usagePeak->replace(points);
        m_usagePeakLine->replace(foot);
        showInLegend(m_usagePeak, false);
        showInLegend(m_usagePeakLine, false);

        points.clear();
        if (data.latest) {
            points << QPointF(data.latest->hour, data.latest->value);
            m_latest->setColor(data.latest->colour);
            m_latestLabel.setColour(data.latest->colour);
            // Beside the point on the side of the day's middle, above or below it as decided.
            const bool left = data.latest->hour > 12;
            const bool below = data.latest->labelBelow;
            m_latestLabel.set(data.latest->label, points.first(),
                              (left ? Qt::AlignLeft : Qt::AlignRight) |
                                  (below ? Qt::AlignBottom : Qt::AlignTop),
                              {left ? -8.0 : 8.0, below ? 8.0 : -8.0});
        } else {
            m_latestLabel.set(QString(), {}, {}, {});
        }
        m_latest->replace(points);
        showInLegend(m_latest, false);
        // Qt Charts lays the legend out again only when a marker is added or renamed, not when
        // one is shown or hidden: without this a marker shown again keeps the place it had
        // (over another one) and the one hidden leaves a gap.
        if (m_legendChanged) {
            c->legend()->layout()->invalidate();
            m_legendChanged = false;
        }
        placeCallouts();
    }

protected:
    QString toolTipAt(QPointF inChart) const override {
        return m_toolTipAt(chart()->mapToValue(inChart, m_forecast).x());
    }

    // A small window keeps its room for the figures: labels every six hours and no legend.
    void resizeEvent(QResizeEvent *event) override {
        m_x->setTickCount(width() < 560 ? 5 : 9);
        chart()->legend()->setVisible(height() >= 230);
        ToolTipView::resizeEvent(event);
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
        m_legendChanged = true;
        m_linesOnTop = false;
    }

    void addFillArea(QList<QAreaSeries *> &areas, const QString &name, const QColor &colour,
                     const QColor &edge) {
        auto *area = new QAreaSeries;
        area->setUpperSeries(new QLineSeries(area));
        area->setName(name);
        area->setColor(colour);
        area->setPen(QPen(edge, 1.2));
        add(area);
        areas << area;
        m_linesOnTop = false;
    }

    // One area per run, so that a field left empty stays a gap; the legend names the first.
    void fill(QList<QAreaSeries *> &areas, const QList<QList<QPointF>> &runs, const QString &name,
              const QColor &colour, const QColor &edge) {
        while (areas.size() < runs.size())
            addFillArea(areas, name, colour, edge);
        for (qsizetype i = 0; i < areas.size(); ++i) {
            areas[i]->upperSeries()->replace(runs.value(i));
            showInLegend(areas[i], i == 0 && !runs.isEmpty());
        }
    }

    // Series are drawn in the order they were added: areas added after the lines go under them
    // again by adding the lines anew.
    void raiseLines() {
        if (m_linesOnTop)
            return;
        for (QAbstractSeries *series : m_lines) {
            chart()->removeSeries(series);
            add(series);
            m_inLegend.remove(series); // its markers are new
        }
        m_linesOnTop = true;
        m_legendChanged = true;
    }

    void replace(QLineSeries *series, const QList<QPointF> &points) {
        series->replace(points);
        showInLegend(series, !points.isEmpty());
    }

    // A marker's own isVisible() is false while the window is hidden, so the state asked for is
    // kept here; and a marker is always hidden explicitly, or it comes back with the window.
    void showInLegend(QAbstractSeries *series, bool shown) {
        for (QLegendMarker *marker : chart()->legend()->markers(series))
            marker->setVisible(shown);
        if (m_inLegend.value(series, true) != shown)
            m_legendChanged = true;
        m_inLegend.insert(series, shown);
    }

    void placeCallouts() {
        m_peakLabel.place(chart(), m_peak);
        m_latestLabel.place(chart(), m_latest);
        m_usagePeakLabel.place(chart(), m_usagePeakLine);
    }

    std::function<QString(double)> m_toolTipAt;
    QValueAxis *m_x = new QValueAxis;
    QValueAxis *m_y = new QValueAxis;
    QList<QAreaSeries *> m_columns;
    QList<QAreaSeries *> m_solar;
    QList<QAreaSeries *> m_wind;
    QList<QAbstractSeries *> m_lines; // drawn over every area, in this order
    bool m_linesOnTop = false;
    QLineSeries *m_forecast = nullptr;
    QLineSeries *m_supply = nullptr;
    QLineSeries *m_peak = nullptr;
    QLineSeries *m_fiveMinute = nullptr;
    QLineSeries *m_yesterday = nullptr;
    QLineSeries *m_usagePeakLine = nullptr;
    QScatterSeries *m_usagePeak = nullptr;
    QScatterSeries *m_latest = nullptr;
    Callout m_peakLabel;
    Callout m_latestLabel;
    Callout m_usagePeakLabel;
    QHash<QAbstractSeries *, bool> m_inLegend;
    bool m_legendChanged = true;
};

// Ticks every six hours over two days (every twelve hours in a small view); tomorrow's midnight
// says 明日. The labels of a category axis must differ, so tomorrow's carry a space that does not
// show.
void setTwoDayTicks(QCategoryAxis *axis, bool compact) {
    for (const QString &label : axis->categoriesLabels())
        axis->remove(label);
    const QStringList labels = compact ? QStringList{"0:00", "12:00", "明日", "12:00 ", "24:00"}
                                       : QStringList{"0:00",  "6:00",   "12:00",  "18:00", "明日",
                                                     "6:00 ", "12:00 ", "18:00 ", "24:00"};
    for (qsizetype i = 0; i < labels.size(); ++i)
        axis->append(labels[i], double(i) * 48 / (labels.size() - 1));
}

const QColor kMarginColour(0x1F, 0x5F, 0x9F);
const QColor kCautionColour(0xE0, 0x90, 0x00);
const QColor kWarningColour(0xD0, 0x10, 0x10);

// The look the plots under the day's chart share: the legend above, square corners, tight margins
// and a smaller title. The last label of the time axis (24:00) stands centred on the plot's right
// edge: the right margin holds its half, measured in the axis' own font, so it is never cut.
void setUpLowerPlot(QChart *c, const QAbstractAxis *timeAxis) {
    c->legend()->setAlignment(Qt::AlignTop);
    c->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    c->setBackgroundRoundness(0);
    c->layout()->setContentsMargins(0, 0, 0, 0);
    const int lastLabelHalf =
        QFontMetrics(timeAxis->labelsFont()).horizontalAdvance(QStringLiteral("24:00")) / 2;
    c->setMargins(QMargins(6, 0, lastLabelHalf + 6, 2));
    QFont titleFont = c->titleFont();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 0.9);
    c->setTitleFont(titleFont);
}

// Ticks every step from the axis' bottom, or every 2, 5, 10… steps where the plot is too low for
// a label at each (Qt would elide them all).
void fitTicks(QValueAxis *axis, double step, qreal plotHeight) {
    const double span = axis->max() - axis->min();
    if (!(step > 0) || !(span > 0))
        return;
    double interval = step;
    for (const double times : {1.0, 2.0, 5.0, 10.0, 20.0, 50.0}) {
        interval = step * times;
        if (plotHeight <= 0 || plotHeight * interval / span >= 22)
            break;
    }
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(axis->min());
    axis->setTickInterval(interval);
}

// The wide-area reserve margins of today and tomorrow, with the two official levels and the
// current half hour.
class ReserveView final : public QChartView {
public:
    explicit ReserveView(QWidget *parent)
        : QChartView(new QChart, parent), m_note(new QGraphicsSimpleTextItem(chart())) {
        setObjectName(QStringLiteral("Chart2"));
        setRenderHint(QPainter::Antialiasing);
        QChart *c = chart();
        m_x->setRange(0, 48);
        m_x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        setTicks(false);
        m_y->setLabelFormat(QStringLiteral("%d%%"));
        c->addAxis(m_x, Qt::AlignBottom);
        c->addAxis(m_y, Qt::AlignLeft);
        // The legend names the margins and the two levels above the plot: labels on the lines
        // would hide the very half hours that come near them, which are the ones that matter.
        setUpLowerPlot(c, m_x);

        m_midnight = lineSeries(QString(), QPen(QColor(0x90, 0x90, 0x90), 1));
        m_now = lineSeries(QString(), QPen(QColor(0x40, 0x40, 0x40), 1, Qt::DashLine));
        m_caution = lineSeries(QString(), QPen(kCautionColour, 1.5, Qt::DashLine));
        m_warning = lineSeries(QString(), QPen(kWarningColour, 1.5, Qt::DashLine));
        m_margins = lineSeries(QString(), QPen(kMarginColour, 2));
        m_nowPoint = new QScatterSeries;
        m_nowPoint->setMarkerSize(9);
        m_nowPoint->setColor(kMarginColour);
        m_nowPoint->setBorderColor(Qt::white);
        for (QAbstractSeries *series : QList<QAbstractSeries *>{m_midnight, m_now, m_margins,
                                                                m_caution, m_warning, m_nowPoint}) {
            c->addSeries(series);
            series->attachAxis(m_x);
            series->attachAxis(m_y);
        }
        for (QAbstractSeries *series : QList<QAbstractSeries *>{m_midnight, m_now, m_nowPoint})
            for (QLegendMarker *marker : c->legend()->markers(series))
                marker->setVisible(false);
        m_note->setZValue(10);
        connect(c, &QChart::plotAreaChanged, this, [this] { place(); });
    }

    void draw(const ReservePlot &plot) {
        QChart *c = chart();
        // The title names the area and the two days over the plot's width, so that the legend
        // beside the price plot keeps its entries whole; without margins it names the plot over
        // its note.
        c->setTitle(plot.title);
        c->legend()->setVisible(plot.hasData());
        m_margins->setName(QStringLiteral("広域予備率"));
        const double top = plot.hasData() ? plot.axisMax : 10;
        m_y->setRange(0, top);
        setTicks(m_compact);
        m_margins->replace(plot.points);
        drawAreas(plot.areas);
        m_midnight->replace(QList<QPointF>{{24, 0}, {24, top}});

        const auto level = [&](QLineSeries *line, int index) {
            const std::optional<ReserveLevel> shown =
                index < plot.levels.size() ? std::optional(plot.levels[index]) : std::nullopt;
            line->replace(shown ? QList<QPointF>{{0, shown->margin}, {48, shown->margin}}
                                : QList<QPointF>());
            line->setName(shown ? shown->label : QString());
        };
        level(m_caution, 0);
        level(m_warning, 1);

        QList<QPointF> now;
        QList<QPointF> nowPoint;
        if (plot.hasData() && plot.now) {
            now << QPointF(*plot.now, 0) << QPointF(*plot.now, top);
            for (const QPointF &point : plot.points)
                if (point.x() == *plot.now)
                    nowPoint << point;
            for (const ReserveLine &area : plot.areas)
                for (const QPointF &point : area.points)
                    if (point.x() == *plot.now)
                        nowPoint << point;
        }
        m_now->replace(now);
        m_nowPoint->replace(nowPoint);
        m_note->setText(plot.note);
        m_note->setVisible(!plot.note.isEmpty());
        place();
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        setTicks(width() < 560 || height() < 160);
        QChartView::resizeEvent(event);
    }

private:
    // One line per area on the overview's plot, made as needed and kept for the next drawing.
    void drawAreas(const QList<ReserveLine> &areas) {
        // Ten colours a reader tells apart, in the areas' order north to south.
        static const QColor colours[] = {QColor(0x1F, 0x77, 0xB4), QColor(0x17, 0xBE, 0xCF),
                                         QColor(0xD6, 0x27, 0x28), QColor(0xFF, 0x7F, 0x0E),
                                         QColor(0x2C, 0xA0, 0x2C), QColor(0x94, 0x67, 0xBD),
                                         QColor(0x8C, 0x56, 0x4B), QColor(0xE3, 0x77, 0xC2),
                                         QColor(0x7F, 0x7F, 0x7F), QColor(0xBC, 0xBD, 0x22)};
        m_margins->setVisible(areas.isEmpty());
        for (QLegendMarker *marker : chart()->legend()->markers(m_margins))
            marker->setVisible(areas.isEmpty());
        while (m_areaLines.size() < areas.size()) {
            const QColor colour = colours[m_areaLines.size() % std::size(colours)];
            QLineSeries *line = lineSeries(QString(), QPen(colour, 1.5));
            chart()->addSeries(line);
            line->attachAxis(m_x);
            line->attachAxis(m_y);
            m_areaLines << line;
        }
        for (qsizetype i = 0; i < m_areaLines.size(); ++i) {
            QLineSeries *line = m_areaLines[i];
            const bool shown = i < areas.size();
            line->replace(shown ? areas[i].points : QList<QPointF>());
            line->setName(shown ? areas[i].name : QString());
            line->setVisible(shown);
            for (QLegendMarker *marker : chart()->legend()->markers(line))
                marker->setVisible(shown);
        }
    }

    // Ticks every six hours over both days and every 5 % (every twelve hours and 10 % in a small
    // window).
    void setTicks(bool compact) {
        m_y->setTickCount(int(m_y->max() / (compact ? 10 : 5)) + 1);
        if (m_compact == compact && !m_x->categoriesLabels().isEmpty())
            return;
        m_compact = compact;
        setTwoDayTicks(m_x, compact);
    }

    void place() {
        const QRectF plot = chart()->plotArea();
        const QRectF note = m_note->boundingRect();
        m_note->setPos(plot.center() - note.center());
    }

    QCategoryAxis *m_x = new QCategoryAxis;
    QValueAxis *m_y = new QValueAxis;
    QLineSeries *m_midnight = nullptr;
    QLineSeries *m_now = nullptr;
    QLineSeries *m_caution = nullptr;
    QLineSeries *m_warning = nullptr;
    QLineSeries *m_margins = nullptr;
    QScatterSeries *m_nowPoint = nullptr;
    QList<QLineSeries *> m_areaLines;
    QGraphicsSimpleTextItem *m_note;
    bool m_compact = false;
};

const QColor kPriceColour(0x6A, 0x3D, 0x9A);
// The user's own price: another hue, dashed, so that the two lines part where they cross.
const QColor kPaidPriceColour(0x00, 0x87, 0x7A);
const QColor kPriceNowColour(0xD0, 0x30, 0x30);

// The market price per half hour of today and tomorrow as a step line, with the current half hour
// shaded and its price named in the legend.
class PriceView final : public QChartView {
public:
    explicit PriceView(QWidget *parent)
        : QChartView(new QChart, parent), m_note(new QGraphicsSimpleTextItem(chart())),
          m_tomorrowNote(new QGraphicsSimpleTextItem(chart())) {
        setObjectName(QStringLiteral("Chart4"));
        setRenderHint(QPainter::Antialiasing);
        QChart *c = chart();
        m_x->setRange(0, 48);
        m_x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        setTwoDayTicks(m_x, false);
        m_y->setLabelFormat(QStringLiteral("%d"));
        m_y->setTitleText(QStringLiteral("円/kWh"));
        c->addAxis(m_x, Qt::AlignBottom);
        c->addAxis(m_y, Qt::AlignLeft);
        // Named in the legend above the plot, as the reserve plot beside it is.
        setUpLowerPlot(c, m_x);

        m_nowBand = new QAreaSeries;
        m_nowBand->setUpperSeries(new QLineSeries(m_nowBand));
        m_nowBand->setLowerSeries(new QLineSeries(m_nowBand));
        m_nowBand->setColor(
            QColor(kPriceNowColour.red(), kPriceNowColour.green(), kPriceNowColour.blue(), 40));
        m_nowBand->setPen(Qt::NoPen);
        m_midnight = lineSeries(QString(), QPen(QColor(0x90, 0x90, 0x90), 1));
        m_now = lineSeries(QString(), QPen(kPriceNowColour, 3));
        for (QAbstractSeries *series : QList<QAbstractSeries *>{m_nowBand, m_midnight})
            add(series, false);
        addStep();
        add(m_now, true);
        m_note->setZValue(10);
        m_tomorrowNote->setZValue(10);
        m_tomorrowNote->setBrush(QColor(0x60, 0x60, 0x60));
        connect(c, &QChart::plotAreaChanged, this, [this](const QRectF &plot) {
            place();
            fitTicks(m_y, m_step, plot.height());
        });
    }

    void draw(const PricePlot &plot) {
        QChart *c = chart();
        // The title names the area and the days, as the reserve plot's does; without prices it
        // names the plot over its note.
        c->setTitle(plot.title);
        c->legend()->setVisible(plot.hasData());
        const double bottom = plot.hasData() ? plot.axisMin : 0;
        const double top = plot.hasData() ? plot.axisMax : 10;
        const double step = plot.hasData() && plot.axisStep > 0 ? plot.axisStep : 5;
        m_y->setRange(bottom, top);
        m_step = step;
        fitTicks(m_y, m_step, c->plotArea().height());
        m_midnight->replace(QList<QPointF>{{24, bottom}, {24, top}});

        while (m_steps.size() < plot.steps.size())
            addStep();
        for (qsizetype i = 0; i < m_steps.size(); ++i) {
            QLineSeries *line = m_steps[i];
            line->replace(plot.steps.value(i));
            // One entry names the line, however many runs it has.
            line->setName(QStringLiteral("市場価格"));
            for (QLegendMarker *marker : c->legend()->markers(line))
                marker->setVisible(i == 0);
        }
        // The user's own price beside it, named only while there is one.
        while (m_paidSteps.size() < plot.paidSteps.size())
            addPaidStep();
        for (qsizetype i = 0; i < m_paidSteps.size(); ++i) {
            QLineSeries *line = m_paidSteps[i];
            line->replace(plot.paidSteps.value(i));
            line->setName(QStringLiteral("あなたの単価"));
            for (QLegendMarker *marker : c->legend()->markers(line))
                marker->setVisible(i == 0 && !plot.paidSteps.isEmpty());
        }

        QList<QPointF> now, upper, lower;
        if (plot.now) {
            now << QPointF(plot.now->from, plot.now->price)
                << QPointF(plot.now->to, plot.now->price);
            upper << QPointF(plot.now->from, top) << QPointF(plot.now->to, top);
            lower << QPointF(plot.now->from, bottom) << QPointF(plot.now->to, bottom);
        }
        m_now->replace(now);
        m_now->setName(plot.now ? plot.now->label : QString());
        for (QLegendMarker *marker : c->legend()->markers(m_now))
            marker->setVisible(plot.now.has_value());
        m_nowBand->upperSeries()->replace(upper);
        m_nowBand->lowerSeries()->replace(lower);

        m_note->setText(plot.note);
        m_note->setVisible(!plot.note.isEmpty());
        m_tomorrowNote->setText(plot.tomorrowNote);
        m_tomorrowNote->setVisible(plot.hasData() && !plot.tomorrowNote.isEmpty());
        place();
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        const bool compact = width() < 560 || height() < 160;
        if (compact != m_compact) {
            m_compact = compact;
            setTwoDayTicks(m_x, compact);
        }
        QChartView::resizeEvent(event);
    }

private:
    void add(QAbstractSeries *series, bool inLegend) {
        chart()->addSeries(series);
        series->attachAxis(m_x);
        series->attachAxis(m_y);
        for (QLegendMarker *marker : chart()->legend()->markers(series))
            marker->setVisible(inLegend);
    }

    void addStep() {
        QLineSeries *line = lineSeries(QString(), QPen(kPriceColour, 2));
        add(line, m_steps.isEmpty());
        m_steps << line;
    }

    void addPaidStep() {
        QLineSeries *line = lineSeries(QString(), QPen(kPaidPriceColour, 2, Qt::DashLine));
        add(line, false);
        m_paidSteps << line;
    }

    // The note in the middle of the plot; tomorrow's note in the middle of tomorrow's half.
    void place() {
        const QRectF plot = chart()->plotArea();
        m_note->setPos(plot.center() - m_note->boundingRect().center());
        const QPointF tomorrow(plot.left() + plot.width() * 0.75, plot.center().y());
        m_tomorrowNote->setPos(tomorrow - m_tomorrowNote->boundingRect().center());
    }

    QCategoryAxis *m_x = new QCategoryAxis;
    QValueAxis *m_y = new QValueAxis;
    QAreaSeries *m_nowBand = nullptr;
    QLineSeries *m_midnight = nullptr;
    QLineSeries *m_now = nullptr;
    QList<QLineSeries *> m_steps;
    QList<QLineSeries *> m_paidSteps;
    QGraphicsSimpleTextItem *m_note;
    QGraphicsSimpleTextItem *m_tomorrowNote;
    double m_step = 5;
    bool m_compact = false;
};

const QColor kCo2Colour(0x20, 0x20, 0x20);
// The half hours whose output was thrown away: a light green strip along the top of the plot,
// over the stack, where it hides nothing the reader needs.
const QColor kCurtailedColour(0x66, 0xBB, 0x6A, 170);
constexpr double kCurtailedStrip = 0.06; // of the axis' height

// The day's generation by source as stacked areas per half hour, the CO2 intensity as a line on
// its own axis on the right, and the half hours in which output was thrown away marked.
class MixView final : public QChartView {
public:
    explicit MixView(QWidget *parent)
        : QChartView(new QChart, parent), m_note(new QGraphicsSimpleTextItem(chart())) {
        setObjectName(QStringLiteral("Chart5"));
        setRenderHint(QPainter::Antialiasing);
        QChart *c = chart();
        m_x->setRange(0, 24);
        m_x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        setTicks(false);
        m_y->setLabelFormat(QStringLiteral("%d"));
        m_y->setTitleText(QStringLiteral("万kW"));
        m_co2->setLabelFormat(QStringLiteral("%d"));
        m_co2->setTitleText(QStringLiteral("CO2 (g/kWh)"));
        m_co2->setGridLineVisible(false);
        c->addAxis(m_x, Qt::AlignBottom);
        c->addAxis(m_y, Qt::AlignLeft);
        c->addAxis(m_co2, Qt::AlignRight);
        setUpLowerPlot(c, m_x);
        // Filled squares in the sources' colours: an area's own shape would be an empty box.
        c->legend()->setMarkerShape(QLegend::MarkerShapeRectangle);
        QFont legendFont = c->legend()->font();
        legendFont.setPointSizeF(legendFont.pointSizeF() * 0.85);
        c->legend()->setFont(legendFont);
        m_note->setZValue(10);
        connect(c, &QChart::plotAreaChanged, this, [this](const QRectF &plot) {
            place();
            fitTicks(m_y, m_step, plot.height());
            fitTicks(m_co2, 100, plot.height());
        });
    }

    void draw(const MixPlot &plot) {
        QChart *c = chart();
        // Series are made anew for each drawing: the runs and the sources differ from day to day.
        for (QAbstractSeries *series : c->series()) {
            c->removeSeries(series);
            delete series;
        }
        c->setTitle(plot.title);
        c->legend()->setVisible(plot.hasData());
        const double top = plot.hasData() ? plot.axisMax : 10;
        const double step = plot.hasData() && plot.axisStep > 0 ? plot.axisStep : 5;
        m_y->setRange(0, top);
        m_step = step;
        m_co2->setRange(0, plot.co2AxisMax > 0 ? plot.co2AxisMax : 100);
        m_co2->setVisible(plot.hasData());
        fitTicks(m_y, m_step, c->plotArea().height());
        // Every 100 g/kWh where there is room; the grid is the left axis'.
        fitTicks(m_co2, 100, c->plotArea().height());

        for (const MixBand &band : plot.bands)
            for (qsizetype run = 0; run < band.upper.size(); ++run) {
                auto *area = new QAreaSeries;
                auto *upper = new QLineSeries(area);
                auto *lower = new QLineSeries(area);
                upper->replace(band.upper[run]);
                lower->replace(band.lower.value(run));
                area->setUpperSeries(upper);
                area->setLowerSeries(lower);
                area->setName(band.name);
                area->setColor(band.colour);
                area->setBorderColor(band.colour.darker(115));
                area->setPen(QPen(band.colour.darker(115), 0.5));
                add(area, m_y, run == 0);
            }
        for (qsizetype i = 0; i < plot.curtailed.size(); ++i) {
            const CurtailmentMark &mark = plot.curtailed[i];
            auto *area = new QAreaSeries;
            auto *upper = new QLineSeries(area);
            auto *lower = new QLineSeries(area);
            const double bottom = top * (1 - kCurtailedStrip);
            upper->replace(QList<QPointF>{{mark.from, top}, {mark.to, top}});
            lower->replace(QList<QPointF>{{mark.from, bottom}, {mark.to, bottom}});
            area->setUpperSeries(upper);
            area->setLowerSeries(lower);
            area->setName(QStringLiteral("出力制御"));
            area->setColor(kCurtailedColour);
            area->setPen(Qt::NoPen);
            add(area, m_y, i == 0);
        }
        for (qsizetype run = 0; run < plot.co2.size(); ++run) {
            QLineSeries *line = lineSeries(QStringLiteral("CO2"), QPen(kCo2Colour, 2));
            line->replace(plot.co2[run]);
            add(line, m_co2, run == 0);
        }
        m_note->setText(plot.note);
        m_note->setVisible(!plot.note.isEmpty());
        place();
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        setTicks(width() < 560);
        QChartView::resizeEvent(event);
    }

private:
    void add(QAbstractSeries *series, QValueAxis *y, bool inLegend) {
        chart()->addSeries(series);
        series->attachAxis(m_x);
        series->attachAxis(y);
        // One entry names a source however many runs it has.
        for (QLegendMarker *marker : chart()->legend()->markers(series))
            marker->setVisible(inLegend);
    }

    // Ticks every three hours (every six in a small view).
    void setTicks(bool compact) {
        if (m_compact == compact && !m_x->categoriesLabels().isEmpty())
            return;
        m_compact = compact;
        for (const QString &label : m_x->categoriesLabels())
            m_x->remove(label);
        const int every = compact ? 6 : 3;
        for (int hour = 0; hour <= 24; hour += every)
            m_x->append(QStringLiteral("%1:00").arg(hour), hour);
    }

    void place() {
        const QRectF plot = chart()->plotArea();
        m_note->setPos(plot.center() - m_note->boundingRect().center());
    }

    QCategoryAxis *m_x = new QCategoryAxis;
    QValueAxis *m_y = new QValueAxis;
    QValueAxis *m_co2 = new QValueAxis;
    QGraphicsSimpleTextItem *m_note;
    double m_step = 5;
    bool m_compact = false;
};

// Seven days' hourly actuals on one time axis, each day's peak marked and labelled; the last day
// (today) drawn strongest.
class WeekView final : public QChartView {
public:
    explicit WeekView(QWidget *parent) : QChartView(new QChart, parent) {
        setObjectName(QStringLiteral("Chart3"));
        setRenderHint(QPainter::Antialiasing);
        QChart *c = chart();
        c->legend()->setVisible(false);
        c->setBackgroundRoundness(0);
        c->layout()->setContentsMargins(0, 0, 0, 0);
        c->setMargins(QMargins(6, 2, 10, 2));
        m_x->setRange(0, 168);
        m_x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
        m_y->setLabelFormat(QStringLiteral("%d"));
        m_y->setTitleText(QStringLiteral("万kW"));
        c->addAxis(m_x, Qt::AlignBottom);
        c->addAxis(m_y, Qt::AlignLeft);
        for (int day = 0; day < 7; ++day) {
            // Older days lighter, today the darkest.
            const int shade = 0xB0 - day * 0x14;
            QLineSeries *line = lineSeries(
                QString(), QPen(day == 6 ? QColor(0x1F, 0x5F, 0x9F) : QColor(shade, shade, 0xD0),
                                day == 6 ? 2 : 1.5));
            add(line);
            m_days << line;
        }
        m_peaks = new QScatterSeries;
        m_peaks->setMarkerSize(9);
        m_peaks->setColor(QColor(0xD0, 0x30, 0x30));
        m_peaks->setBorderColor(Qt::white);
        add(m_peaks);
        connect(c, &QChart::plotAreaChanged, this, [this] { placeLabels(); });
    }

    void draw(const WeekChart &week) {
        QChart *c = chart();
        c->setTitle(week.title);
        m_y->setRange(0, week.axisMax);
        m_y->setTickCount(week.axisStep > 0 ? int(week.axisMax / week.axisStep) + 1 : 2);
        for (const QString &label : m_x->categoriesLabels())
            m_x->remove(label);
        for (qsizetype day = 0; day < week.dayLabels.size(); ++day)
            m_x->append(week.dayLabels[day], double(day + 1) * 24);
        for (qsizetype day = 0; day < m_days.size(); ++day)
            m_days[day]->replace(week.days.value(day));
        QList<QPointF> points;
        for (const WeekPeak &peak : week.peaks)
            points << QPointF(peak.x, peak.value);
        m_peaks->replace(points);
        while (m_labels.size() < week.peaks.size())
            m_labels.push_back(std::make_unique<Callout>(chart(), QColor(0xD0, 0x30, 0x30)));
        for (qsizetype i = 0; i < qsizetype(m_labels.size()); ++i) {
            if (i < week.peaks.size())
                // Labels alternate above and below, so that neighbouring days never overlap.
                m_labels[i]->set(week.peaks[i].label, points[i],
                                 Qt::AlignHCenter | (i % 2 ? Qt::AlignBottom : Qt::AlignTop),
                                 {0, i % 2 ? 8.0 : -8.0});
            else
                m_labels[i]->set(QString(), {}, {}, {});
        }
        placeLabels();
    }

private:
    void add(QAbstractSeries *series) {
        chart()->addSeries(series);
        series->attachAxis(m_x);
        series->attachAxis(m_y);
    }

    // Each day's label beside its peak, clear of the labels placed before it.
    void placeLabels() {
        QList<QRectF> taken;
        for (const auto &label : m_labels)
            if (const QRectF box = label->place(chart(), m_peaks, taken); !box.isEmpty())
                taken << box;
    }

    QCategoryAxis *m_x = new QCategoryAxis;
    QValueAxis *m_y = new QValueAxis;
    QList<QLineSeries *> m_days;
    QScatterSeries *m_peaks = nullptr;
    std::vector<std::unique_ptr<Callout>> m_labels;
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

    QWidget *createReserveView(QWidget *parent) override { return new ReserveView(parent); }

    void drawReserve(QWidget *view, const ReservePlot &plot) override {
        if (auto *reserveView = dynamic_cast<ReserveView *>(view))
            reserveView->draw(plot);
    }

    QWidget *createWeekView(QWidget *parent) override { return new WeekView(parent); }

    void drawWeek(QWidget *view, const WeekChart &week) override {
        if (auto *weekView = dynamic_cast<WeekView *>(view))
            weekView->draw(week);
    }

    QWidget *createPriceView(QWidget *parent) override { return new PriceView(parent); }

    void drawPrices(QWidget *view, const PricePlot &plot) override {
        if (auto *priceView = dynamic_cast<PriceView *>(view))
            priceView->draw(plot);
    }

    QWidget *createMixView(QWidget *parent) override { return new MixView(parent); }

    void drawMix(QWidget *view, const MixPlot &plot) override {
        if (auto *mixView = dynamic_cast<MixView *>(view))
            mixView->draw(plot);
    }
};

} // namespace kapparo

#include "DemandChartView.moc"
