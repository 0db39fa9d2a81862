/*
 * Exercises the program's windows under Qt Test: the menu bar and its commands, the loading of
 * Qt's own translations, where every control of the main and About windows sits and how it looks,
 * the backdrop picture's loading and release, the title-bar flags, and a full refresh against a
 * local server. Each test builds its own test::TestEnvironment, whose services go to Window1 or
 * WindowAbout, so no window state is carried from one test to the next. The data-driven tests pair
 * a _data slot that fills rows with a slot that fetches one row and checks it. Refresh tests serve
 * a Shift_JIS demand file built by demandFile() and a sample outage reply from test::LocalServer,
 * then read the labels the window filled. Tests share only process-wide state: the clipboard,
 * installed translators and top-level windows.
 */
#include "core/PlatformSeams.h"
#include "core/QtTranslations.h"
#include "menubar/MyCocoaMBS.h"
#include "prefs/PrefSlots.h"
#include "tests/support/LocalServer.h"
#include "tests/support/SampleDemand.h"
#include "tests/support/SampleOutage.h"
#include "tests/support/TestSeams.h"
#include "tests/support/TopLevels.h"
#include "ui/MenuBar1.h"
#include "ui/Widgets.h"
#include "ui/Window1.h"
#include "ui/Window2.h"
#include "ui/WindowAbout.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

#include <memory>

#include <sys/inotify.h>
#include <unistd.h>

using namespace kapparo;
using test::topLevels;

namespace {

// A small demand file of the 2011 layout: capacity 4000, the hourly row of 13:00 carries the
// demand, and the company's message line follows its heading.
QByteArray demandFile(const QString &demand, const QString &message,
                      const QString &stampLine = QStringLiteral("2011/7/1 14:05 UPDATE")) {
    // Thirteen rows for 0:00 through 12:00 all carry 2900 and 3000, so only the 13:00 row added
    // below holds the figure under test.
    QStringList hours; // figures from 0:00 on, the latest at 13:00
    for (int h = 0; h < 13; ++h)
        hours << QStringLiteral("2011/7/1,%1:00,2900,3000").arg(h);
    // The demand is taken as a string and put in as it stands, so a test can plant markup such as
    // "3000<u>" in the figure; demand "3800" gives "2011/7/1,13:00,3800,3100".
    hours << QStringLiteral("2011/7/1,13:00,%1,3100").arg(demand);
    // Stamp line, capacity block (4000), forecast block (3900), the hourly table, the message
    // block and the five-minute table, each line ending in CRLF; the hourly rows pass through
    // test::wholeHours2011 and the five-minute rows come from test::wholeFiveMinutes2011.
    const QString text =
        stampLine +
        QStringLiteral(
            "\r\n"
            "ピーク時供給力(万kW),時間帯,供給力情報更新日,供給力情報更新時刻\r\n"
            "4000,14:00～15:00,7/1,8:30\r\n"
            "\r\n"
            "予想最大電力(万kW),時間帯,予想最大電力情報更新日,予想最大電力情報更新時刻\r\n"
            "3900,14:00～15:00,7/1,8:30\r\n"
            "\r\n"
            "DATE,TIME,当日実績(万kW),予測値（万kW)\r\n") +
        test::wholeHours2011(QStringLiteral("2011/7/1"), hours).join(QStringLiteral("\r\n")) +
        QStringLiteral("\r\n"
                       "\r\n"
                       "メッセージＮｏ,節電お願い文\r\n"
                       "1,%1\r\n"
                       "\r\n"
                       "DATE,TIME,当日実績（５分間隔値）(万kW)\r\n")
            .arg(message) +
        test::wholeFiveMinutes2011(QStringLiteral("2011/7/1")).join(QStringLiteral("\r\n")) +
        QStringLiteral("\r\n");
    // Encoded as Shift_JIS, so the served bytes are those of a file in that encoding and not
    // UTF-8.
    return QStringEncoder("Shift_JIS").encode(text);
}

// Counts how often one file is opened or read, from the watch's creation on (inotify).
class FileAccessWatch {
public:
    // Non-blocking, so the read loop in accesses() ends with -1 once no event is pending instead
    // of waiting; close-on-exec keeps the descriptor out of child processes.
    explicit FileAccessWatch(const QString &path) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        // If the watch cannot be added the descriptor is closed and m_fd set to -1, so
        // isWatching() reports false and the test stops at its QVERIFY.
        if (m_fd >= 0 &&
            inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    // Closes the inotify descriptor, which also removes its watch.
    ~FileAccessWatch() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isWatching() const { return m_fd >= 0; }
    // Drains every pending event and adds one per record to m_count, so the count keeps growing
    // across calls and is the total since construction, not since the last call.
    int accesses() {
        // Aligned for inotify_event so the cast of each record's start below is valid.
        alignas(inotify_event) char buffer[4096];
        ssize_t length;
        // Stops when read returns 0 or -1; with the descriptor non-blocking, -1 here means no more
        // events are queued.
        while ((length = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (char *p = buffer; p < buffer + length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(p);
                ++m_count;
                // Each record is the fixed header followed by len bytes of name, so the next
                // record begins that far on.
                p += sizeof(inotify_event) + event->len;
            }
        }
        return m_count;
    }

private:
    // The inotify descriptor, or -1 when the watch could not be set up.
    int m_fd;
    // Events counted so far.
    int m_count = 0;
};

// The main window and the About window side by side; each shows its controls in the
// coordinates of its content area.
struct BothWindows {
    // Declared first: members are built in declaration order, so env and its services exist before
    // the two windows that take them.
    test::TestEnvironment env;
    Window1 main{env.services, {}};
    WindowAbout about{env.services.resourcesDir};

    // "about" gives the About window itself, which holds its controls directly; any other name
    // gives the main window's central widget, where its controls live.
    QWidget *content(const QString &window) {
        return window == u"about" ? static_cast<QWidget *>(&about) : main.centralWidget();
    }
};

// QColor::fromRgb(QRgb) ignores the alpha byte and sets it to 255, so 0x000000 is opaque black and
// compares equal to a drawn pixel.
QColor rgb(QRgb value) {
    return QColor::fromRgb(value);
}

} // namespace

// Each slot builds its windows afresh; the _data slots hold the expected values row by row.
class TestWindows : public QObject {
    Q_OBJECT
private slots:
    // One row per menu item: its menu's object name, its index there, its object name, text and
    // shortcut.
    void menuBar_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shortcut");
        // The row is named after the item's object name, so every name in the list below must
        // differ; "-" as text marks a separator.
        const auto row = [](const char *menu, int index, const char *name, const QString &text,
                            const char *shortcut = "") {
            QTest::newRow(name) << QString(menu) << index << QString(name) << text
                                << QString(shortcut);
        };
        // "-" is a separator; Ctrl is the Command key on macOS.
        row("FileMenu", 0, "ABOUT", "このソフトについて");
        row("FileMenu", 1, "CHECKVER", "バージョンチェック");
        // Separators carry object names too, and the test checks them at their index like any
        // item.
        row("FileMenu", 2, "UntitledSeparator", "-");
        row("FileMenu", 3, "PREF", "環境設定");
        row("FileMenu", 4, "PLAN", "料金プラン…");
        row("FileMenu", 5, "UntitledSeparator0", "-");
        row("FileMenu", 6, "FileQuit", "終了", "Ctrl+Q");
        row("EditMenu", 0, "EditUndo", "元に戻す", "Ctrl+Z");
        row("EditMenu", 1, "UntitledMenu1", "-");
        row("EditMenu", 2, "EditCut", "カット", "Ctrl+X");
        row("EditMenu", 3, "EditCopy", "コピー", "Ctrl+C");
        row("EditMenu", 4, "EditPaste", "貼り付け", "Ctrl+V");
        row("EditMenu", 5, "EditClear", "削除");
        row("EditMenu", 6, "UntitledMenu0", "-");
        row("EditMenu", 7, "EditSelectAll", "すべてを選択", "Ctrl+A");
        row("ViewMenu", 0, "CHART", "今日のグラフ");
        row("ViewMenu", 1, "OVERVIEW", "全国の需給");
    }
    // Every row checks the whole bar first, then the one item of its row.
    void menuBar() {
        QFETCH(QString, menu);
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, shortcut);
        test::TestEnvironment env;
        Window1 window(env.services, {});
        // Fails cleanly if the window's menu bar is not a MenuBar1, before any member is used.
        auto *bar = qobject_cast<MenuBar1 *>(window.menuBar());
        QVERIFY(bar);
        QCOMPARE(bar->objectName(), QStringLiteral("MenuBar1"));
        const QList<QAction *> menus = bar->actions();
        // The documented two menus, then 「表示」 with the chart of the day.
        QCOMPARE(menus.size(), 3);
        // The top-level texts are the menu titles; object names of the attached menus follow.
        QCOMPARE(menus[0]->text(), QStringLiteral("システム"));
        QCOMPARE(menus[1]->text(), QStringLiteral("編集"));
        QCOMPARE(menus[2]->text(), QStringLiteral("表示"));
        QCOMPARE(menus[0]->menu()->objectName(), QStringLiteral("FileMenu"));
        QCOMPARE(menus[1]->menu()->objectName(), QStringLiteral("EditMenu"));
        QCOMPARE(menus[2]->menu()->objectName(), QStringLiteral("ViewMenu"));
        // Top-level menu titles have no shortcut of their own.
        for (QAction *m : menus)
            QVERIFY(m->shortcut().isEmpty());
        // These counts match the rows in menuBar_data: seven, eight and two.
        QCOMPARE(menus[0]->menu()->actions().size(), 7);
        QCOMPARE(menus[1]->menu()->actions().size(), 8);
        QCOMPARE(menus[2]->menu()->actions().size(), 2);

