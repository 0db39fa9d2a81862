#include "tests/support/LocalServer.h"
#include "tests/support/TestSeams.h"
#include "ui/MenuBar1.h"
#include "ui/Widgets.h"
#include "ui/Window1.h"
#include "ui/Window2.h"
#include "ui/WindowAbout.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace kapparo;

namespace {

template <typename T> QList<T *> topLevels() {
    QList<T *> found;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *w = qobject_cast<T *>(widget))
            found << w;
    return found;
}

} // namespace

class TestWindows : public QObject {
    Q_OBJECT
private slots:
    void menuBar_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shortcut");
        const auto row = [](const char *menu, int index, const char *name, const QString &text,
                            const char *shortcut = "") {
            QTest::newRow(name) << QString(menu) << index << QString(name) << text
                                << QString(shortcut);
        };
        // "-" is a separator; Ctrl is the Command key on macOS.
        row("FileMenu", 0, "ABOUT", "このソフトについて");
        row("FileMenu", 1, "CHECKVER", "バージョンチェック");
        row("FileMenu", 2, "UntitledSeparator", "-");
        row("FileMenu", 3, "PREF", "環境設定");
        row("FileMenu", 4, "UntitledSeparator0", "-");
        row("FileMenu", 5, "FileQuit", "終了", "Ctrl+Q");
        row("EditMenu", 0, "EditUndo", "元に戻す", "Ctrl+Z");
        row("EditMenu", 1, "UntitledMenu1", "-");
        row("EditMenu", 2, "EditCut", "カット", "Ctrl+X");
        row("EditMenu", 3, "EditCopy", "コピー", "Ctrl+C");
        row("EditMenu", 4, "EditPaste", "貼り付け", "Ctrl+V");
        row("EditMenu", 5, "EditClear", "削除");
        row("EditMenu", 6, "UntitledMenu0", "-");
        row("EditMenu", 7, "EditSelectAll", "すべてを選択", "Ctrl+A");
        row("ViewMenu", 0, "CHART", "今日のグラフ");
    }
    void menuBar() {
        QFETCH(QString, menu);
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, shortcut);
        test::TestEnvironment env;
        Window1 window(env.services, {});
        auto *bar = qobject_cast<MenuBar1 *>(window.menuBar());
        QVERIFY(bar);
        QCOMPARE(bar->objectName(), QStringLiteral("MenuBar1"));
        const QList<QAction *> menus = bar->actions();
        // The documented two menus, then 「表示」 with the chart of the day.
        QCOMPARE(menus.size(), 3);
        QCOMPARE(menus[0]->text(), QStringLiteral("システム"));
        QCOMPARE(menus[1]->text(), QStringLiteral("編集"));
        QCOMPARE(menus[2]->text(), QStringLiteral("表示"));
        QCOMPARE(menus[0]->menu()->objectName(), QStringLiteral("FileMenu"));
        QCOMPARE(menus[1]->menu()->objectName(), QStringLiteral("EditMenu"));
        QCOMPARE(menus[2]->menu()->objectName(), QStringLiteral("ViewMenu"));
        for (QAction *m : menus)
            QVERIFY(m->shortcut().isEmpty());
        QCOMPARE(menus[0]->menu()->actions().size(), 6);
        QCOMPARE(menus[1]->menu()->actions().size(), 8);
        QCOMPARE(menus[2]->menu()->actions().size(), 1);

        const QList<QAction *> items = bar->findChild<QMenu *>(menu)->actions();
        QAction *item = items.value(index);
        QVERIFY(item);
        QCOMPARE(item->objectName(), name);
        QCOMPARE(item->isSeparator(), text == u"-");
        if (!item->isSeparator())
            QCOMPARE(item->text(), text);
        QCOMPARE(item->shortcut().toString(QKeySequence::PortableText), shortcut);
        QVERIFY(item->isEnabled());
    }

    void menuCommands() {
        test::TestEnvironment env;
        Window1 window(env.services, {});
        auto *bar = qobject_cast<MenuBar1 *>(window.menuBar());
        // Nothing answers at the update server: the check from the menu says so.
        bar->CHECKVER->trigger();
        QCOMPARE(env.messages.shown,
                 QStringList{"サーバーに接続できず、アップデートチェックできませんでした。"});
        bar->ABOUT->trigger();
        QCOMPARE(topLevels<WindowAbout>().size(), 1);
        QVERIFY(env.quitter.codes.isEmpty());
        bar->FileQuit->trigger();
        QCOMPARE(env.quitter.codes, QList<int>{0});
    }

    void editCommandsActOnTheFocusedField() {
        test::TestEnvironment env;
        Window1 window(env.services, {});
        auto *bar = qobject_cast<MenuBar1 *>(window.menuBar());
        QLineEdit field;
        field.setText("proxy.example");
        field.show();
        field.activateWindow();
        field.setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&field));
        QTRY_COMPARE(QApplication::focusWidget(), &field);

        bar->EditSelectAll->trigger();
        QCOMPARE(field.selectedText(), QStringLiteral("proxy.example"));
        bar->EditCopy->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("proxy.example"));
        bar->EditClear->trigger();
        QCOMPARE(field.text(), QString());
        bar->EditClear->trigger(); // nothing selected: nothing to remove
        bar->EditPaste->trigger();
        bar->EditPaste->trigger();
        QCOMPARE(field.text(), QStringLiteral("proxy.exampleproxy.example"));
        bar->EditUndo->trigger();
        QCOMPARE(field.text(), QStringLiteral("proxy.example"));
        field.setSelection(0, 6);
        bar->EditCut->trigger();
        QCOMPARE(field.text(), QStringLiteral("example"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("proxy."));
    }

    void aboutWindowIsSingleAndFreshAfterClosing() {
        test::TestEnvironment env;
        Window1 window(env.services, {});
        window.showAbout();
        window.showAbout();
        QList<WindowAbout *> abouts = topLevels<WindowAbout>();
        QCOMPARE(abouts.size(), 1);
        QPointer<WindowAbout> about = abouts.first();
        QVERIFY(about->isVisible());
        QCOMPARE(about->windowTitle(), QStringLiteral("名称未設定"));
        QCOMPARE(about->size(), QSize(508, 470));
        QCOMPARE(about->findChild<TextLabel *>("StaticText2")->text(), QStringLiteral("Ver.0.51"));
        QCOMPARE(about->findChild<TextLabel *>("StaticText1")->text(),
                 QStringLiteral("Kapparo for Mac"));
        const QStringList paragraphs =
            about->findChild<TextLabel *>("StaticText3")->text().split(QStringLiteral("\r\r"));
        QCOMPARE(paragraphs.size(), 3);

        // OK closes and destroys it; the next showing builds a new one.
        QTest::mouseClick(about->findChild<QPushButton *>("PushButton1"), Qt::LeftButton);
        QTRY_VERIFY(about.isNull());
        QVERIFY(topLevels<WindowAbout>().isEmpty());
        window.showAbout();
        QCOMPARE(topLevels<WindowAbout>().size(), 1);
    }

    void forecastWindowIsSingleAndReloadsEachPress() {
        test::LocalServer server;
        server.serve("/forecast/index-j.html",
                     "<html><body><p id=\"forecast\">でんき予報</p></body></html>", 200,
                     {{"Content-Type", "text/html; charset=utf-8"}});
        test::TestEnvironment env;
        env.services.endpoints.forecastBase = server.baseUrl();
        Window1 window(env.services, {});
        window.show();

        const auto pageRequests = [&] {
            int n = 0;
            for (const auto &request : server.requests())
                n += request.method == "GET" && request.path == u"/forecast/index-j.html";
            return n;
        };
        window.findChild<QPushButton *>("BevelButton1")->click();
        QTRY_COMPARE_WITH_TIMEOUT(pageRequests(), 1, 20000);
        window.findChild<QPushButton *>("BevelButton1")->click();
        QTRY_COMPARE_WITH_TIMEOUT(pageRequests(), 2, 20000);

        const QList<Window2 *> forecasts = topLevels<Window2>();
        QCOMPARE(forecasts.size(), 1);
        Window2 *forecast = forecasts.first();
        QVERIFY(forecast->isVisible());
        QCOMPARE(forecast->windowTitle(), QStringLiteral("東京電力"));
        QCOMPARE(forecast->size(), QSize(800, 600));
        QWidget *html = forecast->findChild<QWidget *>("HTML");
        QVERIFY2(html, "the web view module was not loaded");
        QCOMPARE(html->metaObject()->className(), "QWebEngineView");
        QCOMPARE(html->geometry(), forecast->rect());
        forecast->resize(640, 480);
        QTRY_COMPARE(html->geometry(), forecast->rect());

        // With the forecast window in front, the Edit menu works on the page (the page answers
        // asynchronously, so ask again until the copy arrives).
        QVERIFY(QTest::qWaitForWindowActive(forecast));
        QApplication::clipboard()->clear();
        auto *bar = qobject_cast<MenuBar1 *>(window.menuBar());
        const auto selectAllAndCopy = [&] {
            bar->EditSelectAll->trigger();
            bar->EditCopy->trigger();
            return QApplication::clipboard()->text().trimmed();
        };
        QTRY_COMPARE_WITH_TIMEOUT(selectAllAndCopy(), QStringLiteral("でんき予報"), 20000);
    }
};

QTEST_MAIN(TestWindows)

#include "tst_windows.moc"
