/*
 * Lists every area of a refresh in a table, one row per area with its demand reading, generation
 * mix, reserve margins and market prices, and marks the tightest row and the monitored area's row.
 * refresh() drives it all: it stops the previous refresh's downloads, either fetches prices itself
 * or takes the main window's, rebuilds the per-row lists only when the area table changes, then
 * starts demand and mix fetches. Their replies redraw single rows through drawRow() and
 * drawTightest(). Column widths are refitted at most once per event-loop pass through
 * scheduleFit(), and again whenever the viewport's width changes. closeEvent() sets m_closed and
 * deletes outstanding fetches, so refreshes that arrive before the deferred delete ask for
 * nothing.
 */
#include "ui/WindowOverview.h"

#include <limits>

#include <algorithm>

#include <QResizeEvent>

#include "core/Pacing.h"
#include "core/Proxy.h"
#include "core/WebRetrieval.h"
#include "demand/SupplyAlert.h"
#include "generation/MixFetch.h"
#include "generation/MixSchedule.h"
#include "market/PriceFetch.h"
#include "ui/ChartView.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kapparo {

namespace {

// kTightestFill is the background of every cell in the tightest row; kMonitoredFill is used for
// the monitored area's row only when that row is not the tightest.
const QColor kTightestFill(0xFF, 0xE4, 0xC8);
const QColor kMonitoredFill(0xE4, 0xEE, 0xFA);

// Level colours are for icons; as text they need to be darker to stay legible on white.
QColor textColour(std::optional<Severity> level) {
    // No level, or Stable, is drawn near-black; any other level takes its icon colour, darkened by
    // QColor::darker(140), which divides its value by 1.4.
    if (!level || *level == Severity::Stable)
        return QColor(0x20, 0x20, 0x20);
    return severityColour(*level).darker(140);
}

} // namespace

