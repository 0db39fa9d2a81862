#pragma once

#include "core/Areas.h"
#include "core/DownloadSchedule.h"
#include "core/Seams.h"
#include "core/StartupCommands.h"
#include "core/WebRetrieval.h"
#include "demand/DemandChart.h"
#include "demand/ReserveMargin.h"
#include "demand/SolarShare.h"
#include "demand/SupplyAlert.h"
#include "demand/UsageEvaluation.h"
#include "generation/GenerationMix.h"
#include "generation/MixSchedule.h"
#include "history/HistoryDay.h"
#include "market/MarketPrice.h"
#include "market/PriceFetch.h"
#include "market/PricePlan.h"
#include "market/PriceSchedule.h"
#include "menubar/MyCocoaMBS.h"
#include "prefs/PreferenceHost.h"

#include <QColor>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

class QPushButton;
class QTimer;

namespace kapparo {

class FilledRect;
class HistoryStore;
class MixFetch;
class MyGrowlMBS;
class PictureCanvas;
class TextLabel;
class Window2;
class WindowAbout;
class WindowChart;
class WindowOverview;
struct DemandParse;
struct DemandReading;
struct StatusInput;

// The main window "Kapparo for Mac" and the application's controller. It holds the run-time
// state under its documented names; each working method orchestrates the subsystems' own
// functions and writes their results into the controls.
class Window1 : public QMainWindow, public PreferenceHost, public MenuCommandTarget {
    Q_OBJECT
public:
    Window1(const Services &services, const QString &preftext, QWidget *parent = nullptr);
    ~Window1() override;

    // State.
    QStringList PrefSet;   // slots 0..1000
    QString Systemmode;    // "Mac" once started
    QString lastdate;      // row time at the latest notification decision
    qint32 Max = 0;        // peak supply capacity, 10,000 kW
    float wariai = 0;      // usage in percent
    QStringList BasicData; // 0 stamp date, 1 stamp time, 10 demand text, 11 row time
    QColor BarColor = Qt::black;
    QStringList TeidenYotei;     // outage text per group 0..25
    double TeidenLastupdate = 0; // seconds since 1904-01-01 on a zone-less clock; 0 unknown
    QTimer *Timer1 = nullptr;
    MyGrowlMBS *m = nullptr;               // the notifier
    MyCocoaStatusItemMBS *emenu = nullptr; // the tray item
    MyCocoaMenuMBS *mcoco = nullptr;       // the tray item's menu
    QList<MyCocoaMenuItemMBS *> items;     // the entries of the current menu

    // Controls, back to front.
    PictureCanvas *ST = nullptr;
    FilledRect *Rectangle2 = nullptr;
    TextLabel *Message = nullptr;
    TextLabel *TepcoMessage = nullptr;
    PictureCanvas *Canvas2 = nullptr;
    FilledRect *RectangleBar = nullptr;
    PictureCanvas *Canvas6 = nullptr;
    TextLabel *StaticTextPer = nullptr;
    FilledRect *Rectangle1 = nullptr;
    PictureCanvas *Canvas3 = nullptr;
    TextLabel *StaticTextA1 = nullptr;
    PictureCanvas *Canvas4 = nullptr;
    TextLabel *StaticTextA2 = nullptr;
    PictureCanvas *Canvas5 = nullptr;
    TextLabel *StaticTextA3 = nullptr;
    // The solar share under the figure (today's areas with a solar column only).
    TextLabel *StaticTextSun = nullptr;
    // The panel's market price line (today's areas only).
    TextLabel *StaticTextA4 = nullptr;
    // The user's own price under it while a plan is set (today's areas only).
    TextLabel *StaticTextA5 = nullptr;
    // The generation mix's line and, while the sun or the wind is curtailed, its line, under the
    // sun's in the figure's panel (today's areas only).
    TextLabel *StaticTextMix = nullptr;
    TextLabel *StaticTextCurtail = nullptr;
    TextLabel *StaticText3 = nullptr;
    PictureCanvas *Canvas1 = nullptr;
    TextLabel *StaticTextDATE = nullptr;
    TextLabel *StaticText1 = nullptr;
    TextLabel *StaticTextPush = nullptr;
    QPushButton *PushButton3 = nullptr;
    QPushButton *PushButton4 = nullptr;
    QPushButton *BevelButton1 = nullptr;
    TextLabel *StaticText4 = nullptr;
    TextLabel *StaticText2 = nullptr;
    // Under the buttons of the collapsed window while today's or tomorrow's level is 厳しい or
    // worse: 「需給警告：警報の水準（明日）」.
    TextLabel *StaticTextAlert = nullptr;