        // Finds the menu by object name anywhere under the bar; value() returns null for an index
        // past the end, so QVERIFY fails instead of indexing out of range.
        const QList<QAction *> items = bar->findChild<QMenu *>(menu)->actions();
        QAction *item = items.value(index);
        QVERIFY(item);
        QCOMPARE(item->objectName(), name);
        // An item is a separator exactly when its row's text is "-"; a separator's text is not
        // compared.
        QCOMPARE(item->isSeparator(), text == u"-");
        if (!item->isSeparator())
            QCOMPARE(item->text(), text);
        // PortableText writes "Ctrl" on every platform, so the expected strings are the same
        // everywhere.
        QCOMPARE(item->shortcut().toString(QKeySequence::PortableText), shortcut);
        // The household's plan is not offered in the 2011 file's mode, the one of a first start.
        QCOMPARE(item->isEnabled(), name != u"PLAN");
    }

    // The test environment records messages in env.messages and exit codes in env.quitter instead
    // of showing dialogs or ending the process.
    void menuCommands() {
        test::TestEnvironment env;
        Window1 window(env.services, {});
        auto *bar = qobject_cast<MenuBar1 *>(window.menuBar());
        // Nothing answers at the update server: the check from the menu says so.
        bar->CHECKVER->trigger();
        // Exactly one message, the failed-check text.
        QCOMPARE(env.messages.shown,
                 QStringList{"サーバーに接続できず、アップデートチェックできませんでした。"});
        // A single WindowAbout top-level window is open after the command.
        bar->ABOUT->trigger();
        QCOMPARE(topLevels<WindowAbout>().size(), 1);
        // Nothing quit before the command, so the recorded 0 below comes from FileQuit.
        QVERIFY(env.quitter.codes.isEmpty());
        bar->FileQuit->trigger();
        QCOMPARE(env.quitter.codes, QList<int>{0});
    }

    // The field is its own top-level window; the window's edit commands reach it only through the
    // application's focus.
    void editCommandsActOnTheFocusedField() {
        test::TestEnvironment env;
        Window1 window(env.services, {});
        auto *bar = qobject_cast<MenuBar1 *>(window.menuBar());
        QLineEdit field;
        field.setText("proxy.example");
        field.show();
        field.activateWindow();
        field.setFocus();
        // QApplication::focusWidget follows the active window, so the field's window must be
        // active before focus is checked.
        QVERIFY(QTest::qWaitForWindowActive(&field));
        QTRY_COMPARE(QApplication::focusWidget(), &field);

        bar->EditSelectAll->trigger();
        QCOMPARE(field.selectedText(), QStringLiteral("proxy.example"));
        bar->EditCopy->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("proxy.example"));
        // Select-all left the whole text selected, so deleting the selection empties the field.
        bar->EditClear->trigger();
        QCOMPARE(field.text(), QString());
        bar->EditClear->trigger(); // nothing selected: nothing to remove
        // Two pastes append the clipboard's "proxy.example" twice to the empty field.
        bar->EditPaste->trigger();
        bar->EditPaste->trigger();
        QCOMPARE(field.text(), QStringLiteral("proxy.exampleproxy.example"));
        // One undo takes back only the last paste, leaving one copy.
        bar->EditUndo->trigger();
        QCOMPARE(field.text(), QStringLiteral("proxy.example"));
        // Selects the first six characters, "proxy.", for the cut.
        field.setSelection(0, 6);
        bar->EditCut->trigger();
        QCOMPARE(field.text(), QStringLiteral("example"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("proxy."));
    }