// showArea receives an area key from showSelectedArea() and may be empty, in which case selecting
// a row does nothing.
WindowOverview::WindowOverview(const Clock &clock, std::function<void(const QString &)> showArea,
                               QWidget *parent)
    : QWidget(parent, Qt::Window), m_showArea(std::move(showArea)), m_priceSchedule(clock),
      m_clock(clock) {
    setObjectName(QStringLiteral("WindowOverview"));
    setWindowTitle(QStringLiteral("全国の電力需給"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1016, 540);

    auto *layout = new QVBoxLayout(this);
    StaticTextTightest = new QLabel(this);
    StaticTextTightest->setObjectName(QStringLiteral("StaticTextTightest"));
    QFont bold = StaticTextTightest->font();
    bold.setBold(true);
    StaticTextTightest->setFont(bold);
    layout->addWidget(StaticTextTightest);

    // The twelve header labels are in the same order as the cells array that drawRow() fills.
    TableAreas = new QTableWidget(0, ColumnCount, this);
    TableAreas->setObjectName(QStringLiteral("TableAreas"));
    TableAreas->setHorizontalHeaderLabels(
        {QStringLiteral("エリア"), QStringLiteral("現在の使用率"), QStringLiteral("太陽光"),
         QStringLiteral("CO2"), QStringLiteral("本日の\n予想ピーク"),
         QStringLiteral("明日の\n予想ピーク"), QStringLiteral("広域予備率\n（本日最小）"),
         QStringLiteral("広域予備率\n（明日最小）"), QStringLiteral("市場価格"),
         QStringLiteral("明日の最安"), QStringLiteral("更新"), QStringLiteral("状態")});
    TableAreas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TableAreas->setSelectionBehavior(QAbstractItemView::SelectRows);
    TableAreas->setSelectionMode(QAbstractItemView::SingleSelection);
    TableAreas->verticalHeader()->setVisible(false);
    TableAreas->setTabKeyNavigation(false); // Tab reaches the buttons
    TableAreas->setWordWrap(true);
    // No horizontal scroll bar, because fitColumns() fits the columns into the viewport's width
    // instead.
    TableAreas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The columns share the table's width whenever it changes.
    TableAreas->viewport()->installEventFilter(this);
    // Both a double click and the button go through showSelectedArea(), which reads the key stored
    // in the selected item.
    connect(TableAreas, &QTableWidget::cellDoubleClicked, this, [this] { showSelectedArea(); });
    layout->addWidget(TableAreas, 1);

    auto *buttons = new QHBoxLayout;
    PushButtonReserveChart = new QPushButton(QStringLiteral("広域予備率のグラフ"), this);
    PushButtonReserveChart->setObjectName(QStringLiteral("PushButtonReserveChart"));
    PushButtonReserveChart->setCheckable(true);
    connect(PushButtonReserveChart, &QPushButton::toggled, this, &WindowOverview::showReserveChart);
    PushButtonShowArea = new QPushButton(QStringLiteral("このエリアを表示"), this);
    PushButtonShowArea->setObjectName(QStringLiteral("PushButtonShowArea"));
    PushButtonShowArea->setEnabled(false);
    connect(PushButtonShowArea, &QPushButton::clicked, this, [this] { showSelectedArea(); });
    connect(TableAreas, &QTableWidget::itemSelectionChanged, this,
            [this] { PushButtonShowArea->setEnabled(!TableAreas->selectedItems().isEmpty()); });
    buttons->addWidget(PushButtonReserveChart);
    buttons->addStretch(1);
    buttons->addWidget(PushButtonShowArea);
    layout->addLayout(buttons);
}

// QPointers to fetches that were already deleted are null here, and deleting null does nothing.
WindowOverview::~WindowOverview() {
    stopDownloads();
    dropMixFetches();
}

void WindowOverview::closeEvent(QCloseEvent *event) {
    // The window is deleted later; a refresh that comes meanwhile (the main refresh runs its own
    // event loops, where deferred deletes wait) must ask for nothing.
    m_closed = true;
    stopDownloads();
    // Deleting the price fetch also removes its finished connection, so no reply reaches the
    // closed window.
    delete m_priceFetch.data();
    dropMixFetches();
    QWidget::closeEvent(event);
}

void WindowOverview::stopDownloads() {
    // A download that finished and is only waiting for deleteLater is deleted now; the QPointer
    // has turned null for any that are already gone.
    for (const QPointer<AsyncDownload> &download : std::as_const(m_downloads))
        delete download.data();
    m_downloads.clear();
}

void WindowOverview::dropMixFetches() {
    // The list is not cleared, so it keeps one slot per row; fetchMix() indexes it by row and sees
    // null slots as free.
    for (const QPointer<MixFetch> &fetch : std::as_const(m_mixFetches))
        delete fetch.data();
}

// A finished or deleted download counts as zero; a price fetch still running adds one.
int WindowOverview::runningDownloads() const {
    int running = 0;
    for (const QPointer<AsyncDownload> &download : m_downloads)
        running += download && download->isRunning();
    return running + (m_priceFetch ? 1 : 0);
}

void WindowOverview::refresh(const Refresh &refresh) {
    if (m_closed)
        return;
    // The previous refresh's downloads that still wait give way to this one's.
    stopDownloads();

    m_refresh = refresh;
    // With ownPrices the window downloads prices itself; otherwise it takes the refresh's prices
    // and drops any fetch of its own.
    if (refresh.ownPrices) {
        fetchPrices();
    } else {
        delete m_priceFetch.data();
        m_prices = refresh.prices;
    }
    const AreaTable areas = overviewAreas(refresh.areas);
    // The per-row lists are rebuilt only when the area table changes, so the previous refresh's
    // readings and mixes stay on screen until new replies replace them.
    if (areas != m_areas) {
        m_areas = areas;
        m_readings = QList<std::optional<DemandReading>>(areas.size());
        m_rows = QList<OverviewRow>(areas.size());
        dropMixFetches();
        m_mixes = QList<std::optional<GenerationMix>>(areas.size());
        m_mixAsked = QList<QDateTime>(areas.size());
        m_mixFetches = QList<QPointer<MixFetch>>(areas.size());
        TableAreas->setRowCount(int(areas.size()));
    }
    // m_today is reset on every refresh; it holds today's reading while the previous day's file is
    // awaited.
    m_today = QList<std::optional<DemandReading>>(areas.size());
    const QDate today = refresh.japanNow.date();
    for (int row = 0; row < m_areas.size(); ++row) {
        // The monitored area reuses the main window's reading instead of downloading it again.
        if (m_areas[row].key == refresh.monitored && refresh.monitoredReading)
            m_readings[row] = refresh.monitoredReading;
        else
            fetch(row, today, false);
        if (m_areas[row].key == refresh.monitored && refresh.mixKnown)
            m_mixes[row] = refresh.mix;
        else
            fetchMix(row);
        drawRow(row);
    }
    drawTightest();
    drawChart();
}

void WindowOverview::fetchPrices() {
    const QDate today = m_refresh.japanNow.date();
    // Until its own download brings prices of today, the main window's (its cached ones) stand.
    if (!pricesOfDay(m_prices.prices, today))
        m_prices.prices = m_refresh.prices.prices;
    const std::optional<MarketPrices> current = pricesOfDay(m_prices.prices, today);
    // Only one price fetch runs at a time, and the schedule decides from whether today's prices,
    // and tomorrow's, are already held.
    if (m_priceFetch ||
        !m_priceSchedule.isDue(current.has_value(), current && current->hasTomorrow()))
        return;
    m_priceSchedule.started();
    auto *fetch = new PriceFetch({m_refresh.priceAddress, m_refresh.endpoints,
                                  proxyFromSlots(m_refresh.prefSet), m_refresh.cacheFolder,
                                  m_refresh.priceDeadlineMs, today},
                                 this);
    m_priceFetch = fetch;
    // awaited stays true while the download runs; the finished handler resets it by setting the
    // second member to false.
    m_prices.awaited = true;
    connect(fetch, &PriceFetch::finished, this,
            [this, fetch, today](const std::optional<MarketPrices> &read) {
                fetch->deleteLater();
                m_priceFetch = nullptr;
                // A failed download keeps today's last good prices, nothing older.
                m_prices = {read ? read : pricesOfDay(m_prices.prices, today), false};
                drawRows();
            });
}

void WindowOverview::fetchMix(int row) {
    const Area &area = m_areas[row];
    const QDateTime now = m_clock.now();
    const QDate today = japanTime(now).date();
    // Nothing of another day passes for today's, the cached copy's neither.
    m_mixes[row] = m_mixes[row] ? mixOfDay(m_mixes[row], today)
                                : cachedGenerationMix(m_refresh.cacheFolder, area.key, today);
    // At most one fetch runs per row, and a new one starts only after MixSchedule::kPaceSeconds
    // have passed since the row last asked.
    if (m_mixFetches[row] || !intervalPassed(m_mixAsked[row], now, MixSchedule::kPaceSeconds))
        return;
    const QString address = loadMixAddress(m_refresh.prefFolder, area.key);
    // An area with no mix address configured never fetches; its row keeps the cached mix.
    if (address.isEmpty())
        return;
    m_mixAsked[row] = now;
    auto *fetch = new MixFetch({mixFileUrl(address, today, m_refresh.endpoints), area.key,
                                proxyFromSlots(m_refresh.prefSet), m_refresh.cacheFolder,
                                kMixDeadlineMs, today},
                               this);
    m_mixFetches[row] = fetch;
    connect(fetch, &MixFetch::finished, this,
            [this, fetch, row, today](const std::optional<GenerationMix> &read) {
                fetch->deleteLater();
                if (m_closed)
                    return;
                m_mixes[row] = mixAfterDownload(read, m_mixes[row], today);
                drawRow(row);
            });
}

void WindowOverview::showMix(const std::optional<GenerationMix> &mix) {
    if (m_closed)
        return;
    // The next refresh() also uses this mix for the monitored row instead of fetching one.
    m_refresh.mix = mix;
    m_refresh.mixKnown = true;
    for (int row = 0; row < m_areas.size(); ++row)
        if (m_areas[row].key == m_refresh.monitored) {
            m_mixes[row] = mix;
            drawRow(row);
        }
}

void WindowOverview::showPrices(const OverviewPrices &prices) {
    // Prices pushed from the main window are ignored while the window fetches its own.
    if (m_closed || m_refresh.ownPrices)
        return;
    m_prices = prices;
    drawRows();
}

void WindowOverview::drawRows() {
    for (int row = 0; row < m_areas.size(); ++row)
        drawRow(row);
    drawTightest();
}

void WindowOverview::fetch(int row, QDate day, bool previousDay) {
    Download request =
        demandDownload(areaFileUrl(m_areas[row], day, m_refresh.endpoints), m_refresh.prefSet);
    request.deadlineMs =
        demandDeadlineMs(m_areas[row], m_refresh.deadlineMs, m_refresh.todayAreaDeadlineMs);
    auto *download = new AsyncDownload(request, this);
    // Listed in m_downloads, so the next refresh or a close stops it.
    m_downloads << download;
    connect(download, &AsyncDownload::finished, this,
            [this, row, previousDay, download](const DownloadReply &reply) {
                download->deleteLater();
                const QString mode = m_refresh.prefSet.value(17);
                // An empty body is parsed as an empty string and is never decoded.
                received(
                    row,
                    readDemandText(reply.body.isEmpty() ? QString() : decodeShiftJis(reply.body),
                                   mode, false),
                    previousDay);
            });
}

void WindowOverview::received(int row, const DemandReading &reading, bool previousDay) {
    // areaRead is emitted for every reply, the previous day's included.
    emit areaRead(m_areas[row].key, reading);
    if (previousDay) {
        // The previous day's reading is weighed against today's reading kept in m_today; an empty
        // reading stands in when today's is missing.
        m_readings[row] = preferredReading(m_today[row].value_or(DemandReading{}), reading);
    } else if (wantsPreviousDay(reading, m_areas[row], m_refresh.japanNow)) {
        // Just after midnight the previous day's file stands in for today's.
        m_today[row] = reading;
        // The row is not redrawn yet: it keeps its old reading until the previous day's reply
        // comes in.
        fetch(row, m_refresh.japanNow.date().addDays(-1), true);
        return;
    } else {
        m_readings[row] = reading;
    }
    drawRow(row);
    drawTightest();
}

void WindowOverview::drawRow(int row) {
    const Area &area = m_areas[row];
    m_rows[row] = overviewRow(area, m_readings[row], m_refresh.reserve, m_prices,
                              m_refresh.prefSet.value(17), m_refresh.japanNow);
    OverviewRow &data = m_rows[row];
    data.co2 = overviewCo2Cell(m_mixes.value(row), m_refresh.japanNow);
    // The 2011 file is Tokyo's grid too.
    data.monitored = area.key == m_refresh.monitored ||
                     (m_refresh.monitored == kLegacyAreaKey && area.key == u"tokyo");
    const OverviewCell cells[ColumnCount] = {
        {data.monitored ? data.label + QStringLiteral("（表示中）") : data.label, std::nullopt},
        data.figure,
        {data.sun, std::nullopt},
        data.co2,
        data.today,
        data.tomorrow,
        data.reserveToday,
        data.reserveTomorrow,
        {data.price, std::nullopt},
        {data.cheapestTomorrow, std::nullopt},
        {data.stamp, std::nullopt},
        {data.note, std::nullopt},
    };
    for (int column = 0; column < ColumnCount; ++column) {
        auto *item = TableAreas->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            TableAreas->setItem(row, column, item);
        }
        // The figures' cells mark a missing figure short; 状態 has room for the words.
        const OverviewCell cell =
            column == NoteColumn ? cells[column] : overviewTableCell(cells[column]);
        item->setText(cell.text);
        item->setToolTip(cell.toolTip);
        item->setForeground(textColour(cell.level));
        // Every column stores the area key, so whichever item of a row comes first in the
        // selection yields it.
        item->setData(Qt::UserRole, area.key);
    }
    emit rowChanged(row);
}

