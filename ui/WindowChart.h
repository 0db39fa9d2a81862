#pragma once

#include "core/Seams.h"
#include "demand/DemandChart.h"
#include "history/HistoryViews.h"

#include <QDate>
#include <QStandardPaths>
#include <QWidget>

class QAction;
class QDateEdit;
class QGridLayout;
class QLabel;
class QPushButton;

namespace kapparo {

class HistoryStore;

// The chart window's size before it is first shown: wider with the market price beside the
// margins, taller with the generation mix under them, though never taller than a screen of
// availableHeight pixels leaves room for (a title bar included), nor smaller than without the mix.
QSize chartWindowSize(bool prices, bool mix, int availableHeight);

// The chart window 「今日の電力使用状況」 (「2026年12月10日の電力使用状況」 for a day that is no
// longer today): the day's hourly and five-minute figures drawn by the chart module, the wide-area
// reserve margins of today and tomorrow under them and the market price beside the margins (for
// an area with a market), the generation mix by source under them (not in the 2011 mode), a note
// over an empty chart, and 「画像を保存…」
// in its context menu. With a history it offers 「今日」「昨日」「7日間」 and a date picker for any
// recorded day, and 「データを書き出す…」 writes the shown days as CSV. Closing it destroys it.
class WindowChart : public QWidget {
    Q_OBJECT
public:
    // areaLabel follows the title when it is not empty.
    WindowChart(const Services &services, const QString &areaLabel, QWidget *parent = nullptr);

    enum class Shown { Today, Day, Week };

    QWidget *Chart1 = nullptr;              // the day; null when the chart module cannot be loaded
    QWidget *Chart2 = nullptr;              // the reserve margins; null without the chart module
    QWidget *Chart3 = nullptr;              // seven days; null without the chart module
    QWidget *Chart4 = nullptr;              // the market price beside the margins; likewise
    QWidget *Chart5 = nullptr;              // the generation mix under them; likewise
    QLabel *StaticText1 = nullptr;          // the note over an empty chart
    QAction *SaveImage = nullptr;           // 「画像を保存…」
    QAction *ExportData = nullptr;          // 「データを書き出す…」
    QPushButton *ButtonToday = nullptr;     // 「今日」
    QPushButton *ButtonYesterday = nullptr; // 「昨日」
    QPushButton *ButtonWeek = nullptr;      // 「7日間」
    QDateEdit *DateDay = nullptr;           // any recorded day
    QPushButton *ButtonExport = nullptr;    // 「データを書き出す…」

    // Today's chart, from the refresh; shown while 「今日」 is chosen.
    void setChart(const DemandChart &chart);
    // What is drawn now (today's chart, or the past day's).
    const DemandChart &chart() const { return m_shown; }
    const WeekChart &week() const { return m_week; }
    Shown shown() const { return m_mode; }
    void setAreaLabel(const QString &areaLabel);
    // The record the past days come from, and the area's key in it; null hides the choice.
    void setHistory(HistoryStore *history, const QString &areaKey);
    // The household's plan: a past day's price plot draws the user's price by it too.
    void setPlan(const PricePlan &plan);

    void showToday();
    // A recorded day as today is drawn, titled with its date.
    void showDay(QDate day);
    // The seven days up to Japan's today.
    void showWeek();

    // Asks for a file, starting in the folder of the last picture saved (the Pictures folder at
    // first), and writes the window's picture into it as PNG. False when the user cancels or the
    // file cannot be written (which is reported).
    bool saveImage();
    // Asks for a file and writes the shown days as CSV. False when the user cancels, nothing is
    // recorded or the file cannot be written (which is reported).
    bool exportData();

private:
    QString askFileName(const QString &suggested, const QString &title, const QString &filter);
    // The path chosen for a file of the days shown (day: the one day, unless a week is shown);
    // "" when the dialog was cancelled.
    QString askSavePath(QDate day, const QString &suffix, const QString &folderSetting,
                        QStandardPaths::StandardLocation fallback, const QString &title,
                        const QString &filter);
    void rememberFolder(const QString &folderSetting, const QString &path);
    QDate japanToday() const;
    // After Japan's midnight the date picker reaches the new day, and the week or the day chosen
    // is drawn again with the buttons that now name it.
    void followToday();
    QList<HistoryDay> shownDays() const;
    void draw();

    Services m_services;
    QString m_areaLabel;
    DemandChart m_chart; // today's
    DemandChart m_shown; // drawn in Day mode (today's in Today mode)
    WeekChart m_week;
    Shown m_mode = Shown::Today;
    QDate m_day;   // the day shown in Day mode
    QDate m_today; // Japan's today when the days were last offered
    HistoryStore *m_history = nullptr;
    QString m_areaKey;
    PricePlan m_plan;
    QGridLayout *m_grid = nullptr;
    QSize m_defaultSize; // the size given before the window was first shown
};

} // namespace kapparo