    // Qt's own texts, here a text field's context menu, are Japanese once Qt's translations are
    // loaded, whatever the locale (the tests run in C.UTF-8); without them they stay English.
    void qtTranslations_data() {
        // Columns: the folder handed to installQtTranslations, how many translators it should
        // install, and the context menu's texts expected then.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("catalogues");
        QTest::addColumn<QStringList>("menu");
        const QStringList japanese = {"元に戻す", "やり直す", "切り取り",    "コピー",
                                      "貼り付け", "削除",     "すべてを選択"};
        const QStringList english = {"Undo",  "Redo",   "Cut",       "Copy",
                                     "Paste", "Delete", "Select All"};
        // Debian's qt6-translations-l10n (tools/setup) has Qt's widgets in Japanese, not yet the
        // web engine.
        QTest::newRow("Qt's translations folder")
            << QLibraryInfo::path(QLibraryInfo::TranslationsPath) << 1 << japanese;
        // An empty folder string makes the test hand over a new, empty temporary directory, which
        // holds no catalogue.
        QTest::newRow("empty folder") << QString() << 0 << english;
        // A path that does not exist gives no catalogue either.
        QTest::newRow("no such folder")
            << QStringLiteral("/nonexistent/translations") << 0 << english;
    }
    void qtTranslations() {
        QFETCH(QString, folder);
        QFETCH(int, catalogues);
        QFETCH(QStringList, menu);
        QTemporaryDir empty;
        // Returns the translators it installed, one per catalogue found.
        const QList<QTranslator *> installed =
            installQtTranslations(folder.isEmpty() ? empty.path() : folder);
        // Runs at every exit, including a failed QCOMPARE's early return, so later tests see Qt's
        // texts without these translators.
        const auto removeThem = qScopeGuard([&] {
            for (QTranslator *translator : installed) {
                QCoreApplication::removeTranslator(translator);
                delete translator;
            }
        });
        // One catalogue from Qt's folder, none from the other two.
        QCOMPARE(installed.size(), catalogues);

        QLineEdit field;
        // createStandardContextMenu hands ownership to the caller; the unique_ptr deletes the
        // menu.
        std::unique_ptr<QMenu> contextMenu(field.createStandardContextMenu());
        QStringList shown;
        for (const QAction *action : contextMenu->actions()) {
            if (action->isSeparator())
                continue;
            // Without the shortcut letter ("(&U)" or "&") and the key after the tab.
            QString text = action->text().section(u'\t', 0, 0);
            // Strips a trailing "(&X)" marker, then any lone '&': "元に戻す(&U)\tCtrl+Z" becomes
            // "元に戻す" and "&Undo\tCtrl+Z" becomes "Undo".
            text.remove(QRegularExpression(QStringLiteral("\\(&.\\)$"))).remove(u'&');
            shown << text;
        }
        QCOMPARE(shown, menu);
    }