    // Runs the start-up sequence from the event loop; shows the window first unless the
    // preferences keep it hidden at start-up.
    void Event_Open();
    void StartABC();

    // One complete refresh. Skipped while another refresh is running.
    void LoadTOKYO();
    bool isRefreshing() const { return m_refreshing; }
    // A refresh the user asked for by saving the preferences: at once, or right after the
    // refresh that is running, so the new settings are never skipped.
    void refreshNow() override;

    // Outage query and display (Window1Outage.cpp).
    void LoadTeidenAPI();
    void showOutage();
    static int groupIDout(const QString &label);

    // Tray item image, title and menu (Window1Menu.cpp).
    void createStatusItem();
    // Whether the item is still waiting for a tray to appear at start-up.
    bool awaitingTray() const;
    void SetUpMenu();
    void SetUpMenu2();
    void dispatchMenuTag(int tag) override;

    // Notifications (Window1Notify.cpp).
    void LoadGrowl();
    void PushGrowl(const QString &title, const QString &description);
    void PushAlert(const AlertNotice &notice);
    // Sets the notifier's registration values and registers, as before every notification.
    void registerNotifier();

    // The supply outlook (Window1Outlook.cpp): the setting 「需給警告」, kept in Kapparo's own
    // settings file.
    AlertThreshold alertThreshold() const override;
    bool setAlertThreshold(AlertThreshold threshold) override;
    // The outlook's three lines as the panel and the tray show them.
    QStringList outlookLines(const QDateTime &checkTime) const;

    // The market price and the sun (Window1Price.cpp): the setting 「明日の市場価格を通知」, kept
    // in Kapparo's own settings file.
    bool announcesPrices() const override;
    bool setAnnouncesPrices(bool on) override;
    QString historyRetention() const override;
    bool setHistoryRetention(const QString &retention) override;
    // The price lines and the solar share lines as the tray's tooltip shows them; none for
    // tokyo2011.
    QStringList priceAndSunLines(const QDateTime &checkTime) const;

    // The generation mix (Window1Mix.cpp): the setting 「再エネ出力制御を通知」, kept in Kapparo's
    // own settings file.
    bool announcesCurtailment() const override;
    bool setAnnouncesCurtailment(bool on) override;
    // The area's generation of today and yesterday as last read; nothing when none is known.
    const std::optional<GenerationMix> &generationMix() const { return m_mix; }

    // Version check, secondary windows and the application menu (Window1Update.cpp).
    void CheckUpdate(int mode);
    void buildMenuBar();
    void showAbout();
    void showForecast();
    void showPreferences();
    // The window 「料金プラン」, from the application menu and the tray's; not in the 2011 file's
    // mode.
    void showPlan();
    void _PLAN_Action() { showPlan(); }
    void _ABOUT_Action() { showAbout(); }
    void _PREF_Action();
    void _CHECKVER_Action();
    void BevelButton1_Action() { showForecast(); }

    // The chart window of the day's figures (Window1Chart.cpp): from the 「表示」 menu and a click
    // on the percentage or the bar.
    void showChart();
    void _CHART_Action() { showChart(); }
    // The window of every area (Window1Overview.cpp), from the 「表示」 menu: created when first
    // shown; while it is open each refresh refreshes it.
    void showOverview();
    void _OVERVIEW_Action() { showOverview(); }
    // Gives the chart the refresh's outlook (today's usage-peak forecast is marked on the day) and
    // the area's wide-area reserve margins (nothing when the download failed, was stale or does
    // not list the area), reserveArea the download's name of the area ("東京"). Redraws the chart
    // when it is open; kept across later refreshes of the demand file until the next call.
    void keepOutlookForChart(const DemandOutlook &outlook,
                             const std::optional<AreaReserve> &reserve, const QString &reserveArea);

