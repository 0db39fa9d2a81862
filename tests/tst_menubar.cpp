#include "menubar/MyCocoaMBS.h"
#include "menubar/StatusImage.h"
#include "menubar/StatusMenu.h"
#include "menubar/Tray.h"
#include "menubar/TrayFigure.h"
#include "menubar/TrayHostWatch.h"
#include "prefs/PrefSlots.h"
#include "tests/support/FakeNotificationService.h"
#include "tests/support/LocalServer.h"
#include "tests/support/SampleOutage.h"
#include "tests/support/TestSeams.h"
#include "ui/MenuBar1.h"
#include "ui/Widgets.h"
#include "ui/Window1.h"
#include "ui/WindowAbout.h"
#include "ui/WindowPreference.h"

#include <QAction>
#include <QApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace kapparo;

namespace {

const QColor kBar(0xFF, 0x00, 0x6C);

// Where a tray picture differs from the 42 x 10 one with a white frame, the green spare capacity
// and kBar from barLeft to the interior's right edge (x = 40); "" when it does not.
QString imageMismatch(const QImage &image, int barLeft) {
    if (image.size() != QSize(42, 10) || image.hasAlphaChannel())
        return QStringLiteral("not an opaque 42 x 10 picture");
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 42; ++x) {
            const bool bar = y >= 1 && y <= 8 && x >= barLeft && x <= 40;
            const bool frame = x == 0 || x == 41 || y == 0 || y == 9;
            const QColor expected =
                bar ? kBar : (frame ? QColor(0xFF, 0xFF, 0xFF) : QColor(0x5B, 0xFF, 0x57));
            if (image.pixelColor(x, y) != expected)
                return QStringLiteral("pixel %1,%2 is %3, not %4")
                    .arg(x)
                    .arg(y)
                    .arg(image.pixelColor(x, y).name(), expected.name());
        }
    }
    return {};
}

// The desktop's tray as a test sets it.
class FakeTrayHosts : public TrayHostWatch {
public:
    explicit FakeTrayHosts(Host host) : TrayHostWatch(Unwatched{}) { set(host); }
    void set(Host host) { setHosts(host == Host::StatusNotifier, host == Host::XEmbed); }
};

// The project's StatusNotifierWatcher on the bus at address, standing for the tray host unless
// told otherwise; empty when it does not start.
std::unique_ptr<QProcess> startWatcher(const QString &address, const QStringList &arguments = {}) {
    auto watcher = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    watcher->setProcessEnvironment(environment);
    watcher->start(QStringLiteral("/usr/bin/python3"),
                   QStringList{QStringLiteral(KAPPARO_WATCHER_SCRIPT)} + arguments);
    if (!watcher->waitForReadyRead(10000) || !watcher->readLine().startsWith("ready"))
        return {};
    return watcher;
}

// What the watch asks the watcher: whether a host has registered with it.
QDBusMessage hostQuestion() {
    QDBusMessage question = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    question << QStringLiteral("org.kde.StatusNotifierWatcher")
             << QStringLiteral("IsStatusNotifierHostRegistered");
    return question;
}

MyCocoaMenuItemMBS *entryWithTag(Window1 &window, int tag) {
    for (MyCocoaMenuItemMBS *item : window.items)
        if (!item->isSeparator() && item->tag() == tag)
            return item;
    return nullptr;
}

QString showHideText(Window1 &window) {
    MyCocoaMenuItemMBS *item = entryWithTag(window, kTagShowHide);
    return item ? item->text() : QString();
}

