#include "ui/Window1.h"

#include "history/HistoryStore.h"

#include "core/Extraction.h"
#include "core/Text.h"
#include "core/WakeWatch.h"
#include "core/WebRetrieval.h"
#include "demand/DemandParser.h"
#include "demand/DemandReading.h"
#include "demand/UsageEvaluation.h"
#include "menubar/MyCocoaMBS.h"
#include "outage/OutageDisplay.h"
#include "prefs/PrefSlots.h"
#include "ui/Widgets.h"
#include "ui/Window2.h"
#include "ui/WindowAbout.h"
#include "ui/WindowChart.h"
#include "ui/WindowOverview.h"

#include <QCloseEvent>
#include <QLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include <cmath>
#include <limits>
#include <utility>

namespace kapparo {

namespace {
constexpr int kContentWidth = 508;
constexpr int kExpandedHeight = 470;
constexpr int kCollapsedHeight = 145;
constexpr int kAlertLineHeight = 22; // added to the collapsed window while an alert stands
// The figure's panel and the backdrop's canvas as the 2011 layout has them; both grow by the mix's
// rows in an area's layout.
constexpr int kFigurePanelHeight = 128;
constexpr int kBackdropHeight = 503;
// The top of the first control under the outlook panel's lines in the 2011 layout (the logo).
constexpr int kUnderOutlookLines = 389;
const QColor kPanelFill(0xD8, 0xD8, 0xD8);
} // namespace

Window1::Window1(const Services &services, const QString &preftext, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowMinimizeButtonHint),
      PrefSet(emptyPrefSet()), m_services(services), m_preftext(preftext),
      m_areas(loadAreaTable(services.prefFolder, &m_areaTableError)),
      m_area(areaFor(m_areas, readAreaKey(services.prefFolder))),
      m_reserveAddress(loadReserveAddress(services.prefFolder)),
      m_priceAddress(loadPriceAddress(services.prefFolder)),
      m_priceSchedule(std::make_unique<PriceSchedule>(*services.clock)),
      m_mixAddress(loadMixAddress(services.prefFolder, m_area.key)),
      m_mixSchedule(std::make_unique<MixSchedule>(*services.clock)),
      m_reserveSchedule(std::make_unique<DownloadSchedule>(*services.clock, kReserveIntervalSecs)) {
    setObjectName(QStringLiteral("Window1"));
    setWindowTitle(mainWindowTitle(m_area));
    BasicData.resize(101);
    TeidenYotei.resize(26);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(60000);
    connect(Timer1, &QTimer::timeout, this, &Window1::Timer1_Action);
    m_midnight = new QTimer(this);
    m_midnight->setObjectName(QStringLiteral("MidnightTimer"));
    m_midnight->setSingleShot(true);
    // A coarse timer may be minutes late over hours.
    m_midnight->setTimerType(Qt::PreciseTimer);
    connect(m_midnight, &QTimer::timeout, this, &Window1::newDay);
    m_trayWait = new QTimer(this);
    m_trayWait->setSingleShot(true);
    connect(m_trayWait, &QTimer::timeout, this, &Window1::trayWaitOver);

    buildControls();
    buildMenuBar();
    connectChartClicks();
    loadCachedPrices();
    loadPlan();
    loadCachedMix();
    showAwaitedArea();
}

Window1::~Window1() {
    delete m_about;
    delete m_forecast;
    delete m_chart;
    delete m_overview;
}

TextLabel *Window1::addLabel(const char *name, QRect geometry, const QString &text) {
    auto *label = new TextLabel(m_content);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setText(text);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

PictureCanvas *Window1::addCanvas(const char *name, QRect geometry, const QString &fileName) {
    auto *canvas = new PictureCanvas(m_services.resourcesDir, fileName, m_content);
    canvas->setObjectName(QLatin1String(name));
    canvas->setGeometry(geometry);
    return canvas;
}

void Window1::buildControls() {
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("content"));
    m_content->setFixedSize(kContentWidth, kExpandedHeight);
    setCentralWidget(m_content);

    const QString untitled = QStringLiteral("名称未設定");
    const auto style = [](TextLabel *label, const QFont &font, QColor colour,
                          Qt::Alignment alignment, bool multiLine, bool transparent,
                          QColor background = {}) {
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        if (background.isValid())
            palette.setColor(QPalette::Window, background);
        label->setPalette(palette);
        label->setAlignment(alignment | (multiLine ? Qt::AlignTop : Qt::AlignVCenter));
        label->setWordWrap(multiLine);
        label->setAutoFillBackground(!transparent && background.isValid());
    };
    const QFont systemFont;

    // Listed back to front: later controls are drawn over earlier ones.
    ST = addCanvas("ST", {-3, -9, 544, kBackdropHeight}, QStringLiteral("back.png"));

    Rectangle2 = new FilledRect(kPanelFill, m_content);
    Rectangle2->setObjectName(QStringLiteral("Rectangle2"));
    Rectangle2->setGeometry(20, 145, 466, kFigurePanelHeight);
    Rectangle2->setBorder(kPanelFill, Qt::black);

    Message = addLabel("Message", {30, 156, 441, 60}, untitled);
    style(Message, osakaFont(20), Qt::black, Qt::AlignLeft, true, true);
    TepcoMessage = addLabel("TepcoMessage", {30, 218, 441, 51}, QStringLiteral("Untitled"));
    style(TepcoMessage, systemFont, QColor(0x33, 0x33, 0x33), Qt::AlignLeft, true, false,
          kPanelFill);
    // In the figure's panel, under the note of a frozen file.
    StaticTextSun = addLabel("StaticTextSun", {30, 249, 441, 20}, QString());
    style(StaticTextSun, systemFont, QColor(0x33, 0x33, 0x33), Qt::AlignLeft, false, true);
    StaticTextSun->setVisible(false);
    // Under the sun's line, in the panel grown for them (placeMixRows).
    StaticTextMix = addLabel("StaticTextMix", {30, 271, 441, 20}, QString());
    style(StaticTextMix, systemFont, QColor(0x33, 0x33, 0x33), Qt::AlignLeft, false, true);
    StaticTextCurtail = addLabel("StaticTextCurtail", {30, 291, 441, 20}, QString());
    // In the level colour of a good time: the surplus is thrown away.
    style(StaticTextCurtail, systemFont, severityColour(Severity::Stable), Qt::AlignLeft, false,
          true);
    for (TextLabel *label : {StaticTextMix, StaticTextCurtail})
        label->setVisible(false);

    Canvas2 = addCanvas("Canvas2", {30, 3, 478, 92}, QStringLiteral("denti.png"));
    RectangleBar = new FilledRect(QColor(0xFF, 0x03, 0x03), m_content);
    RectangleBar->setObjectName(QStringLiteral("RectangleBar"));
    RectangleBar->setGeometry(48, 21, 400, 48);
    Canvas6 = addCanvas("Canvas6", {48, 21, 400, 74}, QStringLiteral("denticover.png"));
    StaticTextPer = addLabel("StaticTextPer", {266, 21, 175, 51}, untitled);
    style(StaticTextPer, osakaFont(28), Qt::black, Qt::AlignRight, false, true);

    Rectangle1 = new FilledRect(kPanelFill, m_content);
    Rectangle1->setObjectName(QStringLiteral("Rectangle1"));
    Rectangle1->setGeometry(20, 281, 466, 118);
    Rectangle1->setBorder(kPanelFill, Qt::black);

    const QString base = QStringLiteral("base.png");
    Canvas3 = addCanvas("Canvas3", {27, 314, 22, 24}, base);
    StaticTextA1 = addLabel("StaticTextA1", {55, 315, 418, 20}, untitled);
    Canvas4 = addCanvas("Canvas4", {27, 342, 22, 24}, base);
    StaticTextA2 = addLabel("StaticTextA2", {55, 343, 418, 20}, untitled);
    Canvas5 = addCanvas("Canvas5", {27, 370, 22, 24}, base);
    StaticTextA3 = addLabel("StaticTextA3", {55, 371, 418, 20}, untitled);
    StaticText3 = addLabel("StaticText3", {29, 289, 304, 20}, QStringLiteral("停電情報"));
    StaticTextA4 = addLabel("StaticTextA4", {29, 368, 450, 30}, QString());
    StaticTextA4->setVisible(false);
    StaticTextA5 = addLabel("StaticTextA5", {29, 388, 450, 20}, QString());
    StaticTextA5->setVisible(false);
    for (TextLabel *label : {StaticTextA1, StaticTextA2, StaticTextA3, StaticText3})
        style(label, osakaFont(), Qt::black, Qt::AlignLeft, false, false, kPanelFill);
    for (TextLabel *label : {StaticTextA4, StaticTextA5})
        style(label, osakaFont(), Qt::black, Qt::AlignLeft, true, false, kPanelFill);

    Canvas1 = addCanvas("Canvas1", {423, 389, 83, 74}, QStringLiteral("logo.png"));
    StaticTextDATE = addLabel("StaticTextDATE", {263, 419, 171, 20}, QString());
    style(StaticTextDATE, osakaFont(10), Qt::black, Qt::AlignRight, false, true);
    StaticText1 = addLabel("StaticText1", {20, 92, 306, 25}, untitled);
    style(StaticText1, systemFont, Qt::white, Qt::AlignLeft, false, false);
    StaticTextPush = addLabel("StaticTextPush", {263, 440, 171, 20}, untitled);
    style(StaticTextPush, osakaFont(10), Qt::black, Qt::AlignRight, false, true);

    const auto button = [this](const char *name, QRect geometry, const QString &caption) {
        auto *b = new QPushButton(caption, m_content);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(geometry);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };
    PushButton3 = button("PushButton3", {396, 107, 90, 20}, QStringLiteral("最小化"));
    PushButton4 = button("PushButton4", {297, 107, 90, 20}, QStringLiteral("手動更新"));
    BevelButton1 =
        button("BevelButton1", {22, 429, 234, 22}, QStringLiteral("電力の使用情報や電気予報"));
    BevelButton1->setStyleSheet(QStringLiteral("color: #000000;"));
    connect(PushButton3, &QPushButton::clicked, this, &Window1::PushButton3_Action);
    connect(PushButton4, &QPushButton::clicked, this, &Window1::PushButton4_Action);
    connect(BevelButton1, &QPushButton::clicked, this, &Window1::BevelButton1_Action);

    StaticText4 = addLabel("StaticText4", {21, 399, 384, 20}, kOutageFootnote);
    style(StaticText4, osakaFont(9), Qt::black, Qt::AlignLeft, false, false);
    StaticText2 = addLabel("StaticText2", {20, 118, 236, 25}, untitled);
    style(StaticText2, systemFont, Qt::white, Qt::AlignLeft, false, false);
    StaticTextAlert =
        addLabel("StaticTextAlert", {20, kCollapsedHeight, 466, kAlertLineHeight}, QString());
    style(StaticTextAlert, osakaFont(), QColor(0x99, 0x00, 0x00), Qt::AlignHCenter, false, false,
          Qt::white);
    StaticTextAlert->hide();

    // Not resizable by the user: the content has a fixed size and the window follows it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // What moves down when the figure's panel grows for the mix's lines; the outlook's lines
    // are placed by placeOutlookLines.
    const QSet<QWidget *> placedElsewhere{
        Canvas3,      Canvas4,      Canvas5,      StaticTextA1,  StaticTextA2,
        StaticTextA3, StaticTextA4, StaticTextA5, StaticTextMix, StaticTextCurtail};
    for (QWidget *child : m_content->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->y() > Rectangle2->geometry().bottom() && !placedElsewhere.contains(child))
            m_lowerControls.append({child, child->geometry()});
    placeMixRows();
}

int Window1::mixRowsHeight() const {
    return m_area.isLegacy() ? 0 : 2 * StaticTextMix->height();
}

void Window1::placeMixRows() {
    const int grown = mixRowsHeight();
    // What lies under the outlook's lines (the logo over the panel's corner, the button, the
    // time and the footnote) moves down by what the panel grew for them too.
    for (const auto &[control, place] : std::as_const(m_lowerControls))
        control->move(place.x(),
                      place.y() + grown + (place.y() >= kUnderOutlookLines ? m_outlookGrown : 0));
    Rectangle2->resize(Rectangle2->width(), kFigurePanelHeight + grown);
    Rectangle1->resize(Rectangle1->width(), kOutlookPanelHeight + m_outlookGrown);
    // The picture's last row carries on under it.
    ST->resize(ST->width(), kBackdropHeight + grown + m_outlookGrown);
    for (TextLabel *label : {StaticTextMix, StaticTextCurtail})
        label->setVisible(grown > 0 && !label->text().isEmpty());
    applyHeight();
}

void Window1::Event_Open() {
    // The first refresh runs inside the start-up sequence; show the window while it waits,
    // unless the preferences keep it hidden at start-up. The slots are still empty then, so
    // the user's commands cannot act on them yet.
    m_awaitingSlots = true;
    if (StandardExtraction(m_preftext, kPrefKeys[16]) != u"off")
        show();
    QTimer::singleShot(0, this, &Window1::StartABC);
}

void Window1::StartABC() {
    m_awaitingSlots = true;
    if (!m_areaTableError.isEmpty())
        notice(std::exchange(m_areaTableError, QString()));
    // Before the slots are filled, so this check never goes through a proxy.
    CheckUpdate(0);
    if (m_quitting)
        return;
    createStatusItem();
    fillSlots(PrefSet, m_preftext);
    m_awaitingSlots = false;
    openHistory();
    // Asked for while the slots were empty: it shows the file just loaded.
    if (std::exchange(m_preferencesHeld, false))
        showPreferences();
    Systemmode = QStringLiteral("Mac");
    if (Systemmode == u"Mac")
        LoadGrowl();
    lastdate.clear();
    applyTimerPeriod();
    Timer1->start();
    armMidnight();
    watchWakes();
    LoadTOKYO();
    if (m_quitting)
        return;
    // Without a tray item nothing could show a hidden window again; while the item waits for a
    // tray, the end of the wait decides.
    setVisible(PrefSet[16] != u"off" || (!emenu->available() && !awaitingTray()));
    SetUpMenu2();
}

void Window1::applyTimerPeriod() {
    const double ms = leadingNumber(PrefSet[1]) * 60.0 * 1000.0;
    // A period that is not a positive number of milliseconds falls back to the default.
    const bool usable = std::isfinite(ms) && ms >= 1.0 && ms <= std::numeric_limits<int>::max();
    Timer1->setInterval(usable ? int(ms) : 15 * 60 * 1000);
}

void Window1::LoadTOKYO() {
    // One refresh at a time: a trigger that arrives while one waits is skipped.
    if (m_refreshing || m_quitting)
        return;
    m_refreshing = true;
    const auto done = qScopeGuard([this] { m_refreshing = false; });

    const QDateTime checkTime = m_services.clock->now();
    LoadTeidenAPI();
    if (m_quitting)
        return;
    clearUsageLabels();
    const DemandReading reading = readDemand(checkTime);
    if (m_quitting)
        return;
    std::optional<double> shown;
    switch (reading.kind) {
    case DemandReading::Kind::Fatal:
        // The file's format changed beyond recognition: the application ends.
        m_services.messages->showMessage(kFatalFormatMessage);
        quitApplication(0);
        return;
    case DemandReading::Kind::Read:
        showDemand(reading.parse, checkTime);
        if (showsRow(reading.parse))
            shown = wariai;
        break;
    case DemandReading::Kind::Failed:
        showConnectionError();
        break;
    }
    keepOutlook(reading);
    m_lastCheck = checkTime;
    // The margins recorded are the latest download's; this refresh's come with the next one.
    recordRefresh(reading, checkTime);
    showCheckTime(checkTime);
    showOutage();
    SetUpMenu();
    // What the record has to say comes after the figures, and waits for nobody.
    tellNotices();
    // After the documented downloads, so that their order stays as it was, and after the check
    // time and the menu are shown, so that a slow reply holds nothing back; its margins are
    // shown when it comes.
    if (LoadReserve(checkTime)) {
        if (m_quitting)
            return;
        showOutage();
        SetUpMenu();
    }
    // Without waiting: the price file and the generation results never hold up the refresh.
    LoadPrices(checkTime);
    LoadMix(checkTime);
    refreshOverview(&reading, checkTime);
    keepOutlookForChart(currentOutlook(checkTime), currentReserve(checkTime),
                        areaShortName(m_area.key));
    announceSupply(
        checkTime, shown,
        shown ? usageTimeText(PrefSet[17], reading.parse.rowTime, reading.parse.rowDateTime)
              : QString());
    checkThresholds();
    // Past files come after everything the refresh shows.
    if (fillPast(checkTime) && !m_quitting) {
        loadYesterday(m_shownDay);
        keepOutlookForChart(currentOutlook(checkTime), currentReserve(checkTime),
                            areaShortName(m_area.key));
        SetUpMenu();
    }
    tellNotices();
    emit statusChanged();
    if (std::exchange(m_refreshPending, false)) {
        QTimer::singleShot(0, this, [this] {
            if (std::exchange(m_manualPending, false))
                m_reserveSchedule->askNow();
            LoadTOKYO();
        });
    }
}

QByteArray Window1::download(Resource resource) {
    Download request = downloadFor(resource, m_services.endpoints, PrefSet);
    request.deadlineMs = m_services.downloadDeadlineMs;
    return retrieve(request);
}

void Window1::refreshNow() {
    if (m_refreshing)
        m_refreshPending = true;
    else
        LoadTOKYO();
}

void Window1::StandardPrefSave() {
    kapparo::StandardPrefSave(PrefSet, m_services.prefFolder);
}

void Window1::quitApplication(int exitCode) {
    m_quitting = true;
    Timer1->stop();
    m_midnight->stop();
    m_services.quitter->quit(exitCode);
}

void Window1::PushButton3_Action() {
    m_collapsed = !m_collapsed;
    PushButton3->setText(m_collapsed ? QStringLiteral("最大化") : QStringLiteral("最小化"));
    applyHeight();
}

void Window1::applyHeight() {
    const bool alertLine = m_collapsed && !StaticTextAlert->text().isEmpty();
    StaticTextAlert->setVisible(alertLine);
    m_content->setFixedHeight(!m_collapsed ? kExpandedHeight + mixRowsHeight() + m_outlookGrown
                              : alertLine  ? kCollapsedHeight + kAlertLineHeight
                                           : kCollapsedHeight);
}

bool Window1::admit(SlotCommand command) {
    switch (commandTiming(command, !m_awaitingSlots)) {
    case CommandTiming::Now:
        return true;
    case CommandTiming::WhenSlotsFilled: // the preferences window, the only one that waits
        m_preferencesHeld = true;
        return false;
    case CommandTiming::Dropped:
        break;
    }
    return false;
}

void Window1::PushButton4_Action() {
    if (!admit(SlotCommand::Refresh))
        return;
    m_priceSchedule->askNow();
    m_mixSchedule->askNow();
    // Pressed while a refresh waits for a download: one more refresh follows it, so the press is
    // never lost without a sign.
    if (m_refreshing) {
        m_manualPending = true;
        m_refreshPending = true;
        return;
    }
    m_reserveSchedule->askNow();
    LoadTOKYO();
}

void Window1::Timer1_Action() {
    // A tick late after a sleep: the watch refreshes once the network is back.
    if (m_services.wake && m_services.wake->clockJumped())
        return;
    LoadTOKYO();
}

void Window1::watchWakes() {
    if (!m_services.wake)
        return;
    connect(m_services.wake, &WakeWatch::woke, this, &Window1::wokeUp, Qt::UniqueConnection);
    connect(m_services.wake, &WakeWatch::refreshDue, this, &Window1::refreshNow,
            Qt::UniqueConnection);
}

void Window1::wokeUp() {
    if (m_quitting)
        return;
    // The midnight timer runs on the monotonic clock, which a sleep stops.
    if (dayTurnedSince(m_midnightArmedAt, m_services.clock->now()))
        newDay();
    else
        armMidnight();
}

void Window1::armMidnight() {
    m_midnightArmedAt = m_services.clock->now();
    m_midnight->start(int(msUntilJapanMidnight(m_midnightArmedAt)));
}

void Window1::newDay() {
    // A refresh under way shows the new day itself; before the first one there is nothing to move.
    if (!m_refreshing && !m_quitting && m_lastCheck.isValid()) {
        const QDateTime now = m_services.clock->now();
        m_lastCheck = now;
        // The sun's lines are of the day that ended: gone until the new day's file is read.
        keepSolarShare(DemandParse{});
        // The mix of the day that ended becomes yesterday's; the new day's file is asked for.
        m_mix = mixOfDay(m_mix, japanTime(now).date());
        m_mixSchedule->askNow();
        showMix(now);
        showOutage();
        SetUpMenu();
        // An open chart moves to the new day too: its title, its prices' current half hour, the
        // margins' days.
        if (m_chartSource)
            keepOutlookForChart(currentOutlook(now), currentReserve(now),
                                areaShortName(m_area.key));
        announceSupply(now, std::nullopt, QString());
        emit statusChanged();
    }
    if (!m_quitting)
        armMidnight();
}

void Window1::closeEvent(QCloseEvent *event) {
    event->accept();
    quitApplication(0);
}

} // namespace kapparo