void WindowOverview::drawTightest() {
    const std::optional<int> tightest = tightestRow(m_rows);
    StaticTextTightest->setText(tightestText(m_rows));
    for (int row = 0; row < m_rows.size(); ++row) {
        const bool stands = tightest == row;
        for (int column = 0; column < ColumnCount; ++column) {
            QTableWidgetItem *item = TableAreas->item(row, column);
            if (!item)
                continue;
            QFont font = item->font();
            // The tightest row is bold throughout; the monitored row has only its area name in
            // bold.
            font.setBold(stands || (column == AreaColumn && m_rows[row].monitored));
            item->setFont(font);
            // The tightest fill takes precedence over the monitored fill.
            item->setBackground(stands                  ? QBrush(kTightestFill)
                                : m_rows[row].monitored ? QBrush(kMonitoredFill)
                                                        : QBrush());
        }
    }
    // Replies that come together are fitted once: measuring every cell is the refresh's main cost.
    scheduleFit();
}

void WindowOverview::scheduleFit() {
    // Only the first call before the timer fires schedules a fit, because later calls see true.
    // The zero-delay timer runs after the pending replies have been handled.
    if (!std::exchange(m_fitPending, true))
        QTimer::singleShot(0, this, [this] {
            m_fitPending = false;
            fitColumns();
        });
}

