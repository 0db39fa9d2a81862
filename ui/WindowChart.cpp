#include "ui/WindowChart.h"

#include "core/Areas.h"
#include "core/OwnSettings.h"
#include "demand/ReserveMargin.h"
#include "history/HistoryStore.h"
#include "market/MarketPrice.h"
#include "ui/ChartView.h"
#include "ui/ModuleLoader.h"

#include <QAction>
#include <QButtonGroup>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

#include <memory>

namespace kapparo {

namespace {
const QSize kDefaultSize(800, 600);
const QSize kDefaultSizeWithPrices(1000, 660);
// What the generation mix under the margins adds, where the screen has room for it.
constexpr int kMixHeight = 220;
// A window not yet framed has no known title bar: room is left for one all the same.
constexpr int kTitleBar = 40;
} // namespace

QSize chartWindowSize(bool prices, bool mix, int availableHeight) {
    QSize size = prices ? kDefaultSizeWithPrices : kDefaultSize;
    if (mix && availableHeight > 0)
        size.setHeight(std::max(size.height(),
                                std::min(size.height() + kMixHeight, availableHeight - kTitleBar)));
    return size;
}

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
    m_defaultSize = kDefaultSize;
    resize(m_defaultSize);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The days to show: today, yesterday, the last seven days or any recorded day.
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("DayBar"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(6, 4, 6, 2);
    auto *group = new QButtonGroup(this);
    const auto dayButton = [&](const char *name, const QString &text) {
        auto *button = new QPushButton(text, bar);
        button->setObjectName(QLatin1String(name));
        button->setCheckable(true);
        button->setAutoDefault(false);
        group->addButton(button);
        barLayout->addWidget(button);
        return button;
    };
    ButtonToday = dayButton("ButtonToday", QStringLiteral("今日"));
    ButtonYesterday = dayButton("ButtonYesterday", QStringLiteral("昨日"));
    ButtonWeek = dayButton("ButtonWeek", QStringLiteral("7日間"));
    ButtonToday->setChecked(true);
    DateDay = new QDateEdit(bar);
    DateDay->setObjectName(QStringLiteral("DateDay"));
    DateDay->setCalendarPopup(true);
    DateDay->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    DateDay->setAccessibleName(QStringLiteral("表示する日"));
    barLayout->addWidget(DateDay);
    barLayout->addStretch(1);
    ButtonExport = new QPushButton(QStringLiteral("データを書き出す…"), bar);
    ButtonExport->setObjectName(QStringLiteral("ButtonExport"));
    ButtonExport->setAutoDefault(false);
    barLayout->addWidget(ButtonExport);
    outer->addWidget(bar);
    bar->setVisible(false); // until a history is given
    connect(ButtonToday, &QPushButton::clicked, this, &WindowChart::showToday);
    connect(ButtonYesterday, &QPushButton::clicked, this,
            [this] { showDay(japanToday().addDays(-1)); });
    connect(ButtonWeek, &QPushButton::clicked, this, &WindowChart::showWeek);
    connect(DateDay, &QDateEdit::dateChanged, this, [this](QDate day) {
        if (day == japanToday())
            showToday();
        else if (m_mode != Shown::Day || day != m_day)
            showDay(day);
    });
    connect(ButtonExport, &QPushButton::clicked, this, &WindowChart::exportData);

    auto *charts = new QWidget(this);
    outer->addWidget(charts, 1);
    auto *layout = new QGridLayout(charts);
    m_grid = layout;
    layout->setContentsMargins(0, 0, 0, 0);
    SaveImage = new QAction(QStringLiteral("画像を保存…"), this);
    SaveImage->setObjectName(QStringLiteral("SaveImage"));
    SaveImage->setShortcut(QKeySequence::Save);
    connect(SaveImage, &QAction::triggered, this, &WindowChart::saveImage);
    addAction(SaveImage);
    ExportData = new QAction(QStringLiteral("データを書き出す…"), this);
    ExportData->setObjectName(QStringLiteral("ExportData"));
    ExportData->setVisible(false); // until a history is given
    connect(ExportData, &QAction::triggered, this, &WindowChart::exportData);
    addAction(ExportData);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    if (ChartViewFactory *factory = chartViewFactory()) {
        Chart1 = factory->createView(charts,
                                     [this](double hour) { return chartToolTip(m_shown, hour); });
        layout->addWidget(Chart1, 0, 0);
        // The margins and the price of the same two days side by side under the day; the price
        // only where the area has a market.
        auto *lower = new QWidget(charts);
        auto *lowerLayout = new QHBoxLayout(lower);
        lowerLayout->setContentsMargins(0, 0, 0, 0);
        lowerLayout->setSpacing(0);
        Chart2 = factory->createReserveView(lower);
        Chart4 = factory->createPriceView(lower);
        lowerLayout->addWidget(Chart2, 1);
        lowerLayout->addWidget(Chart4, 1);
        Chart4->hide();
        layout->addWidget(lower, 1, 0);
        // The day's generation by source under both.
        Chart5 = factory->createMixView(charts);
        layout->addWidget(Chart5, 2, 0);
        Chart5->hide();
        Chart3 = factory->createWeekView(charts);
        layout->addWidget(Chart3, 0, 0, 3, 1);
        Chart3->hide();
        for (QWidget *view : {Chart1, Chart2, Chart3, Chart4, Chart5}) {
            view->addActions({SaveImage, ExportData});
            view->setContextMenuPolicy(Qt::ActionsContextMenu);
        }
        // The day keeps three fifths of the height, the margins the rest: enough for their
        // legend and a readable curve in the smallest window. The mix, where shown, takes a third
        // of the height, its title and legend over it, and the day still keeps the most (draw()
        // sets the shares).
        layout->setRowStretch(0, 3);
        layout->setRowStretch(1, 2);
        layout->setRowStretch(2, 0);
        layout->setSpacing(0);
    }
    StaticText1 = new QLabel(charts);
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
    // A window that opens with the price beside the margins opens wider, so that both plots keep
    // their legends whole, and taller with the mix under them; one sized already keeps its size.
    if (!isVisible() && size() == m_defaultSize) {
        const QScreen *shownOn = screen();
        m_defaultSize = chartWindowSize(chart.prices.shown, chart.mix.shown,
                                        shownOn ? shownOn->availableGeometry().height() : 0);
        resize(m_defaultSize);
    }
    m_chart = chart;
    followToday();
    if (m_mode == Shown::Today) {
        m_shown = m_chart;
        draw();
    }
}

void WindowChart::setAreaLabel(const QString &areaLabel) {
    m_areaLabel = areaLabel;
    setWindowTitle(
        chartWindowTitle(m_areaLabel, m_mode == Shown::Week ? m_week.title : m_shown.title));
}

void WindowChart::setPlan(const PricePlan &plan) {
    m_plan = plan;
    // A past day on screen is drawn again by the new plan; today's comes with the next setChart.
    if (m_mode == Shown::Day)
        showDay(m_day);
}

void WindowChart::setHistory(HistoryStore *history, const QString &areaKey) {
    m_history = history;
    m_areaKey = areaKey;
    const bool offered = m_history != nullptr;
    ButtonToday->parentWidget()->setVisible(offered);
    ExportData->setVisible(offered);
    if (offered) {
        const QList<QDate> recorded = m_history->recordedDays(m_areaKey);
        const QDate today = japanToday();
        m_today = today;
        const QSignalBlocker quiet(DateDay);
        DateDay->setDateRange(recorded.isEmpty() ? today : std::min(recorded.first(), today),
                              today);
        DateDay->setDate(m_mode == Shown::Day ? m_day : today);
    }
    // Another area's record (or none) replaces what a past day or the week showed.
    if (m_mode != Shown::Today && !offered)
        showToday();
    else if (m_mode == Shown::Week)
        showWeek();
    else if (m_mode == Shown::Day)
        showDay(m_day);
}

QDate WindowChart::japanToday() const {
    return japanTime(m_services.clock ? m_services.clock->now() : QDateTime::currentDateTime())
        .date();
}

void WindowChart::followToday() {
    const QDate today = japanToday();
    if (!m_history || !m_today.isValid() || today == m_today)
        return;
    m_today = today;
    {
        const QSignalBlocker quiet(DateDay);
        DateDay->setMaximumDate(today);
        if (m_mode == Shown::Today)
            DateDay->setDate(today);
    }
    if (m_mode == Shown::Week)
        showWeek();
    else if (m_mode == Shown::Day)
        showDay(m_day);
}

void WindowChart::showToday() {
    m_mode = Shown::Today;
    m_shown = m_chart;
    ButtonToday->setChecked(true);
    const QSignalBlocker quiet(DateDay);
    DateDay->setDate(japanToday());
    draw();
}

void WindowChart::showDay(QDate day) {
    if (!m_history || !day.isValid())
        return;
    m_mode = Shown::Day;
    m_day = day;
    const QDate today = japanToday();
    (day == today.addDays(-1) ? ButtonYesterday : ButtonToday)->setChecked(true);
    if (day != today.addDays(-1)) {
        // No button stands for another day: the date picker alone shows it.
        ButtonToday->group()->setExclusive(false);
        ButtonToday->setChecked(false);
        ButtonToday->group()->setExclusive(true);
    }
    {
        // A day before the record's first (yesterday in a record begun today) is still the day
        // drawn: the field reaches back to it rather than stay on the nearest day it allows.
        const QSignalBlocker quiet(DateDay);
        if (day < DateDay->minimumDate())
            DateDay->setMinimumDate(day);
        DateDay->setDate(day);
    }
    const std::optional<HistoryDay> record = m_history->day(m_areaKey, day);
    DemandChartSource source;
    source.japanNow =
        japanTime(m_services.clock ? m_services.clock->now() : QDateTime::currentDateTime());
    source.reserveArea = areaShortName(m_areaKey);
    if (record) {
        source.parse = parseOfHistoryDay(*record);
        if (record->demand) {
            source.capacity = qint32(record->demand->peakSupply.value_or(0));
            source.outlook = DemandOutlook{record->demand->todayPeaks, {}, {}, {}};
        }
        if (record->reserve)
            source.reserve = AreaReserve{*record->reserve, {}};
    }
    source.yesterday = yesterdayLine(m_history->day(m_areaKey, day.addDays(-1)));
    m_shown = demandChart(source);
    // A day with no record of its own still names itself.
    m_shown.day = day;
    m_shown.title = QStringLiteral("%1年%2月%3日の電力使用状況")
                        .arg(day.year())
                        .arg(day.month())
                        .arg(day.day());
    // The margins' plot names the past day, not today; the current half hour is not on it.
    m_shown.reserve = reservePlot(source.reserve, source.reserveArea,
                                  QDateTime(day, QTime(0, 0), QTimeZone("Asia/Tokyo")));
    m_shown.reserve.now.reset();
    const std::optional<HalfHourPrices> price = record ? record->price : std::nullopt;
    m_shown.prices = withPlanPrices(pricePlot(priceAreaName(m_areaKey), day, price, std::nullopt),
                                    m_plan, price, std::nullopt);
    // The recorded generation of the day, titled with its date; none in the 2011 mode.
    m_shown.mix = mixPlot(m_areaKey == kLegacyAreaKey ? QString() : areaShortName(m_areaKey), day,
                          record ? record->mix : std::nullopt);
    if (!m_shown.hasData())
        m_shown.note = QStringLiteral("この日の記録はありません。");
    draw();
}

void WindowChart::showWeek() {
    if (!m_history)
        return;
    m_mode = Shown::Week;
    ButtonWeek->setChecked(true);
    const QDate today = japanToday();
    m_week = weekChart(m_history->days(m_areaKey, today.addDays(-6), today), today);
    draw();
}

void WindowChart::draw() {
    const bool week = m_mode == Shown::Week;
    setWindowTitle(chartWindowTitle(m_areaLabel, week ? m_week.title : m_shown.title));
    if (Chart1) {
        Chart1->setVisible(!week);
        Chart2->parentWidget()->setVisible(!week);
        Chart2->setVisible(!week);
        Chart3->setVisible(week);
        Chart4->setVisible(!week && m_shown.prices.shown);
        const bool mix = !week && m_shown.mix.shown;
        Chart5->setVisible(mix);
        m_grid->setRowStretch(0, mix ? 4 : 3);
        m_grid->setRowStretch(2, mix ? 3 : 0);
        if (week) {
            chartViewFactory()->drawWeek(Chart3, m_week);
        } else {
            chartViewFactory()->draw(Chart1, m_shown);
            chartViewFactory()->drawReserve(Chart2, m_shown.reserve);
            chartViewFactory()->drawPrices(Chart4, m_shown.prices);
            chartViewFactory()->drawMix(Chart5, m_shown.mix);
        }
    }
    const QString note = !Chart1 ? QStringLiteral("グラフを表示できません。")
                         : week  ? m_week.note
                                 : m_shown.note;
    StaticText1->setText(note);
    StaticText1->setVisible(!note.isEmpty());
}

QList<HistoryDay> WindowChart::shownDays() const {
    if (!m_history)
        return {};
    const QDate today = japanToday();
    switch (m_mode) {
    case Shown::Week:
        return m_history->days(m_areaKey, today.addDays(-6), today);
    case Shown::Day:
        return m_history->days(m_areaKey, m_day, m_day);
    case Shown::Today:
        break;
    }
    return m_history->days(m_areaKey, today, today);
}

bool WindowChart::exportData() {
    const QList<HistoryDay> days = shownDays();
    if (days.isEmpty()) {
        if (m_services.messages)
            m_services.messages->showMessage(QStringLiteral("書き出せる記録がありません。"));
        return false;
    }
    const QString path =
        askSavePath(days.first().day, QStringLiteral("csv"), own::kDataFolder,
                    QStandardPaths::DocumentsLocation, QStringLiteral("データを書き出す"),
                    QStringLiteral("CSV ファイル (*.csv)"));
    if (path.isEmpty())
        return false;
    const QByteArray csv = historyCsv(days);
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(csv) == csv.size() && file.commit()) {
        rememberFolder(own::kDataFolder, path);
        return true;
    }
    if (m_services.messages)
        m_services.messages->showMessage(QStringLiteral("データを書き出せませんでした。"));
    return false;
}

