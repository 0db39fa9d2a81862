/*
 * Checks how demand files, reserve margins, market prices and the generation mix become plots, and
 * how the chart window draws them. The first tests feed parsed fixture text or hand-built values
 * to demandChart, chartToolTip, reservePlot, pricePlot, mixPlot and chartWindowSize, and compare
 * the returned values field by field. The later tests run Window1 and WindowChart against a
 * LocalServer and a TestEnvironment with a fixed clock. They read the drawn series, legend texts
 * and labels back out of each QtCharts scene through the helpers in the anonymous namespace. Data
 * moves from parseAnyDemand through a DemandChartSource into demandChart, whose DemandChart the
 * window hands to its views Chart1 to Chart5; geometry is read only after the window is exposed
 * and pending events have been processed.
 */
#include "core/Areas.h"
#include "core/OwnSettings.h"
#include "core/Text.h"
#include "core/WebRetrieval.h"
#include "demand/DemandChart.h"
#include "demand/DemandParser.h"
#include "demand/TodayDemandParser.h"
#include "demand/UsageEvaluation.h"
#include "generation/MixPlot.h"
#include "history/HistoryStore.h"
#include "market/MarketPrice.h"
#include "market/PricePlan.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LocalServer.h"
#include "tests/support/SampleDemand.h"
#include "tests/support/TestSeams.h"
#include "tests/support/TopLevels.h"
#include "ui/ChartView.h"
#include "ui/MenuBar1.h"
#include "ui/Widgets.h"
#include "ui/Window1.h"
#include "ui/WindowChart.h"

#include <QAction>
#include <QApplication>
#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QFileDialog>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <QToolTip>
#include <QValueAxis>

using namespace kapparo;
using kapparo::test::realFile;
using test::topLevels;

// Registered so that QTest::addColumn and QFETCH can carry these values in data rows.
Q_DECLARE_METATYPE(kapparo::DemandChartSource)
Q_DECLARE_METATYPE(kapparo::DemandOutlook)
Q_DECLARE_METATYPE(std::optional<kapparo::AreaReserve>)
Q_DECLARE_METATYPE(std::optional<kapparo::HalfHourPrices>)
Q_DECLARE_METATYPE(kapparo::PricePlan)

namespace {

// The plan of the examples: market-linked, 6.9 % loss, no adder, 10 % tax, 15.28 円 of other
// charges and 4.18 円 of surcharge.
PricePlan marketPlan() {
    // Every field not set here keeps its default. With this plan, planPriceBesideTheArea expects
    // an area price of 21.00 to give 44.27 and one of 50.00 to give 78.53.
    PricePlan plan;
    plan.kind = PricePlan::Kind::Market;
    plan.lossPercent = 6.9;
    plan.taxPercent = 10;
    plan.otherYen = 15.28;
    plan.surchargeYen = 4.18;
    return plan;
}

// The 2011 layout's file path. Running serves the sample feed on it, and the refresh-failure and
// margins tests reuse it.
const QString kDemandPath = QStringLiteral("/forecast/html/images/juyo-j.csv");

// What the main window keeps after a good refresh: the file read by the reader it asks for, and
// the capacity its percentage was taken over (the file's, or the one an earlier file left).
DemandChartSource sourceOf(const QString &text, const QString &mode, qint32 earlierCapacity = 0) {
    // The third argument is true throughout this file. The capacity falls back to earlierCapacity
    // when the file gives none: the all-unpublished row of dayWithoutFigures has no supply line
    // and passes 4000, which then shows as the peak.
    const DemandParse parse = parseAnyDemand(text, mode, true);
    return {parse, mode, parse.capacity.value_or(earlierCapacity)};
}

// The colours of the columns, one letter per band: B blue, V violet, P pink-red, R red.
QString bandLetters(const QList<ChartColumn> &columns) {
    QString letters;
    for (const ChartColumn &column : columns)
        letters += column.colour == QColor(0x1200FF)   ? u'B'
                   : column.colour == QColor(0x9C00FF) ? u'V'
                   : column.colour == QColor(0xFF006C) ? u'P'
                   : column.colour == QColor(0xFF0000) ? u'R'
                                                       : u'?';
    return letters;
}

// Points drawn per legend name: the five-minute line, the forecast line, and the columns (four
// points per column, over every band's area).
QMap<QString, int> drawnPoints(WindowChart *window) {
    QMap<QString, int> points;
    auto *view = qobject_cast<QChartView *>(window->Chart1);
    if (!view)
        return points;
    for (QAbstractSeries *series : view->chart()->series()) {
        if (auto *area = qobject_cast<QAreaSeries *>(series))
            points[series->name()] += int(area->upperSeries()->count());
        else if (auto *line = qobject_cast<QLineSeries *>(series))
            points[series->name()] += int(line->count());
    }
    return points;
}

// The points of every filled area with that legend name.
QList<QPointF> areaPoints(QWidget *view, const QString &name) {
    QList<QPointF> points;
    for (QAbstractSeries *series : qobject_cast<QChartView *>(view)->chart()->series())
        if (auto *area = qobject_cast<QAreaSeries *>(series); area && area->name() == name)
            points << area->upperSeries()->points();
    return points;
}

// Hidden markers are skipped, so only series shown in the legend count, in the legend's marker
// order.
QStringList legendNames(WindowChart *window) {
    QStringList names;
    auto *view = qobject_cast<QChartView *>(window->Chart1);
    for (QLegendMarker *marker : view->chart()->legend()->markers())
        if (marker->isVisible())
            names << marker->label();
    return names;
}

// The visible texts of the legend of a chart view, left to right, with their places in the scene.
QList<QPair<QString, QRectF>> legendItems(QWidget *view) {
    QList<QPair<QString, QRectF>> items;
    auto *chartView = qobject_cast<QChartView *>(view);
    QList<QGraphicsItem *> pending = chartView->chart()->legend()->childItems();
    while (!pending.isEmpty()) {
        QGraphicsItem *item = pending.takeFirst();
        pending << item->childItems();
        if (auto *text = dynamic_cast<QGraphicsTextItem *>(item); text && text->isVisible())
            items.append({text->toPlainText(), text->sceneBoundingRect()});
    }
    std::sort(items.begin(), items.end(),
              [](const auto &a, const auto &b) { return a.second.left() < b.second.left(); });
    return items;
}

// The chart's title as drawn (cut with an ellipsis where it has no room); "" when none is shown.
QString drawnTitle(QWidget *view) {
    QChart *chart = qobject_cast<QChartView *>(view)->chart();
    for (QGraphicsItem *item : chart->childItems())
        if (auto *text = dynamic_cast<QGraphicsTextItem *>(item); text && text->isVisible())
            return text->toPlainText();
    return {};
}

// The light box of a label drawn over a chart view, in scene coordinates; empty when no label
// with that text is shown.
QRectF labelBox(QWidget *view, const QString &text) {
    auto *chartView = qobject_cast<QChartView *>(view);
    for (QGraphicsItem *item : chartView->scene()->items())
        if (auto *label = dynamic_cast<QGraphicsSimpleTextItem *>(item);
            label && label->isVisible() && label->text() == text)
            return label->parentItem() ? label->parentItem()->sceneBoundingRect()
                                       : label->sceneBoundingRect();
    return {};
}

// The segments of every line with that legend name, in scene coordinates.
QList<QLineF> drawnSegments(QWidget *view, const QString &name) {
    auto *chartView = qobject_cast<QChartView *>(view);
    QList<QLineF> segments;
    for (QAbstractSeries *series : chartView->chart()->series())
        if (auto *line = qobject_cast<QLineSeries *>(series); line && series->name() == name)
            for (qsizetype i = 1; i < line->count(); ++i)
                segments << QLineF(chartView->chart()->mapToPosition(line->at(i - 1), series),
                                   chartView->chart()->mapToPosition(line->at(i), series));
    return segments;
}

// A segment crosses when either end lies inside the box, or when it meets one of the four edges
// within both lengths, which catches a segment passing straight through.
bool crosses(const QRectF &box, const QLineF &segment) {
    if (box.contains(segment.p1()) || box.contains(segment.p2()))
        return true;
    const QLineF edges[] = {{box.topLeft(), box.topRight()},
                            {box.topRight(), box.bottomRight()},
                            {box.bottomRight(), box.bottomLeft()},
                            {box.bottomLeft(), box.topLeft()}};
    return std::any_of(std::begin(edges), std::end(edges), [&](const QLineF &edge) {
        return segment.intersects(edge, nullptr) == QLineF::BoundedIntersection;
    });
}

// Only today's usage-peak fields are set; the rest of the outlook stays default.
DemandOutlook outlookWithUsagePeak(std::optional<int> usage, const QString &band,
                                   std::optional<qint32> expected) {
    DemandOutlook outlook;
    outlook.today.usagePeak.usagePercent = usage;
    outlook.today.usagePeak.band = band;
    outlook.today.usagePeak.expected = expected;
    return outlook;
}

// Japan's zone, for test clocks and expected instants.
const QTimeZone kJapan("Asia/Tokyo");

// A short day of Tohoku's file: wind beside the sun, fields left empty, the row of 11:40 missing.
const QString kTohokuGaps =
    QStringLiteral("2026/2/5 11:50 UPDATE\r\n\r\n"
                   "DATE,TIME,当日実績(万kW),予測値(万kW),使用率(%),供給力(万kW)\r\n"
                   "2026/2/5,0:00,1000,990,90,1100\r\n\r\n"
                   "DATE,TIME,当日実績(5分間隔値)(万kW),太陽光発電実績(5分間隔値)(万kW),"
                   "風力発電実績(5分間隔値)(万kW)\r\n"
                   "2026/2/5,11:20,1000,290,50\r\n2026/2/5,11:25,1000,,59\r\n"
                   "2026/2/5,11:30,800,250,60\r\n2026/2/5,11:35,810,255,\r\n"
                   "2026/2/5,11:45,820,200,0\r\n2026/2/5,11:50,,,\r\n");

// The user's Pictures folder, as the desktop's folder list names it, for the life of the object.
struct PicturesFolder {
    // Writes a user-dirs.dirs that names path as the Pictures folder into a temporary config
    // folder, and points XDG_CONFIG_HOME there, so QStandardPaths reports path for
    // PicturesLocation. The folder itself is created only when exists is true.
    explicit PicturesFolder(bool exists) : path(config.filePath(QStringLiteral("Bilder"))) {
        if (exists)
            QDir().mkpath(path);
        QFile dirs(config.filePath(QStringLiteral("user-dirs.dirs")));
        if (dirs.open(QIODevice::WriteOnly))
            dirs.write("XDG_PICTURES_DIR=\"" + path.toUtf8() + "\"\n");
        dirs.close();
        // Saved before the change, so the destructor can put the previous value back.
        saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }
    ~PicturesFolder() { qputenv("XDG_CONFIG_HOME", saved); }
    // Declared before path, so it is constructed first; path's initialiser reads it.
    QTemporaryDir config;
    QString path;
    QByteArray saved;
};

// A local server and a test environment wired together: the forecast endpoint points at the
// server, and downloads give up after one second.
struct Running {
    Running() {
        env.services.endpoints.forecastBase = server.baseUrl();
        env.services.downloadDeadlineMs = 1000;
    }
    // The sample feed's file as it reads at a time of the test's day.
    void serveDayAt(QTime time) {
        env.clock.at = QDateTime(QDate(2011, 7, 15), time);
        server.serve(kDemandPath, test::sampleDemandFile(env.clock.at));
    }
    // Passes an empty preference text, shows the window and calls StartABC. The tests read the
    // chart right after showChart, so the first download has been read by then.
    std::unique_ptr<Window1> start() {
        auto window = std::make_unique<Window1>(env.services, QString());
        window->show();
        window->StartABC();
        return window;
    }
    // Declared before env, so it is built first and destroyed last.
    test::LocalServer server;
    test::TestEnvironment env;
};

// The time axis' labels under a plot, left to right, with their places in the view.
QList<QPair<QString, QRectF>> timeLabels(QWidget *view) {
    auto *chartView = qobject_cast<QChartView *>(view);
    const qreal below = chartView->chart()->plotArea().bottom();
    QList<QPair<QString, QRectF>> labels;
    for (QGraphicsItem *item : chartView->scene()->items())
        if (auto *text = dynamic_cast<QGraphicsTextItem *>(item);
            text && text->isVisible() && text->sceneBoundingRect().top() >= below)
            labels.append({text->toPlainText(), text->sceneBoundingRect()});
    std::sort(labels.begin(), labels.end(),
              [](const auto &a, const auto &b) { return a.second.left() < b.second.left(); });
    return labels;
}

// A recorded day of Tokyo: 3000万kW every hour but its peak at 17:00; each hour's supply
// recorded, or only the day's peak supply (as the 2011 file gives it).
HistoryDay recordedDay(QDate date, double peak, bool hourlySupply) {
    // demand starts as an empty DayDemand, so the writes through demand-> below always have a
    // value to write into.
    HistoryDay day{QStringLiteral("tokyo"), date, DayDemand{}, std::nullopt, std::nullopt};
    for (HourRecord &hour : day.demand->hours)
        hour = {3000, 3100, hourlySupply ? std::optional(5200.0) : std::nullopt};
    day.demand->hours[17].actual = peak;
    if (!hourlySupply)
        day.demand->peakSupply = 4839;
    // The stamp is the day at 23:55, in the file's own date format.
    day.demand->stamp = date.toString(QStringLiteral("yyyy/M/d 23:55"));
    return day;
}

// Kyushu's 2026-04-02 as its results file has it: sun thrown away from 9:30 to 16:00.
DayMix kyushuMix() {
    const std::optional<GenerationMix> mix = readGenerationMix(
        test::fixtureBytes(QStringLiteral("kyushu_eria_jukyu_202604_09_first100.csv")),
        QDate(2026, 4, 2));
    if (!mix)
        qFatal("the Kyushu results file is not read");
    return mix->todayMix;
}

// The lines and areas of a view by legend name (an area by its upper edge), runs in order.
QMap<QString, QList<QPointF>> seriesPoints(QWidget *view) {
    QMap<QString, QList<QPointF>> points;
    for (QAbstractSeries *series : qobject_cast<QChartView *>(view)->chart()->series()) {
        if (auto *area = qobject_cast<QAreaSeries *>(series))
            points[series->name()] << area->upperSeries()->points();
        else if (auto *line = qobject_cast<QLineSeries *>(series))
            points[series->name()] << line->points();
    }
    return points;
}

// The same filter as legendNames, for any chart view widget.
QStringList visibleLegend(QWidget *view) {
    QStringList names;
    for (QLegendMarker *marker : qobject_cast<QChartView *>(view)->chart()->legend()->markers())
        if (marker->isVisible())
            names << marker->label();
    return names;
}

} // namespace

