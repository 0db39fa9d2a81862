#include "ui/WindowChart.h"

#include "core/OwnSettings.h"
#include "ui/ChartView.h"
#include "ui/ModuleLoader.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace kapparo {

ChartViewFactory *chartViewFactory() {
    static ChartViewFactory *const factory =
        qobject_cast<ChartViewFactory *>(loadModule(QStringLiteral("kapparo_chart")));
    return factory;
}

WindowChart::WindowChart(const Services &services, const QString &areaLabel, QWidget *parent)
    : QWidget(parent, Qt::Window), m_services(services), m_areaLabel(areaLabel) {
    setObjectName(QStringLiteral("WindowChart"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(420, 300);
    resize(800, 600);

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
        Chart2 = factory->createReserveView(this);
        Chart2->addAction(SaveImage);
        Chart2->setContextMenuPolicy(Qt::ActionsContextMenu);
        layout->addWidget(Chart2, 1, 0);
        // The day keeps three fifths of the height, the margins the rest: enough for their
        // legend and a readable curve in the smallest window.
        layout->setRowStretch(0, 3);
        layout->setRowStretch(1, 2);
        layout->setSpacing(0);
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
    setWindowTitle(chartWindowTitle(m_areaLabel, m_chart.title));
    if (Chart1) {
        chartViewFactory()->draw(Chart1, m_chart);
        chartViewFactory()->drawReserve(Chart2, m_chart.reserve);
    }
    const QString note = Chart1 ? m_chart.note : QStringLiteral("グラフを表示できません。");
    StaticText1->setText(note);
    StaticText1->setVisible(!note.isEmpty());
}

void WindowChart::setAreaLabel(const QString &areaLabel) {
    m_areaLabel = areaLabel;
    setWindowTitle(chartWindowTitle(m_areaLabel, m_chart.title));
}

QString WindowChart::askFileName(const QString &suggested) {
    if (m_services.saveFileName)
        return m_services.saveFileName(this, suggested);
    auto dialog = std::make_unique<QFileDialog>(this, QStringLiteral("画像を保存"), suggested,
                                                QStringLiteral("PNG 画像 (*.png)"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(suggested);
    const QString path =
        dialog->exec() == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString();
    // A file dialog writes its history into QtProject.conf of the user's settings folder when it
    // is destroyed, and nothing can turn that off; that folder is the preferences folder, which
    // must hold Kapparo's own files only. Qt's user settings go to a scratch folder meanwhile.
    const QString userSettings = QFileInfo(QSettings(QSettings::NativeFormat, QSettings::UserScope,
                                                     QStringLiteral("QtProject"))
                                               .fileName())
                                     .absolutePath();
    QTemporaryDir scratch;
    if (scratch.isValid())
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, scratch.path());
    dialog.reset();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userSettings);
    return path;
}

bool WindowChart::saveImage() {
    // The area and the day name the picture; it goes where the last one went.
    QString name = QStringLiteral("電力使用状況");
    if (!m_areaLabel.isEmpty())
        name += u'_' + m_areaLabel;
    if (m_chart.day.isValid())
        name += m_chart.day.toString(QStringLiteral("'_'yyyy-MM-dd"));
    name += QStringLiteral(".png");
    QString folder = readOwnSetting(m_services.prefFolder, own::kPictureFolder);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // A dialog given a folder that does not exist (a fresh account has no Pictures folder yet)
    // starts in the working folder: the home folder is the better start then.
    if (!QFileInfo(folder).isDir())
        folder = QDir::homePath();
    QString path = askFileName(QDir(folder).filePath(name));
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".png");
    if (grab().save(path, "PNG")) {
        if (!m_services.prefFolder.isEmpty())
            writeOwnSetting(m_services.prefFolder, own::kPictureFolder,
                            QFileInfo(path).absolutePath());
        return true;
    }
    if (m_services.messages)
        m_services.messages->showMessage(QStringLiteral("画像を保存できませんでした。"));
    return false;
}

} // namespace kapparo
