#include "generation/MixPlot.h"

#include <algorithm>
#include <cmath>

namespace kapparo {

namespace {

// Bottom to top: the steady sources first, the weather's last, as energy charts stack them.
constexpr MixSource kStackOrder[] = {
    MixSource::Nuclear, MixSource::Geothermal, MixSource::Hydro, MixSource::Biomass,
    MixSource::Coal,    MixSource::Lng,        MixSource::Oil,   MixSource::OtherThermal,
    MixSource::Other,   MixSource::Wind,       MixSource::Solar,
};

QColor bandColour(MixSource source) {
    switch (source) {
    case MixSource::Nuclear:
        return QColor(0x8E, 0x5E, 0xA2); // violet
    case MixSource::Coal:
        return QColor(0x4A, 0x4A, 0x4A); // near black
    case MixSource::Lng:
        return QColor(0xF2, 0x8E, 0x2B); // gas orange
    case MixSource::Oil:
        return QColor(0x9C, 0x3D, 0x2E); // dark red
    case MixSource::OtherThermal:
        return QColor(0xB0, 0x7A, 0x5A); // brown
    case MixSource::Hydro:
        return QColor(0x2F, 0x6E, 0xBA); // blue
    case MixSource::Geothermal:
        return QColor(0xC4, 0x4E, 0x52); // red earth
    case MixSource::Biomass:
        return QColor(0x3E, 0x8E, 0x41); // green
    case MixSource::Solar:
        return QColor(0xF7, 0xD0, 0x3C); // sun yellow
    case MixSource::Wind:
        return QColor(0x7F, 0xC8, 0xE0); // light blue
    case MixSource::Other:
        return QColor(0xA6, 0xA6, 0xA6); // grey
    }
    return Qt::gray;
}

// 1, 2 or 5 times a power of ten, so that five to eight steps reach the largest value.
double niceStep(double largest) {
    for (double power = 1; power < 1e9; power *= 10)
        for (const double factor : {1.0, 2.0, 5.0})
            if (largest / (factor * power) <= 8)
                return factor * power;
    return 1e9;
}

} // namespace

MixPlot mixPlot(const QString &area, QDate day, const std::optional<DayMix> &mix) {
    MixPlot plot;
    if (area.isEmpty())
        return plot;
    plot.shown = true;
    plot.title =
        QStringLiteral("発電の内訳（%1・%2月%3日）").arg(area).arg(day.month()).arg(day.day());
    if (!mix) {
        plot.note = QStringLiteral("発電の内訳：取得できません");
        return plot;
    }
    // 万kW per source and half hour; the running top of the stack per half hour.
    std::array<double, 48> top{};
    double highest = 0, highestCo2 = 0;
    for (const MixSource source : kStackOrder) {
        MixBand band{source, mixSourceName(source), bandColour(source), {}, {}};
        bool any = false, inRun = false;
        for (int i = 0; i < 48; ++i) {
            const HalfHourMix &half = (*mix)[std::size_t(i)];
            if (!half.published) {
                inRun = false;
                continue;
            }
            if (!inRun) {
                band.upper.append(QList<QPointF>());
                band.lower.append(QList<QPointF>());
                inRun = true;
            }
            const double output = half.output(source) / 10.0;
            any = any || output > 0;
            const double from = i / 2.0, to = (i + 1) / 2.0;
            const double below = top[std::size_t(i)], above = below + output;
            band.lower.last() << QPointF(from, below) << QPointF(to, below);
            band.upper.last() << QPointF(from, above) << QPointF(to, above);
            top[std::size_t(i)] = above;
            highest = std::max(highest, above);
        }
        if (any)
            plot.bands.append(band);
    }
    bool inRun = false;
    for (int i = 0; i < 48; ++i) {
        const HalfHourMix &half = (*mix)[std::size_t(i)];
        const std::optional<double> co2 = half.published ? co2Intensity(half) : std::nullopt;
        if (!co2) {
            inRun = false;
            continue;
        }
        if (!inRun)
            plot.co2.append(QList<QPointF>());
        inRun = true;
        plot.co2.last() << QPointF(i / 2.0 + 0.25, *co2);
        highestCo2 = std::max(highestCo2, *co2);
        if (half.published && hasCurtailment(half))
            plot.curtailed.append({i / 2.0, (i + 1) / 2.0,
                                   tenThousandKw(half.solarCurtailedMw + half.windCurtailedMw)});
    }
    // The file was read, but the day's first half hour is not in it yet (just after midnight,
    // or a new month's file before its first row).
    if (!plot.hasData()) {
        plot.note = std::none_of(mix->cbegin(), mix->cend(),
                                 [](const HalfHourMix &half) { return half.published; })
                        ? QStringLiteral("発電の内訳：今日の分はまだ発表されていません")
                        : QStringLiteral("発電の内訳：取得できません");
        return plot;
    }
    plot.axisStep = niceStep(highest);
    plot.axisMax = std::max(1.0, std::ceil(highest / plot.axisStep)) * plot.axisStep;
    plot.co2AxisMax = std::max(100.0, std::ceil(highestCo2 / 100.0) * 100.0);
    return plot;
}

} // namespace kapparo