// WCAG 2 relative luminance and contrast, written out here to check the icon's own.
double wcagLuminance(const QColor &c) {
    const auto linear = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double wcagContrast(double a, double b) {
    return (qMax(a, b) + 0.05) / (qMin(a, b) + 0.05);
}

double median(QList<double> values) {
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void dropGivenUpObjects() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestMenubar : public QObject {
    Q_OBJECT
private slots:
    void image_data() {
        QTest::addColumn<float>("wariai");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("barLeft"); // first column of the bar; 41 when there is none
        const float inf = std::numeric_limits<float>::infinity();
        QTest::newRow("0") << 0.0f << "%" << 41;
        QTest::newRow("0.4") << 0.4f << "%" << 41;
        QTest::newRow("50") << 50.0f << "50%" << 21;
        QTest::newRow("87.6") << 87.6f << "88%" << 6;
        QTest::newRow("87.64") << 87.64f << "88%" << 6;
        QTest::newRow("100") << 100.0f << "100%" << 1;
        QTest::newRow("104 covers the left frame") << 104.0f << "104%" << -1;
        QTest::newRow("far beyond") << 1e9f << "1000000000%" << -1;
        QTest::newRow("negative") << -5.0f << "-5%" << 41;
        QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << "%" << 41;
        QTest::newRow("infinity") << inf << "%" << 41;
        QTest::newRow("minus infinity") << -inf << "%" << 41;
    }
    void image() {
        QFETCH(float, wariai);
        QFETCH(QString, title);
        QFETCH(int, barLeft);
        QCOMPARE(statusTitle(wariai), title);
        QCOMPARE(imageMismatch(statusImage(wariai, kBar), barLeft), QString());
    }

    void figureColours_data() {
        QTest::addColumn<QColor>("window"); // the palette's panel colours
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("figure");
        QTest::addColumn<QColor>("halo");
        QTest::newRow("light theme: its text")
            << QColor("#f6f5f4") << QColor("#2e3436") << QColor("#2e3436") << QColor("#ffffff");
        QTest::newRow("dark theme: its text")
            << QColor("#31363b") << QColor("#fcfcfc") << QColor("#fcfcfc") << QColor("#000000");
        QTest::newRow("faint text on grey: black")
            << QColor("#808080") << QColor("#9a9a9a") << QColor("#000000") << QColor("#ffffff");
        QTest::newRow("mid-grey text on black: white")
            << QColor("#000000") << QColor("#777777") << QColor("#ffffff") << QColor("#000000");
        QTest::newRow("no text colour")
            << QColor("#202020") << QColor() << QColor("#ffffff") << QColor("#000000");
    }
    void figureColours() {
        QFETCH(QColor, window);
        QFETCH(QColor, text);
        QFETCH(QColor, figure);
        QFETCH(QColor, halo);
        const TrayFigureColours colours = trayFigureColours(window, text);
        QCOMPARE(colours.figure.name(), figure.name());
        QCOMPARE(colours.halo.name(), halo.name());
    }

    // The icon drawn on a black and on a white panel at every size panels use, with the palette
    // telling a dark or a light panel (right or wrong). The figure's pixels are those its glyphs
    // cover at least three quarters of; around them lies the ring of pixels just outside the
    // glyphs. The figure reads
    // when its pixels stand 4.5:1 from that ring (the halo, or the panel where no halo shows) and,
    // where the palette tells the panel's colours rightly, 4.5:1 from the panel itself.
    void trayFigureReads_data() {
        QTest::addColumn<int>("side");
        QTest::addColumn<QColor>("panel");
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("text");
        for (int side : {16, 22, 24, 32, 44, 48, 64, 96}) {
            for (const char *panel : {"#000000", "#ffffff"}) {
                QTest::addRow("%d px, %s panel, dark palette", side, panel)
                    << side << QColor(panel) << QColor("#31363b") << QColor("#fcfcfc");
                QTest::addRow("%d px, %s panel, light palette", side, panel)
                    << side << QColor(panel) << QColor("#f6f5f4") << QColor("#2e3436");
            }
        }
    }
    void trayFigureReads() {
        QFETCH(int, side);
        QFETCH(QColor, panel);
        QFETCH(QColor, window);
        QFETCH(QColor, text);
        const QImage picture = statusImage(88, kBar);
        const QString title = QStringLiteral("88%");
        const QImage icon = composeTrayImage(picture, title, side, trayFigureColours(window, text));
        QCOMPARE(icon.size(), QSize(side, side));
        QImage shown(side, side, QImage::Format_RGB32);
        shown.fill(panel);
        QPainter(&shown).drawImage(0, 0, icon);

        QImage glyphs(side, side, QImage::Format_Alpha8);
        glyphs.fill(0);
        {
            QPainter painter(&glyphs);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(trayTitleOutline(picture, title, side), Qt::black);
        }
        const auto coverage = [&](int x, int y) {
            return x < 0 || y < 0 || x >= side || y >= side ? 0 : qAlpha(glyphs.pixel(x, y));
        };
        QList<double> figure, ring;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                if (coverage(x, y) >= 192)
                    figure << wcagLuminance(shown.pixelColor(x, y));
                else if (coverage(x, y) == 0 && (coverage(x - 1, y) || coverage(x + 1, y) ||
                                                 coverage(x, y - 1) || coverage(x, y + 1)))
                    ring << wcagLuminance(shown.pixelColor(x, y));
            }
        }
        QVERIFY2(figure.size() >= side, qPrintable(QString::number(figure.size())));
        const double figureLuminance = median(figure);
        const double ringLuminance = median(ring);
        QVERIFY2(
            wcagContrast(figureLuminance, ringLuminance) >= 4.5,
            qPrintable(
                QStringLiteral("figure %1 / ring %2").arg(figureLuminance).arg(ringLuminance)));
        const bool darkPanel = panel == QColor(Qt::black);
        const bool toldDark = window.lightness() < 128;
        if (darkPanel == toldDark)
            QVERIFY2(wcagContrast(figureLuminance, wcagLuminance(panel)) >= 4.5,
                     qPrintable(QString::number(figureLuminance)));

        // The bar keeps the usage colour, and its edge (the dark outline or the white frame
        // inside it) stands out 3:1 from the panel on every side.
        const QRect bar = trayBarRect(picture, side);
        // The bar across the bottom, its height in the picture's proportions.
        const QHash<int, QRect> bars{{16, {0, 11, 16, 5}},  {22, {0, 15, 22, 7}},
                                     {24, {0, 17, 24, 7}},  {32, {0, 23, 32, 9}},
                                     {44, {0, 32, 44, 12}}, {48, {0, 34, 48, 14}},
                                     {64, {0, 46, 64, 18}}, {96, {0, 69, 96, 27}}};
        QCOMPARE(bar, bars.value(side));
        QCOMPARE(shown.pixelColor(bar.right() - bar.width() / 4, bar.center().y()), kBar);
        const int depth = side / 32 + 2;
        const QPoint middle = bar.center();
        const struct {
            QPoint from, step;
        } edges[] = {{{bar.left(), middle.y()}, {1, 0}},
                     {{bar.right(), middle.y()}, {-1, 0}},
                     {{middle.x(), bar.top()}, {0, 1}},
                     {{middle.x(), bar.bottom()}, {0, -1}}};
        for (const auto &edge : edges) {
            double best = 1;
            for (int i = 0; i < depth; ++i) {
                const QPoint at = edge.from + edge.step * i;
                best = qMax(
                    best, wcagContrast(wcagLuminance(shown.pixelColor(at)), wcagLuminance(panel)));
            }
            QVERIFY2(best >= 3, qPrintable(QStringLiteral("bar edge at %1,%2: %3")
                                               .arg(edge.from.x())
                                               .arg(edge.from.y())
                                               .arg(best)));
        }
    }

    // While an alert stands the icon carries a warning triangle in its top right corner, in the
    // level's colour; the bar is untouched.
    void alertMark() {
        const QImage picture = statusImage(88, kBar);
        const TrayFigureColours colours = trayFigureColours(QColor("#f6f5f4"), QColor("#2e3436"));
        const QColor red(0xD6, 0x1F, 0x1F);
        const QImage plain = composeTrayImage(picture, QStringLiteral("88%"), 32, colours);
        const QImage marked = composeTrayImage(picture, QStringLiteral("88%"), 32, colours, red);
        QCOMPARE(trayMarkRect(32), QRectF(17.6, 0, 14.4, 14.4));
        for (const QPoint at : {QPoint(21, 12), QPoint(29, 12)}) {
            QCOMPARE(marked.pixelColor(at), red);
            QVERIFY(plain.pixelColor(at) != red);
        }
        QCOMPARE(marked.pixelColor(24, 7), QColor(Qt::white)); // the bar of the 「!」
        const QRect bar = trayBarRect(picture, 32);
        const QPoint inBar(bar.right() - bar.width() / 4, bar.center().y());
        QCOMPARE(marked.pixelColor(inBar), kBar);
        // At the smallest size the mark still shows its colour.
        const QImage small = composeTrayImage(picture, QStringLiteral("88%"), 16, colours, red);
        int seen = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 8; x < 16; ++x)
                seen += small.pixelColor(x, y) == red;
        QVERIFY2(seen >= 4, qPrintable(QString::number(seen)));
    }

    void menuEntries_data() {
        QTest::addColumn<QStringList>("places");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QList<StatusMenuEntry>>("outageEntries");
        QTest::newRow("all three empty, shown")
            << QStringList{"", "", ""} << true
            << QList<StatusMenuEntry>{
                   {false, QStringLiteral("(停電情報が非表示になっています。)"), 14}};
        QTest::newRow("only place 2, hidden")
            << QStringList{"", "B", ""} << false << QList<StatusMenuEntry>{{false, "B", 12}};
        QTest::newRow("all three")
            << QStringList{"A", "B", "C"} << true
            << QList<StatusMenuEntry>{{false, "A", 11}, {false, "B", 12}, {false, "C", 13}};
        QTest::newRow("a blank is not empty")
            << QStringList{" ", "", ""} << true << QList<StatusMenuEntry>{{false, " ", 11}};
    }
    void menuEntries() {
        QFETCH(QStringList, places);
        QFETCH(bool, visible);
        QFETCH(QList<StatusMenuEntry>, outageEntries);
        const StatusMenuEntry separator{true, {}, 0};
        QList<StatusMenuEntry> expected{
            {false, QStringLiteral("Kapparo for Mac Ver.0.51"), 2},
            separator,
            {false, QStringLiteral("　使用電気量：3000万kW"), 0},
            {false, QString(), 0},
            separator,
        };
        expected += outageEntries;
        expected += QList<StatusMenuEntry>{
            separator,
            {false, visible ? QStringLiteral("モニタ表示OFF") : QStringLiteral("モニタ表示ON"), 1},
            {false, QStringLiteral("手動情報取得"), 5},
            {false, QStringLiteral("環境設定"), 3},
            separator,
            {false, QStringLiteral("終了"), 4},
        };
        const QList<StatusMenuEntry> entries =
            statusMenuEntries({QStringLiteral("　使用電気量：3000万kW"),
                               QString(),
                               {places[0], places[1], places[2]},
                               visible});
        QCOMPARE(entries, expected);
    }

    void menuFollowsWindowLabels() {
        test::TestEnvironment env;
        Window1 window(env.services, {});
        window.show();
        window.StaticText2->setText(QStringLiteral("最大供給見込：4000万kW"));
        window.StaticTextA1->setText(QString());
        window.StaticTextA2->setText(QStringLiteral("停電 A&B\r18:20〜22:00"));
        window.StaticTextA3->setText(QString());
        window.SetUpMenu2();
        QCOMPARE(window.items.size(), 12);
        QCOMPARE(window.items[3]->text(), QStringLiteral("最大供給見込：4000万kW"));
        MyCocoaMenuItemMBS *place2 = entryWithTag(window, kTagPlace2);
        QVERIFY(place2);
        QCOMPARE(place2->text(), QStringLiteral("停電 A&B\r18:20〜22:00"));
        QCOMPARE(place2->action()->text(), QStringLiteral("停電 A&&B 18:20〜22:00"));
        for (MyCocoaMenuItemMBS *item : window.items) {
            QCOMPARE(item->parent(), window.mcoco);
            QVERIFY(item->isSeparator() || item->isEnabled());
        }
        QCOMPARE(window.mcoco->menu()->actions().size(), window.items.size());
    }

    void dispatch_data() {
        QTest::addColumn<int>("tag");
        QTest::addColumn<bool>("visibleBefore");
        QTest::addColumn<bool>("visibleAfter");
        QTest::addColumn<bool>("rebuilds");
        QTest::addColumn<QList<int>>("quitCodes");
        QTest::newRow("1 hides") << 1 << true << false << true << QList<int>{};
        QTest::newRow("1 shows") << 1 << false << true << true << QList<int>{};
        QTest::newRow("2 shows with About") << 2 << false << true << true << QList<int>{};
        QTest::newRow("3 shows with preferences") << 3 << false << true << true << QList<int>{};
        QTest::newRow("4 quits with 0") << 4 << true << true << false << QList<int>{0};
        QTest::newRow("0 nothing") << 0 << false << false << false << QList<int>{};
        QTest::newRow("14 nothing") << 14 << false << false << false << QList<int>{};
    }
    void dispatch() {
        QFETCH(int, tag);
        QFETCH(bool, visibleBefore);
        QFETCH(bool, visibleAfter);
        QFETCH(bool, rebuilds);
        QFETCH(QList<int>, quitCodes);
        test::TestEnvironment env;
        Window1 window(env.services, {});
        window.setVisible(visibleBefore);
        for (TextLabel *label : {window.StaticTextA1, window.StaticTextA2, window.StaticTextA3})
            label->setText(QString());
        window.SetUpMenu2();
        QPointer<MyCocoaMenuMBS> menuBefore = window.mcoco;
        QPointer<MyCocoaMenuItemMBS> chosen = entryWithTag(window, tag);
        QVERIFY(chosen);
        chosen->action()->trigger();
        QVERIFY2(chosen, "the chosen entry outlives its own handler");
        QCOMPARE(window.isVisible(), visibleAfter);
        QCOMPARE(env.quitter.codes, quitCodes);
        QCOMPARE(window.mcoco != menuBefore, rebuilds);
        QCOMPARE(showHideText(window), window.isVisible() ? QStringLiteral("モニタ表示OFF")
                                                          : QStringLiteral("モニタ表示ON"));
        dropGivenUpObjects();
        QCOMPARE(menuBefore.isNull(), rebuilds);
    }

    void commandsOpenTheirWindow_data() {
        QTest::addColumn<QString>("command"); // a tray entry's tag, or an item of the menu bar
        QTest::addColumn<QStringList>("opened");
        const QStringList about{QStringLiteral("WindowAbout")};
        const QStringList preferences{QStringLiteral("WindowPreference")};
        QTest::newRow("tray tag 2") << "2" << about;
        QTest::newRow("tray tag 3") << "3" << preferences;
        QTest::newRow("menu bar ABOUT") << "ABOUT" << about;
        QTest::newRow("menu bar PREF") << "PREF" << preferences;
    }
    void commandsOpenTheirWindow() {
        QFETCH(QString, command);
        QFETCH(QStringList, opened);
        test::TestEnvironment env;
        Window1 window(env.services, {});
        window.StartABC();
        const auto openWindows = [&window] {
            QStringList open;
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (widget == &window || !widget->isVisible())
                    continue;
                if (qobject_cast<WindowAbout *>(widget))
                    open << QStringLiteral("WindowAbout");
                else if (qobject_cast<WindowPreference *>(widget))
                    open << QStringLiteral("WindowPreference");
                else
                    open << QString::fromLatin1(widget->metaObject()->className());
            }
            return open;
        };
        QCOMPARE(openWindows(), QStringList());

        bool isTag = false;
        const int tag = command.toInt(&isTag);
        if (isTag) {
            MyCocoaMenuItemMBS *entry = entryWithTag(window, tag);
            QVERIFY(entry);
            entry->action()->trigger();
        } else {
            auto *bar = qobject_cast<MenuBar1 *>(window.menuBar());
            QVERIFY(bar);
            auto *item = bar->findChild<QAction *>(command);
            QVERIFY(item);
            item->trigger();
        }
        QCOMPARE(openWindows(), opened);

        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget != &window)
                widget->close();
        }
        dropGivenUpObjects();
    }

    void refreshEntryRunsOneRefresh() {
        QFile demand(QStringLiteral(KAPPARO_FIXTURES_DIR "/juyo-j_2013-12-12_2320.sjis.csv"));
        QVERIFY(demand.open(QIODevice::ReadOnly));
        test::TestEnvironment env;
        test::LocalServer server;
        server.serve(env.services.endpoints.demandFile().path(), demand.readAll());
        server.serve(env.services.endpoints.outageSchedule().path(),
                     test::sampleOutageReply(1300000000));
        env.services.endpoints.forecastBase = server.baseUrl();
        env.services.endpoints.outageBase = server.baseUrl();
        Window1 window(env.services, {});
        fillSlots(window.PrefSet, {});
        window.SetUpMenu2();
        QPointer<MyCocoaMenuMBS> menuBefore = window.mcoco;

        entryWithTag(window, kTagRefresh)->action()->trigger();

        const auto count = [&](const QString &path) {
            int n = 0;
            for (const test::LocalServer::Request &request : server.requests())
                n += request.method == "GET" && request.path.startsWith(path);
            return n;
        };
        QCOMPARE(count(env.services.endpoints.demandFile().path()), 1);
        QCOMPARE(count(env.services.endpoints.outageSchedule().path()), 1);
        // The refresh rebuilt the menu from the labels it wrote.
        QVERIFY(window.mcoco != menuBefore);
        QCOMPARE(window.items[2]->text(), window.StaticText1->text());
        QCOMPARE(window.items[3]->text(), window.StaticText2->text());
    }

    void entryOutlivesARebuildDuringItsRefresh() {
        // While the refresh chosen from the menu waits for its downloads, the user hides the
        // window from the same menu: that rebuild gives up the menu whose entry is still running.
        test::TestEnvironment env;
        Window1 window(env.services, {});
        window.show();
        window.SetUpMenu2();
        QPointer<MyCocoaMenuMBS> chosenMenu = window.mcoco;
        MyCocoaMenuItemMBS *refresh = entryWithTag(window, kTagRefresh);
        bool running = true, destroyedWhileRunning = false;
        connect(refresh, &QObject::destroyed, this, [&] { destroyedWhileRunning = running; });
        QTimer::singleShot(0, &window,
                           [&] { entryWithTag(window, kTagShowHide)->action()->trigger(); });

        refresh->action()->trigger();
        running = false;

        QVERIFY(!destroyedWhileRunning);
        QVERIFY(!window.isVisible());
        dropGivenUpObjects();
        QVERIFY(chosenMenu.isNull());
        QCOMPARE(window.findChildren<MyCocoaMenuMBS *>().size(), 1);
    }

    void manyRefreshesKeepOneMenu() {
        test::TestEnvironment env;
        Window1 window(env.services, {});
        window.StartABC();
        for (int i = 0; i < 100; ++i)
            window.LoadTOKYO();
        dropGivenUpObjects();
        QCOMPARE(window.findChildren<MyCocoaMenuMBS *>().size(), 1);
        QCOMPARE(window.findChildren<MyCocoaMenuItemMBS *>().size(), window.items.size());
        QCOMPARE(window.items.size(), window.mcoco->menu()->actions().size());
    }

    void trayUnavailable() {
        test::TestEnvironment env;
        Window1 window(env.services, {});
        window.StartABC();
        QCOMPARE(env.messages.shown.count(QStringLiteral("Cocoa not loaded.")), 1);
        QVERIFY(window.emenu);
        QVERIFY(!window.emenu->available());
        QVERIFY(window.findChildren<QSystemTrayIcon *>().isEmpty());
        // The refresh ran (it empties the usage line) and the menu was built from its results.
        QCOMPARE(window.StaticText1->text(), QString());
        QCOMPARE(window.items.size(), window.mcoco->menu()->actions().size());
        QCOMPARE(window.items[2]->text(), QString());
        QCOMPARE(window.emenu->menu(), window.mcoco);
    }

    void hiddenAtStartOnlyWithATray_data() {
        QTest::addColumn<bool>("tray");
        QTest::addColumn<bool>("visible");
        QTest::newRow("tray") << true << false;
        QTest::newRow("no tray keeps the window") << false << true;
    }
    void hiddenAtStartOnlyWithATray() {
        QFETCH(bool, tray);
        QFETCH(bool, visible);
        test::TestEnvironment env;
        env.services.trayAvailable = [tray] { return tray; };
        Window1 window(env.services, QStringLiteral("<windowonoff>off</windowonoff>"));
        window.StartABC();
        QCOMPARE(window.isVisible(), visible);
        QCOMPARE(showHideText(window),
                 visible ? QStringLiteral("モニタ表示OFF") : QStringLiteral("モニタ表示ON"));
    }

    void trayAvailableShowsOneItem() {
        test::TestEnvironment env;
        env.services.trayAvailable = [] { return true; };
        Window1 window(env.services, {});
        window.StartABC();
        window.wariai = 87.64f;
        window.BarColor = kBar;
        window.LoadTOKYO();
        window.LoadTOKYO();
        QVERIFY(!env.messages.shown.contains(QStringLiteral("Cocoa not loaded.")));
        const QList<QSystemTrayIcon *> icons = window.findChildren<QSystemTrayIcon *>();
        QCOMPARE(icons.size(), 1);
        // The figure, then the outlook's lines: no server answers, so none of them can be had.
        QCOMPARE(icons[0]->toolTip(),
                 QStringLiteral("88%\n本日：取得できません\n明日：取得できません\n"
                                "広域予備率：取得できません"));
        QTRY_VERIFY(!icons[0]->icon().isNull());
        QCOMPARE(icons[0]->contextMenu(), window.mcoco->menu());
        QCOMPARE(imageMismatch(window.emenu->image(), 6), QString());
    }

    // The tray item waits for a tray that is not there at start-up, while the refresh runs: the
    // item comes with the tray, within the wait or after it; only a wait that ends with no tray
    // brings the message (without waiting for the user) and the window hidden at start.
    void itemWaitsForATray_data() {
        QTest::addColumn<int>("at");    // when the tray comes: 0 at start, 1 within the wait,
                                        // 2 after it, -1 never
        QTest::addColumn<bool>("dbus"); // the tray is a D-Bus one, else an XEmbed one
        QTest::newRow("D-Bus tray at start") << 0 << true;
        QTest::newRow("XEmbed tray at start") << 0 << false;
        QTest::newRow("D-Bus tray within the wait") << 1 << true;
        QTest::newRow("XEmbed tray within the wait") << 1 << false;
        QTest::newRow("tray after the wait") << 2 << true;
        QTest::newRow("no tray") << -1 << true;
    }
    void itemWaitsForATray() {
        QFETCH(int, at);
        QFETCH(bool, dbus);
        using Host = TrayHostWatch::Host;
        const Host tray = dbus ? Host::StatusNotifier : Host::XEmbed;
        test::TestEnvironment env;
        FakeTrayHosts hosts(at == 0 ? tray : Host::None);
        env.services.trayHosts = &hosts;
        env.services.trayWaitMs = 300;
        Window1 window(env.services, QStringLiteral("<windowonoff>off</windowonoff>"));
        window.StartABC();
        // The refresh ran (it empties the usage line) whether or not the tray is there.
        QCOMPARE(window.StaticText1->text(), QString());
        QVERIFY(window.emenu);
        QCOMPARE(window.emenu->available(), at == 0);
        QVERIFY(!window.isVisible());
        if (at == 1) {
            hosts.set(tray);
            QVERIFY(window.emenu->available());
        }
        if (at == 1 || at == 0) {
            QVERIFY(!window.awaitingTray()); // no wait left whose end could show anything
            QVERIFY(!window.isVisible());
            QVERIFY(env.messages.posted.isEmpty());
        } else {
            QTRY_COMPARE(env.messages.posted, QStringList{QStringLiteral("Cocoa not loaded.")});
            QVERIFY(window.isVisible());
            QCOMPARE(showHideText(window), QStringLiteral("モニタ表示OFF"));
            QVERIFY(!window.emenu->available());
        }
        QVERIFY(!env.messages.shown.contains(QStringLiteral("Cocoa not loaded.")));
        if (at == 2) {
            hosts.set(tray);
            QVERIFY(window.emenu->available());
            QVERIFY(window.isVisible()); // shown by then; the item does not hide it
        }
        if (at == -1)
            return;
        // The item as the refresh left it: placed, with its tooltip, image and menu.
        QSystemTrayIcon *icon = window.emenu->trayIcon();
        QVERIFY(icon->isVisible());
        QVERIFY(!window.emenu->title().isEmpty());
        QVERIFY(icon->toolTip().startsWith(window.emenu->title() + QStringLiteral("\n本日：")));
        QCOMPARE(icon->contextMenu(), window.mcoco->menu());
        QTRY_VERIFY(!icon->icon().isNull());
        QCOMPARE(window.findChildren<QSystemTrayIcon *>().size(), 1);
        // A tray that goes and comes again keeps the one item.
        hosts.set(Host::None);
        hosts.set(tray);
        QCOMPARE(window.findChildren<QSystemTrayIcon *>().size(), 1);
        // A click on a D-Bus tray toggles the window (the tray shows the menu on its own); on
        // an XEmbed tray it opens the menu.
        const bool before = window.isVisible();
        emit icon->activated(QSystemTrayIcon::Trigger);
        QCOMPARE(window.isVisible(), dbus ? !before : before);
        QCOMPARE(window.mcoco->menu()->isVisible(), !dbus);
        window.mcoco->menu()->hide();
        emit icon->activated(QSystemTrayIcon::DoubleClick);
        QCOMPARE(window.isVisible(), dbus ? !before : before);
    }

    // Trays on D-Bus show markup as it is written: the tooltip goes there as plain text, one
    // line per line.
    void plainToolTips_data() {
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("plain");
        QTest::newRow("plain") << "88%\n本日：まだ発表されていません"
                               << "88%\n本日：まだ発表されていません";
        QTest::newRow("a less-than sign that is no tag") << "予備率 <3%\n明日：1 & 2"
                                                         << "予備率 <3%\n明日：1 & 2";
        QTest::newRow("markup") << "<b>88%</b><br>本日：<i>注意</i> &amp; 警報"
                                << "88%\n本日：注意 & 警報";
        QTest::newRow("paragraphs") << "<p>88%</p><p>広域予備率：3.0%</p>"
                                    << "88%\n広域予備率：3.0%";
    }
    void plainToolTips() {
        QFETCH(QString, toolTip);
        QFETCH(QString, plain);
        QCOMPARE(plainToolTip(toolTip), plain);
        TrayStatusItem item([] { return true; });
        item.setToolTip(toolTip);
        QCOMPARE(item.trayIcon()->toolTip(), toolTip); // an XEmbed tray shows it as Qt does
        item.setClick(TrayStatusItem::Click::TogglesWindow);
        QCOMPARE(item.trayIcon()->toolTip(), plain);
        item.setToolTip(toolTip);
        QCOMPARE(item.trayIcon()->toolTip(), plain);
    }

    // The watch on a bus of its own with the project's StatusNotifierWatcher: a watcher counts
    // once a host has registered with it, and its coming, going and restarting are seen.
    void watchSeesTheStatusNotifierHost() {
        test::PrivateBus bus;
        QVERIFY(!bus.address().isEmpty());
        QDBusConnection connection =
            QDBusConnection::connectToBus(bus.address(), QStringLiteral("tray-watch"));
        QVERIFY(connection.isConnected());
        using Host = TrayHostWatch::Host;
        TrayHostWatch watch(connection);
        QCOMPARE(watch.host(), Host::None);
        QSignalSpy changed(&watch, &TrayHostWatch::hostChanged);

        // A watcher whose panel has not registered its host yet is no tray: to the watch that
        // sees it come, once its answer is in, and to one that starts beside it, for which the
        // tray item waits at start-up.
        std::unique_ptr<QProcess> watcher = startWatcher(bus.address(), {"--no-host"});
        QVERIFY(watcher);
        QByteArray said;
        QVERIFY(QTest::qWaitFor(
            [&] { return (said += watcher->readAllStandardOutput()).contains("host no\n"); },
            10000));
        // The watcher's answer reached this process before that of a question asked after it on
        // the same connection.
        QDBusPendingCallWatcher after(connection.asyncCall(hostQuestion()));
        QSignalSpy answered(&after, &QDBusPendingCallWatcher::finished);
        QVERIFY(answered.wait(5000));
        QCOMPARE(watch.host(), Host::None);
        {
            TrayHostWatch beside(connection);
            QCOMPARE(beside.host(), Host::None);
            test::TestEnvironment env;
            env.services.trayHosts = &beside;
            Window1 window(env.services, QStringLiteral("<windowonoff>off</windowonoff>"));
            window.StartABC();
            QVERIFY(!window.emenu->available());
            QVERIFY(window.awaitingTray());
            QVERIFY(!window.isVisible());
        }
        QDBusMessage registerHost =
            QDBusMessage::createMethodCall(QStringLiteral("org.kde.StatusNotifierWatcher"),
                                           QStringLiteral("/StatusNotifierWatcher"),
                                           QStringLiteral("org.kde.StatusNotifierWatcher"),
                                           QStringLiteral("RegisterStatusNotifierHost"));
        registerHost << QStringLiteral("org.kde.StatusNotifierHost-1");
        QCOMPARE(connection.call(registerHost).type(), QDBusMessage::ReplyMessage);
        QTRY_COMPARE(watch.host(), Host::StatusNotifier);
        QCOMPARE(changed.size(), 1);

        watcher->terminate();
        QVERIFY(watcher->waitForFinished(5000));
        QTRY_COMPARE(watch.host(), Host::None);
        watcher = startWatcher(bus.address());
        QVERIFY(watcher);
        QTRY_COMPARE(watch.host(), Host::StatusNotifier);
        QCOMPARE(changed.size(), 3);
        // Already there: known when the watch starts.
        TrayHostWatch later(connection);
        QCOMPARE(later.host(), Host::StatusNotifier);
        watcher->terminate();
        watcher->waitForFinished(5000);
    }

    // The watch on an X display (tst_menubar_x11 runs it under Xvfb) with trayer as the XEmbed
    // tray: a tray that comes, quits and comes again is seen each time, so that the item is
    // placed again when a panel comes back.
    void watchSeesTheXEmbedTray() {
        if (QGuiApplication::platformName() != u"xcb")
            QSKIP("needs an X display: tst_menubar_x11 runs this under Xvfb");
        using Host = TrayHostWatch::Host;
        const QDBusConnection noBus(QStringLiteral("no-bus"));
        TrayHostWatch watch(noBus);
        QCOMPARE(watch.host(), Host::None);
        QSignalSpy changed(&watch, &TrayHostWatch::hostChanged);
        const auto startTray = [] {
            auto tray = std::make_unique<QProcess>();
            tray->start(QStringLiteral("trayer"),
                        {QStringLiteral("--edge"), QStringLiteral("top"),
                         QStringLiteral("--SetDockType"), QStringLiteral("true")});
            return tray;
        };
        std::unique_ptr<QProcess> tray = startTray();
        QVERIFY(tray->waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(watch.host(), Host::XEmbed, 20000);
        tray->terminate();
        QVERIFY(tray->waitForFinished(5000));
        QTRY_COMPARE_WITH_TIMEOUT(watch.host(), Host::None, 20000);
        tray = startTray();
        QVERIFY(tray->waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(watch.host(), Host::XEmbed, 20000);
        QCOMPARE(changed.size(), 3);
        // Already there: known when the watch starts.
        TrayHostWatch later(noBus);
        QCOMPARE(later.host(), Host::XEmbed);
        tray->terminate();
        tray->waitForFinished(5000);
    }
};

QTEST_MAIN(TestMenubar)
#include "tst_menubar.moc"