    // The record of every day (Window1History.cpp): null until opened at start, or when the
    // services name no data folder.
    HistoryStore *history() const { return m_history.get(); }
    // The comparison with the previous day of the figure shown, "" without one.
    QString yesterdayComparisonText() const;

    // One of the three downloads, with the proxy of the preferences and the services' deadline;
    // empty on failure.
    QByteArray download(Resource resource);

    void StandardPrefSave();

    // The area the figures are for, from the area file beside the preference file
    // (Window1Area.cpp).
    const Area &area() const { return m_area; }
    const AreaTable &areas() const { return m_areas; }
    // Takes the area of the key (tokyo2011 when unknown), writes the area file and shows the area;
    // new figures of another area count as new. False when the file could not be written.
    bool setArea(const QString &key);
    // Sets Timer1's period from slot 1 (minutes), falling back to 15 minutes.
    void applyTimerPeriod();
    void quitApplication(int exitCode);

    const Services &services() const { return m_services; }

    // What the preferences window reaches (Window1Prefs.cpp).
    QStringList &preferenceSlots() override { return PrefSet; }
    QString resourcesFolder() const override { return m_services.resourcesDir; }
    QString preferencesFolder() const override { return m_services.prefFolder; }
    const AreaTable &areaTable() const override { return m_areas; }
    QString areaKey() const override { return m_area.key; }
    QWidget *preferencesParent() override { return this; }
    void savePreferences() override { StandardPrefSave(); }
    bool startsAtLogin() const override;
    bool setStartAtLogin(bool on) override;
    bool chooseArea(const QString &key) override { return setArea(key); }
    void restartTimer() override;
    void showPreferenceMessage(const QString &text) override;
    void planChanged() override;
    // The household's plan as last read from the own settings.
    const PricePlan &plan() const { return m_plan; }

    void PushButton3_Action();
    void PushButton4_Action();
    void Timer1_Action();
    // At Japan's midnight: the panel, the tray and the alert rule move to the new day with what
    // is known of it, without waiting for the next refresh.
    void newDay();