bool WindowOverview::eventFilter(QObject *watched, QEvent *event) {
    // Only width changes refit; a resize that changes the height alone does not.
    if (watched == TableAreas->viewport() && event->type() == QEvent::Resize &&
        static_cast<QResizeEvent *>(event)->oldSize().width() !=
            static_cast<QResizeEvent *>(event)->size().width()) {
        fitColumns();
        scheduleFit(); // again once the header has taken the viewport's new width too
    }
    return QWidget::eventFilter(watched, event);
}

void WindowOverview::fitColumns() {
    // Each column as wide as its texts; where they do not fit together, the widest ones are cut
    // down to one width that fits and their texts wrap.
    TableAreas->resizeColumnsToContents();
    QHeaderView *header = TableAreas->horizontalHeader();
    QList<int> widths;
    for (int column = 0; column < header->count(); ++column)
        widths << header->sectionSize(column);
    const int available = TableAreas->viewport()->width();
    const auto total = [&widths](int cap) {
        int sum = 0;
        for (int width : widths)
            sum += std::min(width, cap);
        return sum;
    };
    // Example: widths 100, 300 and 200 in 450 pixels total 600. The largest cap that fits is 175
    // (100+175+175), so the widths become 100, 175 and 175.
    if (total(std::numeric_limits<int>::max()) > available) {
        int low = 1;
        int high = *std::max_element(widths.begin(), widths.end());
        while (low < high) { // the largest cap that fits
            // Rounding middle up means that low = middle always makes progress and the loop ends.
            const int middle = (low + high + 1) / 2;
            if (total(middle) <= available)
                low = middle;
            else
                high = middle - 1;
        }
        for (int &width : widths)
            width = std::min(width, low);
    }
    // The last column takes what is left: the rows are measured at the very widths they are drawn
    // with (a stretched last section would change its width after the rows were measured, and cut
    // its texts short).
    int used = 0;
    for (int column = 0; column + 1 < header->count(); ++column) {
        header->resizeSection(column, widths[column]);
        used += widths[column];
    }
    if (header->count() > 0)
        header->resizeSection(header->count() - 1, std::max(widths.last(), available - used));
    // Rows are measured only after the widths are set, so wrapped texts get their full height.
    TableAreas->resizeRowsToContents();
}

