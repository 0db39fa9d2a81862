#pragma once

#include "core/Areas.h"
#include "core/Endpoints.h"
#include "core/Seams.h"
#include "demand/AreaOverview.h"
#include "market/PriceFetch.h"
#include "market/PriceSchedule.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QCloseEvent;
class QLabel;
class QPushButton;
class QTableWidget;

namespace kapparo {

class AsyncDownload;
class MixFetch;

// The window 「全国の電力需給」: every area's figure, outlook and wide-area reserve margins, one
// row per area north to south, the monitored area marked and the tightest one standing out. Each
// refresh downloads the areas' files in parallel; a row changes when its own reply comes, so a
// slow area holds up no other. Closing the window destroys it and ends its downloads.
class WindowOverview : public QWidget {
    Q_OBJECT
public:
    // What a refresh of the overview takes from the main window's refresh.
    struct Refresh {
        AreaTable areas; // the areas' table (the 2011 area is left out)
        QString monitored;
        // The monitored area's reading of the main refresh: its file is not asked for again.
        std::optional<DemandReading> monitoredReading;
        std::optional<ReserveTable> reserve; // the main refresh's reserve download
        QDateTime japanNow;
        Endpoints endpoints;
        QStringList prefSet; // proxy and tepcomode
        // The deadlines the main refresh gives an area's file (demandDeadlineMs).
        int deadlineMs = 4000;
        int todayAreaDeadlineMs = 15000;
        // The main window's market prices. When it asks for none (the 2011 area), the overview
        // asks for the price file itself, paced as the main window would.
        OverviewPrices prices;
        bool ownPrices = false;
        QString priceAddress;
        QString cacheFolder;
        int priceDeadlineMs = 15000;
        // The monitored area's generation mix as the main window knows it (mixKnown: it has
        // asked); each other area's results file is asked for by the overview, at most once
        // every 30 minutes, from the addresses beside the preference file's areas.
        std::optional<GenerationMix> mix;
        bool mixKnown = false;
        QString prefFolder;
    };

    // showArea makes an area the monitored one (「このエリアを表示」, a double click on a row).
    WindowOverview(const Clock &clock, std::function<void(const QString &key)> showArea,
                   QWidget *parent = nullptr);
    ~WindowOverview() override;

    // Columns of TableAreas.
    enum Column {
        AreaColumn,
        FigureColumn,
        SunColumn,
        Co2Column,
        TodayColumn,
        TomorrowColumn,
        ReserveTodayColumn,
        ReserveTomorrowColumn,
        PriceColumn,
        CheapestColumn,
        StampColumn,
        NoteColumn,
        ColumnCount
    };

    QLabel *StaticTextTightest = nullptr;
    QTableWidget *TableAreas = nullptr;
    QPushButton *PushButtonShowArea = nullptr;     // 「このエリアを表示」
    QPushButton *PushButtonReserveChart = nullptr; // 「広域予備率のグラフ」
    QWidget *Chart2 = nullptr; // every area's margins; made on the first press of the button

    void refresh(const Refresh &refresh);
    // The main window's prices changed (its download came): the price columns are drawn anew.
    void showPrices(const OverviewPrices &prices);
    // The main window's generation mix of the monitored area changed.
    void showMix(const std::optional<GenerationMix> &mix);
    const QList<OverviewRow> &rows() const { return m_rows; }
    int runningDownloads() const; // the price file's included
    // Closed by the user and about to be destroyed: it refreshes no more.
    bool isClosed() const { return m_closed; }
    // Shows or hides the reserve plot of every area (loads the chart module the first time).
    void showReserveChart(bool on);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // A row has been drawn anew (its reply came, or the refresh started).
    void rowChanged(int row);
    // An area's file was read (the record keeps it).
    void areaRead(const QString &key, const DemandReading &reading);

private:
    void stopDownloads();
    void fetchPrices();
    void fetchMix(int row);
    // The generation results downloads under way are dropped (they outlive a refresh otherwise).
    void dropMixFetches();
    void drawRows();
    void fetch(int row, QDate day, bool previousDay);
    void received(int row, const DemandReading &reading, bool previousDay);
    void drawRow(int row);
    void drawTightest();
    void fitColumns();
    void scheduleFit();
    // Grows the window by extra pixels as far as its screen leaves room, its title bar included,
    // and moves it up where it would reach below the screen's edge.
    void growWithinScreen(int extra);
    void drawChart();
    void showSelectedArea();

    std::function<void(const QString &)> m_showArea;
    Refresh m_refresh;
    AreaTable m_areas;
    QList<std::optional<DemandReading>> m_readings;
    QList<std::optional<DemandReading>> m_today; // today's reading while the previous day's waits
    QList<OverviewRow> m_rows;
    QList<QPointer<AsyncDownload>> m_downloads;
    bool m_closed = false; // destroyed soon: asks for nothing more
    bool m_fitPending = false;
    // The prices the rows show: the main window's, or the overview's own download's.
    OverviewPrices m_prices;
    PriceSchedule m_priceSchedule;
    QPointer<PriceFetch> m_priceFetch;
    // Each row's generation mix, when its last download started, and the download under way.
    const Clock &m_clock;
    QList<std::optional<GenerationMix>> m_mixes;
    QList<QDateTime> m_mixAsked;
    QList<QPointer<MixFetch>> m_mixFetches;
};

} // namespace kapparo
