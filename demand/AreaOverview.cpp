/*
 * Builds the rows and the heading line of the all-area overview table from each area's demand
 * reading, the wide-area reserve table and the market prices. overviewRow fills every cell's text
 * and level, then folds those levels into the row's worst level, its lowest reserve margin over
 * today and tomorrow, and the horizon that is worst. tightestRow and tightestText only compare
 * finished rows, so they depend on the level, lowestReserve, worstHorizon and failed fields that
 * overviewRow sets. areasReservePlot reuses each area's own reserve plot to draw one line per
 * distinct reserve area name. Throughout, a larger Severity value counts as worse.
 */
#include "demand/AreaOverview.h"

#include "demand/SolarShare.h"
#include "demand/UsageEvaluation.h"

#include <algorithm>
#include <cmath>

namespace kapparo {

namespace {

QString bracketed(const QString &band) {
    // An empty band adds no brackets, so the cell reads 「86%」 rather than 「86%（）」.
    return band.isEmpty() ? QString() : u'（' + band + u'）';
}

// A margin of 7.8 with band 「16:30〜17:00」 gives 「7.80%（16:30〜17:00）」.
QString marginCellText(double margin, const QString &band) {
    return QString::number(margin, 'f', 2) + u'%' + bracketed(band);
}

// A forecast that belongs to another day wins over any figure, so the cell never shows that day's
// peak as today's. The peak is rounded to a whole percent: 88.6 gives 「89%」.
OverviewCell peakCell(const HorizonReading &reading, QDate otherDay) {
    if (otherDay.isValid())
        return {otherDayText(otherDay), std::nullopt};
    if (!reading.usage)
        return {kOverviewUnpublished, std::nullopt};
    const double usage = *reading.usage;
    return {QString::number(std::lround(usage)) + u'%' + bracketed(reading.usageBand),
            usageSeverity(usage)};
}

// No reserve for the area at all reads as unavailable. A known area with no value at this horizon
// shows a dash instead.
OverviewCell reserveCell(const std::optional<AreaReserve> &reserve, const HorizonReading &reading) {
    if (!reserve)
        return {kOverviewUnavailable, std::nullopt};
    if (!reading.reserve)
        return {QStringLiteral("―"), std::nullopt}; // the day's half hours have ended or are blank
    return {marginCellText(*reading.reserve, reading.reserveBand),
            reserveSeverity(*reading.reserve)};
}

// Takes the worse of the usage and reserve severities; a horizon with neither gives no level.
std::optional<Severity> horizonLevel(const HorizonReading &reading) {
    std::optional<Severity> level;
    if (reading.usage)
        level = usageSeverity(*reading.usage);
    if (reading.reserve) {
        const Severity reserve = reserveSeverity(*reading.reserve);
        // On a tie the reserve's severity is taken, which is the same level.
        level = level && int(*level) > int(reserve) ? *level : reserve;
    }
    return level;
}

// An area with no market price name gets 「なし」 in both cells. Prices that are missing for today's
// date or for this area read as waiting while a price download runs, and as unavailable otherwise.
// Empty cell text from the price helpers falls back to a dash or to unpublished.
void fillPrices(OverviewRow &row, const QString &areaKey, const OverviewPrices &known,
                const QDateTime &japanNow) {
    const QString area = priceAreaName(areaKey);
    if (area.isEmpty()) {
        row.price = row.cheapestTomorrow = QStringLiteral("なし");
        return;
    }
    const std::optional<MarketPrices> current = pricesOfDay(known.prices, japanNow.date());
    if (!current || !current->todayPrices.contains(area)) {
        row.price = row.cheapestTomorrow = known.awaited ? kOverviewWaiting : kOverviewUnavailable;
        return;
    }
    row.price = currentPriceCell(current, areaKey, japanNow);
    if (row.price.isEmpty())
        row.price = QStringLiteral("―");
    row.cheapestTomorrow = cheapestBandCell(current, areaKey);
    if (row.cheapestTomorrow.isEmpty())
        row.cheapestTomorrow = kOverviewUnpublished;
}

// Only a strictly higher cell level raises the row's level; a cell without a level never lowers or
// clears it.
void takeLevel(OverviewRow &row, const OverviewCell &cell) {
    if (cell.level && (!row.level || int(*cell.level) > int(*row.level)))
        row.level = cell.level;
}

} // namespace

// The input order is kept, and only legacy areas are dropped.
AreaTable overviewAreas(const AreaTable &table) {
    AreaTable areas;
    for (const Area &area : table)
        if (!area.isLegacy())
            areas << area;
    return areas;
}

OverviewRow overviewRow(const Area &area, const std::optional<DemandReading> &reading,
                        const std::optional<ReserveTable> &reserve, const OverviewPrices &prices,
                        const QString &mode, const QDateTime &japanNow) {
    OverviewRow row;
    row.key = area.key;
    row.label = area.label;
    // The reserve table is looked up by the area's short name. A failed download or an unlisted
    // area leaves margins empty, and that alone marks the row failed further down.
    const QString reserveArea = areaShortName(area.key);
    const std::optional<AreaReserve> margins =
        reserve ? areaReserve(*reserve, reserveArea, japanNow.date()) : std::nullopt;

    // A reading that is present but of another kind counts as a failure, unlike a missing reading,
    // which is still awaited.
    const bool read = reading && reading->kind == DemandReading::Kind::Read;
    std::optional<double> shown;
    QString shownBand;
    if (read) {
        const DemandParse &parse = reading->parse;
        if (parse.stampDate)
            row.stamp = (*parse.stampDate + u' ' + parse.stampTime.value_or(QString())).trimmed();
        // A capacity the file lacks is passed as 0.
        if (showsRow(parse)) {
            const UsageView view = evaluateUsage(mode, parse.rowDemand, parse.rowTime,
                                                 parse.rowDateTime, parse.capacity.value_or(0), 0);
            shown = view.wariai;
            shownBand = usageTimeText(mode, parse.rowTime, parse.rowDateTime);
        }
        row.note = companyMessage(parse, japanNow);
        row.sun = solarShareCell(latestSolarShare(parse));
    }
    fillPrices(row, area.key, prices, japanNow);
    // Only a read file has an outlook; every other case uses an empty one.
    const DemandOutlook outlook = read ? outlookOfDay(*reading, japanNow.date()) : DemandOutlook{};
    // Elements 1 and 2 feed the today and tomorrow cells below.
    const std::array<HorizonReading, 3> horizons =
        horizonReadings(shown, shownBand, outlook, margins, reserveArea, japanNow);

    // Four cases: no answer yet, a failed file, a file with no published row, or a figure. A
    // failed file also overwrites any note.
    if (!reading) {
        row.figure.text = kOverviewWaiting;
    } else if (!read) {
        row.figure.text = kOverviewUnavailable;
        row.note = kOverviewUnavailable;
    } else if (!shown) {
        row.figure.text = kOverviewUnpublished;
        // A company or stale note already set is kept in place of the unpublished text.
        if (row.note.isEmpty())
            row.note = kOverviewUnpublished;
    } else {
        row.figure = {formatPercent(*shown) + u'%' + bracketed(shownBand), usageSeverity(*shown)};
    }
    // An unread file gets dashes in the peak cells, but its reserve cells still come from the
    // margins.
    if (read) {
        row.today = peakCell(horizons[1], outlook.otherDay);
        row.tomorrow = peakCell(horizons[2], outlook.otherDay);
    } else {
        row.today.text = row.tomorrow.text = QStringLiteral("―");
    }
    row.reserveToday = reserveCell(margins, horizons[1]);
    row.reserveTomorrow = reserveCell(margins, horizons[2]);

    // row.level is the worst of these five cells. The co2 cell is not set here and does not count.
    for (const OverviewCell *cell :
         {&row.figure, &row.today, &row.tomorrow, &row.reserveToday, &row.reserveTomorrow})
        takeLevel(row, *cell);
    // Only today and tomorrow count: margins of 7.80 and 4.20 give a lowestReserve of 4.20.
    for (int h = 1; h < 3; ++h)
        if (const auto &margin = horizons[std::size_t(h)].reserve)
            row.lowestReserve = row.lowestReserve ? std::min(*row.lowestReserve, *margin) : *margin;
    // The worst horizon among the values the row shows.
    std::optional<Severity> worst;
    // The comparison is strict, so the first horizon wins a tie. Later horizons drop their usage
    // when the peak cells show no forecast (unread file, or another day), which keeps the heading
    // in line with the cells.
    for (int h = 0; h < 3; ++h) {
        HorizonReading shownReading = horizons[std::size_t(h)];
        if (h > 0 && (!read || outlook.otherDay.isValid()))
            shownReading.usage.reset();
        const std::optional<Severity> level = horizonLevel(shownReading);
        if (level && (!worst || int(*level) > int(*worst))) {
            worst = level;
            row.worstHorizon = Horizon(h);
            row.worstReading = shownReading;
        }
    }
    // A failed row can still have a level from its reserve cells.
    row.failed = (reading && !read) || !margins;
    return row;
}

// The level is kept so the dash is still coloured, and the long text moves to the tooltip.
OverviewCell overviewTableCell(const OverviewCell &cell) {
    if (cell.text == kOverviewUnavailable || cell.text == kOverviewUnpublished)
        return {kOverviewNoFigure, cell.level, cell.text};
    return cell;
}

// Curtailment colours the cell Stable and goes on its own line under any CO2 figure. Without
// curtailment the cell has no level.
OverviewCell overviewCo2Cell(const std::optional<GenerationMix> &mix, const QDateTime &japanNow) {
    const QString co2 = co2Cell(mix, japanNow);
    const QString curtailment = curtailmentCell(mix, japanNow);
    if (curtailment.isEmpty())
        return {co2, std::nullopt};
    return {co2.isEmpty() ? curtailment : co2 + u'\n' + curtailment, Severity::Stable};
}

// The first row with a level starts the search. A later row replaces it only with a higher level
// or, at an equal level, with a lower known margin, so a full tie keeps the earlier, more northern
// row.
std::optional<int> tightestRow(const QList<OverviewRow> &rows) {
    std::optional<int> tightest;
    for (int i = 0; i < rows.size(); ++i) {
        const OverviewRow &row = rows[i];
        if (!row.level)
            continue;
        if (!tightest) {
            tightest = i;
            continue;
        }
        const OverviewRow &best = rows[*tightest];
        if (int(*row.level) != int(*best.level)) {
            if (int(*row.level) > int(*best.level))
                tightest = i;
            continue;
        }
        // A known margin beats none; a lower one beats a higher one.
        if (row.lowestReserve && (!best.lowestReserve || *row.lowestReserve < *best.lowestReserve))
            tightest = i;
    }
    return tightest;
}

QString tightestText(const QList<OverviewRow> &rows) {
    const std::optional<int> tightest = tightestRow(rows);
    // A row is named only at Tight or worse and only when a worst horizon was recorded.
    if (tightest && int(*rows[*tightest].level) >= int(Severity::Tight) &&
        rows[*tightest].worstHorizon) {
        const OverviewRow &row = rows[*tightest];
        const HorizonReading &reading = row.worstReading;
        const Horizon horizon = *row.worstHorizon;
        const std::optional<Severity> usage =
            reading.usage ? std::optional(usageSeverity(*reading.usage)) : std::nullopt;
        const std::optional<Severity> reserve =
            reading.reserve ? std::optional(reserveSeverity(*reading.reserve)) : std::nullopt;
        // The official reserve level names a tie, as the alerts do.
        const bool byReserve = reserve && int(*reserve) >= int(Severity::Tight) &&
                               int(*reserve) >= int(usage.value_or(Severity::Stable));
        // Usage levels fall back to Stable when the reading has no usage figure.
        QStringList parts{horizonText(horizon) + u' ' +
                          (byReserve ? reserveLevelText(*reserve)
                                     : usageLevelText(usage.value_or(Severity::Stable)))};
        // The current figure keeps formatPercent's precision; forecasts are rounded to whole
        // percent, as in the peak cells.
        if (reading.usage)
            parts << QStringLiteral("使用率 ") +
                         (horizon == Horizon::Now ? formatPercent(*reading.usage)
                                                  : QString::number(std::lround(*reading.usage))) +
                         u'%';
        if (reading.reserve)
            parts << QStringLiteral("広域予備率 ") + QString::number(*reading.reserve, 'f', 2) +
                         u'%';
        return QStringLiteral("最も厳しいエリア：") + row.label + u'（' + parts.join(u'・') + u'）';
    }
    // Any failed row returns at once, so a failure outranks a row still awaited. A waiting row or
    // an empty list then gives "", and otherwise any level other than Stable gives 「厳しいエリアはありません」.
    bool awaited = false;
    bool somewhatTight = false;
    for (const OverviewRow &row : rows) {
        if (row.failed)
            return QStringLiteral("取得できないエリアがあります");
        awaited = awaited || row.figure.text == kOverviewWaiting;
        somewhatTight = somewhatTight || (row.level && *row.level != Severity::Stable);
    }
    if (awaited || rows.isEmpty())
        return {};
    return somewhatTight ? QStringLiteral("厳しいエリアはありません")
                         : QStringLiteral("全エリア安定的");
}

ReservePlot areasReservePlot(const std::optional<ReserveTable> &reserve, const AreaTable &areas,
                             const QDateTime &japanNow) {
    ReservePlot plot;
    plot.title = QStringLiteral("広域予備率（全エリア）");
    double largest = 0;
    QStringList seen;
    for (const Area &area : overviewAreas(areas)) {
        const QString name = areaShortName(area.key);
        // Areas sharing a short name draw one line, from the first of them. No reserve at all
        // skips every area and ends in the note.
        if (name.isEmpty() || seen.contains(name) || !reserve)
            continue;
        seen << name;
        const std::optional<AreaReserve> margins = areaReserve(*reserve, name, japanNow.date());
        if (!margins)
            continue;
        // The area's own plot gives its points; the overview draws them one line each.
        const ReservePlot own = reservePlot(margins, name, japanNow);
        if (!own.hasData())
            continue;
        plot.areas << ReserveLine{name, own.points};
        for (const QPointF &point : own.points)
            largest = std::max(largest, point.y());
        // Every area's plot is built from the same japanNow, so the last area's marker stands for
        // all of them.
        plot.now = own.now;
    }
    if (plot.areas.isEmpty()) {
        plot.note = QStringLiteral("広域予備率を取得できません");
        return plot;
    }
    plot.levels = {{5, QStringLiteral("注意報の水準")}, {3, QStringLiteral("警報の水準")}};
    // The axis ends one step of 5 above the largest margin and is never below 10: a largest of
    // 12.3 gives 15, and 3.0 gives 10.
    plot.axisMax = std::max(10.0, (std::floor(largest / 5) + 1) * 5);
    return plot;
}

} // namespace kapparo
