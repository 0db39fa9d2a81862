/*
 * Tests the preferences window, driven through its owner Window1. It checks how the window lays
 * out its controls, how it shows the preference slots, and what 設定, Cancel, the close box and keys
 * do to the slots, the preference file, the refresh timer and the separate settings file named
 * kAreaFileName. Expected window states are lists of "name=value" strings: shownState() reads the
 * controls in kControls order, overridden() applies a row's differences to kShownWithoutFile, and
 * edit() changes controls through clicks and key presses. Session builds a Window1 as start-up
 * does, filling its slots from a written file and arming Timer1, while DemandServer counts
 * downloads from a local server. Closed windows stay on as children until deferred deletes run, so
 * the tests flush those before looking for a fresh window.
 */
#include "core/Areas.h"
#include "prefs/PrefSlots.h"
#include "tests/support/LocalServer.h"
#include "tests/support/TestSeams.h"
#include "ui/Widgets.h"
#include "ui/Window1.h"
#include "ui/WindowPreference.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include <memory>

using namespace kapparo;

namespace {

// The working controls in the order they are listed, each shown as "name=value": a pop-up menu
// by its entry's text, a check box by 1 or 0, a text field by its text.
const char *const kControls[] = {
    "PopupMenu1",  "PopupMenu34", "CheckBox1",   "TextField1",  "TextField2",  "PopupMenu2",
    "PopupMenu4",  "CheckBox10",  "PopupMenu11", "PopupMenu12", "CheckBox20",  "PopupMenu21",
    "PopupMenu22", "CheckBox30",  "PopupMenu31", "PopupMenu32", "PopupMenu33",
};

// What a start without a preference file shows, in kControls order so that it lines up with
// shownState(). The group menus show なし while their slots hold "-", which is not one of their
// entries.
const QStringList kShownWithoutFile = {
    "PopupMenu1=15分",
    "PopupMenu34=1時間毎の実績情報を表示",
    "CheckBox1=0",
    "TextField1=",
    "TextField2=",
    "PopupMenu2=ON",
    "PopupMenu4=スティッキー(消えない)",
    "CheckBox10=1",
    "PopupMenu11=自宅",
    "PopupMenu12=なし",
    "CheckBox20=1",
    "PopupMenu21=自宅",
    "PopupMenu22=なし",
    "CheckBox30=1",
    "PopupMenu31=自宅",
    "PopupMenu32=なし",
    "PopupMenu33=起動時、モニタ表示する",
};

// Reads a control the way shownState lists it. qobject_cast of a null pointer gives null, so a
// control that findChild did not find yields "<missing>" and fails the comparison instead of
// crashing.
QString shown(QWidget *control) {
    if (auto *popup = qobject_cast<QComboBox *>(control))
        return popup->currentText();
    if (auto *box = qobject_cast<QCheckBox *>(control))
        return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto *field = qobject_cast<QLineEdit *>(control))
        return field->text();
    return QStringLiteral("<missing>");
}

// Gives one "name=value" entry per name in kControls, in that order.
QStringList shownState(WindowPreference *window) {
    QStringList state;
    for (const char *name : kControls)
        state << QLatin1String(name) + u'=' + shown(window->findChild<QWidget *>(name));
    return state;
}

// Overrides "name=value" entries of a state.
QStringList overridden(QStringList state, const QStringList &changes) {
    // The name keeps its '=', so "CheckBox1=" never matches "CheckBox10=…", and in slot lists "1="
    // never matches "10=…". A change whose name matches no entry is dropped, and the order of
    // state is kept.
    for (const QString &change : changes) {
        const QString name = change.section(u'=', 0, 0) + u'=';
        for (QString &entry : state) {
            if (entry.startsWith(name))
                entry = change;
        }
    }
    return state;
}

// Edits controls as the user would: a pop-up menu picks the entry with the text, a check box
// is clicked when it must change, a text field is retyped.
void edit(WindowPreference *window, const QStringList &changes) {
    // section(u'=', 1) keeps everything after the first '=', so a value may itself contain '='.
    for (const QString &change : changes) {
        const QString name = change.section(u'=', 0, 0);
        const QString value = change.section(u'=', 1);
        QWidget *control = window->findChild<QWidget *>(name);
        // QVERIFY2 returns only from edit(). The failure is still recorded, but the calling test
        // carries on with the remaining changes left unapplied.
        QVERIFY2(control, qPrintable(name));
        if (auto *popup = qobject_cast<QComboBox *>(control)) {
            const int index = popup->findText(value);
            QVERIFY2(index >= 0, qPrintable(change));
            // setCurrentIndex emits currentIndexChanged, so the window reacts to the new entry.
            // Picking the entry that is already shown emits nothing.
            popup->setCurrentIndex(index);
        } else if (auto *box = qobject_cast<QCheckBox *>(control)) {
            // Comparing first leaves a box alone when it is already in the wanted state:
            // "CheckBox10=1" on a checked box does nothing. Otherwise click() toggles the box and
            // emits its signals.
            if (box->isChecked() != (value == u"1"))
                box->click();
        } else if (auto *field = qobject_cast<QLineEdit *>(control)) {
            // Select-all and Backspace clear the field through key events, and the value is then
            // typed key by key, so the field's editing signals fire as they would for a user.
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::keyClicks(field, value);
        }
    }
}

// A preference file of "key=value" elements.
QByteArray prefFile(const QStringList &elements) {
    // Each "key=value" becomes "<key>value</key>" followed by CR, in the order given; for example
    // "period=60" gives "<period>60</period>\r". Everything after the first '=' is the value, and
    // the whole text is encoded as UTF-8.
    QString text;
    for (const QString &element : elements) {
        const QString key = element.section(u'=', 0, 0);
        text += u'<' + key + u'>' + element.section(u'=', 1) + QStringLiteral("</") + key +
                QStringLiteral(">\r");
    }
    return text.toUtf8();
}

// Slots 0..17 as "slot=value".
QStringList slotsOf(const QStringList &prefSet) {
    // For example, slot 1 holding 15 gives "1=15". These lists are put through overridden() with
    // "slot=value" changes.
    QStringList values;
    for (int i = 0; i < kPrefSlotCount; ++i)
        values << QString::number(i) + u'=' + prefSet.at(i);
    return values;
}

// A started controller: the slots filled from the preference file (none when elements is
// empty), the timer armed with their period, the demand file on forecastBase when given.
struct Session {
    // The preference text is read twice, once for the Window1 constructor and once for fillSlots
    // into PrefSet. Then the period is applied to Timer1 and the timer started, so timer checks
    // compare against a running timer armed with the file's period. The demand base is set before
    // Window1 is built, because Window1 receives env.services in its constructor.
    explicit Session(const QStringList &elements = {}, const QString &forecastBase = {}) {
        if (!elements.isEmpty())
            env.writePrefFile(prefFile(elements));
        if (!forecastBase.isEmpty())
            env.services.endpoints.forecastBase = forecastBase;
        window1 = std::make_unique<Window1>(env.services, readPrefText(env.prefDir.path()));
        fillSlots(window1->PrefSet, readPrefText(env.prefDir.path()));
        window1->applyTimerPeriod();
        window1->Timer1->start();
    }

    // The open preferences window, if any.
    WindowPreference *preferences() const {
        // Closed windows stay among Window1's children until deferred deletion runs, so the first
        // window that is not closed is taken. Returns null when none is open.
        for (auto *window : window1->findChildren<WindowPreference *>()) {
            if (!window->isClosed())
                return window;
        }
        return nullptr;
    }
    WindowPreference *open() {
        // Returns null if showPreferences() left no window open.
        window1->showPreferences();
        return preferences();
    }
    // Lets closed windows go away, as the event loop would.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // env is declared first and so destroyed last: window1 is gone before the environment it was
    // built on.
    test::TestEnvironment env;
    std::unique_ptr<Window1> window1;
};