// Tests first the values built for the chart window, then the window itself. Each data-driven slot
// takes its rows from the _data slot of the same name.
class TestChart : public QObject {
    Q_OBJECT
private slots:
    // firstColumn, lastColumn and marker are (hour, value) pairs, and lastFive is (minute from
    // midnight, value). In hour mode the marker sits at the middle of the latest hour; in 5min
    // mode it sits at the latest minute as a fraction of an hour.
    void seriesOfRealFiles_data() {
        QTest::addColumn<DemandChartSource>("source");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("bands");
        QTest::addColumn<QPointF>("firstColumn");
        QTest::addColumn<QPointF>("lastColumn");
        QTest::addColumn<int>("forecasts");
        QTest::addColumn<int>("supplies");
        QTest::addColumn<double>("peak");
        QTest::addColumn<int>("fiveMinutes");
        QTest::addColumn<QPointF>("lastFive"); // minute, value
        QTest::addColumn<QPointF>("marker");   // hour, value
        QTest::addColumn<QString>("markerLabel");
        QTest::addColumn<QColor>("markerColour");
        QTest::addColumn<double>("axisMax");

        const QString file2320 = realFile(QStringLiteral("juyo-j_2013-12-12_2320.sjis.csv"));
        // Five-minute figures run from 0:00 to the file's time inclusive, so 23:20 gives 23×12+4+1
        // = 281.
        QTest::newRow("2011 layout, hour")
            << sourceOf(file2320, QStringLiteral("hour")) << "2013年12月12日の電力使用状況"
            << "BBBBBBBBBBBBBBBBBVVBBBB" << QPointF(0, 3098) << QPointF(22, 3698) << 0 << 0
            << 4849.0 << 281 << QPointF(23 * 60 + 20, 3524) << QPointF(22.5, 3698)
            << "22:00〜23:00 76.26% 使用" << QColor(0x1200FF) << 5000.0;
        // The collector's UTF-8 copy turned the tilde of the next day's lines into a wave dash, so
        // those lines reach the hourly table: their times are intervals and must not be drawn.
        QTest::newRow("2011 layout, 5min, the collector's UTF-8 copy")
            << sourceOf(realFile(QStringLiteral("juyo-j_2013-12-12_2320.utf8.csv")),
                        QStringLiteral("5min"))
            << "2013年12月12日の電力使用状況"
            << "BBBBBBBBBBBBBBBBBVVBBBB" << QPointF(0, 3098) << QPointF(22, 3698) << 0 << 0
            << 4849.0 << 281 << QPointF(23 * 60 + 20, 3524) << QPointF(23 + 20 / 60.0, 3524)
            << "23:20の速報値 72.67% 使用" << QColor(0x1200FF) << 5000.0;
        // 0:00 to 3:45 is 3×12+9+1 = 46 five-minute figures, and the marker sits at 3.75.
        QTest::newRow("2011 layout, 5min, early morning")
            << sourceOf(realFile(QStringLiteral("juyo-j_2013-12-12_0345.utf8.csv")),
                        QStringLiteral("5min"))
            << "2013年12月12日の電力使用状況"
            << "BBB" << QPointF(0, 3098) << QPointF(2, 2854) << 0 << 0 << 4926.0 << 46
            << QPointF(3 * 60 + 45, 2796) << QPointF(3.75, 2796) << "3:45の速報値 56.76% 使用"
            << QColor(0x1200FF) << 5000.0;

        // Each hour's colour is its actual over that hour's supply: over the peak supply every
        // hour would be blue.
        const QString today = realFile(QStringLiteral("tokyo_juyo-d1-j_2026-02-05_1540.csv"));
        // This layout gives 24 forecast and 24 supply figures. 0:00 to 15:40 gives 15×12+8+1 = 189
        // five-minute figures.
        QTest::newRow("today's layout, hour")
            << sourceOf(today, QStringLiteral("hour")) << "2026年2月5日の電力使用状況"
            << "VBBVVVVVVVVBBBV" << QPointF(0, 3140) << QPointF(14, 3758) << 24 << 24 << 4877.0
            << 189 << QPointF(15 * 60 + 40, 3759) << QPointF(14.5, 3758)
            << "14:00〜15:00 86.99% 使用" << QColor(0x9C00FF) << 5000.0;
        QTest::newRow("today's layout, 5min")
            << sourceOf(today, QStringLiteral("5min")) << "2026年2月5日の電力使用状況"
            << "VBBVVVVVVVVBBBV" << QPointF(0, 3140) << QPointF(14, 3758) << 24 << 24 << 4877.0
            << 189 << QPointF(15 * 60 + 40, 3759) << QPointF(15 + 40 / 60.0, 3759)
            << "15:40の速報値 87.50% 使用" << QColor(0x9C00FF) << 5000.0;
    }
    // Besides the row's values, every row checks that the columns are consecutive hours with no
    // gap and that the axis steps by 1000.
    void seriesOfRealFiles() {
        QFETCH(DemandChartSource, source);
        QFETCH(QString, title);
        QFETCH(QString, bands);
        QFETCH(QPointF, firstColumn);
        QFETCH(QPointF, lastColumn);
        QFETCH(int, forecasts);
        QFETCH(int, supplies);
        QFETCH(double, peak);
        QFETCH(int, fiveMinutes);
        QFETCH(QPointF, lastFive);
        QFETCH(QPointF, marker);
        QFETCH(QString, markerLabel);
        QFETCH(QColor, markerColour);
        QFETCH(double, axisMax);

        const DemandChart chart = demandChart(source);
        QVERIFY(chart.hasData());
        QCOMPARE(chart.note, QString());
        QCOMPARE(chart.title, title);
        QCOMPARE(bandLetters(chart.actual), bands);
        for (int i = 1; i < chart.actual.size(); ++i)
            QCOMPARE(chart.actual[i].hour, chart.actual[i - 1].hour + 1);
        QCOMPARE(QPointF(chart.actual.first().hour, chart.actual.first().value), firstColumn);
        QCOMPARE(QPointF(chart.actual.last().hour, chart.actual.last().value), lastColumn);
        QCOMPARE(chart.forecast.size(), forecasts);
        QCOMPARE(chart.supply.size(), supplies);
        QCOMPARE(chart.peakSupply.value_or(-1), peak);
        // QString::arg on a double prints 4849.0 as 4849, as the label expects.
        QCOMPARE(chart.peakSupplyLabel, QStringLiteral("ピーク時供給力 %1万kW").arg(peak));
        QCOMPARE(chart.fiveMinute.size(), fiveMinutes);
        QCOMPARE(QPointF(chart.fiveMinute.last().minute, chart.fiveMinute.last().value), lastFive);
        QVERIFY(chart.latest);
        QCOMPARE(QPointF(chart.latest->hour, chart.latest->value), marker);
        QCOMPARE(chart.latest->label, markerLabel);
        QCOMPARE(chart.latest->colour, markerColour);
        QCOMPARE(chart.axisMax, axisMax);
        QCOMPARE(chart.axisStep, 1000.0);
    }

    // Each hour's supply comes from the file: 3622 at 0:00, 4877 at 8:00 (the day's peak supply),
    // 3805 at 23:00.
    void supplyOfTodaysLayoutIsEachHours() {
        const DemandChart chart =
            demandChart(sourceOf(realFile(QStringLiteral("tokyo_juyo-d1-j_2026-02-05_1540.csv")),
                                 QStringLiteral("hour")));
        QCOMPARE(chart.supply.first().hour, 0);
        QCOMPARE(chart.supply.first().value, 3622.0);
        QCOMPARE(chart.supply[8].value, 4877.0);
        QCOMPARE(chart.supply.last().hour, 23);
        QCOMPARE(chart.supply.last().value, 3805.0);
        // Unpublished hours keep their forecast and supply.
        QCOMPARE(chart.forecast.last().hour, 23);
        QCOMPARE(chart.forecast.last().value, 3295.0);
        // 3030 over the hour's 3575, as the main window takes it (in single precision).
        QCOMPARE(chart.actual[1].percent, 84.755241394042969);
    }

