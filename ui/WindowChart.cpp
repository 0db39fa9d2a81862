#include "ui/WindowChart.h"

#include "ui/ChartView.h"
#include "ui/ModuleLoader.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QStandardPaths>

namespace kapparo {

ChartViewFactory *chartViewFactory() {
    static ChartViewFactory *const factory =
        qobject_cast<ChartViewFactory *>(loadModule(QStringLiteral("kapparo_chart")));
    return factory;
}

WindowChart::WindowChart(const Services &services, const QString &areaLabel, QWidget *parent)
    : QWidget(parent, Qt::Window), m_services(services) {
    setObjectName(QStringLiteral("WindowChart"));
    setWindowTitle(chartWindowTitle(areaLabel));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(400, 300);
    resize(800, 520);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    SaveImage = new QAction(QStringLiteral("画像を保存…"), this);
    SaveImage->setObjectName(QStringLiteral("SaveImage"));
    SaveImage->setShortcut(QKeySequence::Save);
    connect(SaveImage, &QAction::triggered, this, &WindowChart::saveImage);
    addAction(SaveImage);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    if (ChartViewFactory *factory = chartViewFactory()) {
        Chart1 =
            factory->createView(this, [this](double hour) { return chartToolTip(m_chart, hour); });
        Chart1->addAction(SaveImage);
        Chart1->setContextMenuPolicy(Qt::ActionsContextMenu);
        layout->addWidget(Chart1, 0, 0);
    }
    StaticText1 = new QLabel(this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setTextFormat(Qt::PlainText);
    StaticText1->setAlignment(Qt::AlignCenter);
    StaticText1->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont noteFont = StaticText1->font();
    noteFont.setPointSizeF(noteFont.pointSizeF() * 1.3);
    StaticText1->setFont(noteFont);
    layout->addWidget(StaticText1, 0, 0, Qt::AlignCenter);

    setChart(demandChart({}));
}

void WindowChart::setChart(const DemandChart &chart) {
    m_chart = chart;
    if (Chart1)
        chartViewFactory()->draw(Chart1, m_chart);
    const QString note = Chart1 ? m_chart.note : QStringLiteral("グラフを表示できません。");
    StaticText1->setText(note);
    StaticText1->setVisible(!note.isEmpty());
}

bool WindowChart::saveImage() {
    const QString name =
        m_chart.day.isValid()
            ? m_chart.day.toString(QStringLiteral("'電力使用状況_'yyyy-MM-dd'.png'"))
            : QStringLiteral("電力使用状況.png");
    const QString suggested =
        QDir(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)).filePath(name);
    QString path = m_services.saveFileName
                       ? m_services.saveFileName(this, suggested)
                       : QFileDialog::getSaveFileName(this, QStringLiteral("画像を保存"), suggested,
                                                      QStringLiteral("PNG 画像 (*.png)"));
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".png");
    if (grab().save(path, "PNG"))
        return true;
    if (m_services.messages)
        m_services.messages->showMessage(QStringLiteral("画像を保存できませんでした。"));
    return false;
}

} // namespace kapparo