QString WindowChart::askSavePath(QDate day, const QString &suffix, const QString &folderSetting,
                                 QStandardPaths::StandardLocation fallback, const QString &title,
                                 const QString &filter) {
    // The area and the days shown name the file; it goes where the last one of its kind went.
    QString name = QStringLiteral("電力使用状況");
    if (!m_areaLabel.isEmpty())
        name += u'_' + m_areaLabel;
    if (m_mode == Shown::Week)
        name += m_week.first.toString(QStringLiteral("'_'yyyy-MM-dd")) +
                m_week.first.addDays(6).toString(QStringLiteral("'_'yyyy-MM-dd"));
    else if (day.isValid())
        name += day.toString(QStringLiteral("'_'yyyy-MM-dd"));
    name += u'.' + suffix;
    QString folder = readOwnSetting(m_services.prefFolder, folderSetting);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(fallback);
    // A dialog given a folder that does not exist (a fresh account has no Pictures folder yet)
    // starts in the working folder: the home folder is the better start then.
    if (!QFileInfo(folder).isDir())
        folder = QDir::homePath();
    QString path = askFileName(QDir(folder).filePath(name), title, filter);
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += u'.' + suffix;
    return path;
}

void WindowChart::rememberFolder(const QString &folderSetting, const QString &path) {
    if (!m_services.prefFolder.isEmpty())
        writeOwnSetting(m_services.prefFolder, folderSetting, QFileInfo(path).absolutePath());
}

QString WindowChart::askFileName(const QString &suggested, const QString &title,
                                 const QString &filter) {
    if (m_services.saveFileName)
        return m_services.saveFileName(this, suggested);
    auto dialog = std::make_unique<QFileDialog>(this, title, suggested, filter);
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
    const QString path = askSavePath(m_shown.day, QStringLiteral("png"), own::kPictureFolder,
                                     QStandardPaths::PicturesLocation, QStringLiteral("画像を保存"),
                                     QStringLiteral("PNG 画像 (*.png)"));
    if (path.isEmpty())
        return false;
    if (grab().save(path, "PNG")) {
        rememberFolder(own::kPictureFolder, path);
        return true;
    }
    if (m_services.messages)
        m_services.messages->showMessage(QStringLiteral("画像を保存できませんでした。"));
    return false;
}

} // namespace kapparo