// A local server with the real demand file at its path.
struct DemandServer {
    // When the fixture cannot be opened, nothing is served at the path, but requests for that path
    // are still counted.
    DemandServer() {
        QFile file(QStringLiteral(KAPPARO_FIXTURES_DIR "/juyo-j_2013-12-12_2320.sjis.csv"));
        if (file.open(QIODevice::ReadOnly))
            server.serve(path, file.readAll());
    }
    // Downloads of the demand file (the header-only requests before them not counted).
    int downloads() const {
        // A request adds 1 when it is a GET for the demand path, because the bool converts to 0 or
        // 1.
        int count = 0;
        for (const auto &request : server.requests())
            count += request.method == "GET" && request.path == path;
        return count;
    }
    // The path part of the default endpoints' demand file, against which requests are matched.
    const QString path = Endpoints{}.demandFile().path();
    test::LocalServer server;
};

// What 設定 writes after a start without a file. Unlike the slot defaults, each group is saved as
// なし, the entry its menu shows, and not as "-".
const QByteArray kSavedDefaults =
    QStringLiteral("<prefversion>1</prefversion>\r<period>15</period>\r<growlon>1</growlon>\r"
                   "<growlmode>1</growlmode>\r<proxyon>0</proxyon>\r<proxyserver></proxyserver>\r"
                   "<proxyport></proxyport>\r<place1name>自宅</place1name>\r"
                   "<place1group>なし</place1group>\r<place2name>自宅</place2name>\r"
                   "<place2group>なし</place2group>\r<place3name>自宅</place3name>\r"
                   "<place3group>なし</place3group>\r<place1use>1</place1use>\r"
                   "<place2use>1</place2use>\r<place3use>1</place3use>\r"
                   "<windowonoff>on</windowonoff>\r<tepcomode>hour</tepcomode>\r")
        .toUtf8();

// Every control changed from what a start without file shows.
const QStringList kEditEverything = {
    "PopupMenu1=60分",
    "PopupMenu34=5分毎の速報値を表示",
    "CheckBox1=1",
    "TextField1=proxy.example",
    "TextField2=80 80",
    "PopupMenu2=OFF",
    "PopupMenu4=自動フェードアウト",
    "CheckBox10=0",
    "PopupMenu11=家族",
    "PopupMenu12=1A",
    "CheckBox20=0",
    "PopupMenu21=病院",
    "PopupMenu22=3C",
    "CheckBox30=0",
    "PopupMenu31=愛人宅",
    "PopupMenu32=5E",
    "PopupMenu33=起動時、モニタ表示しない",
};

} // namespace