    // In day mode no marker is made. Hour mode marks the middle of 2:00〜3:00, and 5min mode marks
    // 3:05.
    void partlyPublishedDay_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QPointF>("marker");
        QTest::addColumn<QString>("markerLabel");
        QTest::addColumn<QColor>("markerColour");
        QTest::newRow("hour") << "hour" << QPointF(2.5, 3700) << "2:00〜3:00 92.50% 使用"
                              << QColor(0xFF006C);
        QTest::newRow("5min") << "5min" << QPointF(3 + 5 / 60.0, 3640) << "3:05の速報値 91.00% 使用"
                              << QColor(0xFF006C);
        QTest::newRow("neither") << "day" << QPointF() << QString() << QColor();
    }
    void partlyPublishedDay() {
        QFETCH(QString, mode);
        QFETCH(QPointF, marker);
        QFETCH(QString, markerLabel);
        QFETCH(QColor, markerColour);
        const QString text =
            QString::fromUtf8(test::testData(QStringLiteral("demand_partial.csv")));
        const DemandChart chart = demandChart(sourceOf(text, mode));

        // Hours with a zero, empty or date-like figure are not published; a figure after them is.
        QCOMPARE(chart.actual.size(), 4);
        // Hour 3 is left out as unpublished, while hour 4 still counts.
        const int hours[] = {0, 1, 2, 4};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(chart.actual[i].hour, hours[i]);
        // Colours follow the usage. 2:00〜3:00 at 3700 over 4000 is 92.50%, pink-red; hour 4 at
        // 3900 over 4000 is 97.5%, red.
        QCOMPARE(bandLetters(chart.actual), QStringLiteral("BVPR"));
        QCOMPARE(chart.actual[3].value, 3900.0);
        // Forecasts exist for six hours; since 2:00 has none, the third one is hour 3.
        QCOMPARE(chart.forecast.size(), 6); // 2:00 has none
        QCOMPARE(chart.forecast[2].hour, 3);
        QCOMPARE(chart.fiveMinute.size(), 3);
        QCOMPARE(chart.fiveMinute[2].minute, 3 * 60 + 15);
        // This layout has no hourly supply, only the peak supply of 4000, and the axis then ends
        // at 4500 in steps of 500.
        QCOMPARE(chart.supply.size(), 0);
        QCOMPARE(chart.peakSupplyLabel, QStringLiteral("ピーク時供給力 4000万kW"));
        QCOMPARE(chart.axisMax, 4500.0);
        QCOMPARE(chart.axisStep, 500.0);
        QCOMPARE(chart.latest.has_value(), !markerLabel.isEmpty());
        if (chart.latest) {
            QCOMPARE(QPointF(chart.latest->hour, chart.latest->value), marker);
            QCOMPARE(chart.latest->label, markerLabel);
            QCOMPARE(chart.latest->colour, markerColour);
        }
    }

    // A peak of 0 in a row means none. capacity is handed over as the capacity an earlier file
    // left.
    void dayWithoutFigures_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint32>("capacity");
        QTest::addColumn<QString>("title");
        QTest::addColumn<double>("peak"); // 0: none
        QTest::addColumn<double>("axisMax");
        // There is no date anywhere, so the title is the undated form and the axis falls back to
        // 0–1000.
        QTest::newRow("a single line end") << "\r\n" << 0 << "今日の電力使用状況" << 0.0 << 1000.0;
        // Headings and a peak supply of 4000 but no data row. The date comes from the update line.
        QTest::newRow("headings without rows")
            << "2011/7/1 0:05 "
               "UPDATE\r\nピーク時供給力(万kW),時間帯\r\n4000,13:00～14:00\r\n\r\n\r\n"
               "\r\n\r\nDATE,TIME,当日実績(万kW),予測値\r\n\r\nDATE,TIME,当日実績(５分間隔値)\r\n"
            << 4000 << "2011年7月1日の電力使用状況" << 4000.0 << 4500.0;
        // Zero figures and an empty field all count as unpublished. There is no peak supply line,
        // so the 4000 passed in as the earlier capacity becomes the peak.
        QTest::newRow("every row unpublished, capacity of an earlier file")
            << "2011/7/2 0:00 UPDATE\r\n\r\n\r\n\r\n\r\n\r\n\r\nDATE,TIME,当日実績(万kW),予測値\r\n"
               "2011/7/2,0:00,0,0\r\n2011/7/2,1:00,0,0\r\n2011/7/2,0:00,\r\n"
            << 4000 << "2011年7月2日の電力使用状況" << 4000.0 << 4500.0;
    }
    // hasData() is false and the note replaces the plot, yet the title, peak and axis are still
    // computed.
    void dayWithoutFigures() {
        QFETCH(QString, text);
        QFETCH(qint32, capacity);
        QFETCH(QString, title);
        QFETCH(double, peak);
        QFETCH(double, axisMax);
        const DemandChart chart = demandChart(sourceOf(text, QStringLiteral("hour"), capacity));
        QVERIFY(!chart.hasData());
        QCOMPARE(chart.note, QStringLiteral("表示できるデータがありません。"));
        QCOMPARE(chart.title, title);
        QVERIFY(chart.actual.isEmpty() && chart.forecast.isEmpty() && chart.fiveMinute.isEmpty());
        QVERIFY(!chart.latest);
        QCOMPARE(chart.peakSupply.value_or(0), peak);
        QCOMPARE(chart.axisMax, axisMax);
    }

    // hour is a fractional hour on the chart's axis. 14.6 is 14:36, whose nearest five-minute
    // figure is 14:35; 15.2 is 15:12, shown as 15:10. Outside 0 ≤ hour < 24 the text is empty.
    void toolTip_data() {
        QTest::addColumn<DemandChartSource>("source");
        QTest::addColumn<double>("hour");
        QTest::addColumn<QString>("text");
        const DemandChartSource today =
            sourceOf(realFile(QStringLiteral("tokyo_juyo-d1-j_2026-02-05_1540.csv")),
                     QStringLiteral("hour"));
        QTest::newRow("published hour, nearest five minutes")
            << today << 14.6
            << "14:35 5分値：3757万kW\n14:00〜15:00\n実績：3758万kW（86.99%）\n予測：3796万kW\n"
               "供給力：4320万kW";
        QTest::newRow("hour not yet published")
            << today << 15.2
            << "15:10 5分値：3721万kW\n15:00〜16:00\n予測：3755万kW\n供給力：4296万kW";
        // 23.99 lies in the last hour, and the file has no five-minute figure that late, so only
        // the hour's lines appear.
        QTest::newRow("last hour, no five-minute figure yet")
            << today << 23.99 << "23:00〜0:00\n予測：3295万kW\n供給力：3805万kW";
        QTest::newRow("before the day") << today << -0.01 << "";
        QTest::newRow("after the day") << today << 24.0 << "";
        const DemandChartSource partial =
            sourceOf(QString::fromUtf8(test::testData(QStringLiteral("demand_partial.csv"))),
                     QStringLiteral("hour"));
        // The 2011 layout has no supply per hour, so each hour's tooltip shows the peak supply of
        // 4000.
        QTest::newRow("2011 layout: the peak supply for every hour")
            << partial << 2.1 << "2:00〜3:00\n実績：3700万kW（92.50%）\n供給力：4000万kW";
        QTest::newRow("2011 layout: unpublished five minutes and hour")
            << partial << 3.2 << "3:00〜4:00\n予測：3300万kW\n供給力：4000万kW";
    }
    void toolTip() {
        QFETCH(DemandChartSource, source);
        QFETCH(double, hour);
        QFETCH(QString, text);
        QCOMPARE(chartToolTip(demandChart(source), hour), text);
    }

    // The title says today only when the file's date is Japan's date at japanNow. 01:30 in Japan
    // is 17:30 of the previous day in Paris in winter, but it is still the later day in Japan, so
    // the dated title is expected. An invalid clock also gives the dated title.
    void titleNamesADayThatIsNotToday_data() {
        QTest::addColumn<QDateTime>("japanNow");
        QTest::addColumn<QString>("title");
        QTest::newRow("the day's last minute")
            << QDateTime(QDate(2026, 2, 5), QTime(23, 59), kJapan) << "今日の電力使用状況";
        QTest::newRow("the next day")
            << QDateTime(QDate(2026, 2, 6), QTime(0, 0), kJapan) << "2026年2月5日の電力使用状況";
        // The same moment on a clock of another zone is still the 5th there.
        QTest::newRow("the next day in Japan, the day before in Europe")
            << QDateTime(QDate(2026, 2, 6), QTime(1, 30), kJapan)
                   .toTimeZone(QTimeZone("Europe/Paris"))
            << "2026年2月5日の電力使用状況";
        QTest::newRow("no clock") << QDateTime() << "2026年2月5日の電力使用状況";
    }
    // chartWindowTitle adds the area label in full-width parentheses after the title.
    void titleNamesADayThatIsNotToday() {
        QFETCH(QDateTime, japanNow);
        QFETCH(QString, title);
        DemandChartSource source =
            sourceOf(realFile(QStringLiteral("tokyo_juyo-d1-j_2026-02-05_1540.csv")),
                     QStringLiteral("hour"));
        source.japanNow = japanNow;
        const DemandChart chart = demandChart(source);
        QCOMPARE(chart.title, title);
        QCOMPARE(chartWindowTitle(QStringLiteral("東京エリア"), chart.title),
                 title + QStringLiteral("（東京エリア）"));
    }

    // The band text gives the from and to hours, with 24:00 read as 24. A band that ends before it
    // starts gives no mark, and with no expected demand the value is 0.
    void usagePeakForecastMark_data() {
        QTest::addColumn<DemandOutlook>("outlook");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QPointF>("band"); // from, to
        QTest::addColumn<double>("value");
        QTest::newRow("published with its expected demand")
            << outlookWithUsagePeak(90, QStringLiteral("5:00〜6:00"), 3330) << true
            << "使用率ピーク予想 90%（5:00〜6:00）" << QPointF(5, 6) << 3330.0;
        QTest::newRow("published without an expected demand")
            << outlookWithUsagePeak(97, QStringLiteral("17:00〜18:00"), std::nullopt) << true
            << "使用率ピーク予想 97%（17:00〜18:00）" << QPointF(17, 18) << 0.0;
        QTest::newRow("the last hour")
            << outlookWithUsagePeak(88, QStringLiteral("23:00〜24:00"), 3400) << true
            << "使用率ピーク予想 88%（23:00〜24:00）" << QPointF(23, 24) << 3400.0;
        QTest::newRow("not published")
            << outlookWithUsagePeak(std::nullopt, QString(), std::nullopt) << false << ""
            << QPointF() << 0.0;
        QTest::newRow("a band that is none")
            << outlookWithUsagePeak(90, QStringLiteral("6:00〜5:00"), 3330) << false << ""
            << QPointF() << 0.0;
    }
    void usagePeakForecastMark() {
        QFETCH(DemandOutlook, outlook);
        QFETCH(bool, marked);
        QFETCH(QString, label);
        QFETCH(QPointF, band);
        QFETCH(double, value);
        DemandChartSource source =
            sourceOf(realFile(QStringLiteral("tokyo_juyo-d1-j_2026-02-05_1540.csv")),
                     QStringLiteral("hour"));
        // Without an outlook there is no mark, so the mark checked below comes only from
        // source.outlook.
        QVERIFY(!demandChart(source).usagePeak);
        source.outlook = outlook;
        const DemandChart chart = demandChart(source);
        QCOMPARE(chart.usagePeak.has_value(), marked);
        if (marked) {
            QCOMPARE(chart.usagePeak->label, label);
            QCOMPARE(QPointF(chart.usagePeak->fromHour, chart.usagePeak->toHour), band);
            QCOMPARE(chart.usagePeak->value, value);
        }
    }

    // The label of the figure the main window shows goes to the side of its point away from the
    // hour's supply.
    void latestLabelStaysOffTheSupply_data() {
        // below is true when the label should sit under its point.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("below");
        const QString head =
            QStringLiteral("2011/7/1 10:05 UPDATE\r\nピーク時供給力(万kW),時間帯\r\n"
                           "4000,13:00～14:00\r\n\r\n\r\n\r\n\r\n"
                           "DATE,TIME,当日実績(万kW),予測値\r\n");
        // 3000 is under the peak supply of 4000, so the label goes below; 4100 is over it, so the
        // label goes above.
        QTest::newRow("under the peak supply")
            << head + QStringLiteral("2011/7/1,0:00,3000,3100\r\n") << true;
        QTest::newRow("over the peak supply")
            << head + QStringLiteral("2011/7/1,0:00,4100,3100\r\n") << false;
        // In today's layout the comparison is with the hour's own supply.
        QTest::newRow("under the hour's supply")
            << realFile(QStringLiteral("tokyo_juyo-d1-j_2026-02-05_1540.csv")) << true;
    }
    void latestLabelStaysOffTheSupply() {
        QFETCH(QString, text);
        QFETCH(bool, below);
        const DemandChart chart = demandChart(sourceOf(text, QStringLiteral("hour")));
        QVERIFY(chart.latest);
        QCOMPARE(chart.latest->labelBelow, below);
    }

    // Points sit at the middle of each half hour: today's index i at i×0.5+0.25, tomorrow's at 24
    // plus that. So today[0] is 0.25, tomorrow[0] is 24.25 and tomorrow[47] is 47.75. now is the
    // middle of the current half hour, so 17:40 gives 17.75. Only set half hours become points,
    // four here.
    void reservePlot_data() {
        QTest::addColumn<std::optional<AreaReserve>>("reserve");
        QTest::addColumn<QDateTime>("japanNow");
        QTest::addColumn<int>("points");
        QTest::addColumn<QPointF>("first");
        QTest::addColumn<QPointF>("last");
        QTest::addColumn<double>("now"); // -1: none
        QTest::addColumn<double>("axisMax");
        QTest::addColumn<QString>("title");

        AreaReserve some;
        some.today[0] = 12.5;
        some.today[35] = 7.8;
        some.tomorrow[35] = 2.81;
        some.tomorrow[47] = 15;
        const QDate day(2026, 7, 16);
        QTest::newRow("half hours of both days, the top on a step")
            << std::optional(some) << QDateTime(day, QTime(17, 40), kJapan) << 4
            << QPointF(0.25, 12.5) << QPointF(47.75, 15) << 17.75 << 20.0
            << "広域予備率（東京・7月16日〜7月17日）";
        // The sample fills all 96 half hours; at midnight the current half hour's middle is 0.25.
        QTest::newRow("the sample download: 96 half hours, at midnight")
            << std::optional(test::sampleAreaReserve(QStringLiteral("東京"), true))
            << QDateTime(day, QTime(0, 0), kJapan) << 96 << QPointF(0.25, 17.97)
            << QPointF(47.75, 17.9) << 0.25 << 20.0 << "広域予備率（東京・7月16日〜7月17日）";
        AreaReserve low;
        low.tomorrow[0] = 4.2;
        // Without a clock there is no current half hour, and the title loses its days.
        QTest::newRow("low margins, the last minute of the day, no clock")
            << std::optional(low) << QDateTime() << 1 << QPointF(24.25, 4.2) << QPointF(24.25, 4.2)
            << -1.0 << 10.0 << "広域予備率（東京）";
        // 23:59 falls in today's last half hour, whose middle is 23.75.
        QTest::newRow("last minute") << std::optional(low) << QDateTime(day, QTime(23, 59), kJapan)
                                     << 1 << QPointF(24.25, 4.2) << QPointF(24.25, 4.2) << 23.75
                                     << 10.0 << "広域予備率（東京・7月16日〜7月17日）";
    }
    void reservePlot() {
        QFETCH(std::optional<AreaReserve>, reserve);
        QFETCH(QDateTime, japanNow);
        QFETCH(int, points);
        QFETCH(QPointF, first);
        QFETCH(QPointF, last);
        QFETCH(double, now);
        QFETCH(double, axisMax);
        // Qualified because, inside this slot, the unqualified name would find the slot itself
        // first.
        const ReservePlot plot = kapparo::reservePlot(reserve, QStringLiteral("東京"), japanNow);
        QTEST(plot.title, "title");
        QCOMPARE(plot.note, QString());
        QCOMPARE(plot.points.size(), points);
        QCOMPARE(plot.points.first(), first);
        QCOMPARE(plot.points.last(), last);
        QCOMPARE(plot.now.value_or(-1), now);
        QCOMPARE(plot.axisMax, axisMax);
        // Every plot with data has the same two levels, 5 and 3.
        QCOMPARE(plot.levels.size(), 2);
        QCOMPARE(plot.levels[0].margin, 5.0);
        QCOMPARE(plot.levels[0].label, QStringLiteral("注意報の水準"));
        QCOMPARE(plot.levels[1].margin, 3.0);
        QCOMPARE(plot.levels[1].label, QStringLiteral("警報の水準"));
    }

    // Neither a missing reserve nor an empty AreaReserve gives any data. With an empty area name,
    // the title names only the days.
    void reservePlotWithoutMargins_data() {
        QTest::addColumn<std::optional<AreaReserve>>("reserve");
        QTest::newRow("nothing") << std::optional<AreaReserve>();
        QTest::newRow("no half hour") << std::optional(AreaReserve{});
    }
    void reservePlotWithoutMargins() {
        QFETCH(std::optional<AreaReserve>, reserve);
        const ReservePlot plot = kapparo::reservePlot(
            reserve, QString(), QDateTime(QDate(2026, 7, 16), QTime(12, 0), kJapan));
        QCOMPARE(plot.title, QStringLiteral("広域予備率（7月16日〜7月17日）"));
        QCOMPARE(plot.note, QStringLiteral("広域予備率を取得できません"));
        QVERIFY(!plot.hasData());
        QVERIFY(plot.levels.isEmpty());
        QVERIFY(!plot.now);
    }

    // The step line of the real price file: each half hour's price from its start to its end,
    // today's and tomorrow's on one time axis, the current half hour marked.
    void pricePlotOfTheRealFile_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("withTomorrow");
        QTest::addColumn<QTime>("now"); // none: a past day
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("points");
        // Each entry is the start hour of a half hour and its price. With two points per half
        // hour, the start of the half hour at hour h is point 4h: 16.5 is point 66, and tomorrow's
        // 9:30, at 33.5, is point 134.
        QTest::addColumn<QList<QPointF>>("prices"); // (start of a half hour, its price)
        QTest::addColumn<QString>("nowLabel");
        QTest::addColumn<QPointF>("nowBand");
        QTest::addColumn<QString>("tomorrowNote");
        const QList<QPointF> sunday{{0, 17.97}, {9, 0.50},   {9.5, 0.01},  {12.5, 0.01},
                                    {13, 1.00}, {20, 50.00}, {23.5, 17.98}};
        // Today's prices first, then Sunday's shifted by 24 hours onto the same axis.
        QList<QPointF> saturdayAndSunday{{0, 22.00}, {16.5, 21.00}, {23.5, 19.00}};
        for (const QPointF &price : sunday)
            saturdayAndSunday << QPointF(24 + price.x(), price.y());
        // Two days of 48 half hours with two points each gives 192 points.
        QTest::newRow("the cheap Sunday as tomorrow, at 16:40 the day before")
            << QDate(2026, 4, 18) << true << QTime(16, 40) << "市場価格（東京・4月18日〜4月19日）"
            << 192 << saturdayAndSunday << "現在 21.00円（16:30〜17:00）" << QPointF(16.5, 17)
            << "";
        QTest::newRow("the Sunday as today, tomorrow not yet published")
            << QDate(2026, 4, 19) << false << QTime(16, 40) << "市場価格（東京・4月19日）" << 96
            << sunday << "現在 14.83円（16:30〜17:00）" << QPointF(16.5, 17)
            << "明日 まだ発表されていません";
        QTest::newRow("the last half hour of the day")
            << QDate(2026, 4, 19) << false << QTime(23, 59) << "市場価格（東京・4月19日）" << 96
            << sunday << "現在 17.98円（23:30〜24:00）" << QPointF(23.5, 24)
            << "明日 まだ発表されていません";
        // An invalid time stands for a past day: there is no current half hour and no note about
        // tomorrow.
        QTest::newRow("the Sunday as a past day")
            << QDate(2026, 4, 19) << false << QTime() << "市場価格（東京・4月19日）" << 96 << sunday
            << "" << QPointF() << "";
    }
    void pricePlotOfTheRealFile() {
        QFETCH(QDate, today);
        QFETCH(bool, withTomorrow);
        QFETCH(QTime, now);
        QFETCH(QList<QPointF>, prices);
        QFETCH(QString, nowLabel);
        QFETCH(QPointF, nowBand);
        // The file is read for today and the next day.
        const std::optional<PriceFile> file =
            readPriceFile(test::fixtureBytes(QStringLiteral("jepx_spot_summary_2026_to-0419.csv")),
                          today, today.addDays(1));
        QVERIFY(file);
        // Gives nullopt when the file lacks the day, so tomorrow is missing once the file ends.
        const auto tokyo = [&](QDate day) {
            return file->days.contains(day)
                       ? std::optional(file->days.value(day).value(QStringLiteral("東京")))
                       : std::nullopt;
        };
        const PricePlot plot = pricePlot(QStringLiteral("東京"), today, tokyo(today),
                                         withTomorrow ? tokyo(today.addDays(1)) : std::nullopt,
                                         now.isValid() ? std::optional(now) : std::nullopt);
        QVERIFY(plot.shown);
        QTEST(plot.title, "title");
        QCOMPARE(plot.note, QString());
        QCOMPARE(plot.steps.size(), 1);
        const QList<QPointF> &line = plot.steps.first();
        QTEST(int(line.size()), "points");
        // Two points a half hour, at its edges, at one price.
        for (qsizetype i = 0; i < line.size(); i += 2) {
            // For each half hour, point i is its start and point i+1 its end, both at the same
            // price.
            QCOMPARE(line[i].x(), i / 2 * 0.5);
            QCOMPARE(line[i + 1].x(), i / 2 * 0.5 + 0.5);
            QCOMPARE(line[i + 1].y(), line[i].y());
        }
        // QList::value gives a default point past the end, so a line that is too short fails the
        // comparison instead of reading out of range.
        for (const QPointF &price : prices)
            QCOMPARE(line.value(qsizetype(price.x() * 4)), price);
        QCOMPARE(plot.now.has_value(), !nowLabel.isEmpty());
        if (plot.now) {
            QCOMPARE(plot.now->label, nowLabel);
            QCOMPARE(QPointF(plot.now->from, plot.now->to), nowBand);
        }
        QTEST(plot.tomorrowNote, "tomorrowNote");
        // 0.01 to 50.00: steps of 10 up to 60.
        QCOMPARE(plot.axisMin, 0.0);
        QCOMPARE(plot.axisMax, 60.0);
        QCOMPARE(plot.axisStep, 10.0);
    }

    // Prices are drawn as they are; a half hour without a price is a gap; an area without a
    // market has no plot.
    void pricePlotOfOwnPrices_data() {
        QTest::addColumn<QString>("area");
        QTest::addColumn<std::optional<HalfHourPrices>>("today");
        QTest::addColumn<std::optional<HalfHourPrices>>("tomorrow");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QList<int>>("runs");     // points of each run
        QTest::addColumn<QList<QPointF>>("ends"); // first and last point of each run
        QTest::addColumn<QList<double>>("axis");  // min, max, step
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("nowLabel"); // at 5:10

        // One price for all 48 half hours.
        const auto day = [](double price) {
            HalfHourPrices prices;
            prices.fill(price);
            return prices;
        };
        // A negative price and one above 100 stretch the axis to −20 … 140 in steps of 20. One run
        // of 96 points ends at (24, 10).
        HalfHourPrices extremes = day(10);
        extremes[0] = -5.5;
        extremes[1] = 120;
        QTest::newRow("negative and above 100")
            << "東京" << std::optional(extremes) << std::optional<HalfHourPrices>() << true
            << "市場価格（東京・4月19日）" << QList<int>{96} << QList<QPointF>{{0, -5.5}, {24, 10}}
            << QList<double>{-20, 140, 20} << ""
            << "現在 10.00円（5:00〜5:30）";
        // Both days at 0.01 give one run of 192 points and an axis of 0–1 in steps of 1.
        QTest::newRow("0.01 all day")
            << "東京" << std::optional(day(0.01)) << std::optional(day(0.01)) << true
            << "市場価格（東京・4月19日〜4月20日）" << QList<int>{192}
            << QList<QPointF>{{0, 0.01}, {48, 0.01}} << QList<double>{0, 1, 1} << ""
            << "現在 0.01円（5:00〜5:30）";
        // Half hours 10, 11 and 47 are empty. Half hours 0–9 give 20 points ending at 5; 12–46
        // give 70 points from 6 to 23.5; tomorrow gives 96 points from 24 to 48, not joined to
        // today because 47 is empty. 5:10 falls in the empty half hour 10, so there is no current
        // label.
        HalfHourPrices gap = day(7);
        gap[10].reset();
        gap[11].reset();
        gap[47].reset();
        QTest::newRow("half hours without a price, tomorrow going on from today")
            << "関西" << std::optional(gap) << std::optional(day(8)) << true
            << "市場価格（関西・4月19日〜4月20日）" << QList<int>{20, 70, 96}
            << QList<QPointF>{{0, 7}, {5, 7}, {6, 7}, {23.5, 7}, {24, 8}, {48, 8}}
            << QList<double>{0, 9, 1} << ""
            << "";
        // Only half hour 40 is empty. Half hours 0–39 give 80 points from 0 to 20; 41–47 plus
        // tomorrow give 14+96 = 110 points from 20.5 to 48, one run across midnight.
        HalfHourPrices lateGap = day(7);
        lateGap[40].reset();
        QTest::newRow("today's last half hour joins tomorrow's first")
            << "東京" << std::optional(lateGap) << std::optional(day(8)) << true
            << "市場価格（東京・4月19日〜4月20日）" << QList<int>{80, 110}
            << QList<QPointF>{{0, 7}, {20, 7}, {20.5, 7}, {48, 8}} << QList<double>{0, 9, 1} << ""
            << "現在 7.00円（5:00〜5:30）";
        // Without prices the plot is still shown, with its note and a default axis of 0–10 in
        // steps of 5.
        QTest::newRow("no prices")
            << "東京" << std::optional<HalfHourPrices>() << std::optional<HalfHourPrices>() << true
            << "市場価格（東京・4月19日）" << QList<int>() << QList<QPointF>()
            << QList<double>{0, 10, 5} << "市場価格を取得できません"
            << "";
        // An empty area name stands for no market, and the plot is not shown at all.
        QTest::newRow("no market (Okinawa, the 2011 mode)")
            << "" << std::optional(day(10)) << std::optional(day(10)) << false << "" << QList<int>()
            << QList<QPointF>() << QList<double>{0, 10, 5} << ""
            << "";
    }
    void pricePlotOfOwnPrices() {
        QFETCH(QString, area);
        QFETCH(std::optional<HalfHourPrices>, today);
        QFETCH(std::optional<HalfHourPrices>, tomorrow);
        QFETCH(QList<int>, runs);
        QFETCH(QList<QPointF>, ends);
        QFETCH(QList<double>, axis);
        QFETCH(QString, nowLabel);
        // The clock is 5:10, which falls in half hour 10 (5:00〜5:30).
        const PricePlot plot = pricePlot(area, QDate(2026, 4, 19), today, tomorrow, QTime(5, 10));
        QTEST(plot.shown, "shown");
        QTEST(plot.title, "title");
        QTEST(plot.note, "note");
        QList<int> sizes;
        QList<QPointF> drawnEnds;
        for (const QList<QPointF> &run : plot.steps) {
            sizes << int(run.size());
            drawnEnds << run.first() << run.last();
        }
        QCOMPARE(sizes, runs);
        QCOMPARE(drawnEnds, ends);
        QCOMPARE((QList<double>{plot.axisMin, plot.axisMax, plot.axisStep}), axis);
        QCOMPARE(plot.now ? plot.now->label : QString(), nowLabel);
    }

    // The solar (and wind) output of the five-minute table as filled runs under the demand:
    // published figures only, 0 at night included, an empty field or a missing row a gap.
    void solarAndWindOfTheDay_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("solarRuns");     // points of each run
        QTest::addColumn<QList<QPointF>>("solarEnds"); // first and last point of each run
        QTest::addColumn<QList<int>>("windRuns");
        QTest::addColumn<QList<QPointF>>("windEnds");
        QTest::addColumn<QPointF>("solarAt"); // a point among the solar ones

        // One run from 0:00 to 15:40: 189 points.
        QTest::newRow("Tokyo at 15:40")
            << realFile(QStringLiteral("tokyo_juyo-d1-j_2026-02-05_1540.csv")) << QList<int>{189}
            << QList<QPointF>{{0, 0}, {15 + 40 / 60.0, 405}} << QList<int>() << QList<QPointF>()
            << QPointF(15.5, 462);
        // A whole day: 24×12 = 288 points, with the 0 at each end included.
        QTest::newRow("Chugoku's whole day")
            << realFile(QStringLiteral("chugoku_juyo_07_2023-01-01.csv")) << QList<int>{288}
            << QList<QPointF>{{0, 0}, {23 + 55 / 60.0, 0}} << QList<int>() << QList<QPointF>()
            << QPointF(11.75, 294);
        // 0:00 to 13:25 is 13×12+5+1 = 162 points.
        QTest::newRow("Kansai's frozen file")
            << realFile(QStringLiteral("kansai_juyo1_kansai_2025-12-25_1345.csv"))
            << QList<int>{162} << QList<QPointF>{{0, 0}, {13 + 25 / 60.0, 63}} << QList<int>()
            << QList<QPointF>() << QPointF(13 + 20 / 60.0, 63);
        // The 2011 layout has no solar column, so there are no runs.
        QTest::newRow("2011 layout: no column")
            << realFile(QStringLiteral("juyo-j_2013-12-12_2320.sjis.csv")) << QList<int>()
            << QList<QPointF>() << QList<int>() << QList<QPointF>() << QPointF();
        // Solar: 11:20, then 11:25 empty, then 11:30–11:35, then the missing 11:40 row, then
        // 11:45, giving runs of 1, 2 and 1. Wind: 11:20–11:30, then 11:35 empty, then 11:45 at 0,
        // which counts as published. The 11:50 row has no figures and adds nothing.
        QTest::newRow("Tohoku's wind, fields left empty, a missing row")
            << kTohokuGaps << QList<int>{1, 2, 1}
            << QList<QPointF>{{11 + 20 / 60.0, 290}, {11 + 20 / 60.0, 290}, {11.5, 250},
                              {11 + 35 / 60.0, 255}, {11.75, 200},          {11.75, 200}}
            << QList<int>{3, 1}
            << QList<QPointF>{{11 + 20 / 60.0, 50}, {11.5, 60}, {11.75, 0}, {11.75, 0}}
            << QPointF(11.5, 250);
    }
    void solarAndWindOfTheDay() {
        QFETCH(QString, text);
        QFETCH(QPointF, solarAt);
        const DemandChart chart = demandChart(sourceOf(text, QStringLiteral("5min")));
        QVERIFY(chart.hasData());
        // Returns the size of each run and its first and last points, in run order.
        const auto shape = [](const QList<QList<QPointF>> &runs) {
            QList<int> sizes;
            QList<QPointF> ends;
            for (const QList<QPointF> &run : runs) {
                sizes << int(run.size());
                ends << run.first() << run.last();
            }
            return std::pair{sizes, ends};
        };
        QTEST(shape(chart.solar).first, "solarRuns");
        QTEST(shape(chart.solar).second, "solarEnds");
        QTEST(shape(chart.wind).first, "windRuns");
        QTEST(shape(chart.wind).second, "windEnds");
        // A null point means there is no solar run to search.
        if (!solarAt.isNull())
            QVERIFY(std::any_of(chart.solar.begin(), chart.solar.end(),
                                [&](const QList<QPointF> &run) { return run.contains(solarAt); }));
    }

    // The window.

    void opensOnceFromTheMenuAndTheBar_data() {
        // Object names of widgets in the main window, or CHART for the menu action.
        QTest::addColumn<QString>("trigger");
        QTest::newRow("menu item") << "CHART";
        QTest::newRow("percentage") << "StaticTextPer";
        QTest::newRow("bar") << "RectangleBar";
        QTest::newRow("bar cover") << "Canvas6";
    }
    void opensOnceFromTheMenuAndTheBar() {
        QFETCH(QString, trigger);
        test::TestEnvironment env;
        Window1 window(env.services, {});
        window.show();
        // The menu action is triggered; every other trigger gets a left click.
        const auto open = [&] {
            if (auto *bar = qobject_cast<MenuBar1 *>(window.menuBar()); trigger == u"CHART")
                bar->CHART->trigger();
            else
                QTest::mouseClick(window.findChild<QWidget *>(trigger), Qt::LeftButton);
        };
        QVERIFY(topLevels<WindowChart>().isEmpty());
        open();
        // A second command shows the existing window instead of making another.
        open();
        QCOMPARE(topLevels<WindowChart>().size(), 1);
        QPointer<WindowChart> chart = topLevels<WindowChart>().first();
        QVERIFY(chart->isVisible());
        QCOMPARE(chart->windowTitle(), QStringLiteral("今日の電力使用状況"));
        // A null Chart1 means the chart views could not be built.
        QVERIFY2(chart->Chart1, "the chart module was not loaded");
        // Before the first refresh: an empty chart and its note.
        QVERIFY(chart->StaticText1->isVisible());
        QCOMPARE(chart->StaticText1->text(), QStringLiteral("表示できるデータがありません。"));

        // Closing destroys it; the next command builds a new one.
        chart->close();
        // The QPointer goes null once the closed window has been deleted; QTRY waits for the
        // deferred deletion.
        QTRY_VERIFY(chart.isNull());
        open();
        QCOMPARE(topLevels<WindowChart>().size(), 1);
        // A right click or another button does not open it.
        topLevels<WindowChart>().first()->close();
        QTRY_VERIFY(topLevels<WindowChart>().isEmpty());
        // Only widgets get the right-click check, since the menu action has no button.
        if (trigger != u"CHART") {
            QTest::mouseClick(window.findChild<QWidget *>(trigger), Qt::RightButton);
            QVERIFY(topLevels<WindowChart>().isEmpty());
        }
    }

    // setArea returns true for a known key, and an open window's title follows the change.
    void titleCarriesTheAreaLabel() {
        test::TestEnvironment env;
        Window1 window(env.services, {});
        QVERIFY(window.setArea(QStringLiteral("hokkaido")));
        window.showChart();
        WindowChart *chart = topLevels<WindowChart>().value(0);
        QCOMPARE(chart->windowTitle(), QStringLiteral("今日の電力使用状況（北海道エリア）"));
        // The title follows a change of area while the window is open; tokyo2011 has none.
        QVERIFY(window.setArea(QStringLiteral("tokyo2011")));
        QCOMPARE(chart->windowTitle(), QStringLiteral("今日の電力使用状況"));
    }

    // At 10:02 the sample has ten hours (0:00 to 9:00, 40 points) and five-minute figures to 10:00
    // (10×12+1 = 121). At 15:12 it has fifteen hours (60 points) and figures to 15:10 (15×12+3 =
    // 183).
    void followsEveryRefreshAndKeepsTheLastGoodDay() {
        Running r;
        r.serveDayAt(QTime(10, 2));
        auto window = r.start();
        window->showChart();
        auto *chart = topLevels<WindowChart>().value(0);
        QVERIFY(chart && chart->Chart1);
        QCOMPARE(chart->chart().actual.size(), 10); // 0:00 to 9:00
        // The marker's label is the hour followed by the same percentage text the main window
        // shows.
        QCOMPARE(chart->chart().latest->label,
                 QStringLiteral("9:00〜10:00 ") + window->StaticTextPer->text());
        QVERIFY(!chart->StaticText1->isVisible());
        QCOMPARE(legendNames(chart), (QStringList{"実績", "予測", "供給力", "5分値"}));
        QCOMPARE(drawnPoints(chart).value("実績"), 10 * 4);
        QCOMPARE(drawnPoints(chart).value("5分値"), 10 * 12 + 1);
        QCOMPARE(drawnPoints(chart).value("予測"), 24);

        r.serveDayAt(QTime(15, 12));
        // PushButton4 refreshes, and the open chart follows at once.
        window->PushButton4->click();
        QCOMPARE(chart->chart().actual.size(), 15);
        QCOMPARE(chart->chart().latest->label,
                 QStringLiteral("14:00〜15:00 ") + window->StaticTextPer->text());
        QCOMPARE(drawnPoints(chart).value("実績"), 15 * 4);
        QCOMPARE(drawnPoints(chart).value("5分値"), 15 * 12 + 3);

        // A failed refresh leaves the last good day on the chart.
        r.server.closeAtOnce(kDemandPath);
        // closeAtOnce makes the download fail: the main window shows Error, and the chart keeps
        // the fifteen hours it had.
        window->PushButton4->click();
        QCOMPARE(window->StaticTextPer->text(), QStringLiteral("Error"));
        QCOMPARE(chart->chart().actual.size(), 15);
        QCOMPARE(drawnPoints(chart).value("5分値"), 15 * 12 + 3);

        // Opened again after closing, it shows the last good day at once.
        chart->close();
        QTRY_VERIFY(topLevels<WindowChart>().isEmpty());
        // A new window after closing is filled at once from the last good day the main window
        // kept.
        window->showChart();
        QCOMPARE(topLevels<WindowChart>().value(0)->chart().actual.size(), 15);
    }

    // The area base points at the local server, so tokyo's full address is fetched from it. The
    // key is saved before start, so the window opens on tokyo.
    void todaysLayoutOfAnAreaThroughTheWindow() {
        Running r;
        r.env.services.endpoints.areaBase = r.server.baseUrl();
        r.env.clock.at = QDateTime(QDate(2026, 2, 5), QTime(15, 45), QTimeZone("Asia/Tokyo"));
        r.server.serve(QStringLiteral("/forecast/html/images/juyo-d1-j.csv"),
                       test::readFile(QStringLiteral(KAPPARO_FIXTURES_DIR
                                                     "/tokyo_juyo-d1-j_2026-02-05_1540.csv")));
        QVERIFY(saveAreaKey(r.env.prefDir.path(), QStringLiteral("tokyo")));
        auto window = r.start();
        window->showChart();
        WindowChart *chart = topLevels<WindowChart>().value(0);
        QCOMPARE(chart->windowTitle(), QStringLiteral("今日の電力使用状況（東京エリア）"));
        QCOMPARE(window->StaticTextPer->text(), QStringLiteral("86.99% 使用"));
        QCOMPARE(chart->chart().latest->label, QStringLiteral("14:00〜15:00 86.99% 使用"));
        QCOMPARE(bandLetters(chart->chart().actual), QStringLiteral("VBBVVVVVVVVBBBV"));
        // Each hour's supply as two points of a step, and the peak supply's level.
        QCOMPARE(drawnPoints(chart).value("供給力"), 24 * 2 + 2);
        QCOMPARE(drawnPoints(chart).value("5分値"), 189);
        QCOMPARE(legendNames(chart), (QStringList{"実績", "太陽光", "予測", "供給力", "5分値"}));
        // The solar output filled under the demand, from midnight to the last published row.
        const QList<QPointF> solar = areaPoints(chart->Chart1, QStringLiteral("太陽光"));
        QCOMPARE(solar.size(), 189);
        QCOMPARE(solar.first(), QPointF(0, 0));
        QCOMPARE(solar.last(), QPointF(15 + 40 / 60.0, 405));
        QVERIFY(areaPoints(chart->Chart1, QStringLiteral("風力")).isEmpty());
    }

    void showsTheFiguresUnderThePointer() {
        Running r;
        r.serveDayAt(QTime(15, 12));
        auto window = r.start();
        window->showChart();
        WindowChart *chart = topLevels<WindowChart>().value(0);
        QVERIFY(QTest::qWaitForWindowExposed(chart));
        chart->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(chart));
        auto *view = qobject_cast<QChartView *>(chart->Chart1);
        QVERIFY(view);
        // Maps (hour, 1000) from chart values to chart coordinates, then to the scene, the view
        // and the window in turn, so the pointer move lands at that hour.
        const auto pointAt = [&](double hour) {
            const QPointF inChart = view->chart()->mapToPosition(QPointF(hour, 1000));
            const QPoint inView = view->mapFromScene(view->chart()->mapToScene(inChart));
            return view->viewport()->mapTo(chart, inView);
        };
        // Through the window system, as a pointer moves.
        QTest::mouseMove(chart->windowHandle(), pointAt(14.6));
        // QTRY waits until the tooltip shows.
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("14:35 5分値：4518万kW\n14:00〜15:00\n"
                                                  "実績：4511万kW（86.75%）\n予測：4511万kW\n"
                                                  "供給力：5200万kW"));
        QVERIFY(QToolTip::text().startsWith(u"14:35 5分値："));
        // It stays while the pointer rests, past the moment the application asks the view for a
        // tooltip of its own (0.7 s).
        QTest::qWait(1200);
        // After 1.2 s at rest, the same text is still shown.
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("14:35 5分値：4518万kW\n14:00〜15:00\n"
                                                  "実績：4511万kW（86.75%）\n予測：4511万kW\n"
                                                  "供給力：5200万kW"));
        // Before 0:00 the tooltip text is empty, so the tip goes away.
        QTest::mouseMove(chart->windowHandle(), pointAt(-2));
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    // PicturesFolder is created first so the Pictures location is in place before the window asks
    // for it. The saveFileName seam records each suggested path and replies with answer; an empty
    // answer acts as a cancelled dialog.
    void savesThePictureAsPng() {
        const PicturesFolder pictures(true);
        Running r;
        r.serveDayAt(QTime(15, 12));
        QTemporaryDir folder;
        QString answer;
        QStringList suggested;
        r.env.services.saveFileName = [&](QWidget *, const QString &start) {
            suggested << start;
            return answer;
        };
        auto window = r.start();
        window->showChart();
        WindowChart *chart = topLevels<WindowChart>().value(0);
        chart->resize(700, 450);
        QVERIFY(QTest::qWaitForWindowExposed(chart));
        QVERIFY(chart->Chart1->actions().contains(chart->SaveImage));
        QCOMPARE(chart->Chart1->contextMenuPolicy(), Qt::ActionsContextMenu);
        QCOMPARE(chart->SaveImage->text(), QStringLiteral("画像を保存…"));

        // Messages from earlier steps are not counted against this test.
        const qsizetype messagesBefore = r.env.messages.shown.size();

        // Cancelled: nothing written. The first picture starts in the Pictures folder.
        chart->SaveImage->trigger();
        QCOMPARE(suggested.size(), 1);
        // The suggested name carries the date of the day shown.
        QCOMPARE(suggested.first(), pictures.path + QStringLiteral("/電力使用状況_2011-07-15.png"));
        QVERIFY(QDir(folder.path()).isEmpty());

        // From the keyboard; a name without a suffix gets ".png".
        answer = folder.filePath(QStringLiteral("day"));
        chart->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(chart));
        // Ctrl+S reaches SaveImage once the window is active.
        QTest::keyClick(chart, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(suggested.size(), 2);
        QImage image;
        QVERIFY(image.load(folder.filePath(QStringLiteral("day.png")), "PNG"));
        // The image is the window's size in device pixels, which is 700 by 450 here.
        QCOMPARE(image.size(), chart->size() * chart->devicePixelRatio());
        QCOMPARE(image.size(), QSize(700, 450));
        QCOMPARE(r.env.messages.shown.size(), messagesBefore);
        // The next one starts in the folder of the last, kept in Kapparo's own settings.
        QCOMPARE(readOwnSetting(r.env.prefDir.path(), own::kPictureFolder), folder.path());
        answer.clear();
        chart->SaveImage->trigger();
        QCOMPARE(suggested.value(2),
                 folder.filePath(QStringLiteral("電力使用状況_2011-07-15.png")));

        // A folder that does not exist: reported.
        answer = folder.filePath(QStringLiteral("missing/day.png"));
        // A folder that does not exist makes saveImage return false and show exactly one message.
        QVERIFY(!chart->saveImage());
        QCOMPARE(r.env.messages.shown.mid(messagesBefore),
                 QStringList{"画像を保存できませんでした。"});
    }

    // The platform's own dialog: it starts in the Pictures folder, and Qt's history of the
    // dialog (QtProject.conf, in the user's settings folder, which is the preferences folder)
    // is not written.
    void fileDialogLeavesNothingOfQtInThePreferences_data() {
        QTest::addColumn<bool>("picturesExist");
        QTest::newRow("Pictures folder") << true;
        QTest::newRow("no Pictures folder yet: the home folder") << false;
    }
    // QSettings' user scope is pointed at the preferences folder for this test, so any history the
    // file dialog wrote would land there. A zero-delay timer, run inside saveImage's modal loop,
    // records where the dialog starts, picks a file and accepts.
    void fileDialogLeavesNothingOfQtInThePreferences() {
        QFETCH(bool, picturesExist);
        test::TestEnvironment env;
        const PicturesFolder folder(picturesExist);
        // The Pictures location comes from PicturesFolder whether or not the folder exists.
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), folder.path);
        const QString start = picturesExist ? folder.path : QDir::homePath();
        QTemporaryDir pictures;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, env.prefDir.path());
        WindowChart chart(env.services, QStringLiteral("東京エリア"));
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        QString started;
        // Runs once the dialog's own event loop is running, which is how the active modal widget
        // can be found.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            started = dialog->directory().absolutePath() + u'|' + dialog->selectedFiles().value(0);
            dialog->selectFile(pictures.filePath(QStringLiteral("day.png")));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        const bool saved = chart.saveImage();
        // Restored before the checks, because a failing QVERIFY returns at once and would leave
        // the path changed for later tests.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        QVERIFY(saved);
        QVERIFY(QFileInfo::exists(pictures.filePath(QStringLiteral("day.png"))));
        // With no Pictures folder the dialog starts in the home folder; the suggested name carries
        // the area label.
        QCOMPARE(started, start + u'|' + start + QStringLiteral("/電力使用状況_東京エリア.png"));
        // Only this one file remains in the preferences folder, so the dialog left no settings
        // file there.
        QCOMPARE(QDir(env.prefDir.path()).entryList(QDir::Files),
                 QStringList{"com.brisklane.Kapparo.area.pref"});
        QCOMPARE(readOwnSetting(env.prefDir.path(), own::kPictureFolder), pictures.path());
    }

    // keepOutlookForChart hands the outlook, reserve and area name to the main window before the
    // chart opens, so the first draw has them.
    void reserveMarginsUnderTheDay() {
        Running r;
        r.env.clock.at = QDateTime(QDate(2011, 7, 15), QTime(15, 12), kJapan);
        r.server.serve(kDemandPath, test::sampleDemandFile(r.env.clock.at));
        auto window = r.start();
        window->keepOutlookForChart(outlookWithUsagePeak(86, QStringLiteral("14:00〜15:00"), 4461),
                                    test::sampleAreaReserve(QStringLiteral("東京"), true),
                                    QStringLiteral("東京"));
        window->showChart();
        WindowChart *chart = topLevels<WindowChart>().value(0);
        QVERIFY(QTest::qWaitForWindowExposed(chart));
        QVERIFY(chart->Chart2);
        QCOMPARE(chart->windowTitle(), QStringLiteral("今日の電力使用状況"));
        const auto names = [](QWidget *view) {
            QStringList texts;
            for (const auto &item : legendItems(view))
                texts << item.first;
            return texts;
        };
        QCOMPARE(drawnTitle(chart->Chart2), QStringLiteral("広域予備率（東京・7月15日〜7月16日）"));
        QCOMPARE(names(chart->Chart2), (QStringList{"広域予備率", "注意報の水準", "警報の水準"}));
        // 96 half hours; the levels across both days; the current half hour marked.
        QCOMPARE(drawnSegments(chart->Chart2, QStringLiteral("広域予備率")).size(), 95);
        // The margins' 96 half hours gave 95 segments above, while the caution level is one
        // segment across both days at 5.
        const QList<QLineF> caution = drawnSegments(chart->Chart2, QStringLiteral("注意報の水準"));
        auto *view = qobject_cast<QChartView *>(chart->Chart2);
        QCOMPARE(caution.size(), 1);
        QCOMPARE(view->chart()->mapToValue(caution[0].p1()).y(), 5.0);
        // 15:12 is in the 15:00 half hour, whose middle is 15.25.
        QCOMPARE(chart->chart().reserve.now.value_or(-1), 15.25);
        // The usage-peak forecast on the day, with its label.
        QVERIFY(!labelBox(chart->Chart1, QStringLiteral("使用率ピーク予想 86%（14:00〜15:00）"))
                     .isEmpty());

        // A refresh gives the chart what it read: here no reserve download (its server refuses),
        // so the plot says the margins cannot be had.
        window->PushButton4->click();
        // The refresh replaced what keepOutlookForChart gave, and no reserve download answers, so
        // the margins' legend is empty.
        QCOMPARE(names(chart->Chart2), QStringList());
        // Handing over an empty outlook clears the usage-peak mark on the open chart.
        window->keepOutlookForChart(DemandOutlook{}, std::nullopt, QStringLiteral("東京"));
        QVERIFY(!chart->chart().usagePeak);
        QVERIFY(!labelBox(chart->Chart2, QStringLiteral("広域予備率を取得できません")).isEmpty());
        QCOMPARE(view->chart()->title(), QStringLiteral("広域予備率（東京・7月15日〜7月16日）"));
    }

    // The market price beside the reserve margins, from the price download of the area: a step
    // line over today and tomorrow with the current half hour in the legend; no plot where the
    // area has no market or in the 2011 mode, whose window stays as it was.
    void pricePlotBesideTheMargins_data() {
        // Columns: the area key, the price line to wait for, whether a price plot is shown, and
        // the window's size.
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("priceLine"); // waited for before the chart opens
        QTest::addColumn<bool>("shown");
        // The window's size on the test's 800-pixel-high screen: the generation mix under the
        // margins makes it as tall as the screen leaves room for.
        QTest::addColumn<QSize>("size");
        // The price line the main window shows once the download has been read; waiting for it
        // makes the chart open with prices.
        QTest::newRow("Tokyo") << "tokyo"
                               << "市場価格：現在 21.00円（16:30〜17:00）明日 最安 0.01円（9:30〜"
                                  "13:00）最高 50.00円（20:00〜20:30）"
                               << true << QSize(1000, 760);
        QTest::newRow("Okinawa: no market")
            << "okinawa"
            << "市場価格：沖縄エリアにはありません" << false << QSize(800, 760);
        // The 2011 mode shows no price line, so nothing is waited for.
        QTest::newRow("the 2011 mode") << "tokyo2011"
                                       << "" << false << QSize(800, 600);
    }
    // With prices, the margins share their row with the price plot at equal widths; without
    // prices, the margins keep the full width.
    void pricePlotBesideTheMargins() {
        QFETCH(QString, area);
        QFETCH(QString, priceLine);
        QFETCH(bool, shown);
        QFETCH(QSize, size);
        test::LocalServer server;
        test::TestEnvironment env;
        env.services.endpoints.priceBase = server.baseUrl();
        env.services.downloadDeadlineMs = 500;
        env.clock.at = QDateTime(QDate(2026, 4, 18), QTime(16, 40), kJapan);
        // The path and query of the price download, served from the price fixture.
        server.serve(QStringLiteral("/js/csv_read.php?dir=spot_summary&file=spot_summary_2026.csv"),
                     test::fixtureBytes(QStringLiteral("jepx_spot_summary_2026_to-0419.csv")));
        QVERIFY(saveAreaKey(env.prefDir.path(), area));
        // The preference text sets hour mode.
        Window1 window(env.services, QStringLiteral("<tepcomode>hour</tepcomode>"));
        window.StartABC();
        if (!priceLine.isEmpty())
            QTRY_COMPARE(window.findChild<TextLabel *>(QStringLiteral("StaticTextA4"))->text(),
                         priceLine);
        window.showChart();
        WindowChart *chart = topLevels<WindowChart>().value(0);
        QVERIFY(QTest::qWaitForWindowExposed(chart));
        QVERIFY(chart->Chart4);
        QCOMPARE(chart->size(), size);
        QCOMPARE(chart->Chart4->isVisible(), shown);
        QCOMPARE(chart->chart().prices.shown, shown);
        QVERIFY(chart->Chart2->isVisible());
        const QRect margins(chart->Chart2->mapTo(chart, QPoint()), chart->Chart2->size());
        if (!shown) {
            // The margins keep the whole width.
            QCOMPARE(margins.width(), chart->width());
            return;
        }
        const QRect prices(chart->Chart4->mapTo(chart, QPoint()), chart->Chart4->size());
        QCOMPARE(prices.top(), margins.top());
        // QRect::right() is left+width−1, so the price plot begins one pixel to the right of the
        // margins.
        QCOMPARE(prices.left(), margins.right() + 1);
        QCOMPARE(prices.width(), margins.width());
        QApplication::processEvents();
        QStringList legend;
        for (const auto &item : legendItems(chart->Chart4))
            legend << item.first;
        QCOMPARE(drawnTitle(chart->Chart4), QStringLiteral("市場価格（東京・4月18日〜4月19日）"));
        QCOMPARE(legend, (QStringList{"市場価格", "現在 21.00円（16:30〜17:00）"}));
        auto *view = qobject_cast<QChartView *>(chart->Chart4);
        QList<QPointF> steps, now;
        for (QAbstractSeries *series : view->chart()->series())
            if (auto *line = qobject_cast<QLineSeries *>(series)) {
                if (line->name() == u"市場価格")
                    steps << line->points();
                else if (line->name() == u"現在 21.00円（16:30〜17:00）")
                    now << line->points();
            }
        // Half hour k of today starts at point 2k, and tomorrow's half hour k at point 2(48+k).
        // Point 2×33 is today's 16:30; 2×67 is tomorrow's 9:30, at 33.5; 2×88+1 is the end of
        // tomorrow's 20:00〜20:30, at 44.5.
        QCOMPARE(steps.size(), 192);
        QCOMPARE(steps.first(), QPointF(0, 22));
        QCOMPARE(steps[2 * 33], QPointF(16.5, 21));     // today 16:30〜17:00
        QCOMPARE(steps[2 * 67], QPointF(33.5, 0.01));   // tomorrow 9:30〜10:00
        QCOMPARE(steps[2 * 88 + 1], QPointF(44.5, 50)); // tomorrow 20:00〜20:30
        QCOMPARE(steps.last(), QPointF(48, 17.98));
        // The current half hour is drawn as its own two-point line at its price.
        QCOMPARE(now, (QList<QPointF>{{16.5, 21}, {17, 21}}));
        const auto *axis = qobject_cast<QValueAxis *>(view->chart()->axes(Qt::Vertical).value(0));
        QVERIFY(axis);
        QCOMPARE(axis->titleText(), QStringLiteral("円/kWh"));
        QCOMPARE(QPointF(axis->min(), axis->max()), QPointF(0, 60));
        chart->close();
    }

    // With a plan the user's price is drawn beside the area's on the same axis and named in the
    // legend: a market-linked plan of 6.9 %, 0 円, 10 %, 15.28 円 and 4.18 円 on the real file.
    void planPriceBesideTheArea() {
        test::LocalServer server;
        test::TestEnvironment env;
        env.services.endpoints.priceBase = server.baseUrl();
        env.services.downloadDeadlineMs = 500;
        env.clock.at = QDateTime(QDate(2026, 4, 18), QTime(16, 40), kJapan);
        server.serve(QStringLiteral("/js/csv_read.php?dir=spot_summary&file=spot_summary_2026.csv"),
                     test::fixtureBytes(QStringLiteral("jepx_spot_summary_2026_to-0419.csv")));
        QVERIFY(saveAreaKey(env.prefDir.path(), QStringLiteral("tokyo")));
        // planSettings turns the plan into tags and values, written to the preferences folder
        // before the window exists so it starts with the plan.
        for (const auto &[tag, value] : planSettings(marketPlan()))
            QVERIFY(writeOwnSetting(env.prefDir.path(), tag, value));
        Window1 window(env.services, QStringLiteral("<tepcomode>hour</tepcomode>"));
        window.StartABC();
        // Waits until the price line names tomorrow's cheapest half hour, so both days have been
        // read.
        QTRY_VERIFY(window.findChild<TextLabel *>(QStringLiteral("StaticTextA4"))
                        ->text()
                        .contains(u"明日 最安"));
        window.showChart();
        WindowChart *chart = topLevels<WindowChart>().value(0);
        QVERIFY(QTest::qWaitForWindowExposed(chart));
        QApplication::processEvents();
        QStringList legend;
        for (const auto &item : legendItems(chart->Chart4))
            legend << item.first;
        QCOMPARE(legend, (QStringList{"市場価格", "現在 21.00円（16:30〜17:00）", "あなたの単価"}));
        auto *view = qobject_cast<QChartView *>(chart->Chart4);
        QList<QPointF> area, paid;
        for (QAbstractSeries *series : view->chart()->series())
            if (auto *line = qobject_cast<QLineSeries *>(series)) {
                if (line->name() == u"市場価格")
                    area << line->points();
                else if (line->name() == u"あなたの単価")
                    paid << line->points();
            }
        QCOMPARE(area.size(), 192);
        QCOMPARE(paid.size(), 192);
        QCOMPARE(paid[2 * 33], QPointF(16.5, 44.27));     // today 16:30〜17:00, area 21.00
        QCOMPARE(paid[2 * 67], QPointF(33.5, 19.47));     // tomorrow 9:30〜10:00, area 0.01
        QCOMPARE(paid[2 * 88 + 1], QPointF(44.5, 78.53)); // tomorrow 20:00〜20:30, area 50.00
        const auto *axis = qobject_cast<QValueAxis *>(view->chart()->axes(Qt::Vertical).value(0));
        // The axis reaches 80 to hold the user's 78.53.
        QCOMPARE(QPointF(axis->min(), axis->max()), QPointF(0, 80));
        chart->close();
    }

    // A past day draws the user's price by the plan from the recorded area prices (none where
    // those were not recorded); a time-of-use plan draws its bands whatever was recorded.
    void pastDayDrawsThePlan_data() {
        QTest::addColumn<PricePlan>("plan");
        QTest::addColumn<QPointF>("atEight");      // 20:00〜20:30, the area at 50.00円
        QTest::addColumn<int>("points");           // the recorded day, its last half hour missing
        QTest::addColumn<int>("unrecordedPoints"); // a day without recorded prices
        // Two bands that together cover the whole day; 20:00 falls in 6:00-1:00, at 35.76.
        PricePlan night;
        night.kind = PricePlan::Kind::TimeOfUse;
        night.bands = *readBands(QStringLiteral("1:00-6:00=28.85;6:00-1:00=35.76"));
        // Market-linked: 47 recorded half hours give 94 points, and the day without prices gives
        // none.
        QTest::newRow("market-linked") << marketPlan() << QPointF(20, 78.53) << 94 << 0;
        // Time of use: 96 points on both days, whatever prices were recorded.
        QTest::newRow("time of use") << night << QPointF(20, 35.76) << 96 << 96;
        // Without a plan, no line for the user's price.
        QTest::newRow("no plan") << PricePlan{} << QPointF() << 0 << 0;
    }
    void pastDayDrawsThePlan() {
        QFETCH(PricePlan, plan);
        QFETCH(QPointF, atEight);
        QFETCH(int, points);
        QFETCH(int, unrecordedPoints);
        test::TestEnvironment env;
        // One day after the recorded day, so ButtonYesterday shows it.
        env.clock.at = QDateTime(QDate(2026, 4, 20), QTime(10, 0), kJapan);
        QTemporaryDir data;
        HistoryStore store(data.path());
        QCOMPARE(store.open(), HistoryStore::Opened::Ready);
        const std::optional<PriceFile> file =
            readPriceFile(test::fixtureBytes(QStringLiteral("jepx_spot_summary_2026_to-0419.csv")),
                          QDate(2026, 4, 19), QDate(2026, 4, 19));
        QVERIFY(file);
        HistoryDay day{QStringLiteral("tokyo"), QDate(2026, 4, 19)};
        // That day's area prices for Tokyo, with half hour 47 then cleared.
        day.price = file->days.value(QDate(2026, 4, 19)).value(QStringLiteral("東京"));
        (*day.price)[47].reset(); // not recorded
        // The day before: a demand file's figures without prices.
        std::optional<HistoryDay> before = historyDayOf(
            QStringLiteral("tokyo"),
            parseAnyDemand(realFile(QStringLiteral("tokyo_juyo-d1-j_2026-02-05_1540.csv")),
                           QStringLiteral("5min"), true),
            DemandOutlook{}, QDateTime(QDate(2026, 2, 5), QTime(15, 42), kJapan));
        QVERIFY(before);
        // A demand day parsed from a file of another date, moved to the day before, with no
        // prices.
        before->day = QDate(2026, 4, 18);
        QCOMPARE(store.record({day, *before}), HistoryStore::Written::Written);

        WindowChart window(env.services, QStringLiteral("東京エリア"));
        // History and plan are given before show; a later setPlan redraws the day on screen.
        window.setHistory(&store, QStringLiteral("tokyo"));
        window.setPlan(plan);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.ButtonYesterday->click();
        const auto drawn = [&] {
            qsizetype count = 0;
            for (const QList<QPointF> &run : window.chart().prices.paidSteps)
                count += run.size();
            return int(count);
        };
        // The area line has the same 94 points.
        QCOMPARE(window.chart().prices.steps.first().size(), 94);
        QCOMPARE(drawn(), points);
        // Point 2×40 is the start of half hour 40, at 20:00.
        if (points > 0)
            QCOMPARE(window.chart().prices.paidSteps.first().value(2 * 40), atEight);
        // Choosing the earlier date shows the day that has no prices.
        window.DateDay->setDate(QDate(2026, 4, 18));
        QCOMPARE(drawn(), unrecordedPoints);
        // Set anew while a past day is on screen, it is drawn again.
        window.setPlan(PricePlan{});
        QCOMPARE(drawn(), 0);
    }

    // A past day draws its recorded prices and solar output as today does, without a current
    // half hour; a day whose prices were not recorded says so.
    void pastDayDrawsItsRecordedPricesAndSun() {
        test::TestEnvironment env;
        // One day after the recorded day, so ButtonYesterday shows it.
        env.clock.at = QDateTime(QDate(2026, 2, 6), QTime(10, 0), kJapan);
        QTemporaryDir data;
        HistoryStore store(data.path());
        QCOMPARE(store.open(), HistoryStore::Opened::Ready);
        const DemandParse parse =
            parseAnyDemand(realFile(QStringLiteral("tokyo_juyo-d1-j_2026-02-05_1540.csv")),
                           QStringLiteral("5min"), true);
        std::optional<HistoryDay> day =
            historyDayOf(QStringLiteral("tokyo"), parse, DemandOutlook{},
                         QDateTime(QDate(2026, 2, 5), QTime(15, 42), kJapan));
        QVERIFY(day);
        const std::optional<PriceFile> file =
            readPriceFile(test::fixtureBytes(QStringLiteral("jepx_spot_summary_2026_to-0419.csv")),
                          QDate(2026, 4, 19), QDate(2026, 4, 19));
        QVERIFY(file);
        // Prices from another day of the price file; the record keeps them with the demand's day.
        day->price = file->days.value(QDate(2026, 4, 19)).value(QStringLiteral("東京"));
        (*day->price)[47].reset(); // not recorded
        HistoryDay before = *day;
        // A copy for the day before, without prices.
        before.day = QDate(2026, 2, 4);
        before.price.reset();
        QCOMPARE(store.record({*day, before}), HistoryStore::Written::Written);

        WindowChart window(env.services, QStringLiteral("東京エリア"));
        window.setHistory(&store, QStringLiteral("tokyo"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.ButtonYesterday->click();
        const PricePlot &prices = window.chart().prices;
        QCOMPARE(prices.title, QStringLiteral("市場価格（東京・2月5日）"));
        QCOMPARE(prices.steps.size(), 1);
        QCOMPARE(prices.steps.first().size(), 94);
        // Point 80 starts 20:00, at 50.
        QCOMPARE(prices.steps.first().value(2 * 40), QPointF(20, 50));
        // 94 points cover half hours 0 to 46, so the last is the end of 23:00〜23:30.
        QCOMPARE(prices.steps.first().last(), QPointF(23.5, 20.28));
        // A past day has no current half hour.
        QVERIFY(!prices.now);
        QCOMPARE(prices.tomorrowNote, QString());
        QVERIFY(window.Chart4->isVisible());
        // The margins beside it name the same day.
        QCOMPARE(window.chart().reserve.title,
                 QStringLiteral("広域予備率（東京・2月5日〜2月6日）"));
        // The recorded solar output, as the file had it.
        const QList<QPointF> solar = areaPoints(window.Chart1, QStringLiteral("太陽光"));
        QCOMPARE(solar.size(), 189);
        QCOMPARE(solar.first(), QPointF(0, 0));
        QCOMPARE(solar.last(), QPointF(15 + 40 / 60.0, 405));

        // The day without prices shows the note as a label on the price plot.
        window.DateDay->setDate(QDate(2026, 2, 4));
        QCOMPARE(window.chart().prices.note, QStringLiteral("市場価格を取得できません"));
        QVERIFY(!labelBox(window.Chart4, QStringLiteral("市場価格を取得できません")).isEmpty());
    }

    // The day's generation stacked bottom to top, steady sources first; the CO2 intensity in the
    // middle of each half hour; the half hours whose output was thrown away. Figures read off the
    // file by hand (10:00〜10:30 is the row labelled 10:30).
    void mixPlotOfTheRealFile() {
        const MixPlot plot = mixPlot(QStringLiteral("九州"), QDate(2026, 4, 2), kyushuMix());
        QVERIFY(plot.shown);
        QCOMPARE(plot.title, QStringLiteral("発電の内訳（九州・4月2日）"));
        QVERIFY(plot.note.isEmpty());
        QStringList names;
        for (const MixBand &band : plot.bands)
            names << band.name;
        QCOMPARE(names, (QStringList{"原子力", "地熱", "水力", "バイオマス", "石炭", "LNG", "石油",
                                     "その他火力", "その他", "風力", "太陽光"}));
        // Half hour 20 is the 41st and 42nd point of the day's one run.
        const auto at = [&](int band) {
            const MixBand &b = plot.bands[band];
            return QList<QPointF>{b.lower[0][40], b.lower[0][41], b.upper[0][40], b.upper[0][41]};
        };
        // One run of 96 points for 48 half hours.
        QCOMPARE(plot.bands[0].upper.size(), 1);
        QCOMPARE(plot.bands[0].upper[0].size(), 96);
        // Points 40 and 41 are the two edges of half hour 20 (10:00〜10:30). Each band's lower edge
        // is the sum of the bands below it, so band 0 starts at 0, band 4 at 493.2 and band 10 at
        // 735.6.
        QCOMPARE(at(0), (QList<QPointF>{{10, 0}, {10.5, 0}, {10, 387.8}, {10.5, 387.8}}));
        QCOMPARE(at(4), (QList<QPointF>{{10, 493.2}, {10.5, 493.2}, {10, 637.8}, {10.5, 637.8}}));
        QCOMPARE(at(10),
                 (QList<QPointF>{{10, 735.6}, {10.5, 735.6}, {10, 1207.2}, {10.5, 1207.2}}));
        QCOMPARE(plot.bands[10].colour.name(), QStringLiteral("#f7d03c"));
        // 2,099,620 g / 12,072 MW.
        QCOMPARE(plot.co2.size(), 1);
        // One CO2 point per half hour, at its middle, so half hour 20 is at 10.25.
        QCOMPARE(plot.co2[0].size(), 48);
        QCOMPARE(plot.co2[0][20], QPointF(10.25, 173.92478462558));
        // 9:30 to 16:00 is 6.5 hours, which is 13 half hours, each with its curtailed output in
        // 万kW.
        QCOMPARE(plot.curtailed.size(), 13);
        QCOMPARE(plot.curtailed[0].from, 9.5);
        QCOMPARE(plot.curtailed[0].tenThousandKw, 24);
        QCOMPARE(plot.curtailed[1].from, 10.0);
        QCOMPARE(plot.curtailed[1].to, 10.5);
        QCOMPARE(plot.curtailed[1].tenThousandKw, 114);
        QCOMPARE(plot.curtailed[12].to, 16.0);
        QCOMPARE(plot.curtailed[12].tenThousandKw, 54);
        // The stack's highest half hour is 1,318.6万kW; the intensity's highest 373.8 g/kWh.
        QCOMPARE(plot.axisStep, 200.0);
        QCOMPARE(plot.axisMax, 1400.0);
        QCOMPARE(plot.co2AxisMax, 400.0);
    }

    // The rows give the rule. Width is 1000 with prices and 800 without. The mix adds height: 728
    // on a 768 screen, at most 880 on a tall one, and on a 600 screen it stays at the prices
    // height of 660. With no screen height the mix adds nothing.
    void chartWindowSize_data() {
        QTest::addColumn<bool>("prices");
        QTest::addColumn<bool>("mix");
        QTest::addColumn<int>("screenHeight");
        QTest::addColumn<QSize>("size");
        QTest::newRow("margins only") << false << false << 768 << QSize(800, 600);
        QTest::newRow("prices") << true << false << 768 << QSize(1000, 660);
        QTest::newRow("mix on a 1024x768 screen") << true << true << 768 << QSize(1000, 728);
        QTest::newRow("mix, no market") << false << true << 768 << QSize(800, 728);
        QTest::newRow("mix on a tall screen") << true << true << 1200 << QSize(1000, 880);
        QTest::newRow("mix on a low screen") << true << true << 600 << QSize(1000, 660);
        QTest::newRow("no screen") << false << true << 0 << QSize(800, 600);
    }
    void chartWindowSize() {
        QFETCH(bool, prices);
        QFETCH(bool, mix);
        QFETCH(int, screenHeight);
        QFETCH(QSize, size);
        QCOMPARE(kapparo::chartWindowSize(prices, mix, screenHeight), size);
    }

    // The plots under the day name their area and two days in full at the window's size, with
    // the longest dates of the year and a price of three figures: no legend entry is cut.
    void lowerLegendsAreWhole_data() {
        QTest::addColumn<bool>("prices");
        QTest::newRow("margins beside the prices") << true;
        QTest::newRow("margins alone") << false;
    }
    // December gives the longest month and day numbers, and 112.34 a three-figure price. The chart
    // is set directly from an empty source, with no demand day.
    void lowerLegendsAreWhole() {
        QFETCH(bool, prices);
        test::TestEnvironment env;
        env.clock.at = QDateTime(QDate(2026, 12, 14), QTime(16, 40), kJapan);
        WindowChart window(env.services, QStringLiteral("九州エリア"));
        DemandChart chart = demandChart({});
        chart.reserve = kapparo::reservePlot(test::sampleAreaReserve(QStringLiteral("九州"), true),
                                             QStringLiteral("九州"), env.clock.at);
        if (prices) {
            HalfHourPrices today, tomorrow;
            today.fill(112.34);
            tomorrow.fill(8.5);
            chart.prices = kapparo::pricePlot(QStringLiteral("九州"), QDate(2026, 12, 14), today,
                                              tomorrow, QTime(16, 40));
        }
        window.setChart(chart);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Events are processed first so the legend is laid out before it is read.
        const auto texts = [](QWidget *view) {
            QApplication::processEvents();
            QStringList shown;
            for (const auto &item : legendItems(view))
                shown << item.first;
            return shown;
        };
        QCOMPARE(drawnTitle(window.Chart2),
                 QStringLiteral("広域予備率（九州・12月14日〜12月15日）"));
        QCOMPARE(texts(window.Chart2), (QStringList{"広域予備率", "注意報の水準", "警報の水準"}));
        if (prices) {
            QCOMPARE(drawnTitle(window.Chart4),
                     QStringLiteral("市場価格（九州・12月14日〜12月15日）"));
            QCOMPARE(texts(window.Chart4),
                     (QStringList{"市場価格", "現在 112.34円（16:30〜17:00）"}));
        }
    }

    // The mix is a third row under the margins for today's areas: its sources stacked, the CO2
    // on its own axis, the thrown-away output marked; none in the 2011 mode or the week.
    void mixPlotUnderTheMargins() {
        test::TestEnvironment env;
        env.clock.at = QDateTime(QDate(2026, 4, 2), QTime(10, 40), kJapan);
        QTemporaryDir data;
        HistoryStore store(data.path());
        QCOMPARE(store.open(), HistoryStore::Opened::Ready);
        WindowChart window(env.services, QStringLiteral("九州エリア"));
        window.setHistory(&store, QStringLiteral("kyushu"));
        // The source carries only the mix, the clock and the area, with no demand.
        DemandChartSource source;
        source.japanNow = env.clock.at;
        source.mixArea = QStringLiteral("九州");
        source.mix = kyushuMix();
        window.setChart(demandChart(source));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.Chart5 && window.Chart5->isVisible());
        const QRect margins(window.Chart2->mapTo(&window, QPoint()), window.Chart2->size());
        const QRect mix(window.Chart5->mapTo(&window, QPoint()), window.Chart5->size());
        const QRect day(window.Chart1->mapTo(&window, QPoint()), window.Chart1->size());
        // The mix lies under the margins, and the day above keeps more height than the mix.
        QVERIFY(mix.top() > margins.bottom());
        QVERIFY(day.height() > mix.height());
        QCOMPARE(visibleLegend(window.Chart5),
                 (QStringList{"原子力", "地熱", "水力", "バイオマス", "石炭", "LNG", "石油",
                              "その他火力", "その他", "風力", "太陽光", "出力制御", "CO2"}));
        auto *view = qobject_cast<QChartView *>(window.Chart5);
        QCOMPARE(view->chart()->title(), QStringLiteral("発電の内訳（九州・4月2日）"));
        const QMap<QString, QList<QPointF>> drawn = seriesPoints(window.Chart5);
        // Point 40 of the solar band is the top of the stack at 10:00.
        QCOMPARE(drawn.value("太陽光").value(40), QPointF(10, 1207.2));
        QCOMPARE(drawn.value("CO2").size(), 48);
        // Each thrown-away half hour as a strip along the top of the 1400万kW axis.
        QCOMPARE(drawn.value("出力制御").size(), 26);
        // Thirteen curtailed half hours of two points each; points 2 and 3 are the second half
        // hour, 10:00 to 10:30, drawn at the axis top of 1400.
        QCOMPARE(drawn.value("出力制御").value(2), QPointF(10, 1400));
        QCOMPARE(drawn.value("出力制御").value(3), QPointF(10.5, 1400));
        QStringList axes;
        for (QAbstractAxis *axis : view->chart()->axes(Qt::Vertical))
            if (auto *values = qobject_cast<QValueAxis *>(axis))
                axes << QStringLiteral("%1 %2〜%3")
                            .arg(values->titleText())
                            .arg(values->min())
                            .arg(values->max());
        QCOMPARE(axes, (QStringList{"万kW 0〜1400", "CO2 (g/kWh) 0〜400"}));
        // The intensity is drawn against its own axis, the sources against 万kW.
        for (QAbstractSeries *series : view->chart()->series()) {
            const QList<QAbstractAxis *> attached = series->attachedAxes();
            const auto onAxis = [&](const QString &title) {
                return std::any_of(attached.begin(), attached.end(),
                                   [&](QAbstractAxis *axis) { return axis->titleText() == title; });
            };
            // CO2 is attached to its own axis, and every other series to the 万kW axis.
            QVERIFY2(onAxis(series->name() == u"CO2" ? "CO2 (g/kWh)" : "万kW"),
                     qPrintable(series->name()));
        }

        // The week has no mix; today again has.
        window.ButtonWeek->click();
        // The week view hides the mix, and today shows it again.
        QVERIFY(!window.Chart5->isVisible());
        window.ButtonToday->click();
        QVERIFY(window.Chart5->isVisible());

        // The 2011 mode draws none; an area without the half hours says so on its plot.
        source.mixArea.clear();
        // An empty mix area stands for the 2011 mode, which has no mix row.
        window.setChart(demandChart(source));
        QVERIFY(!window.Chart5->isVisible());
        source.mixArea = QStringLiteral("九州");
        // With no mix for an area that has one, the row stays, with a note and no legend.
        source.mix.reset();
        window.setChart(demandChart(source));
        QVERIFY(window.Chart5->isVisible());
        QVERIFY(!labelBox(window.Chart5, QStringLiteral("発電の内訳：取得できません")).isEmpty());
        QVERIFY(visibleLegend(window.Chart5).isEmpty());
        // Just after midnight the file is read but holds nothing of today yet.
        source.mix = DayMix{};
        // An empty DayMix stands for a file that was read but holds nothing of today.
        window.setChart(demandChart(source));
        QVERIFY(
            !labelBox(window.Chart5, QStringLiteral("発電の内訳：今日の分はまだ発表されていません"))
                 .isEmpty());
    }

    // A past day draws the mix the record kept of it, titled with its date.
    void pastDayDrawsItsRecordedMix() {
        test::TestEnvironment env;
        env.clock.at = QDateTime(QDate(2026, 4, 3), QTime(9, 0), kJapan);
        QTemporaryDir data;
        HistoryStore store(data.path());
        QCOMPARE(store.open(), HistoryStore::Opened::Ready);
        // Half hours 44 to 47 are cleared, leaving 44. That gives 88 points per band and 44 CO2
        // points, while the curtailed strips end at 16:00 and stay at 26 points.
        DayMix recorded = kyushuMix();
        for (int i = 44; i < 48; ++i)
            recorded[i] = HalfHourMix{}; // the last two hours never recorded
        QCOMPARE(store.record({HistoryDay{"kyushu", QDate(2026, 4, 2), {}, {}, {}, recorded}}),
                 HistoryStore::Written::Written);
        WindowChart window(env.services, QStringLiteral("九州エリア"));
        window.setHistory(&store, QStringLiteral("kyushu"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.ButtonYesterday->click();
        QVERIFY(window.Chart5->isVisible());
        QCOMPARE(window.chart().mix.title, QStringLiteral("発電の内訳（九州・4月2日）"));
        QCOMPARE(qobject_cast<QChartView *>(window.Chart5)->chart()->title(),
                 QStringLiteral("発電の内訳（九州・4月2日）"));
        const QMap<QString, QList<QPointF>> drawn = seriesPoints(window.Chart5);
        QCOMPARE(drawn.value("太陽光").size(), 88);
        QCOMPARE(drawn.value("太陽光").value(40), QPointF(10, 1207.2));
        QCOMPARE(drawn.value("原子力").value(41), QPointF(10.5, 387.8));
        QCOMPARE(drawn.value("CO2").size(), 44);
        QCOMPARE(drawn.value("出力制御").size(), 26);

        // A day with nothing recorded says so.
        window.showDay(QDate(2026, 4, 1));
        // A day the record does not hold shows the note.
        QCOMPARE(window.chart().mix.title, QStringLiteral("発電の内訳（九州・4月1日）"));
        QVERIFY(!labelBox(window.Chart5, QStringLiteral("発電の内訳：取得できません")).isEmpty());
    }

    // Each run of the output is an area of its own, so a gap is drawn as one; the legend names
    // the sun and the wind once; every area stays under the lines.
    void solarAndWindGapsInTheWindow() {
        test::TestEnvironment env;
        WindowChart chart(env.services, QStringLiteral("東北エリア"));
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        chart.setChart(demandChart(sourceOf(kTohokuGaps, QStringLiteral("5min"))));
        QApplication::processEvents();
        auto *view = qobject_cast<QChartView *>(chart.Chart1);
        QMap<QString, QList<QList<QPointF>>> areas;
        // Indices of the last area and the first line, in the chart's series order.
        qsizetype lastArea = -1, firstLine = -1;
        const QList<QAbstractSeries *> series = view->chart()->series();
        for (qsizetype i = 0; i < series.size(); ++i) {
            if (auto *area = qobject_cast<QAreaSeries *>(series[i])) {
                // Areas without points are left out of the map.
                if (area->upperSeries()->count() > 0)
                    areas[area->name()] << area->upperSeries()->points();
                lastArea = i;
            } else if (firstLine < 0) {
                firstLine = i;
            }
        }
        const double m20 = 11 + 20 / 60.0, m25 = 11 + 25 / 60.0, m35 = 11 + 35 / 60.0;
        // The same runs as in solarAndWindOfTheDay, one area series for each.
        QCOMPARE(areas.value("太陽光"),
                 (QList<QList<QPointF>>{{{m20, 290}}, {{11.5, 250}, {m35, 255}}, {{11.75, 200}}}));
        QCOMPARE(areas.value("風力"),
                 (QList<QList<QPointF>>{{{m20, 50}, {m25, 59}, {11.5, 60}}, {{11.75, 0}}}));
        // All areas come before the first line in the chart's series order.
        QVERIFY(lastArea < firstLine);
        QCOMPARE(legendNames(&chart),
                 (QStringList{"実績", "太陽光", "風力", "予測", "供給力", "5分値"}));
    }

    // Between a file with each hour's supply and one with the peak supply only (switching between
    // tokyo2011 and an area), the legend keeps its four entries side by side.
    void legendFollowsTheKindOfSupply() {
        test::TestEnvironment env;
        WindowChart chart(env.services, {});
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        const DemandChart today =
            demandChart(sourceOf(realFile(QStringLiteral("tokyo_juyo-d1-j_2026-02-05_1540.csv")),
                                 QStringLiteral("hour")));
        // The same day as the 2011 layout draws it: the peak supply as a level, no hour's supply.
        DemandChart peakOnly = today;
        // Only the hourly supply is dropped; the peak supply stays.
        peakOnly.supply.clear();
        const QStringList names{"実績", "太陽光", "予測", "供給力", "5分値"};
        // Switching both ways twice catches a legend that changes only after the first switch.
        const QList<QPair<DemandChart, QStringList>> days{
            {peakOnly, names}, {today, names}, {peakOnly, names}, {today, names}};
        for (const auto &[day, names] : days) {
            chart.setChart(day);
            QApplication::processEvents();
            const auto items = legendItems(chart.Chart1);
            QStringList texts;
            for (const auto &item : items)
                texts << item.first;
            QCOMPARE(texts, names);
            // Each entry must end before the next one starts.
            for (qsizetype i = 1; i < items.size(); ++i)
                QVERIFY2(items[i - 1].second.right() <= items[i].second.left(),
                         qPrintable(items[i].first));
        }
        // A window drawn before it is first shown, as one that opens on the kept day, shows the
        // same legend: no marker of a series without points comes back with the window.
        WindowChart fresh(env.services, {});
        // The chart is set before the first show, as when a window opens on the kept day.
        fresh.setChart(today);
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        QApplication::processEvents();
        QStringList texts;
        for (const auto &item : legendItems(fresh.Chart1))
            texts << item.first;
        QCOMPARE(texts, names);
    }

    // The label of the latest figure and the forecast mark keep clear of the supply and its
    // label, in the smallest window and at the default size.
    void labelsKeepClearOfTheSupply_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("smallest") << QSize(420, 300);
        QTest::newRow("default") << QSize(800, 600);
    }
    void labelsKeepClearOfTheSupply() {
        QFETCH(QSize, size);
        test::TestEnvironment env;
        WindowChart chart(env.services, QStringLiteral("東京エリア"));
        // The window's minimum size equals the smallest row.
        QCOMPARE(chart.minimumSize(), QSize(420, 300));
        // Resized before show, so the exposed size is the row's size.
        chart.resize(size);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        QCOMPARE(chart.size(), size);
        DemandChartSource source =
            sourceOf(realFile(QStringLiteral("tokyo_juyo-d1-j_2026-02-05_1540.csv")),
                     QStringLiteral("hour"));
        source.outlook = outlookWithUsagePeak(90, QStringLiteral("5:00〜6:00"), 3330);
        chart.setChart(demandChart(source));
        QApplication::processEvents();
        const QRectF latest = labelBox(chart.Chart1, QStringLiteral("14:00〜15:00 86.99% 使用"));
        const QRectF peak = labelBox(chart.Chart1, QStringLiteral("ピーク時供給力 4877万kW"));
        const QRectF forecast =
            labelBox(chart.Chart1, QStringLiteral("使用率ピーク予想 90%（5:00〜6:00）"));
        QVERIFY(!latest.isEmpty() && !peak.isEmpty() && !forecast.isEmpty());
        // Every segment of the supply line is tested against both label boxes.
        for (const QLineF &segment : drawnSegments(chart.Chart1, QStringLiteral("供給力"))) {
            QVERIFY2(!crosses(latest, segment), "the latest figure's label covers the supply");
            QVERIFY2(!crosses(forecast, segment), "the forecast's label covers the supply");
        }
        QVERIFY(!latest.intersects(peak));
        QVERIFY(!forecast.intersects(peak));
        QVERIFY(!forecast.intersects(latest));
        const QRectF plot = qobject_cast<QChartView *>(chart.Chart1)->chart()->plotArea();
        // All three boxes lie within the plot area.
        for (const QRectF &box : {latest, peak, forecast})
            QVERIFY(plot.contains(box));
        // A day that is no longer today is named, with the area, and keeps its name when the
        // area changes.
        QCOMPARE(chart.windowTitle(), QStringLiteral("2026年2月5日の電力使用状況（東京エリア）"));
        // An empty label drops the area but keeps the dated title.
        chart.setAreaLabel(QString());
        QCOMPARE(chart.windowTitle(), QStringLiteral("2026年2月5日の電力使用状況"));
    }
    // The last label of the time axis, 24:00, stands whole inside the plots under the day (the
    // chart window's margins and prices, the overview's margins) at every size they are drawn.
    void lastTimeLabelIsWhole_data() {
        QTest::addColumn<bool>("prices");
        QTest::addColumn<QSize>("size");
        // Each row is one size at which these views are drawn.
        QTest::newRow("margins alone") << false << QSize(800, 240);
        QTest::newRow("margins beside prices") << false << QSize(500, 264);
        QTest::newRow("margins, small window") << false << QSize(420, 120);
        QTest::newRow("overview's margins") << false << QSize(976, 270);
        QTest::newRow("prices") << true << QSize(500, 264);
        QTest::newRow("prices, small window") << true << QSize(300, 120);
    }
    void lastTimeLabelIsWhole() {
        QFETCH(bool, prices);
        QFETCH(QSize, size);
        // The factory builds a single view without a chart window around it.
        ChartViewFactory *factory = chartViewFactory();
        QVERIFY(factory);
        QWidget frame;
        QWidget *view =
            prices ? factory->createPriceView(&frame) : factory->createReserveView(&frame);
        const QDateTime now(QDate(2011, 7, 15), QTime(15, 12), kJapan);
        // Prices with neither day still draw their axes; the margins use the sample reserve.
        if (prices)
            factory->drawPrices(view, pricePlot(QStringLiteral("東京"), now.date(), std::nullopt,
                                                std::nullopt, now.time()));
        else
            factory->drawReserve(
                view, kapparo::reservePlot(test::sampleAreaReserve(QStringLiteral("東京")),
                                           QStringLiteral("東京"), now));
        // Both are resized so the view fills the frame.
        view->resize(size);
        frame.resize(size);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QApplication::processEvents();
        const auto labels = timeLabels(view);
        QVERIFY(!labels.isEmpty());
        QCOMPARE(labels.last().first, QStringLiteral("24:00"));
        // The label's right edge must not pass the view's width.
        QVERIFY2(labels.last().second.right() <= view->width(),
                 qPrintable(QStringLiteral("24:00 ends at %1 in a view %2 wide")
                                .arg(labels.last().second.right())
                                .arg(view->width())));
    }

    // 「7日間」 labels each day's peak with its usage, over the day's peak supply where the hours
    // have none of their own, and no label covers another, also where peaks reach the top.
    void weekLabelsStandApart_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("the window's own size") << QSize(800, 600);
        QTest::newRow("wide") << QSize(1000, 660);
    }
    // Seven days, each peaking at 17:00. The fourth has only a peak supply of 4839, so its 4210
    // gives 87%; the others have 5200 each hour, giving 95% for 4950 and 94% for 4900.
    void weekLabelsStandApart() {
        QFETCH(QSize, size);
        test::TestEnvironment env;
        env.clock.at = QDateTime(QDate(2026, 12, 13), QTime(20, 0), kJapan);
        QTemporaryDir data;
        HistoryStore store(data.path());
        QCOMPARE(store.open(), HistoryStore::Opened::Ready);
        // Peaks alternate close to the top, so labels of neighbouring days would meet unless
        // placed apart.
        const double peaks[] = {4950, 4900, 4950, 4210, 4900, 4950, 4900};
        QList<HistoryDay> days;
        for (int n = 0; n < 7; ++n)
            days << recordedDay(QDate(2026, 12, 7).addDays(n), peaks[n], n != 3);
        QCOMPARE(store.record(days), HistoryStore::Written::Written);

        WindowChart window(env.services, QStringLiteral("東京エリア"));
        window.setHistory(&store, QStringLiteral("tokyo"));
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.ButtonWeek->click();
        QApplication::processEvents();
        const QStringList labels{"12/7 17時 4950万kW（95%）",  "12/8 17時 4900万kW（94%）",
                                 "12/9 17時 4950万kW（95%）",  "12/10 17時 4210万kW（87%）",
                                 "12/11 17時 4900万kW（94%）", "12/12 17時 4950万kW（95%）",
                                 "12/13 17時 4900万kW（94%）"};
        QList<QRectF> boxes;
        const QRectF plot = qobject_cast<QChartView *>(window.Chart3)->chart()->plotArea();
        for (const QString &label : labels) {
            const QRectF box = labelBox(window.Chart3, label);
            QVERIFY2(!box.isEmpty(), qPrintable(label));
            // One pixel of slack around the plot area.
            QVERIFY2(plot.adjusted(-1, -1, 1, 1).contains(box), qPrintable(label));
            // Each box is checked against the boxes of earlier days.
            for (qsizetype i = 0; i < boxes.size(); ++i)
                QVERIFY2(!boxes[i].intersects(box),
                         qPrintable(labels[i] + QStringLiteral(" / ") + label));
            boxes << box;
        }
    }

    // At Japan's midnight an open chart moves to the new day with the main window: its title
    // names the day of the file it shows, the date picker reaches the new day, the price legend
    // and the margins' plot the new day's half hour and days.
    void openChartMovesToTheNewDay() {
        // All three endpoints point at one local server, and a data folder is set for the history.
        test::LocalServer server;
        test::TestEnvironment env;
        QTemporaryDir data;
        env.services.dataFolder = data.path();
        env.services.endpoints.forecastBase = server.baseUrl();
        env.services.endpoints.areaBase = server.baseUrl();
        env.services.endpoints.priceBase = server.baseUrl();
        env.services.downloadDeadlineMs = 500;
        env.clock.at = QDateTime(QDate(2026, 4, 18), QTime(23, 50), kJapan);
        // Tokyo's real file, moved to the day before the midnight.
        QString file = realFile(QStringLiteral("tokyo_juyo-d1-j_2026-02-05_1540.csv"));
        // The file's dates are rewritten to the day before midnight, and the text is then encoded
        // as Shift_JIS for serving.
        file.replace(QStringLiteral("2026/2/5"), QStringLiteral("2026/4/18"));
        file.replace(QStringLiteral(",2/5,"), QStringLiteral(",4/18,"));
        server.serve(QStringLiteral("/forecast/html/images/juyo-d1-j.csv"),
                     QStringEncoder("Shift_JIS").encode(file));
        server.serve(QStringLiteral("/js/csv_read.php?dir=spot_summary&file=spot_summary_2026.csv"),
                     test::fixtureBytes(QStringLiteral("jepx_spot_summary_2026_to-0419.csv")));
        QVERIFY(saveAreaKey(env.prefDir.path(), QStringLiteral("tokyo")));
        Window1 window(env.services,
                       QStringLiteral("<tepcomode>hour</tepcomode><growlon>0</growlon>"));
        window.StartABC();
        window.showChart();
        WindowChart *chart = topLevels<WindowChart>().value(0);
        QVERIFY(chart);
        QVERIFY(QTest::qWaitForWindowExposed(chart));
        // The title names the days, the legend the current half hour.
        const auto legend = [chart] {
            QApplication::processEvents();
            QStringList texts{drawnTitle(chart->Chart4)};
            for (const auto &item : legendItems(chart->Chart4))
                texts << item.first;
            return texts;
        };
        // QTRY because the price download is read after StartABC returns; 23:50 falls in the
        // 23:30〜24:00 half hour.
        QTRY_COMPARE(legend(), (QStringList{"市場価格（東京・4月18日〜4月19日）", "市場価格",
                                            "現在 19.00円（23:30〜24:00）"}));
        QCOMPARE(chart->windowTitle(), QStringLiteral("今日の電力使用状況（東京エリア）"));
        QCOMPARE(chart->DateDay->date(), QDate(2026, 4, 18));
        QCOMPARE(chart->chart().reserve.title,
                 QStringLiteral("広域予備率（東京・4月18日〜4月19日）"));

        // The clock moves to midnight, and MidnightTimer's timeout is emitted directly instead of
        // waiting for the timer.
        env.clock.at = QDateTime(QDate(2026, 4, 19), QTime(0, 0), kJapan);
        auto *midnight = window.findChild<QTimer *>(QStringLiteral("MidnightTimer"));
        QVERIFY(midnight);
        QVERIFY(QMetaObject::invokeMethod(midnight, "timeout"));
        // The file shown is now of the previous day in Japan, so the title names its date.
        QCOMPARE(chart->windowTitle(), QStringLiteral("2026年4月18日の電力使用状況（東京エリア）"));
        QCOMPARE(chart->DateDay->date(), QDate(2026, 4, 19));
        QCOMPARE(chart->DateDay->maximumDate(), QDate(2026, 4, 19));
        QVERIFY(chart->ButtonToday->isChecked());
        // The price file holds no day after the new one, so the plot covers one day, and 0:00
        // starts its current half hour.
        QCOMPARE(legend(), (QStringList{"市場価格（東京・4月19日）", "市場価格",
                                        "現在 17.97円（0:00〜0:30）"}));
        QCOMPARE(chart->chart().reserve.title,
                 QStringLiteral("広域予備率（東京・4月19日〜4月20日）"));
        // The main window's price line says the same half hour.
        QVERIFY(window.findChild<TextLabel *>(QStringLiteral("StaticTextA4"))
                    ->text()
                    .contains(QStringLiteral("現在 17.97円（0:00〜0:30）")));
    }
};

// The widgets need a full QApplication.
QTEST_MAIN(TestChart)

#include "tst_chart.moc"