void WindowOverview::showReserveChart(bool on) {
    // The chart view is created once, the first time the button is turned on.
    if (on && !Chart2) {
        ChartViewFactory *factory = chartViewFactory();
        if (!factory) {
            // Unchecking emits toggled(false) and re-enters this method, which then does nothing
            // because Chart2 is still null.
            PushButtonReserveChart->setChecked(false);
            PushButtonReserveChart->setEnabled(false);
            return;
        }
        Chart2 = factory->createReserveView(this);
        Chart2->setMinimumHeight(200);
        // Index 2 places the chart after the label and the table and before the buttons.
        static_cast<QVBoxLayout *>(layout())->insertWidget(2, Chart2, 1);
        growWithinScreen(270);
    }
    if (Chart2) {
        Chart2->setVisible(on);
        drawChart();
    }
}

void WindowOverview::growWithinScreen(int extra) {
    const QScreen *shownOn = screen();
    if (!shownOn)
        return;
    const QRect room = shownOn->availableGeometry();
    // Before the window manager has framed the window its title bar is not known: room is left
    // for one all the same.
    const int titleBar = std::max(frameGeometry().height() - height(), 40);
    // Example: height 540, extra 270, screen room 900 and title bar 40 give min(810, 860) = 810;
    // with room 700 the result is 660. The height never shrinks.
    const int grown = std::max(height(), std::min(height() + extra, room.height() - titleBar));
    resize(width(), grown);
    // A grown window whose bottom would leave the screen is moved up, but never above the top of
    // the available area.
    if (isVisible() && frameGeometry().top() + titleBar + grown > room.bottom() + 1)
        move(x(), std::max(room.top(), room.bottom() + 1 - titleBar - grown));
}

void WindowOverview::drawChart() {
    // The chart is drawn only while it is shown; showReserveChart() draws it again when it
    // reappears.
    if (Chart2 && !Chart2->isHidden())
        chartViewFactory()->drawReserve(
            Chart2, areasReservePlot(m_refresh.reserve, m_areas, m_refresh.japanNow));
}

void WindowOverview::showSelectedArea() {
    const QList<QTableWidgetItem *> selected = TableAreas->selectedItems();
    // An empty selection or a missing callback does nothing.
    if (selected.isEmpty() || !m_showArea)
        return;
    m_showArea(selected.first()->data(Qt::UserRole).toString());
}

} // namespace kapparo