class TestPrefsWindow : public QObject {
    Q_OBJECT
private slots:
    void layout() {
        Session session;
        WindowPreference *window = session.open();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("環境設定"));
        QCOMPARE(window->size(), QSize(830, 470));
        QVERIFY(window->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));

        // Each row gives a control's geometry within the window and, when text is given, its
        // label, its button caption or its menu entries joined by '|'. A null text checks geometry
        // only, and "" checks that a check box has no caption. Some controls start left of the
        // window's edge, and Rectangle1 and Canvas1 reach below its 470-pixel height.
        const struct {
            const char *name;
            QRect geometry;
            const char *text; // a label's or button's text, or a pop-up menu's entries
        } controls[] = {
            {"Rectangle1", {0, 0, 169, 507}, nullptr},
            {"Canvas1", {-125, 324, 333, 195}, nullptr},
            {"StaticText1", {-7, 13, 165, 20}, "自動更新間隔："},
            {"StaticText12", {-7, 45, 165, 20}, "電力情報："},
            {"StaticText6", {-7, 78, 165, 20}, "ネットワーク設定："},
            {"StaticText2", {-7, 160, 165, 20}, "Growl通知："},
            {"StaticText4", {-7, 216, 165, 20}, "グループ："},
            {"StaticText41", {-7, 307, 165, 20}, "モニタ表示："},
            {"PopupMenu1", {181, 9, 165, 20}, "5分|15分|60分"},
            {"PopupMenu34", {181, 41, 217, 20}, "1時間毎の実績情報を表示|5分毎の速報値を表示"},
            {"CheckBox1", {181, 75, 185, 20}, "WEBプロキシ使用"},
            {"StaticText7", {181, 103, 152, 20}, "プロキシサーバー"},
            {"TextField1", {318, 100, 170, 22}, nullptr},
            {"StaticText8", {181, 127, 152, 20}, "ポート"},
            {"TextField2", {318, 124, 80, 22}, nullptr},
            {"StaticText3", {183, 159, 131, 20}, "東電更新時に速報"},
            {"PopupMenu2", {308, 154, 184, 20}, "OFF|ON"},
            {"StaticText5", {181, 184, 118, 20}, "通知方法"},
            {"PopupMenu4", {308, 180, 184, 20}, "スティッキー(消えない)|自動フェードアウト"},
            {"StaticText9", {189, 216, 20, 20}, "①"},
            {"CheckBox10", {221, 215, 25, 20}, ""},
            {"PopupMenu11", {252, 213, 114, 20}, "自宅|家族|別荘|勤務先|恋人宅|愛人宅|病院"},
            {"PopupMenu12", {372, 213, 120, 20}, nullptr},
            {"StaticText10", {189, 242, 20, 20}, "②"},
            {"CheckBox20", {221, 241, 25, 20}, ""},
            {"PopupMenu21", {252, 239, 114, 20}, "自宅|家族|別荘|勤務先|恋人宅|愛人宅|病院"},
            {"PopupMenu22", {372, 239, 120, 20}, nullptr},
            {"StaticText11", {189, 268, 20, 20}, "③"},
            {"CheckBox30", {221, 267, 25, 20}, ""},
            {"PopupMenu31", {252, 265, 114, 20}, "自宅|家族|別荘|勤務先|恋人宅|愛人宅|病院"},
            {"PopupMenu32", {372, 265, 120, 20}, nullptr},
            {"PopupMenu33", {181, 303, 262, 20}, "起動時、モニタ表示する|起動時、モニタ表示しない"},
            {"StaticText13", {214, 333, 74, 20}, "エリア："},
            {"PopupMenu35",
             {292, 329, 200, 20},
             "東京電力（2011年形式）|北海道エリア|東北エリア|東京エリア|中部エリア|北陸エリア|"
             "関西エリア|中国エリア|四国エリア|九州エリア|沖縄エリア"},
            {"StaticText14", {214, 357, 74, 20}, "需給警告："},
            {"PopupMenu36",
             {292, 353, 200, 20},
             "通知しない|やや厳しい以上|厳しい以上|非常に厳しい以上"},
            {"StaticText15", {214, 381, 174, 20}, "履歴の保存期間："},
            {"PopupMenu37", {392, 377, 100, 20}, "1年|3年|無期限"},
            {"CheckBox41", {214, 403, 146, 20}, "明日の市場価格を通知"},
            {"CheckBox42", {362, 403, 146, 20}, "再エネ出力制御を通知"},
            {"CheckBox40", {360, 9, 140, 20}, "ログイン時に起動"},
            {"PushButton2", {250, 430, 116, 20}, "Cancel"},
            {"PushButton1", {372, 430, 116, 20}, "設定"},
            // The threshold notices' column, right of the original layout.
            {"StaticText16", {520, 13, 290, 20}, "単価・CO2の通知："},
            {"CheckBox43", {520, 45, 70, 20}, "単価が"},
            {"TextField43", {592, 44, 64, 22}, nullptr},
            {"StaticText43", {660, 45, 166, 20}, "円以下になったら通知"},
            {"CheckBox44", {520, 73, 70, 20}, "単価が"},
            {"TextField44", {592, 72, 64, 22}, nullptr},
            {"StaticText44", {660, 73, 166, 20}, "円以上になったら通知"},
            {"CheckBox45", {520, 101, 70, 20}, "CO2が"},
            {"TextField45", {592, 100, 64, 22}, nullptr},
            {"StaticText45", {660, 101, 166, 20}, "g/kWh以下になったら通知"},
            {"StaticText17",
             {520, 129, 290, 40},
             "単価は料金プランを設定するとその単価、しないと市場価格です。"},
        };
        // Every listed control must exist under its object name with exactly this geometry.
        for (const auto &control : controls) {
            auto *widget = window->findChild<QWidget *>(control.name);
            QVERIFY2(widget, control.name);
            QCOMPARE(widget->geometry(), control.geometry);
            if (!control.text)
                continue;
            const QString expected = QString::fromUtf8(control.text);
            // TextLabel is tried before the button types. A control of none of the three types
            // passes on its geometry alone.
            if (auto *label = qobject_cast<TextLabel *>(widget))
                QCOMPARE(label->text(), expected);
            else if (auto *button = qobject_cast<QAbstractButton *>(widget))
                QCOMPARE(button->text(), expected);
            else if (auto *popup = qobject_cast<QComboBox *>(widget)) {
                QStringList entries;
                for (int i = 0; i < popup->count(); ++i)
                    entries << popup->itemText(i);
                QCOMPARE(entries.join(u'|'), expected);
            }
        }
        auto *groups = window->findChild<QComboBox *>("PopupMenu32");
        // This group menu holds なし and 25 codes, five letters A to E for each digit 1 to 5. A
        // code's index is (digit-1)*5 + letter position + 1: 2A is 5+0+1 = 6, and 5E is 20+4+1 =
        // 25.
        QCOMPARE(groups->count(), 26);
        QCOMPARE(groups->itemText(0), QStringLiteral("なし"));
        QCOMPARE(groups->itemText(6), QStringLiteral("2A"));
        QCOMPARE(groups->itemText(25), QStringLiteral("5E"));
        QCOMPARE(window->findChild<FilledRect *>("Rectangle1")->fillColor(), QColor("#FFFAD4"));
        QCOMPARE(window->findChild<PictureCanvas *>("Canvas1")->pictureFile(),
                 QStringLiteral("prefart.png"));
        QVERIFY(window->findChild<QPushButton *>("PushButton1")->isDefault());

        // No added control lies on the picture (the original layout's own controls keep their
        // places, the start-up label reaching just into its top edge).
        const QRect art = window->findChild<QWidget *>("Canvas1")->geometry();
        const char *added[] = {"StaticText13", "PopupMenu35",  "StaticText14", "PopupMenu36",
                               "StaticText15", "PopupMenu37",  "CheckBox41",   "CheckBox42",
                               "CheckBox40",   "PopupMenu1",   "StaticText16", "CheckBox43",
                               "TextField43",  "StaticText43", "CheckBox44",   "TextField44",
                               "StaticText44", "CheckBox45",   "TextField45",  "StaticText45",
                               "StaticText17"};
        // Each control in this list must clear the picture, overlap no other control in the list,
        // be at least as wide as its check box's size hint so the caption is not cut, and lie
        // wholly inside the window's own rectangle.
        for (const char *name : added) {
            const QRect place = window->findChild<QWidget *>(name)->geometry();
            QVERIFY2(!place.intersects(art), name);
            // Nor on one another, and each check box's caption is shown whole.
            for (const char *other : added)
                QVERIFY2(qstrcmp(name, other) == 0 ||
                             !place.intersects(window->findChild<QWidget *>(other)->geometry()),
                         other);
            if (auto *box = window->findChild<QCheckBox *>(name))
                QVERIFY2(box->sizeHint().width() <= place.width(), name);
            QVERIFY2(QRect(QPoint(), window->size()).contains(place), name);
        }
        // The outage rows count for the 2011 file only: another area's leave them unchangeable.
        const auto rowsEnabled = [window] {
            // One digit per control, in the listed order, 1 when the control is enabled. So
            // "000000" means every outage-row control is greyed.
            QStringList states;
            for (const char *name : {"StaticText4", "CheckBox10", "PopupMenu11", "PopupMenu22",
                                     "StaticText11", "PopupMenu32"})
                states << QString::number(window->findChild<QWidget *>(name)->isEnabled());
            return states.join(QString());
        };
        // PopupMenu35's index 0 is the 2011 file, which is what a start without an area file
        // shows; index 3 is 東京エリア and index 10 is 沖縄エリア. setCurrentIndex from code is enough to
        // switch the rows, so the window follows index changes and not only user picks.
        QCOMPARE(rowsEnabled(), QStringLiteral("111111"));
        QVERIFY(!window->CheckBox41->isEnabled()); // no market price in the 2011 file's mode
        QVERIFY(!window->CheckBox42->isEnabled()); // nor generation results
        window->PopupMenu35->setCurrentIndex(3);   // 東京エリア
        QCOMPARE(rowsEnabled(), QStringLiteral("000000"));
        QVERIFY(window->CheckBox41->isEnabled());
        QVERIFY(window->CheckBox42->isEnabled());
        window->PopupMenu35->setCurrentIndex(10); // 沖縄エリア: no market, but its results
        QVERIFY(!window->CheckBox41->isEnabled());
        QVERIFY(window->CheckBox42->isEnabled());
        window->PopupMenu35->setCurrentIndex(0);
        QCOMPARE(rowsEnabled(), QStringLiteral("111111"));
    }

    // Each row writes file elements, opens the window, and lists only the controls that should
    // differ from kShownWithoutFile.
    void opensFromSlots_data() {
        QTest::addColumn<QStringList>("file");
        QTest::addColumn<QStringList>("changes"); // from what a start without file shows

        QTest::newRow("no file") << QStringList() << QStringList();
        // growlmode 2 shows the fade-out entry, and windowonoff off shows the entry that hides the
        // monitor at start. place2use stays 1, so CheckBox20 is not among the changes.
        QTest::newRow("every value the window writes")
            << QStringList{"period=60",       "growlon=0",          "growlmode=2",
                           "proxyon=1",       "proxyserver=p.test", "proxyport=8080",
                           "place1name=家族", "place1group=1A",     "place2name=病院",
                           "place2group=3C",  "place3name=勤務先",  "place3group=5E",
                           "place1use=0",     "place2use=1",        "place3use=0",
                           "windowonoff=off", "tepcomode=5min"}
            << QStringList{"PopupMenu1=60分",
                           "PopupMenu2=OFF",
                           "PopupMenu4=自動フェードアウト",
                           "CheckBox1=1",
                           "TextField1=p.test",
                           "TextField2=8080",
                           "PopupMenu11=家族",
                           "PopupMenu12=1A",
                           "PopupMenu21=病院",
                           "PopupMenu22=3C",
                           "PopupMenu31=勤務先",
                           "PopupMenu32=5E",
                           "CheckBox10=0",
                           "CheckBox30=0",
                           "PopupMenu33=起動時、モニタ表示しない",
                           "PopupMenu34=5分毎の速報値を表示"};
        // Only 5, 15 and 60 are offered. A period of 10 matches none of them, so the menu shows
        // its first entry.
        QTest::newRow("period 10 shows the first entry")
            << QStringList{"period=10"} << QStringList{"PopupMenu1=5分"};
        // Words the window does not know leave the menus on their first entry: growlon=yes shows
        // OFF, where the default 1 shows ON. The check boxes stay as laid out: proxyon=yes leaves
        // the proxy unchecked, while place1use=no still shows place 1 checked.
        QTest::newRow("other words keep the layout state")
            << QStringList{"period=quarter", "growlon=yes", "growlmode=3",   "proxyon=yes",
                           "place1use=no",   "place2use=2", "windowonoff=0", "tepcomode=day"}
            << QStringList{"PopupMenu1=5分", "PopupMenu2=OFF"};
        // A name not in the list takes the name shown for the place before it. 別宅 shows place 1's
        // 家族, and "-" for place 3 then shows that same 家族.
        QTest::newRow("name outside the list follows the place before")
            << QStringList{"place1name=家族", "place2name=別宅", "place3name=-"}
            << QStringList{"PopupMenu11=家族", "PopupMenu21=家族", "PopupMenu31=家族"};
        // Place 1 has no place before it, so 自分 shows the first entry 自宅, which is already the
        // default. なし is no place name, so place 3 follows place 2's 病院.
        QTest::newRow("first name outside the list shows the first entry")
            << QStringList{"place1name=自分", "place2name=病院", "place3name=なし"}
            << QStringList{"PopupMenu21=病院", "PopupMenu31=病院"};
        // XA and 9E name no entry of the group menus, so places 1 and 2 keep showing なし.
        QTest::newRow("group numbers outside the list keep なし")
            << QStringList{"place1group=XA", "place2group=9E", "place3group=2F"}
            << QStringList{"PopupMenu32=1E"};
        // With the proxy off, the host and port are still shown, the port as stored with its
        // blank.
        QTest::newRow("proxy off keeps host and port")
            << QStringList{"proxyon=0", "proxyserver=p.test", "proxyport=80 80"}
            << QStringList{"TextField1=p.test", "TextField2=80 80"};
    }
    void opensFromSlots() {
        QFETCH(QStringList, file);
        QFETCH(QStringList, changes);
        Session session(file);
        WindowPreference *window = session.open();
        QVERIFY(window);
        QCOMPARE(shownState(window), overridden(kShownWithoutFile, changes));
        // The proxy's labels and fields follow the check box.
        const bool proxyOn = window->CheckBox1->isChecked();
        for (const char *name : {"StaticText7", "StaticText8", "TextField1", "TextField2"})
            QCOMPARE(window->findChild<QWidget *>(name)->isEnabled(), proxyOn);
    }

    // The file turns the proxy on, so the first click unchecks the box and the second checks it
    // again. Each time, the four controls follow the box and their texts stay as loaded.
    void proxyCheckBoxKeepsTexts() {
        Session session({"proxyon=1", "proxyserver=p.test", "proxyport=3128"});
        WindowPreference *window = session.open();
        const QList<QWidget *> four = {window->StaticText7, window->StaticText8, window->TextField1,
                                       window->TextField2};
        for (bool checked : {false, true}) {
            window->CheckBox1->click();
            QCOMPARE(window->CheckBox1->isChecked(), checked);
            for (QWidget *control : four)
                QCOMPARE(control->isEnabled(), checked);
            QCOMPARE(window->TextField1->text(), QStringLiteral("p.test"));
            QCOMPARE(window->TextField2->text(), QStringLiteral("3128"));
            QCOMPARE(window->StaticText7->text(), QStringLiteral("プロキシサーバー"));
        }
    }

    // 設定 with nothing edited writes kSavedDefaults, so groups shown as なし are saved as なし. The
    // window ends hidden and reported closed.
    void saveWithoutChangesAfterStartWithoutFile() {
        Session session;
        WindowPreference *window = session.open();
        window->PushButton1->click();
        QCOMPARE(session.env.readPrefFile(), kSavedDefaults);
        QVERIFY(!window->isVisible());
        QVERIFY(!session.preferences());
    }

    // Each row gives the file elements, the edits, the slots expected to differ from before the
    // window opened, and the exact file bytes written.
    void save_data() {
        QTest::addColumn<QStringList>("file");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QStringList>("changed"); // changed from the slots before saving
        QTest::addColumn<QString>("saved");       // the file written, lines ended by CR

        // Period 10 shows 5分, so saving writes 5. The groups loaded as "-" are saved as the なし
        // their menus show, which changes slots 1, 11, 13 and 15.
        QTest::newRow("period 10 saves 5")
            << QStringList{"period=10"} << QStringList()
            << QStringList{"1=5", "11=なし", "13=なし", "15=なし"}
            << QStringLiteral("<prefversion>1</prefversion>\r<period>5</period>\r"
                              "<growlon>1</growlon>\r<growlmode>1</growlmode>\r"
                              "<proxyon>0</proxyon>\r<proxyserver></proxyserver>\r"
                              "<proxyport></proxyport>\r<place1name>自宅</place1name>\r"
                              "<place1group>なし</place1group>\r<place2name>自宅</place2name>\r"
                              "<place2group>なし</place2group>\r<place3name>自宅</place3name>\r"
                              "<place3group>なし</place3group>\r<place1use>1</place1use>\r"
                              "<place2use>1</place2use>\r<place3use>1</place3use>\r"
                              "<windowonoff>on</windowonoff>\r<tepcomode>hour</tepcomode>\r");
        // Unchecking the proxy writes 0 but keeps the host and port. The port loses its blank, so
        // "80 80" becomes 8080 in slot 6. The known group codes 1A to 1C stay as loaded.
        QTest::newRow("proxy unchecked keeps host and port")
            << QStringList{"proxyon=1",      "proxyserver=p.test", "proxyport=80 80",
                           "place1group=1A", "place2group=1B",     "place3group=1C"}
            << QStringList{"CheckBox1=0"} << QStringList{"4=0", "6=8080"}
            << QStringLiteral("<prefversion>1</prefversion>\r<period>15</period>\r"
                              "<growlon>1</growlon>\r<growlmode>1</growlmode>\r"
                              "<proxyon>0</proxyon>\r<proxyserver>p.test</proxyserver>\r"
                              "<proxyport>8080</proxyport>\r<place1name>自宅</place1name>\r"
                              "<place1group>1A</place1group>\r<place2name>自宅</place2name>\r"
                              "<place2group>1B</place2group>\r<place3name>自宅</place3name>\r"
                              "<place3group>1C</place3group>\r<place1use>1</place1use>\r"
                              "<place2use>1</place2use>\r<place3use>1</place3use>\r"
                              "<windowonoff>on</windowonoff>\r<tepcomode>hour</tepcomode>\r");
        // 9E is no code of the menu, so place 1's group becomes なし. 別宅 is no name of the list, so
        // place 2's name, slot 12, becomes place 1's 家族.
        QTest::newRow("unknown group and name saved as shown")
            << QStringList{"place1name=家族", "place1group=9E", "place2name=別宅",
                           "place2group=2B",  "place3group=3C", "place1use=0"}
            << QStringList() << QStringList{"11=なし", "12=家族", "15=3C"}
            << QStringLiteral("<prefversion>1</prefversion>\r<period>15</period>\r"
                              "<growlon>1</growlon>\r<growlmode>1</growlmode>\r"
                              "<proxyon>0</proxyon>\r<proxyserver></proxyserver>\r"
                              "<proxyport></proxyport>\r<place1name>家族</place1name>\r"
                              "<place1group>なし</place1group>\r<place2name>家族</place2name>\r"
                              "<place2group>2B</place2group>\r<place3name>自宅</place3name>\r"
                              "<place3group>3C</place3group>\r<place1use>0</place1use>\r"
                              "<place2use>1</place2use>\r<place3use>1</place3use>\r"
                              "<windowonoff>on</windowonoff>\r<tepcomode>hour</tepcomode>\r");
        // Each place keeps its own name, group and use. Unticking places 1 and 3 clears slots 7
        // and 9, while place 2 stays 1.
        QTest::newRow("each place its own")
            << QStringList()
            << QStringList{"CheckBox10=0",       "PopupMenu11=勤務先", "PopupMenu12=2B",
                           "PopupMenu21=別荘",   "PopupMenu22=3E",     "CheckBox30=0",
                           "PopupMenu31=恋人宅", "PopupMenu32=4D"}
            << QStringList{"7=0",     "9=0",   "10=勤務先", "11=2B",
                           "12=別荘", "13=3E", "14=恋人宅", "15=4D"}
            << QStringLiteral("<prefversion>1</prefversion>\r<period>15</period>\r"
                              "<growlon>1</growlon>\r<growlmode>1</growlmode>\r"
                              "<proxyon>0</proxyon>\r<proxyserver></proxyserver>\r"
                              "<proxyport></proxyport>\r<place1name>勤務先</place1name>\r"
                              "<place1group>2B</place1group>\r<place2name>別荘</place2name>\r"
                              "<place2group>3E</place2group>\r<place3name>恋人宅</place3name>\r"
                              "<place3group>4D</place3group>\r<place1use>0</place1use>\r"
                              "<place2use>1</place2use>\r<place3use>0</place3use>\r"
                              "<windowonoff>on</windowonoff>\r<tepcomode>hour</tepcomode>\r");
        // Every slot but the version changes. The typed port "80 80" is saved as 8080, and the
        // fade-out entry as growlmode 2.
        QTest::newRow("every control")
            << QStringList() << kEditEverything
            << QStringList{"1=60",  "2=0",       "3=2",   "4=1",     "5=proxy.example", "6=8080",
                           "7=0",   "8=0",       "9=0",   "10=家族", "11=1A",           "12=病院",
                           "13=3C", "14=愛人宅", "15=5E", "16=off",  "17=5min"}
            << QStringLiteral("<prefversion>1</prefversion>\r<period>60</period>\r"
                              "<growlon>0</growlon>\r<growlmode>2</growlmode>\r"
                              "<proxyon>1</proxyon>\r<proxyserver>proxy.example</proxyserver>\r"
                              "<proxyport>8080</proxyport>\r<place1name>家族</place1name>\r"
                              "<place1group>1A</place1group>\r<place2name>病院</place2name>\r"
                              "<place2group>3C</place2group>\r<place3name>愛人宅</place3name>\r"
                              "<place3group>5E</place3group>\r<place1use>0</place1use>\r"
                              "<place2use>0</place2use>\r<place3use>0</place3use>\r"
                              "<windowonoff>off</windowonoff>\r<tepcomode>5min</tepcomode>\r");
    }
    void save() {
        QFETCH(QStringList, file);
        QFETCH(QStringList, edits);
        QFETCH(QStringList, changed);
        QFETCH(QString, saved);
        Session session(file);
        // before is taken ahead of opening, so the expected slots are the file's values with only
        // the listed changes.
        const QStringList before = slotsOf(session.window1->PrefSet);
        WindowPreference *window = session.open();
        edit(window, edits);
        window->PushButton1->click();
        QCOMPARE(slotsOf(session.window1->PrefSet), overridden(before, changed));
        QCOMPARE(session.env.readPrefFile(), saved.toUtf8());
        // Timer1 is rearmed with the saved period in milliseconds: 60 minutes gives 60*60*1000 =
        // 3600000.
        QCOMPARE(session.window1->Timer1->interval(),
                 int(session.window1->PrefSet[1].toInt() * 60 * 1000));
        QVERIFY(session.window1->Timer1->isActive());
        QVERIFY(!session.preferences());
    }

    void keys() {
        Session session;
        WindowPreference *window = session.open();
        edit(window, {"PopupMenu1=5分"});
        // Escape closes nothing; Return anywhere presses "設定".
        QTest::keyClick(window->TextField1, Qt::Key_Escape);
        QTest::keyClick(window->PushButton2, Qt::Key_Escape);
        QCOMPARE(session.preferences(), window);
        QVERIFY(window->isVisible());
        // Nothing has been saved yet, so the preference file reads as empty.
        QVERIFY(session.env.readPrefFile().isEmpty());
        // Even with Cancel focused, Return acts as 設定: the window hides, slot 1 takes the 5 picked
        // above, and the file is written.
        window->PushButton2->setFocus();
        QTest::keyClick(window->PushButton2, Qt::Key_Return);
        QVERIFY(!window->isVisible());
        QCOMPARE(session.window1->PrefSet[1], QStringLiteral("5"));
        QVERIFY(!session.env.readPrefFile().isEmpty());
    }

    void cancelChangesNothing_data() {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Cancel") << false;
        QTest::newRow("close box") << true;
    }
    // The session points at a demand server, so any refresh that closing the window set off would
    // show in the download count.
    void cancelChangesNothing() {
        QFETCH(bool, closeBox);
        DemandServer demand;
        Session session({"period=60", "proxyserver=p.test", "place2name=病院", "place3group=4D"},
                        demand.server.baseUrl());
        // The slots and file bytes are taken before opening. They must still match after every
        // control has been changed and the window dismissed.
        const QStringList slotsBefore = slotsOf(session.window1->PrefSet);
        const QByteArray fileBefore = session.env.readPrefFile();
        WindowPreference *window = session.open();
        const QStringList shownBefore = shownState(window);
        edit(window, kEditEverything);
        if (closeBox)
            window->close();
        else
            window->PushButton2->click();
        QVERIFY(!window->isVisible());
        QCOMPARE(slotsOf(session.window1->PrefSet), slotsBefore);
        QCOMPARE(session.env.readPrefFile(), fileBefore);
        // Period 60 from the file keeps Timer1 at 60*60*1000 = 3600000 ms, and still running.
        QCOMPARE(session.window1->Timer1->interval(), 60 * 60 * 1000);
        QVERIFY(session.window1->Timer1->isActive());
        // Queued events run before counting, so a refresh posted for later would also be caught.
        QCoreApplication::processEvents();
        QCOMPARE(demand.downloads(), 0);
        // Gone with the window; the next opening shows the slots again.
        Session::settle();
        QVERIFY(session.window1->findChildren<WindowPreference *>().isEmpty());
        // The new window is built from the unchanged slots, so it shows exactly what the first one
        // showed before the edits.
        QCOMPARE(shownState(session.open()), shownBefore);
    }

    void periodChangeRefreshesOnceAndRearms() {
        DemandServer demand;
        Session session({}, demand.server.baseUrl());
        WindowPreference *window = session.open();
        edit(window, {"PopupMenu1=5分"});
        window->PushButton1->click();
        // The download is counted straight after the click with no event processing, so the
        // refresh runs within the click's handling and has finished when the click returns.
        QCOMPARE(demand.downloads(), 1);
        QCOMPARE(session.window1->PrefSet[1], QStringLiteral("5"));
        QCOMPARE(session.window1->Timer1->interval(), 5 * 60 * 1000);
        QVERIFY(session.window1->Timer1->isActive());
        QVERIFY(!session.window1->isRefreshing());
        // Nothing else is queued behind it.
        QCoreApplication::processEvents();
        QCOMPARE(demand.downloads(), 1);
    }

    void pressesWhileTheRefreshWaits_data() {
        QTest::addColumn<QString>("press");
        QTest::newRow("設定 again") << "設定";
        QTest::newRow("Return") << "Return";
        QTest::newRow("Cancel") << "Cancel";
        QTest::newRow("close box") << "close";
        QTest::newRow("shown again") << "show";
    }
    // While the refresh started by 設定 waits on the server, the handler presses something once.
    // Whatever the press, the first 設定's edits stand, only one download happens, and no window is
    // left open or alive.
    void pressesWhileTheRefreshWaits() {
        QFETCH(QString, press);
        DemandServer demand;
        Session session({}, demand.server.baseUrl());
        WindowPreference *window = session.open();
        edit(window, {"PopupMenu1=5分", "PopupMenu32=2C"});
        bool pressed = false;
        // The connection's context is window1, so the connection goes when the controller does.
        // pressed keeps the handler from acting on more than one request for the path.
        connect(&demand.server, &test::LocalServer::requestReceived, session.window1.get(),
                [&](const test::LocalServer::Request &request) {
                    if (pressed || request.path != demand.path)
                        return;
                    pressed = true;
                    // isRefreshing is true here, which places the press in the middle of the
                    // refresh.
                    QVERIFY(session.window1->isRefreshing());
                    if (press == u"設定")
                        window->PushButton1->click();
                    else if (press == u"Return")
                        QTest::keyClick(window->TextField1, Qt::Key_Return);
                    else if (press == u"Cancel")
                        window->PushButton2->click();
                    else if (press == u"close")
                        window->close();
                    else
                        session.window1->showPreferences();
                });
        // This 設定 starts the refresh, and the handler's press happens inside it.
        window->PushButton1->click();
        QVERIFY(pressed);
        QCOMPARE(demand.downloads(), 1);
        // The group picked before the first 設定 is saved whatever the nested press was, Cancel and
        // the close box included.
        QCOMPARE(session.window1->PrefSet[15], QStringLiteral("2C"));
        QVERIFY(session.env.readPrefFile().contains("<place3group>2C</place3group>"));
        QCOMPARE(session.window1->Timer1->interval(), 5 * 60 * 1000);
        QVERIFY(session.window1->Timer1->isActive());
        QVERIFY(!session.preferences());
        // After deferred deletes no preferences window remains, including any that showPreferences
        // opened during the refresh.
        Session::settle();
        QVERIFY(session.window1->findChildren<WindowPreference *>().isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(demand.downloads(), 1);
    }

    // The rows differ in whether the own settings file exists, what its area line holds, and
    // whether 設定 or Cancel closes the window. The unknown key x counts as the 2011 mode.
    void areaPopup_data() {
        QTest::addColumn<QByteArray>("areaFile"); // empty: no file
        QTest::addColumn<QString>("area");        // what the file means
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("save"); // else Cancel
        const QString legacy = QStringLiteral("東京電力（2011年形式）");
        QTest::newRow("no file, saved") << QByteArray() << "tokyo2011" << legacy << true;
        QTest::newRow("no file, cancelled") << QByteArray() << "tokyo2011" << legacy << false;
        QTest::newRow("unknown key")
            << QByteArray("<area>x</area>\r") << "tokyo2011" << legacy << true;
        QTest::newRow("Kansai, saved") << QByteArray("<area>kansai</area>\r") << "kansai"
                                       << "関西エリア" << true;
        QTest::newRow("Kansai, cancelled") << QByteArray("<area>kansai</area>\r") << "kansai"
                                           << "関西エリア" << false;
    }
    void areaPopup() {
        QFETCH(QByteArray, areaFile);
        QFETCH(QString, area);
        QFETCH(QString, shown);
        QFETCH(bool, save);
        test::TestEnvironment env;
        test::LocalServer server;
        env.services.endpoints.areaBase = server.baseUrl();
        // The test clock is fixed in Japan's zone, so the day in the fetched file name and in the
        // alert state line does not depend on the machine's zone.
        env.clock.at = QDateTime(QDate(2026, 2, 5), QTime(14, 3), QTimeZone("Asia/Tokyo"));
        // The area is kept in a file of its own, in the preference folder beside the preference
        // file.
        const QString areaPath = QDir(env.prefDir.path()).filePath(kAreaFileName);
        if (!areaFile.isEmpty()) {
            QFile file(areaPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(areaFile);
        }
        // The controller is built with empty preference text, so only the area file decides what
        // the area menu shows.
        Window1 window1(env.services, QString());
        fillSlots(window1.PrefSet, QString());
        window1.showPreferences();
        auto *window = window1.findChild<WindowPreference *>();
        QVERIFY(window);
        QCOMPARE(window->PopupMenu35->currentText(), shown);

        edit(window, {"PopupMenu35=北海道エリア"});
        if (save)
            window->PushButton1->click();
        else
            window->PushButton2->click();
        // The refresh that follows keeps the day's alert state beside them.
        QFile file(areaPath);
        // Saving writes the new area key, the default alert level 2 and the refresh's alert state
        // line. Cancel leaves the bytes as they were, and a missing file stays missing and reads
        // as empty.
        QCOMPARE(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(),
                 save ? QByteArray("<area>hokkaido</area>\r<alertlevel>2</alertlevel>\r"
                                   "<alertstate>2026-02-05 0 0 0 2 hokkaido</alertstate>\r")
                      : areaFile);
        // Window1's area changes only when the window is saved.
        QCOMPARE(window1.area().key, save ? QStringLiteral("hokkaido") : area);
        // "設定" refreshes at once from the new area's file of Japan's day; the preference file
        // keeps its 18 lines.
        QStringList fetched;
        for (const auto &request : server.requests()) {
            if (request.method == "GET")
                fetched << request.path;
        }
        // The save refreshes at once with one GET of the new area's file for the clock's day,
        // numbered 01 for the Hokkaido area. Cancel fetches nothing.
        QCOMPARE(fetched, save ? QStringList{"/area/data/juyo_01_20260205.csv"} : QStringList());
        // A saved preference file has 18 CR-ended lines, one per slot. After Cancel the read holds
        // none.
        QCOMPARE(env.readPrefFile().count('\r'), save ? 18 : 0);
        // The title carries the area's name in full-width brackets, except in the 2011 mode, where
        // it stays plain.
        QCOMPARE(window1.windowTitle(), save ? QStringLiteral("Kapparo for Mac（北海道エリア）")
                                        : area == u"tokyo2011"
                                            ? QStringLiteral("Kapparo for Mac")
                                            : QStringLiteral("Kapparo for Mac（") + shown + u'）');
    }

    // entryBefore places an older autostart entry, and ownBefore seeds the own settings file. The
    // box opens checked exactly when the entry exists, so in the rows where the entry was removed
    // elsewhere it opens unchecked despite an "on" line.
    void loginStart_data() {
        QTest::addColumn<bool>("entryBefore");     // the autostart entry exists when it opens
        QTest::addColumn<QByteArray>("ownBefore"); // Kapparo's own settings file
        QTest::addColumn<bool>("check");           // the box as the user leaves it
        QTest::addColumn<bool>("save");            // else Cancel
        QTest::addColumn<bool>("entryAfter");
        QTest::addColumn<QByteArray>("ownAfter"); // its line after; empty: as before
        const QByteArray on = "<autostart>on</autostart>\r";
        const QByteArray off = "<autostart>off</autostart>\r";
        // A changed choice writes one autostart line. Leaving the box off with no earlier line
        // writes no autostart line, and Cancel changes nothing.
        QTest::newRow("switched on") << false << QByteArray() << true << true << true << on;
        QTest::newRow("switched off") << true << on << false << true << false << off;
        QTest::newRow("left off writes nothing")
            << false << QByteArray() << false << true << false << QByteArray();
        QTest::newRow("cancelled")
            << false << QByteArray() << true << false << false << QByteArray();
        // Removed by other means: the box shows the truth, and saving it on writes it again.
        QTest::newRow("entry removed elsewhere") << false << on << true << true << true << on;
        QTest::newRow("entry removed elsewhere, left off")
            << false << on << false << true << false << off;
    }
    void loginStart() {
        QFETCH(bool, entryBefore);
        QFETCH(QByteArray, ownBefore);
        QFETCH(bool, check);
        QFETCH(bool, save);
        QFETCH(bool, entryAfter);
        QFETCH(QByteArray, ownAfter);
        test::TestEnvironment env;
        // The entry file sits in the services' autostart folder, and the own settings are the area
        // file.
        const QString entry = QDir(env.services.autostartFolder).filePath("kapparo.desktop");
        const QString own = QDir(env.prefDir.path()).filePath(kAreaFileName);
        const QByteArray old = "[Desktop Entry]\nExec=/opt/old/kapparo\n";
        if (entryBefore) {
            QVERIFY(QDir().mkpath(env.services.autostartFolder));
            QFile file(entry);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        if (!ownBefore.isEmpty()) {
            QFile file(own);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(ownBefore);
        }
        Window1 window1(env.services, QString());
        fillSlots(window1.PrefSet, QString());
        window1.showPreferences();
        auto *window = window1.findChild<WindowPreference *>();
        QVERIFY(window);
        // The box shows only whether the entry file exists when the window opens.
        QCOMPARE(window->CheckBox40->isChecked(), entryBefore);
        window->CheckBox40->setChecked(check);
        (save ? window->PushButton1 : window->PushButton2)->click();

        QFile file(entry);
        QCOMPARE(file.exists(), entryAfter);
        // A saved entry starts with the standard header and launches this executable, its path
        // quoted, with --autostart.
        if (entryAfter && save) {
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray text = file.readAll();
            QVERIFY(text.startsWith("[Desktop Entry]\nType=Application\nName=Kapparo\n"));
            QVERIFY(text.contains("\nExec=\"" + QCoreApplication::applicationFilePath().toUtf8() +
                                  "\" --autostart\n"));
            QVERIFY(text.contains("\nX-GNOME-Autostart-enabled=true\n"));
        }
        // The choice is kept in Kapparo's own settings (beside the area, which 設定 saves too).
        QFile ownFile(own);
        const QByteArray ownText = ownFile.open(QIODevice::ReadOnly) ? ownFile.readAll() : "";
        // When no line is expected, an autostart line is present after the save exactly when it
        // was present before. Otherwise exactly one line is left, so the saved choice is not added
        // beside an old one.
        if (ownAfter.isEmpty())
            QCOMPARE(ownText.contains("<autostart>"), ownBefore.contains("<autostart>"));
        else
            QCOMPARE(ownText.count("<autostart>"), 1);
        // A missing own file reads as empty. The expected text is the row's new line, or the old
        // content when no line was to be written.
        const QByteArray ownExpected = ownAfter.isEmpty() ? ownBefore : ownAfter;
        if (ownExpected.isEmpty())
            QVERIFY(!ownText.contains("<autostart>"));
        else
            QVERIFY(ownText.contains(ownExpected));
        // Without the entry, a second opening shows the box off whatever was saved.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window1.showPreferences();
        window = window1.findChild<WindowPreference *>();
        QVERIFY(window && !window->isClosed());
        QCOMPARE(window->CheckBox40->isChecked(), entryAfter);
    }

    // 「需給警告」: its four levels, 厳しい以上 until chosen otherwise, kept beside the area and
    // never in the preference file.
    void alertPopup() {
        test::TestEnvironment env;
        {
            // The controller lives only inside this block, so it is destroyed before the file is
            // read and before a second controller starts.
            Window1 window1(env.services, QString());
            fillSlots(window1.PrefSet, QString());
            window1.showPreferences();
            auto *window = window1.findChild<WindowPreference *>();
            QVERIFY(window);
            QStringList items;
            for (int i = 0; i < window->PopupMenu36->count(); ++i)
                items << window->PopupMenu36->itemText(i);
            QCOMPARE(items, (QStringList{"通知しない", "やや厳しい以上", "厳しい以上",
                                         "非常に厳しい以上"}));
            // 厳しい以上, index 2, is the choice until another one is saved.
            QCOMPARE(window->PopupMenu36->currentText(), QStringLiteral("厳しい以上"));
            QCOMPARE(window->StaticText14->text(), QStringLiteral("需給警告："));
            edit(window, {"PopupMenu36=非常に厳しい以上"});
            window->PushButton1->click();
        }
        QFile file(QDir(env.prefDir.path()).filePath(kAreaFileName));
        // The level is saved as the chosen entry's index, 3 for 非常に厳しい以上, and the alert state line
        // ends with that same level and the area key.
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The test clock reads 2013/12/12 23:22 on Japan's clock, whatever the machine's zone.
        QCOMPARE(file.readAll(),
                 QByteArray("<area>tokyo2011</area>\r<alertlevel>3</alertlevel>\r"
                            "<alertstate>2013-12-12 0 0 0 3 tokyo2011</alertstate>\r"));
        QVERIFY(!env.readPrefFile().contains("alert"));

        // A second controller reads the saved level back from the own settings file.
        Window1 again(env.services, QString());
        fillSlots(again.PrefSet, QString());
        again.showPreferences();
        auto *window = again.findChild<WindowPreference *>();
        QVERIFY(window);
        QCOMPARE(window->PopupMenu36->currentText(), QStringLiteral("非常に厳しい以上"));
        edit(window, {"PopupMenu36=通知しない"});
        window->PushButton2->click(); // Cancel keeps the saved level
        QCOMPARE(again.alertThreshold(), AlertThreshold::VeryTight);
    }

    // 「履歴の保存期間」 and 「明日の市場価格を通知」: 無期限 and off until chosen, kept beside the
    // area (a choice left as it was writes nothing), never in the preference file.
    void historyAndPriceChoices() {
        test::TestEnvironment env;
        // An area other than the 2011 mode is saved first, since that mode disables CheckBox41 and
        // CheckBox42.
        QVERIFY(saveAreaKey(env.prefDir.path(), QStringLiteral("tokyo")));
        QFile file(QDir(env.prefDir.path()).filePath(kAreaFileName));
        // Closes and reopens the file on each call, so every read sees what the last save wrote.
        const auto ownText = [&file] {
            file.close();
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        {
            Window1 window1(env.services, QString());
            fillSlots(window1.PrefSet, QString());
            window1.showPreferences();
            auto *window = window1.findChild<WindowPreference *>();
            QVERIFY(window);
            QCOMPARE(window->PopupMenu37->currentText(), QStringLiteral("無期限"));
            QVERIFY(!window->CheckBox41->isChecked());
            QVERIFY(!window->CheckBox42->isChecked());
            window->PushButton1->click();
        }
        QVERIFY(!ownText().contains("historykeep"));
        QVERIFY(!ownText().contains("pricenotice"));
        QVERIFY(!ownText().contains("curtailnotice"));
        {
            Window1 window1(env.services, QString());
            fillSlots(window1.PrefSet, QString());
            window1.showPreferences();
            auto *window = window1.findChild<WindowPreference *>();
            // Picking 3年 and ticking both boxes writes 3y and 1 for each notice.
            edit(window, {"PopupMenu37=3年"});
            window->CheckBox41->setChecked(true);
            window->CheckBox42->setChecked(true);
            window->PushButton1->click();
        }
        QVERIFY(ownText().contains("<historykeep>3y</historykeep>\r"));
        QVERIFY(ownText().contains("<pricenotice>1</pricenotice>\r"));
        QVERIFY(ownText().contains("<curtailnotice>1</curtailnotice>\r"));
        QVERIFY(!env.readPrefFile().contains("historykeep"));
        QVERIFY(!env.readPrefFile().contains("pricenotice"));

        // A later controller reads those choices back and shows them.
        Window1 again(env.services, QString());
        fillSlots(again.PrefSet, QString());
        again.showPreferences();
        auto *window = again.findChild<WindowPreference *>();
        QCOMPARE(window->PopupMenu37->currentText(), QStringLiteral("3年"));
        QVERIFY(window->CheckBox41->isChecked());
        QVERIFY(window->CheckBox42->isChecked());
        edit(window, {"PopupMenu37=1年"});
        window->CheckBox41->setChecked(false);
        window->PushButton2->click(); // Cancel keeps both
        QCOMPARE(again.historyRetention(), QStringLiteral("3y"));
        QVERIFY(again.announcesPrices());
        // Cancel only hides the window. Deleting it lets showPreferences build a new one, which
        // findChild then returns.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        again.showPreferences();
        window = again.findChild<WindowPreference *>();
        edit(window, {"PopupMenu37=1年"});
        window->CheckBox41->setChecked(false);
        window->CheckBox42->setChecked(false);
        window->PushButton1->click();
        QCOMPARE(again.historyRetention(), QStringLiteral("1y"));
        QVERIFY(!again.announcesPrices());
        QVERIFY(!again.announcesCurtailment());
        // Once written, a choice turned off is kept as 0 rather than removed, and 1年 is saved as
        // 1y.
        QVERIFY(
            ownText().contains("<historykeep>1y</historykeep>\r<pricenotice>0</pricenotice>\r"));
        QVERIFY(ownText().contains("<curtailnotice>0</curtailnotice>\r"));
    }

    // The threshold notices: off until ticked, kept beside the area as the figure typed ("" when
    // off), Cancel leaving them as they were; a figure that makes no sense is refused with the
    // line's name and nothing saved; greyed in the 2011 file's mode.
    void thresholdLines() {
        test::TestEnvironment env;
        // An area with threshold notices is set first, so the lines start out enabled by their
        // boxes alone.
        QVERIFY(saveAreaKey(env.prefDir.path(), QStringLiteral("tokyo")));
        QFile file(QDir(env.prefDir.path()).filePath(kAreaFileName));
        // The lines of the notices in the own settings (the refresh keeps others beside them).
        const auto ownText = [&file] {
            file.close();
            QByteArray notices;
            // Only lines starting with "<notice" are kept, each with its CR restored.
            for (const QByteArray &line :
                 (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray()).split('\r')) {
                if (line.startsWith("<notice"))
                    notices += line + '\r';
            }
            return notices;
        };
        Window1 window1(env.services, QString());
        fillSlots(window1.PrefSet, QString());
        // Flushes deferred deletes, so the window closed before is gone and findChild returns the
        // one just shown.
        const auto open = [&window1] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            window1.showPreferences();
            return window1.findChild<WindowPreference *>();
        };
        // Joins each box and field as shown, appending "(off)" to a disabled one. For example, "0
        // (off)" is an unticked box beside an empty, greyed field.
        const auto lines = [](WindowPreference *window) {
            QStringList state;
            for (const char *name : {"CheckBox43", "TextField43", "CheckBox44", "TextField44",
                                     "CheckBox45", "TextField45"})
                state << shown(window->findChild<QWidget *>(name)) +
                             (window->findChild<QWidget *>(name)->isEnabled() ? "" : "(off)");
            return state.join(u' ');
        };
        WindowPreference *window = open();
        // A field is enabled only while its box is ticked.
        QCOMPARE(lines(window), QStringLiteral("0 (off) 0 (off) 0 (off)"));
        window->PushButton1->click();
        QCOMPARE(ownText(), QByteArray()); // nothing written for none

        window = open();
        // 35.50 is saved as 35.5, its trailing zero dropped.
        edit(window, {"CheckBox43=1", "TextField43=10", "CheckBox44=1", "TextField44=35.50",
                      "CheckBox45=1", "TextField45=300"});
        window->PushButton1->click();
        QCOMPARE(ownText(), QByteArray("<noticebelow>10</noticebelow>\r"
                                       "<noticeabove>35.5</noticeabove>\r"
                                       "<noticeco2>300</noticeco2>\r"));

        window = open();
        QCOMPARE(lines(window), QStringLiteral("1 10 1 35.5 1 300"));
        // Unticking greys the field but keeps its figure on screen, shown as 10(off).
        edit(window, {"CheckBox43=0", "TextField44=40"});
        QCOMPARE(lines(window), QStringLiteral("0 10(off) 1 40 1 300"));
        window->PushButton2->click(); // Cancel
        // Cancel closes the window, and the saved figures stay in the file.
        QCOMPARE(window1.findChild<WindowPreference *>()->isClosed(), true);
        QVERIFY(ownText().contains("<noticebelow>10</noticebelow>\r"));
        QVERIFY(ownText().contains("<noticeabove>35.5</noticeabove>\r"));

        // Cleared: the line is off, its figure gone.
        window = open();
        // An unticked line is written as an empty element, while the line left ticked keeps its
        // figure.
        edit(window, {"CheckBox43=0", "CheckBox45=0"});
        window->PushButton1->click();
        QCOMPARE(ownText(), QByteArray("<noticebelow></noticebelow>\r"
                                       "<noticeabove>35.5</noticeabove>\r"
                                       "<noticeco2></noticeco2>\r"));

        // Refused, with nothing of the window saved.
        const QByteArray before = ownText();
        // Each refusal opens a fresh window and adds a 3年 pick to its changes. It expects exactly
        // one message, the window still open, and the notice lines unchanged, and then Cancel
        // closes the window.
        const struct {
            QStringList changes;
            QString message;
        } refusals[] = {
            {{"CheckBox43=1", "TextField43=ten"},
             QStringLiteral("通知する単価（以下）を数値で入力して下さい。")},
            {{"TextField44=1001"},
             QStringLiteral("通知する単価（以上）は−100〜1,000円/kWhで入力して下さい。")},
            {{"CheckBox45=1", "TextField45=-1"},
             QStringLiteral("通知するCO2は0〜2,000g/kWhで入力して下さい。")},
        };
        // TextField44's row changes only the field: its box is still ticked from the saved 35.5,
        // and 1001 lies above the 1,000 the message allows.
        for (const auto &refusal : refusals) {
            env.messages.shown.clear();
            window = open();
            edit(window, QStringList{"PopupMenu37=3年"} + refusal.changes);
            window->PushButton1->click();
            QCOMPARE(env.messages.shown, QStringList{refusal.message});
            QVERIFY(!window->isClosed());
            QCOMPARE(ownText(), before);
            window->PushButton2->click();
        }

        // The 2011 file's mode: greyed, and kept as they were.
        window = open();
        // Switching back to the 2011 mode greys every box and field but keeps their figures, and
        // 設定 leaves the saved figure in place.
        edit(window, {"PopupMenu35=東京電力（2011年形式）"});
        QCOMPARE(lines(window), QStringLiteral("0(off) (off) 1(off) 35.5(off) 0(off) (off)"));
        QVERIFY(!window->findChild<QWidget *>("StaticText16")->isEnabled());
        window->PushButton1->click();
        QVERIFY(ownText().contains("<noticeabove>35.5</noticeabove>\r"));
    }

    void oneInstance() {
        Session session;
        WindowPreference *window = session.open();
        // 60分 differs from the slots, so a window refilled from them would show 15分 again.
        edit(window, {"PopupMenu1=60分"});
        // Shown again while open: the same window, not refilled.
        QCOMPARE(session.open(), window);
        QCOMPARE(session.window1->findChildren<WindowPreference *>().size(), 1);
        QCOMPARE(window->PopupMenu1->currentText(), QStringLiteral("60分"));
    }
};

// Widgets need a full application object, which QTEST_MAIN creates.
QTEST_MAIN(TestPrefsWindow)
#include "tst_prefs_window.moc"
