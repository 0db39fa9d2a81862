#include "menubar/MyCocoaMBS.h"
#include "menubar/StatusImage.h"
#include "menubar/StatusMenu.h"
#include "prefs/PrefSlots.h"
#include "prefs/WindowPreference.h"
#include "tests/support/LocalServer.h"
#include "tests/support/SampleOutage.h"
#include "tests/support/TestSeams.h"
#include "ui/MenuBar1.h"
#include "ui/Widgets.h"
#include "ui/Window1.h"
#include "ui/WindowAbout.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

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

    void trayIconKeepsTitleAndBar_data() {
        QTest::addColumn<int>("side");
        QTest::newRow("16") << 16;
        QTest::newRow("22") << 22;
        QTest::newRow("64") << 64;
    }
    void trayIconKeepsTitleAndBar() {
        QFETCH(int, side);
        const QImage icon = composeTrayImage(statusImage(100, kBar), QStringLiteral("100%"), side);
        QCOMPARE(icon.size(), QSize(side, side));
        int barPixels = 0, darkPixels = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const QColor c = icon.pixelColor(x, y);
                const bool upper = y < side * 2 / 3;
                if (!upper && qAbs(c.red() - 0xFF) < 40 && c.green() < 60 && c.alpha() == 255)
                    ++barPixels;
                if (upper && c.alpha() > 200 && c.lightness() < 80)
                    ++darkPixels;
            }
        }
        QVERIFY2(barPixels >= side, "the bar is visible at the bottom");
        QVERIFY2(darkPixels >= side / 2, "the title is drawn above the bar");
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
        // The figure, then the outlook's lines: nothing is known without a demand file.
        QCOMPARE(icons[0]->toolTip(),
                 QStringLiteral("88%\n本日：まだ発表されていません\n明日：まだ発表されていません\n"
                                "広域予備率：取得できません"));
        QTRY_VERIFY(!icons[0]->icon().isNull());
        QCOMPARE(icons[0]->contextMenu(), window.mcoco->menu());
        QCOMPARE(imageMismatch(window.emenu->image(), 6), QString());
    }
};

QTEST_MAIN(TestMenubar)
#include "tst_menubar.moc"