    // What the window shows, for the status document other programs read (Window1Status.cpp).
    StatusInput statusInput() const;

signals:
    // After a refresh, new prices or a new day: what the window shows may have changed.
    void statusChanged();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    // Arms the one timer due at Japan's next midnight.
    void armMidnight();
    // From the start-up on, a wake from sleep, a jumped clock or the network's return refreshes
    // (the services' WakeWatch).
    void watchWakes();
    // After a wake: the new day when its midnight went by unseen, else the midnight timer
    // re-armed on the wall clock.
    void wokeUp();
    // Whether a command of the user that reads or writes the slots may act now; one given before
    // the start-up has filled them waits for that or is dropped (commandTiming).
    bool admit(SlotCommand command);
    // Steps of the refresh (Window1Refresh.cpp).
    void clearUsageLabels();
    // The area's demand file, with the previous day's just after midnight in Japan.
    DemandReading readDemand(const QDateTime &checkTime);
    void showDemand(const DemandParse &parse, const QDateTime &checkTime);
    void showArea();
    // An area of today's layout shows its own layout with a waiting state until its first file
    // is read; the 2011 mode keeps its documented start.
    void showAwaitedArea();
    // Writes a usage view into the percentage, both lines, the advice and the bar.
    void showFigures(const UsageView &view, bool withLines = true);
    void showConnectionError();
    void showCheckTime(const QDateTime &checkTime);
    // Steps of the outlook (Window1Outlook.cpp).
    void keepOutlook(const DemandReading &reading);
    // Downloads the reserve table when it is due; false when it was not asked for.
    bool LoadReserve(const QDateTime &checkTime);
    DemandOutlook currentOutlook(const QDateTime &checkTime) const;
    std::optional<AreaReserve> currentReserve(const QDateTime &checkTime) const;
    void showOutlookPanel(const QDateTime &checkTime);
    void drawOutlookPanel(const OutlookPanel &panel);
    // Steps of the market price and the sun (Window1Price.cpp).
    void loadCachedPrices();
    // Reads the plan anew (at start and after the preferences are saved); a hand-edited value that
    // makes no sense leaves none, said once on standard error.
    void loadPlan();
    // Starts the price file's download when it is due; it never holds up the refresh.
    void LoadPrices(const QDateTime &checkTime);
    void pricesArrived(const std::optional<MarketPrices> &read, QDate day);
    void showPrices(const QDateTime &checkTime);
    void keepSolarShare(const DemandParse &parse);
    void announcePrices();
    // The threshold notices (Window1Threshold.cpp): the current half hour's price (the user's
    // where a plan is set) and the mix's latest CO2 against the user's lines, at each refresh and
    // when the prices or the mix come in.
    void checkThresholds();
    // Keeps the area's prices of today and tomorrow in the history.
    void recordPrices();
    // Steps of the generation mix (Window1Mix.cpp).
    void loadCachedMix();
    // Starts the results file's download when it is due; it never holds up the refresh.
    void LoadMix(const QDateTime &checkTime);
    void mixArrived(const std::optional<GenerationMix> &read, QDate day);
    void showMix(const QDateTime &checkTime);
    void announceCurtailment();
    void recordMix();
    // The figure's panel of today's areas holds the mix's two lines: it and everything under it
    // take this much more height than the 2011 mode's.
    int mixRowsHeight() const;
    void placeMixRows();
    // The panel's lines: four in today's layout (the price line last) and the user's price under
    // them while it has a text, three for tokyo2011.
    void placeOutlookLines(bool withPriceLine);
    // A panel line's text, in as many rows as it takes; the panel grows to hold them.
    void fitOutlookLine(TextLabel *label, const QString &text);
    std::array<HorizonReading, 3> outlookReadings(const QDateTime &checkTime,
                                                  std::optional<double> shownPercent,
                                                  const QString &shownBand) const;
    // The tray's mark and the collapsed window's line while an alert stands.
    void showStandingAlert();
    // The content's height: expanded, or collapsed with or without the alert's line.
    void applyHeight();
    void announceSupply(const QDateTime &checkTime, std::optional<double> shownPercent,
                        const QString &shownBand);
    // Keeps a good demand file's tables for the chart and redraws the chart when it is open.
    void keepForChart(const DemandParse &parse, const QString &mode);
    // Gives the chart the area's market prices of Japan's today and tomorrow and the day's
    // generation mix, and redraws it.
    void keepMarketAndMixForChart();
    void addMarketAndMixForChart(DemandChartSource &source) const;
    void connectChartClicks();
    // Gives an open overview the refresh's reading of the monitored area (none: it downloads that
    // area too) and the reserve download.
    void refreshOverview(const DemandReading *reading, const QDateTime &checkTime);
    // Gives an open overview the market prices as they are now.
    void overviewPrices();
    // Gives an open overview the monitored area's generation mix as it is now.
    void overviewMix();
    // Steps of the record (Window1History.cpp).
    void openHistory();
    void recordRefresh(const DemandReading &reading, const QDateTime &checkTime);
    void recordReading(const QString &areaKey, const DemandReading &reading,
                       const QDateTime &checkTime);
    void writeHistory(const QList<HistoryDay> &days);
    // A message about the record or a settings file: said without waiting for the user, once the
    // figures are on screen (held until then).
    void notice(const QString &text);
    void tellNotices();
    // One past file of the area, when one is due (Window1Past.cpp); true when days came in.
    bool fillPast(const QDateTime &checkTime);
    // The area's previous day to the day of the figures shown, read once per day.
    void loadYesterday(QDate shownDay);
    // The area's label after the chart's title; none for tokyo2011.
    QString chartAreaLabel() const;
    TextLabel *addLabel(const char *name, QRect geometry, const QString &text);
    PictureCanvas *addCanvas(const char *name, QRect geometry, const QString &fileName);

