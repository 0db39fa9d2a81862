#pragma once

#include "core/Seams.h"
#include "demand/DemandChart.h"

#include <QWidget>

class QAction;
class QLabel;

namespace kapparo {

// The chart window 「今日の電力使用状況」: the day's hourly and five-minute figures drawn by the
// chart module, a note over it when there is nothing to draw, and 「画像を保存…」 in its context
// menu. Closing it destroys it.
class WindowChart : public QWidget {
    Q_OBJECT
public:
    // areaLabel follows the title when it is not empty.
    WindowChart(const Services &services, const QString &areaLabel, QWidget *parent = nullptr);

    QWidget *Chart1 = nullptr;     // the chart; null when the chart module cannot be loaded
    QLabel *StaticText1 = nullptr; // the note over an empty chart
    QAction *SaveImage = nullptr;  // 「画像を保存…」

    void setChart(const DemandChart &chart);
    const DemandChart &chart() const { return m_chart; }

    // Asks for a file and writes the window's picture into it as PNG. False when the user
    // cancels or the file cannot be written (which is reported).
    bool saveImage();

private:
    Services m_services;
    DemandChart m_chart;
};

} // namespace kapparo
