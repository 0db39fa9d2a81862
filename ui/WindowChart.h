#pragma once

#include "core/Seams.h"
#include "demand/DemandChart.h"

#include <QWidget>

class QAction;
class QLabel;

namespace kapparo {

// The chart window 「今日の電力使用状況」 (「2026年12月10日の電力使用状況」 for a day that is no
// longer today): the day's hourly and five-minute figures drawn by the chart module, the wide-area
// reserve margins of today and tomorrow under them, a note over an empty chart, and 「画像を保存…」
// in its context menu. Closing it destroys it.
class WindowChart : public QWidget {
    Q_OBJECT
public:
    // areaLabel follows the title when it is not empty.
    WindowChart(const Services &services, const QString &areaLabel, QWidget *parent = nullptr);

    QWidget *Chart1 = nullptr;     // the day; null when the chart module cannot be loaded
    QWidget *Chart2 = nullptr;     // the reserve margins; null without the chart module
    QLabel *StaticText1 = nullptr; // the note over an empty chart
    QAction *SaveImage = nullptr;  // 「画像を保存…」

    void setChart(const DemandChart &chart);
    const DemandChart &chart() const { return m_chart; }
    void setAreaLabel(const QString &areaLabel);

    // Asks for a file, starting in the folder of the last picture saved (the Pictures folder at
    // first), and writes the window's picture into it as PNG. False when the user cancels or the
    // file cannot be written (which is reported).
    bool saveImage();

private:
    QString askFileName(const QString &suggested);

    Services m_services;
    QString m_areaLabel;
    DemandChart m_chart;
};

} // namespace kapparo