    // Where every control of the main and About windows sits and what it shows before the
    // first refresh: a label's text, a button's caption, a canvas's picture file.
    void controls_data() {
        // Columns: which window, the control's object name, its geometry in the content area, and
        // what it shows (empty for a rectangle).
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("content");
        const auto row = [](const char *window, const char *name, QRect geometry,
                            const QString &content = {}) {
            // Row names join window and control, such as "main ST", since the same name can appear
            // in both windows.
            QTest::addRow("%s %s", window, name)
                << QString(window) << QString(name) << geometry << content;
        };
        // Placeholder text a label shows before the first refresh fills it.
        const QString untitled = QStringLiteral("名称未設定");
        // The backdrop starts 3 px left of and 9 px above the content area's origin.
        row("main", "ST", {-3, -9, 544, 503}, "back.png");
        row("main", "Rectangle2", {20, 145, 466, 128});
        row("main", "Message", {30, 156, 441, 60}, untitled);
        row("main", "TepcoMessage", {30, 218, 441, 51}, "Untitled");
        row("main", "Canvas2", {30, 3, 478, 92}, "denti.png");
        row("main", "RectangleBar", {48, 21, 400, 48});
        row("main", "Canvas6", {48, 21, 400, 74}, "denticover.png");
        row("main", "StaticTextPer", {266, 21, 175, 51}, untitled);
        row("main", "Rectangle1", {20, 281, 466, 118});
        row("main", "Canvas3", {27, 314, 22, 24}, "base.png");
        row("main", "StaticTextA1", {55, 315, 418, 20}, untitled);
        row("main", "Canvas4", {27, 342, 22, 24}, "base.png");
        row("main", "StaticTextA2", {55, 343, 418, 20}, untitled);
        row("main", "Canvas5", {27, 370, 22, 24}, "base.png");
        row("main", "StaticTextA3", {55, 371, 418, 20}, untitled);
        row("main", "StaticText3", {29, 289, 304, 20}, "停電情報");
        row("main", "Canvas1", {423, 389, 83, 74}, "logo.png");
        // The date label starts empty, unlike its neighbours that show the placeholder.
        row("main", "StaticTextDATE", {263, 419, 171, 20}, "");
        row("main", "StaticText1", {20, 92, 306, 25}, untitled);
        row("main", "StaticTextPush", {263, 440, 171, 20}, untitled);
        row("main", "PushButton3", {396, 107, 90, 20}, "最小化");
        row("main", "PushButton4", {297, 107, 90, 20}, "手動更新");
        row("main", "BevelButton1", {22, 429, 234, 22}, "電力の使用情報や電気予報");
        row("main", "StaticText4", {21, 399, 384, 20},
            "※停電情報は正確さを保証できません。直接、東京電力にご確認下さい。");
        row("main", "StaticText2", {20, 118, 236, 25}, untitled);
        row("about", "Rectangle2", {0, 0, 508, 104});
        row("about", "StaticText1", {49, 15, 304, 37}, "Kapparo for Mac");
        row("about", "StaticText2", {371, 54, 117, 31}, "Ver.0.51");
        row("about", "Rectangle1", {0, 103, 508, 367});
        row("about", "Canvas1", {109, 119, 343, 302}, "aboutart.png");
        // The wording of the About text is the program's own; its paragraphs are checked apart.
        row("about", "StaticText3", {38, 121, 433, 269}, WindowAbout::aboutText());
        row("about", "Canvas2", {18, 383, 351, 73}, "logo.png");
        row("about", "PushButton1", {392, 397, 96, 48}, "OK");
    }
    // Only direct children of the content widget are searched, so a nested widget of the same name
    // cannot match.
    void controls() {
        QFETCH(QString, window);
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, content);
        BothWindows windows;
        QWidget *control =
            windows.content(window)->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
        QVERIFY(control);
        QCOMPARE(control->geometry(), geometry);
        // The control's kind decides what content is compared; a FilledRect has none, and any
        // other kind fails the test.
        if (auto *label = qobject_cast<TextLabel *>(control))
            QCOMPARE(label->text(), content);
        else if (auto *button = qobject_cast<QPushButton *>(control))
            QCOMPARE(button->text(), content);
        else if (auto *canvas = qobject_cast<PictureCanvas *>(control))
            QCOMPARE(canvas->pictureFile(), content);
        else
            QVERIFY2(qobject_cast<FilledRect *>(control), "an unexpected kind of control");
    }

    // Later controls are drawn over earlier ones.
    void controlsBackToFront() {
        // Qt paints later siblings over earlier ones, so the order of children is the drawing
        // order, back to front.
        BothWindows windows;
        const auto names = [](QWidget *content) {
            QStringList found;
            // Only widget children count; other objects parented to the content are skipped.
            for (QObject *child : content->children())
                if (child->isWidgetType())
                    found << child->objectName();
            return found;
        };
        // This list also holds controls with no row in controls_data, such as StaticTextSun and
        // StaticTextAlert, whose places are not checked there.
        QCOMPARE(names(windows.content("main")), QStringList({"ST",
                                                              "Rectangle2",
                                                              "Message",
                                                              "TepcoMessage",
                                                              "StaticTextSun",
                                                              "StaticTextMix",
                                                              "StaticTextCurtail",
                                                              "Canvas2",
                                                              "RectangleBar",
                                                              "Canvas6",
                                                              "StaticTextPer",
                                                              "Rectangle1",
                                                              "Canvas3",
                                                              "StaticTextA1",
                                                              "Canvas4",
                                                              "StaticTextA2",
                                                              "Canvas5",
                                                              "StaticTextA3",
                                                              "StaticText3",
                                                              "StaticTextA4",
                                                              "StaticTextA5",
                                                              "Canvas1",
                                                              "StaticTextDATE",
                                                              "StaticText1",
                                                              "StaticTextPush",
                                                              "PushButton3",
                                                              "PushButton4",
                                                              "BevelButton1",
                                                              "StaticText4",
                                                              "StaticText2",
                                                              "StaticTextAlert"}));
        QCOMPARE(names(windows.content("about")),
                 QStringList({"Rectangle2", "StaticText1", "StaticText2", "Rectangle1", "Canvas1",
                              "StaticText3", "Canvas2", "PushButton1"}));
    }

    // Font ("Osaka" or the system font), size in pixels (0: the default size), weight,
    // colour, alignment, lines and background (none: transparent) of every label.
    void labelLook_data() {
        // Columns follow the look described above; alignment is held as an int so Qt::Alignment
        // values compare directly.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<bool>("multiLine");
        QTest::addColumn<QColor>("background");
        // An omitted background is an invalid QColor, which stands for no filled background.
        const auto row = [](const char *window, const char *name, const char *family, int size,
                            bool bold, QRgb colour, Qt::Alignment alignment, bool multiLine,
                            QColor background = {}) {
            QTest::addRow("%s %s", window, name)
                << QString(window) << QString(name) << QString(family) << size << bold
                << rgb(colour) << int(alignment) << multiLine << background;
        };
        // Shorthands for the three alignments the labels use.
        const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
        const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
        const Qt::Alignment leftTop = Qt::AlignLeft | Qt::AlignTop;
        // Grey of the panels the information labels sit on.
        const QColor panel = rgb(0xD8D8D8);
        row("main", "Message", "Osaka", 20, false, 0x000000, leftTop, true);
        row("main", "TepcoMessage", "system", 0, false, 0x333333, leftTop, true, panel);
        row("main", "StaticTextPer", "Osaka", 28, false, 0x000000, right, false);
        row("main", "StaticTextA1", "Osaka", 0, false, 0x000000, left, false, panel);
        row("main", "StaticTextA2", "Osaka", 0, false, 0x000000, left, false, panel);
        row("main", "StaticTextA3", "Osaka", 0, false, 0x000000, left, false, panel);
        row("main", "StaticTextA4", "Osaka", 0, false, 0x000000, leftTop, true, panel);
        row("main", "StaticTextSun", "system", 0, false, 0x333333, left, false);
        row("main", "StaticText3", "Osaka", 0, false, 0x000000, left, false, panel);
        row("main", "StaticTextDATE", "Osaka", 10, false, 0x000000, right, false);
        row("main", "StaticText1", "system", 0, false, 0xFFFFFF, left, false);
        row("main", "StaticText2", "system", 0, false, 0xFFFFFF, left, false);
        row("main", "StaticTextPush", "Osaka", 10, false, 0x000000, right, false);
        row("main", "StaticText4", "Osaka", 9, false, 0x000000, left, false);
        row("about", "StaticText1", "Osaka", 30, true, 0x000000, left, false);
        row("about", "StaticText2", "Osaka", 24, false, 0x000000, left, false);
        row("about", "StaticText3", "Osaka", 16, true, 0x000000, leftTop, true);
    }
    // Checks the label's font, palette, alignment, wrapping, background and interaction against
    // one row.
    void labelLook() {
        QFETCH(QString, window);
        QFETCH(QString, name);
        QFETCH(QString, family);
        QFETCH(int, size);
        QFETCH(bool, bold);
        QFETCH(QColor, colour);
        QFETCH(int, alignment);
        QFETCH(bool, multiLine);
        QFETCH(QColor, background);
        BothWindows windows;
        // This search goes through all descendants, not only direct children.
        auto *label = windows.content(window)->findChild<TextLabel *>(name);
        QVERIFY(label);
        const QFont font = label->font();
        const QFont system = QApplication::font();
        // "system" in a row means the application font's family.
        QCOMPARE(font.family(), family == u"system" ? system.family() : family);
        // A size of 0 means the label keeps the application font's size; pixelSize and pointSizeF
        // are both compared because a font set in points reports pixelSize -1.
        if (size > 0) {
            QCOMPARE(font.pixelSize(), size);
        } else {
            QCOMPARE(font.pixelSize(), system.pixelSize());
            QCOMPARE(font.pointSizeF(), system.pointSizeF());
        }
        QCOMPARE(font.bold(), bold);
        QVERIFY(!font.italic());
        QVERIFY(!font.underline());
        // The text colour is read from the WindowText role.
        QCOMPARE(label->palette().color(QPalette::WindowText), colour);
        QCOMPARE(int(label->alignment()), alignment);
        QCOMPARE(label->wordWrap(), multiLine);
        // The background is filled exactly when the row gives a colour.
        QCOMPARE(label->autoFillBackground(), background.isValid());
        if (background.isValid())
            QCOMPARE(label->palette().color(QPalette::Window), background);
        // No text interaction, so the text cannot be selected or its links followed.
        QCOMPARE(label->textInteractionFlags(), Qt::NoTextInteraction);
    }

    // Fill and one-pixel border of the rectangles, as drawn.
    void rectangleLook_data() {
        // Columns: the inside colour, the colour on the top and left edges, and the colour on the
        // bottom and right edges.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("topLeft");
        QTest::addColumn<QColor>("bottomRight");
        const auto row = [](const char *window, const char *name, QRgb fill, QRgb topLeft,
                            QRgb bottomRight) {
            QTest::addRow("%s %s", window, name) << QString(window) << QString(name) << rgb(fill)
                                                 << rgb(topLeft) << rgb(bottomRight);
        };
        row("main", "Rectangle2", 0xD8D8D8, 0xD8D8D8, 0x000000);
        row("main", "Rectangle1", 0xD8D8D8, 0xD8D8D8, 0x000000);
        // Fill and both edges are the same red, so no border shows.
        row("main", "RectangleBar", 0xFF0303, 0xFF0303, 0xFF0303); // no border
        row("about", "Rectangle2", 0xFFFCBD, 0x000000, 0x000000);
        row("about", "Rectangle1", 0xFFFFFF, 0x000000, 0x000000);
    }
    // Renders the rectangle off screen and samples the middle of each edge, its centre and one
    // pixel in from the corner.
    void rectangleLook() {
        QFETCH(QString, window);
        QFETCH(QString, name);
        QFETCH(QColor, fill);
        QFETCH(QColor, topLeft);
        QFETCH(QColor, bottomRight);
        BothWindows windows;
        auto *rectangle = windows.content(window)->findChild<FilledRect *>(name);
        QVERIFY(rectangle);
        const QImage drawn = rectangle->grab().toImage();
        const int w = drawn.width(), h = drawn.height();
        // The picture must be the widget's size so the edge pixels below are its outermost rows
        // and columns.
        QCOMPARE(drawn.size(), rectangle->size());
        QCOMPARE(drawn.pixelColor(w / 2, h / 2), fill);
        // Top and left edges share one colour; on the main window's rectangles it equals the fill,
        // so only the bottom and right edges show black.
        QCOMPARE(drawn.pixelColor(w / 2, 0), topLeft);
        QCOMPARE(drawn.pixelColor(0, h / 2), topLeft);
        QCOMPARE(drawn.pixelColor(w / 2, h - 1), bottomRight);
        QCOMPARE(drawn.pixelColor(w - 1, h / 2), bottomRight);
        // One pixel inside the corner is already the fill, so the border is no more than one pixel
        // wide.
        QCOMPARE(drawn.pixelColor(1, 1), fill);
    }

    // The backdrop's picture is read when it is painted and let go a few seconds after the last
    // paint; the next paint reads it again and draws the same pixels.
    void backdropPictureLetGoWhenIdle() {
        BothWindows windows;
        auto *backdrop = windows.main.findChild<PictureCanvas *>("ST");
        QVERIFY(backdrop);
        // Three sample points of the 544 x 503 backdrop.
        const auto pixels = [](const QImage &drawn) {
            return QStringList{drawn.pixelColor(100, 50).name(), drawn.pixelColor(100, 300).name(),
                               drawn.pixelColor(500, 400).name()};
        };
        const QStringList expected{"#183154", "#edf1f5", "#e8edf2"}; // sky, panel, foot
        // The grab paints, which reads the picture from file.
        QCOMPARE(pixels(backdrop->grab().toImage()), expected);
        // Held through the two seconds after the paint, let go soon after them.
        QTest::qWait(1500);
        // At 1.5 s after the paint the picture is still held.
        QVERIFY(backdrop->holdsFilePicture());
        // Within 3.5 s more it has been released.
        QTRY_VERIFY_WITH_TIMEOUT(!backdrop->holdsFilePicture(), 3500);
        // The next paint reads the file again and draws the same pixels.
        QCOMPARE(pixels(backdrop->grab().toImage()), expected);
    }

    // A window moved to a screen of another scale draws the picture of that scale (its @2x
    // file), not the one read for the screen it left. Offscreen Qt is given two screens, of
    // scale 1 and 2, in a child run of this test.
    void backdropReadAgainOnAnotherScale() {
        // With fewer than two screens the test reruns itself in a child process configured for two
        // screens, and the parent passes only on that child's result.
        if (QGuiApplication::screens().size() < 2) {
            QTemporaryDir dir;
            QFile config(dir.filePath(QStringLiteral("screens.json")));
            QVERIFY(config.open(QIODevice::WriteOnly));
            // Two 800 x 600 screens side by side, the second with device pixel ratio 2.
            config.write(R"({"screens": [
                {"name": "one", "x": 0, "y": 0, "width": 800, "height": 600, "dpr": 1},
                {"name": "two", "x": 800, "y": 0, "width": 800, "height": 600, "dpr": 2}]})");
            config.close();
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                               QStringLiteral("offscreen:configfile=") + config.fileName());
            child.setProcessEnvironment(environment);
            child.setProcessChannelMode(QProcess::MergedChannels);
            // Naming the test function as the argument makes the child run only this test.
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("backdropReadAgainOnAnotherScale")});
            // The child gets up to 30 s to finish.
            QVERIFY(child.waitForFinished(30000));
            // A crash or a nonzero exit code fails the parent, with the child's merged output as
            // the message.
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                     child.readAll().constData());
            // The parent stops here; the body below runs only in the child.
            return;
        }
        // The 1x file is red and its @2x file blue, so one pixel tells which file was drawn.
        QTemporaryDir pictures;
        QImage one(8, 8, QImage::Format_RGB32);
        one.fill(Qt::red);
        QVERIFY(one.save(pictures.filePath(QStringLiteral("pic.png"))));
        QImage two(16, 16, QImage::Format_RGB32);
        two.fill(Qt::blue);
        QVERIFY(two.save(pictures.filePath(QStringLiteral("pic@2x.png"))));
        QWidget window;
        window.resize(40, 40);
        PictureCanvas canvas(pictures.path(), QStringLiteral("pic.png"), &window);
        canvas.setGeometry(0, 0, 8, 8);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QList<QScreen *> screens = QGuiApplication::screens();
        // Starts on the scale-1 screen.
        window.windowHandle()->setScreen(screens[0]);
        QCOMPARE(canvas.devicePixelRatioF(), 1.0);
        QCOMPARE(canvas.grab().toImage().pixelColor(1, 1), QColor(Qt::red));
        // The red picture is now held, so the blue one below cannot come from a first read.
        QVERIFY(canvas.holdsFilePicture());
        // Moving to the scale-2 screen must replace the held picture with the @2x file.
        window.windowHandle()->setScreen(screens[1]);
        QCOMPARE(canvas.devicePixelRatioF(), 2.0);
        QCOMPARE(canvas.grab().toImage().pixelColor(1, 1), QColor(Qt::blue));
    }

    // Buttons: the system font at its default size; none is the default button; the bevel
    // button has a black caption and neither a menu nor a toggle.
    void buttons() {
        // The three main-window buttons and the About window's OK button.
        BothWindows windows;
        const QList<QPushButton *> buttons = {
            windows.main.findChild<QPushButton *>("PushButton3"),
            windows.main.findChild<QPushButton *>("PushButton4"),
            windows.main.findChild<QPushButton *>("BevelButton1"),
            windows.about.findChild<QPushButton *>("PushButton1")};
        for (QPushButton *button : buttons) {
            QVERIFY(button);
            // QApplication::font(button) is the font for the button's class, the system default.
            QCOMPARE(button->font(), QApplication::font(button));
            // Neither default nor auto-default, so the Return key triggers none of them.
            QVERIFY(!button->isDefault());
            QVERIFY(!button->autoDefault());
            QVERIFY(!button->isCheckable());
            QVERIFY(!button->menu());
        }
        QPushButton *bevel = buttons[2];
        // Polishing applies the style first, so the palette read below is the one used when
        // painting.
        bevel->ensurePolished();
        QCOMPARE(bevel->palette().color(QPalette::ButtonText), QColor(Qt::black));
    }

    // Title-bar buttons and sizing: the main window minimises only and keeps its size; the
    // About and forecast windows close and minimise, have no zoom button, and resize down to
    // 64 x 64.
    void windowFrames_data() {
        // An invalid minimum marks the fixed-size main window; the others give their starting size
        // and least size.
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("closeButton");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("minimum");
        QTest::newRow("main") << "main" << false << QSize(508, 470) << QSize();
        QTest::newRow("about") << "about" << true << QSize(508, 470) << QSize(64, 64);
        QTest::newRow("forecast") << "forecast" << true << QSize(800, 600) << QSize(64, 64);
    }
    // The forecast window is created only for its row and freed at the end of the slot.
    void windowFrames() {
        QFETCH(QString, window);
        QFETCH(bool, closeButton);
        QFETCH(QSize, size);
        QFETCH(QSize, minimum);
        BothWindows windows;
        std::unique_ptr<Window2> forecast;
        QWidget *shown = &windows.main;
        if (window == u"about") {
            shown = &windows.about;
        } else if (window == u"forecast") {
            forecast = std::make_unique<Window2>();
            shown = forecast.get();
        }
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        const Qt::WindowFlags flags = shown->windowFlags();
        // Every frame is a top-level window.
        QVERIFY(flags.testFlag(Qt::Window));
        // Only the buttons asked for, not the platform's full set.
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(flags.testFlag(Qt::WindowCloseButtonHint), closeButton);
        // The resizable windows start at their size, shrink to 64 x 64 and have no upper bound.
        if (minimum.isValid()) {
            QCOMPARE(shown->size(), size);
            QCOMPARE(shown->minimumSize(), minimum);
            QCOMPARE(shown->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        } else {
            // Fixed: the window is exactly as large as its menu bar and content.
            QCOMPARE(windows.main.centralWidget()->size(), size);
            // Equal minimum and maximum make the main window fixed in size.
            QCOMPARE(shown->minimumSize(), shown->maximumSize());
            // The window's height is the menu bar's plus the content's 470; with a 24 px bar, for
            // example, 494.
            QCOMPARE(shown->height(), windows.main.menuBar()->height() + size.height());
        }
    }

    // One good refresh through the real button: the labels carry the texts of the band the
    // usage falls in, and the check time is the moment the refresh began, although the clock
    // moves on with every request the servers receive.
    void refreshShowsTheBand_data() {
        // Columns: the 13:00 demand, the percent label's text, the band message, the bar colour
        // and its width in pixels.
        QTest::addColumn<int>("demand");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("barWidth");
        // 3800 of the 4000 capacity is 95.00%, and the bar is a tenth of the demand, 380 px.
        QTest::newRow("95 % red") << 3800 << "95.00% 使用"
                                  << "緊急事態です。大規模停電になる可能性がありますので、最大限の"
                                     "緊急節電をお願いします。"
                                  << rgb(0xFF0000) << 380;
        QTest::newRow("94 % pink-red")
            << 3760 << "94.00% 使用"
            << "電力は不足傾向にあります。\r引き続き、最大限の節電をお願いします。" << rgb(0xFF006C)
            << 376;
        // 3600 of 4000 gives 90.00% and a 360 px bar; "\r" in the message breaks its line.
        QTest::newRow("90 % violet")
            << 3600 << "90.00% 使用"
            << "電力は順調に節電できています。\r現状維持の節電をお願いします。" << rgb(0x9C00FF)
            << 360;
        // 3000 of 4000 gives 75.00% and a 300 px bar.
        QTest::newRow("75 % blue")
            << 3000 << "75.00% 使用"
            << "電力に少し余裕あり、落ち着いています。" << rgb(0x1200FF) << 300;
    }
    // Runs one refresh through the manual-update button against a local server and reads what
    // every label then shows.
    void refreshShowsTheBand() {
        QFETCH(int, demand);
        QFETCH(QString, percent);
        QFETCH(QString, message);
        QFETCH(QColor, colour);
        QFETCH(int, barWidth);
        test::TestEnvironment env;
        test::LocalServer server;
        // Both the demand file and the outage schedule are fetched from the local server.
        env.services.endpoints.forecastBase = server.baseUrl();
        env.services.endpoints.outageBase = server.baseUrl();
        server.serve(env.services.endpoints.demandFile().path(),
                     demandFile(QString::number(demand), QStringLiteral("本日も節電にご協力を。")));
        // The outage schedule is the sample reply from the test support.
        server.serve(env.services.endpoints.outageSchedule().path(),
                     test::sampleOutageReply(1300000000));
        const QDateTime started = env.clock.at;
        // Every request the server gets moves the test clock 90 s on, so a time taken after any
        // download would differ from the start.
        connect(&server, &test::LocalServer::requestReceived, this,
                [&] { env.clock.at = env.clock.at.addSecs(90); });
        Window1 window(env.services, {});
        // Empty preferences: no place is set up.
        fillSlots(window.PrefSet, {});

        // The checks follow the click directly, so the refresh has finished by the time click()
        // returns.
        window.PushButton4->click();

        // More than 90 s passed, so at least two requests reached the server.
        QVERIFY(env.clock.at > started.addSecs(90)); // both downloads moved the clock
        QCOMPARE(window.StaticTextPush->text(), QStringLiteral("23:22:05 最終確認"));
        QCOMPARE(window.StaticTextPer->text(), percent);
        QCOMPARE(window.Message->text(), message);
        QCOMPARE(window.RectangleBar->fillColor(), colour);
        // The bar is anchored at its right end, x 448 (48 + 400), and grows left: width 380 starts
        // at x 68.
        QCOMPARE(window.RectangleBar->geometry(), QRect(448 - barWidth, 21, barWidth, 48));
        // The demand label names the hour of the 13:00 row.
        QCOMPARE(window.StaticText1->text(),
                 QStringLiteral("　使用電気量：%1万kW [13:00〜14:00]").arg(demand));
        QCOMPARE(window.StaticText2->text(), QStringLiteral("最大供給見込：4000万kW"));
        // The file of 2011/7/1, read on 2013/12/12, is frozen: a note below the message.
        QCOMPARE(window.TepcoMessage->text(),
                 QStringLiteral("本日も節電にご協力を。 [東京電力より]\r"
                                "データは2011/7/1 14:05から更新されていません。"));
        // The file's stamp line "14:05" is shown with seconds added.
        QCOMPARE(window.StaticTextDATE->text(), QStringLiteral("2011/7/1 14:05:00 公式情報"));
    }

    // Texts from the servers and the preference file are shown character for character: markup
    // in them neither formats the label nor makes it open the file an image names. The tray
    // menu repeats some of them on one line each.
    void outsideTextIsPlain_data() {
        // Columns: the label's object name, its expected text, and the tray menu's text for the
        // same line.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");     // "PROBE" stands for the image file's path
        QTest::addColumn<QString>("menuEntry"); // the tray menu's action text; "" for none
        QTest::newRow("company message")
            << "TepcoMessage"
            << "<h1 style='color:red'>停電中</h1><b>太字</b><img src='PROBE'> [東京電力より]"
            << "";
        // The figure's "<u>" stays in the label and in the menu entry alike.
        QTest::newRow("demand figure") << "StaticText1"
                                       << "　使用電気量：3000<u>万kW [13:00〜14:00]"
                                       << "　使用電気量：3000<u>万kW [13:00〜14:00]";
        // The stamp line's tags come through with the added ":00 公式情報".
        QTest::newRow("file's stamp") << "StaticTextDATE"
                                      << "<b>2011/7/1</b> <i>14:05</i>:00 公式情報"
                                      << "";
        // In menus a tab would start the shortcut column and '&' mark a shortcut letter.
        QTest::newRow("place name and outage text")
            << "StaticTextA1"
            << "<b>自宅</b>：グループ1A：停電<i>6時20分～10時00分</i>\t&amp;<img src='PROBE'>"
            << "<b>自宅</b>：グループ1A：停電<i>6時20分～10時00分</i> &&amp;<img src='PROBE'>";
    }
    // The probe image gives any label that treated its text as rich text a real file to open;
    // inotify then shows whether it was opened.
    void outsideTextIsPlain() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QFETCH(QString, menuEntry);
        // The probe lives in its own temporary folder, removed with probeDir.
        QTemporaryDir probeDir(QDir::tempPath() + QStringLiteral("/kapparoprobeXXXXXX"));
        const QString probe = probeDir.filePath(QStringLiteral("probe.png"));
        // Written before the watch exists, so this write is not counted.
        QImage(8, 8, QImage::Format_RGB32).save(probe);
        // The rows hold "PROBE"; both expected texts get the probe's actual path.
        shown.replace(QStringLiteral("PROBE"), probe);
        menuEntry.replace(QStringLiteral("PROBE"), probe);

        test::TestEnvironment env;
        test::LocalServer server;
        env.services.endpoints.forecastBase = server.baseUrl();
        env.services.endpoints.outageBase = server.baseUrl();
        // Markup is planted in the demand figure, the company's message and the file's stamp line.
        server.serve(env.services.endpoints.demandFile().path(),
                     demandFile(QStringLiteral("3000<u>"),
                                QStringLiteral("<h1 style='color:red'>停電中</h1><b>太字</b>"
                                               "<img src='%1'>")
                                    .arg(probe),
                                QStringLiteral("<b>2011/7/1</b> <i>14:05</i> UPDATE")));
        // The outage reply's first entry is swapped for one with a tag, a tab, an entity and an
        // image; the swap works on the UTF-8 bytes.
        QByteArray outage = test::sampleOutageReply(1300000000);
        outage.replace(QStringLiteral("<All>グループ1-A 6時20分～10時00分</All>").toUtf8(),
                       QStringLiteral("<All><i>6時20分～10時00分</i>\t&amp;<img src='%1'></All>")
                           .arg(probe)
                           .toUtf8());
        server.serve(env.services.endpoints.outageSchedule().path(), outage);
        // The preference text gives place 1 a name wrapped in a bold tag, shown as it stands.
        const QString preftext =
            QStringLiteral("<place1name><b>自宅</b></place1name><place1group>1A</place1group>");
        Window1 window(env.services, preftext);
        fillSlots(window.PrefSet, preftext);

        // Counts only opens and reads from here on.
        FileAccessWatch watch(probe);
        QVERIFY(watch.isWatching());
        // Showing the window lets layout and paint happen for real.
        window.show();
        window.PushButton4->click();
        // Grabbing forces every label to lay out and paint now, when any image would be loaded.
        window.grab(); // lays out and paints every label
        QApplication::processEvents();

        auto *label = window.findChild<TextLabel *>(name);
        QVERIFY(label);
        QCOMPARE(label->text(), shown);
        // Both the label and its QLabel base are plain text.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        // Calling QLabel::text directly reads the base label's string, not an override, and it
        // must match too.
        QCOMPARE(label->QLabel::text(), shown);
        // No open or read of the probe happened during the refresh and paint.
        QCOMPARE(watch.accesses(), 0);
        QStringList menuTexts;
        // Collects tray menu entries whose item text equals the label's; in the action text a tab
        // becomes a space and each '&' is doubled, so "\t&amp;" shows as " &&amp;".
        for (const MyCocoaMenuItemMBS *item : window.items)
            if (item->text() == label->text())
                menuTexts << item->action()->text();
        // Exactly one matching entry for rows that name one, none otherwise.
        QCOMPARE(menuTexts, menuEntry.isEmpty() ? QStringList() : QStringList{menuEntry});
        // The watch does see a read.
        QFile file(probe);
        // A read by the test itself shows the watch does count accesses, so the zero above is
        // meaningful.
        QVERIFY(file.open(QIODevice::ReadOnly) && !file.readAll().isEmpty());
        QVERIFY(watch.accesses() > 0);
    }

    // The real message box, not the recorder: a server's text shows as written, lines broken.
    void messageBoxShowsPlainText() {
        // The real message boxes, not the recorder of the test environment.
        WidgetMessageBoxes boxes;
        // Starts at AutoText, so the comparison below fails if no box was ever seen.
        Qt::TextFormat format = Qt::AutoText;
        QString shown;
        QTimer poll;
        // showMessage blocks in the box's modal loop; this timer runs inside that loop, records
        // the box's format and text, and accepts it so the call returns.
        connect(&poll, &QTimer::timeout, this, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                format = box->textFormat();
                shown = box->text();
                box->accept();
            }
        });
        poll.start(10);
        boxes.showMessage(QStringLiteral("<b>停電中</b><img src='x.png'>\r次の行"));
        QCOMPARE(format, Qt::PlainText);
        // The "\r" in the input is shown as a line break "\n"; the tags stay as written.
        QCOMPARE(shown, QStringLiteral("<b>停電中</b><img src='x.png'>\n次の行"));
    }

    // Showing the About window twice leaves one window; after OK it is destroyed, and the next
    // showing builds a new one.
    void aboutWindowIsSingleAndFreshAfterClosing() {
        test::TestEnvironment env;
        Window1 window(env.services, {});
        window.showAbout();
        window.showAbout();
        QList<WindowAbout *> abouts = topLevels<WindowAbout>();
        QCOMPARE(abouts.size(), 1);
        // QPointer turns null once the window is destroyed, which the wait below uses.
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
        // Destruction may come after the click returns, so the check waits for it.
        QTRY_VERIFY(about.isNull());
        QVERIFY(topLevels<WindowAbout>().isEmpty());
        window.showAbout();
        QCOMPARE(topLevels<WindowAbout>().size(), 1);
    }

    void forecastWindowIsSingleAndReloadsEachPress() {
        test::LocalServer server;
        // A small page served with a UTF-8 HTML content type.
        server.serve("/forecast/index-j.html",
                     "<html><body><p id=\"forecast\">でんき予報</p></body></html>", 200,
                     {{"Content-Type", "text/html; charset=utf-8"}});
        test::TestEnvironment env;
        env.services.endpoints.forecastBase = server.baseUrl();
        Window1 window(env.services, {});
        window.show();

        // Counts only GET requests for the forecast page.
        const auto pageRequests = [&] {
            int n = 0;
            for (const auto &request : server.requests())
                n += request.method == "GET" && request.path == u"/forecast/index-j.html";
            return n;
        };
        // Each press of the bevel button loads the page again: two presses give two requests.
        window.findChild<QPushButton *>("BevelButton1")->click();
        // 20 s allow for the web view's start.
        QTRY_COMPARE_WITH_TIMEOUT(pageRequests(), 1, 20000);
        window.findChild<QPushButton *>("BevelButton1")->click();
        QTRY_COMPARE_WITH_TIMEOUT(pageRequests(), 2, 20000);

        // Both presses share one forecast window.
        const QList<Window2 *> forecasts = topLevels<Window2>();
        QCOMPARE(forecasts.size(), 1);
        Window2 *forecast = forecasts.first();
        QVERIFY(forecast->isVisible());
        QCOMPARE(forecast->windowTitle(), QStringLiteral("東京電力"));
        QCOMPARE(forecast->size(), QSize(800, 600));
        // The page view is a child named "HTML".
        QWidget *html = forecast->findChild<QWidget *>("HTML");
        QVERIFY2(html, "the web view module was not loaded");
        QCOMPARE(html->metaObject()->className(), "QWebEngineView");
        // The view fills the window and follows it when resized.
        QCOMPARE(html->geometry(), forecast->rect());
        forecast->resize(640, 480);
        QTRY_COMPARE(html->geometry(), forecast->rect());

        // With the forecast window in front, the Edit menu works on the page (the page answers
        // asynchronously, so ask again until the copy arrives).
        QVERIFY(QTest::qWaitForWindowActive(forecast));
        // Cleared first so a text left from an earlier test cannot match.
        QApplication::clipboard()->clear();
        auto *bar = qobject_cast<MenuBar1 *>(window.menuBar());
        // Triggers select-all and copy again on every retry, since the page answers
        // asynchronously.
        const auto selectAllAndCopy = [&] {
            bar->EditSelectAll->trigger();
            bar->EditCopy->trigger();
            return QApplication::clipboard()->text().trimmed();
        };
        QTRY_COMPARE_WITH_TIMEOUT(selectAllAndCopy(), QStringLiteral("でんき予報"), 20000);
    }
};

// Creates the application and runs every private slot of TestWindows.
QTEST_MAIN(TestWindows)

#include "tst_windows.moc"