    Services m_services;
    QString m_preftext;
    QString m_areaTableError; // why the preferences folder's table is not used; said once at start
    AreaTable m_areas;
    Area m_area;
    QWidget *m_content = nullptr;
    QTimer *m_midnight = nullptr;
    QDateTime m_midnightArmedAt; // when the midnight timer was last armed
    bool m_collapsed = false;
    bool m_refreshing = false;
    bool m_refreshPending = false;
    bool m_manualPending = false; // the pending refresh was asked for with 「手動更新」
    bool m_checkingVersion = false;
    // From the start of the start-up sequence until it has filled the slots.
    bool m_awaitingSlots = false;
    bool m_preferencesHeld = false; // 「環境設定」 was chosen meanwhile
    // The About, forecast and chart windows are top-level windows of their own (not kept above
    // this one), created when first shown, destroyed when closed, and closed with this window.
    QPointer<WindowAbout> m_about;
    QPointer<Window2> m_forecast;
    QPointer<WindowChart> m_chart;
    QPointer<WindowOverview> m_overview;
    std::optional<DemandChartSource> m_chartSource; // the last good demand file
    // The outlook blocks of the last good demand file, and the day of that file.
    DemandOutlook m_outlook;
    QDate m_outlookDay;
    // The last wide-area reserve download (nothing when it failed), when it was asked for, and
    // whether the next refresh asks again whatever the time (a manual refresh).
    QString m_reserveAddress;
    std::optional<ReserveTable> m_reserve;
    std::unique_ptr<DownloadSchedule> m_reserveSchedule;
    QDateTime m_lastCheck;
    // The market prices (nothing when none is known), their pacing, and the download under way.
    QString m_priceAddress;
    std::optional<MarketPrices> m_prices;
    // The household's plan out of the own settings (none in the 2011 mode or where unset).
    PricePlan m_plan;
    QString m_planError; // said once
    std::unique_ptr<PriceSchedule> m_priceSchedule;
    QPointer<PriceFetch> m_priceFetch;
    // The generation mix (nothing when none is known), its pacing and the download under way;
    // whether the last download failed with nothing of today to show.
    QString m_mixAddress;
    std::optional<GenerationMix> m_mix;
    std::unique_ptr<MixSchedule> m_mixSchedule;
    QPointer<MixFetch> m_mixFetch;
    bool m_mixAsked = false; // a download has answered, or the cache was read
    // The controls under the figure's panel and their places in the 2011 layout.
    QList<QPair<QWidget *, QRect>> m_lowerControls;
    // What the outlook panel grew by for lines of two rows: it and everything under it move.
    int m_outlookGrown = 0;
    // The solar share lines of the last good demand file, and its latest share.
    QString m_solarLine, m_solarHighestLine;
    std::optional<SolarShare> m_solarShare;
    // The shown figure's time as the usage line gives it ("15:40の速報値").
    QString m_shownUsageTime;
    // The area's last published figures of this run, kept while a file has none yet.
    std::optional<UsageView> m_shownFigures;
    bool m_figureAwaited = false; // the unpublished state is shown in place of a figure
    bool m_quitting = false;
    // The tray item waits this long for a tray at start-up before the window stands in for it.
    QTimer *m_trayWait = nullptr;
    void setTrayClick();
    void trayHostChanged();
    void trayWaitOver();
    std::unique_ptr<HistoryStore> m_history;
    bool m_historyReported = false; // the history has said once that it cannot be kept
    QStringList m_notices;          // held until the figures are on screen
    std::optional<HistoryDay> m_yesterday;
    QString m_yesterdayKey; // area and day m_yesterday was read for
    QDate m_shownDay;       // the day of the figures shown
    // Past days refused today (a 404, a file of another day), for the area and day named.
    QSet<QDate> m_pastRefused;
    QString m_pastRefusedFor;
    QDateTime m_lastPastDownload;
};

} // namespace kapparo
