#pragma once

#include "generation/GenerationMix.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

namespace kapparo {

// One source's band of the stacked mix: its output on top of the sources under it.
struct MixBand {
    MixSource source;
    QString name;  // "石炭"
    QColor colour; // as readers of energy charts expect it (coal dark, solar yellow, …)
    // x: hours from 0:00 of the day (each half hour's start and end, so a half hour is a flat
    // step), y: 万kW; lower: the top of the bands under it at the same x. Runs of published half
    // hours; a half hour not published is a gap.
    QList<QList<QPointF>> upper;
    QList<QList<QPointF>> lower;
};

// A half hour whose solar or wind output was thrown away by order.
struct CurtailmentMark {
    double from = 0; // hours from 0:00 of the day
    double to = 0;
    int tenThousandKw = 0; // solar and wind together
};

// The day's generation by source, stacked per half hour, with the CO2 intensity on an axis of
// its own and the curtailed half hours marked.
struct MixPlot {
    bool shown = false;   // the area has a results file; otherwise there is no plot at all
    QString title;        // "発電の内訳（九州・4月2日）"
    QList<MixBand> bands; // bottom to top, sources with no output that day left out
    // x: the middle of each published half hour (hours from 0:00), y: g/kWh; runs as the bands.
    QList<QList<QPointF>> co2;
    QList<CurtailmentMark> curtailed;
    double axisMax = 0; // 万kW, whole steps above the stack's highest half hour
    double axisStep = 0;
    double co2AxisMax = 0; // g/kWh, whole hundreds above the highest intensity
    QString note;          // instead of the plot when the day has no published half hour

    bool hasData() const { return !bands.isEmpty(); }
};

// The plot of an area's day. area is the area's short name ("九州"), "" where the mode draws no
// mix (the 2011 mode); mix the day's half hours when known (known with none published: the day's
// first half hour is not out yet).
MixPlot mixPlot(const QString &area, QDate day, const std::optional<DayMix> &mix);

} // namespace kapparo
