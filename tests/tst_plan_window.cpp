/*
 * Tests the price-plan window opened from the main window: which menus offer it, how a kept plan
 * fills its fields, how it saves, what it refuses and how it reads typed figures. Session writes
 * the area line and any own settings into one file, then builds the main window over the test
 * environment. edit drives the window's controls as a user would, and shown reads them back as
 * "name=value" strings for comparison. A window closed with OK or Cancel remains a child until its
 * deferred deletion, so settle must run before the next open.
 */
#include "core/Areas.h"
#include "menubar/StatusMenu.h"
#include "prefs/PlanForm.h"
#include "tests/support/TestSeams.h"
#include "ui/MenuBar1.h"
#include "ui/Widgets.h"
#include "ui/Window1.h"
#include "ui/WindowPlan.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <memory>

using namespace kapparo;

namespace {

// A main window of an area whose own settings file holds `own` after the area's line.
struct Session {
    // The file is written and closed before the window is built, so the window starts from these
    // lines; for example Session("tokyo", "<plan>flat</plan>\r") leaves
    // "<area>tokyo</area>\r<plan>flat</plan>\r". The empty preference text means no preference
    // slots are given.
    explicit Session(const QString &area, const QByteArray &own = {}) {
        QFile file(path());
        if (file.open(QIODevice::WriteOnly))
            file.write("<area>" + area.toUtf8() + "</area>\r" + own);
        file.close();
        window1 = std::make_unique<Window1>(env.services, QString());
    }
    // The area and the own settings share this one file, which is why saved text is compared with
    // the area line in front.
    QString path() const { return QDir(env.prefDir.path()).filePath(kAreaFileName); }
    // An unopenable file reads as empty, so a comparison fails instead of the test stopping.
    QByteArray ownText() const {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    MenuBar1 *bar() const { return qobject_cast<MenuBar1 *>(window1->menuBar()); }
    // Closed windows can still be children until their deferred deletion, so only one that is not
    // closed counts; nullptr when none is open.
    WindowPlan *plan() const {
        for (auto *window : window1->findChildren<WindowPlan *>()) {
            if (!window->isClosed())
                return window;
        }
        return nullptr;
    }
    // Triggering the menu action again returns the same open window rather than a second one, as
    // opensFromTheMenus checks.
    WindowPlan *open() {
        bar()->PLAN->trigger();
        return plan();
    }
    // Delivers pending deferred deletions for every object, so windows closed by OK or Cancel are
    // really gone before the next open or child count.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    test::TestEnvironment env;
    std::unique_ptr<Window1> window1;
};

// Types into a window's fields as the user would: "KindMarket" picks a kind, "BandUse1=1" ticks
// a band, "BandStart1=1:00" picks a step, "FieldLoss=6.9" retypes a field.
void edit(WindowPlan *window, const QStringList &changes) {
    // section(u'=', 1) keeps everything after the first '=', so "BandStart1=1:00" gives "1:00"; a
    // change without '=', such as "KindMarket", gives an empty value.
    for (const QString &change : changes) {
        const QString name = change.section(u'=', 0, 0);
        const QString value = change.section(u'=', 1);
        QWidget *control = window->findChild<QWidget *>(name);
        // QVERIFY2 returns only from edit, but the failure is still recorded against the running
        // test.
        QVERIFY2(control, qPrintable(name));
        // A radio button is clicked whatever the value, which picks that kind.
        if (auto *radio = qobject_cast<QRadioButton *>(control)) {
            radio->click();
        } else if (auto *box = qobject_cast<QCheckBox *>(control)) {
            // Clicked only when the state differs, so the value "1" means ticked and any other
            // value means unticked, whatever the starting state.
            if (box->isChecked() != (value == u"1"))
                box->click();
        } else if (auto *popup = qobject_cast<QComboBox *>(control)) {
            // Chooses the step by its exact displayed text; a step not in the list fails the test.
            const int index = popup->findText(value);
            QVERIFY2(index >= 0, qPrintable(change));
            popup->setCurrentIndex(index);
        } else if (auto *field = qobject_cast<QLineEdit *>(control)) {
            // Select, delete and type go through key events as a user's typing would; "FieldFlat="
            // leaves the field empty. Controls of other types are skipped.
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::keyClicks(field, value);
        }
    }
}

// The fields as "name=value": the kind chosen, every market field, each band in use, the flat
// price.
QStringList shown(WindowPlan *window) {
    // The order is fixed: the checked kind's object name, then the six fields, then the bands in
    // use, so expected lists must follow it.
    QStringList state;
    for (QRadioButton *kind : window->Kind) {
        if (kind->isChecked())
            state << kind->objectName();
    }
    for (const char *name :
         {"FieldLoss", "FieldAdder", "FieldTax", "FieldOther", "FieldSurcharge", "FieldFlat"})
        state << QLatin1String(name) + u'=' + window->findChild<QLineEdit *>(name)->text();
    // Only ticked bands appear, in index order, as "band=start-end=price".
    for (std::size_t i = 0; i < window->BandUse.size(); ++i) {
        if (window->BandUse[i]->isChecked())
            state << QStringLiteral("band=%1-%2=%3")
                         .arg(window->BandStart[i]->currentText(),
                              window->BandEnd[i]->currentText(), window->BandPrice[i]->text());
    }
    return state;
}

} // namespace

class TestPlanWindow : public QObject {
    Q_OBJECT
private slots:
    // From the menu bar and the tray, one window at a time; in the 2011 file's mode neither
    // offers it.
    void opensFromTheMenus() {
        Session session(QStringLiteral("tokyo"));
        QAction *item = session.bar()->PLAN;
        QCOMPARE(item->text(), QStringLiteral("料金プラン…"));
        QVERIFY(item->isEnabled());
        WindowPlan *window = session.open();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("料金プラン"));
        // Opening a second time returns the same window, and only one plan window exists as a
        // child.
        QCOMPARE(session.open(), window);
        QCOMPARE(session.window1->findChildren<WindowPlan *>().size(), 1);
        // After Cancel and settle no plan window remains, and the menu tag alone opens a new one.
        window->CancelButton->click();
        Session::settle();
        QVERIFY(!session.plan());
        session.window1->dispatchMenuTag(kTagPlan);
        QVERIFY(session.plan());

        // The tray's menu lists it after 環境設定 where it is offered.
        const QList<StatusMenuEntry> entries =
            statusMenuEntries({QString(), QString(), {}, true, true});
        // indexOf gives -1 if the 環境設定 entry is absent, so value(0) would then be compared and the
        // test would fail.
        const qsizetype preferences = entries.indexOf(StatusMenuEntry{false, "環境設定", 3});
        QCOMPARE(entries.value(preferences + 1),
                 (StatusMenuEntry{false, QStringLiteral("料金プラン…"), 6}));
        // With the last flag false, exactly one entry, the plan item, is missing.
        QCOMPARE(statusMenuEntries({QString(), QString(), {}, true, false}).size(),
                 entries.size() - 1);
    }

    void legacyModeOffersNothing() {
        // In the tokyo2011 area neither showPlan nor the menu tag opens a window, and the action's
        // enabled state follows each setArea at once.
        Session session(QStringLiteral("tokyo2011"));
        QVERIFY(!session.bar()->PLAN->isEnabled());
        session.window1->showPlan();
        session.window1->dispatchMenuTag(kTagPlan);
        QVERIFY(!session.plan());
        // Another area offers it at once, and the 2011 mode takes it back.
        session.window1->setArea(QStringLiteral("kansai"));
        QVERIFY(session.bar()->PLAN->isEnabled());
        session.window1->setArea(QStringLiteral("tokyo2011"));
        QVERIFY(!session.bar()->PLAN->isEnabled());
    }

    void opensWithTheKeptPlan_data() {
        QTest::addColumn<QByteArray>("own");
        QTest::addColumn<QStringList>("expected");
        // With no plan kept, the fields show these defaults: tax 10, surcharge 4.18, the rest 0
        // and the flat price empty.
        const QStringList defaults{"FieldLoss=0",  "FieldAdder=0",        "FieldTax=10",
                                   "FieldOther=0", "FieldSurcharge=4.18", "FieldFlat="};
        QTest::newRow("none") << QByteArray() << QStringList{"KindNone"} + defaults;
        QTest::newRow("market")
            << QByteArray(
                   "<plan>market</plan>\r<planloss>6.9</planloss>\r<planadder>0.5</planadder>"
                   "\r<plantax>8</plantax>\r<planother>15.28</planother>\r"
                   "<plansurcharge>3.98</plansurcharge>\r")
            << QStringList{"KindMarket", "FieldLoss=6.9",    "FieldAdder=0.5",
                           "FieldTax=8", "FieldOther=15.28", "FieldSurcharge=3.98",
                           "FieldFlat="};
        // A time-of-use plan still shows the market fields at their defaults; the bands appear in
        // the order kept.
        QTest::newRow("time of use")
            << QByteArray("<plan>tou</plan>\r<planbands>1:00-6:00=28.85;6:00-1:00=35.76"
                          "</planbands>\r")
            << QStringList{"KindTimeOfUse"} + defaults +
                   QStringList{"band=1:00-6:00=28.85", "band=6:00-1:00=35.76"};
        // The kept "31.00" is shown as "31".
        QTest::newRow("flat") << QByteArray("<plan>flat</plan>\r<planflat>31.00</planflat>\r")
                              << QStringList{"KindFlat",    "FieldLoss=0",  "FieldAdder=0",
                                             "FieldTax=10", "FieldOther=0", "FieldSurcharge=4.18",
                                             "FieldFlat=31"};
        // A hand-edited figure that does not read is no plan.
        QTest::newRow("unreadable loss")
            << QByteArray("<plan>market</plan>\r<planloss>6,9%</planloss>\r")
            << QStringList{"KindNone"} + defaults;
    }
    // The stacked page index must equal the main window's plan kind as an int, so the page order
    // follows the kind enum.
    void opensWithTheKeptPlan() {
        QFETCH(QByteArray, own);
        QFETCH(QStringList, expected);
        Session session(QStringLiteral("tokyo"), own);
        WindowPlan *window = session.open();
        QCOMPARE(shown(window), expected);
        // The page of the kind chosen is the one shown.
        QCOMPARE(window->Pages->currentIndex(), int(session.window1->plan().kind));
    }

    // Each figure says where it is found.
    void fieldsSayWhereTheFigureIs() {
        Session session(QStringLiteral("tokyo"));
        WindowPlan *window = session.open();
        // Each hint label is looked up by the field's name with "Where" appended.
        const std::pair<const char *, const char *> hints[] = {
            {"FieldLossWhere", "電力会社の料金表（エリア損失率）に記載"},
            {"FieldOtherWhere", "料金表の従量料金の内訳（託送料金相当額、サービス料）"},
            {"FieldSurchargeWhere", "2026年度（2026年5月〜2027年4月検針分）"},
        };
        for (const auto &[name, text] : hints) {
            auto *label = window->findChild<TextLabel *>(name);
            QVERIFY2(label, name);
            QCOMPARE(label->text(), QString::fromUtf8(text));
        }
    }

    // Saved in one write, read back by the main window at once.
    void savedAndShownAtOnce() {
        // The existing pricenotice line must survive the save, with the plan lines appended after
        // it.
        Session session(QStringLiteral("tokyo"), "<pricenotice>1</pricenotice>\r");
        QSignalSpy changed(session.window1.get(), &Window1::statusChanged);
        WindowPlan *window = session.open();
        edit(window, {"KindMarket", "FieldLoss=6.9", "FieldOther=15.28"});
        window->OKButton->click();
        QVERIFY(session.env.messages.shown.isEmpty());
        QVERIFY(!session.plan());
        // Adder and tax were never typed, so their defaults 0 and 10 are written, and surcharge
        // 4.18 as well; one statusChanged per OK.
        QCOMPARE(session.ownText(),
                 QByteArray("<area>tokyo</area>\r<pricenotice>1</pricenotice>\r<plan>market</plan>"
                            "\r<planloss>6.9</planloss>\r<planadder>0</planadder>\r"
                            "<plantax>10</plantax>\r<planother>15.28</planother>\r"
                            "<plansurcharge>4.18</plansurcharge>\r"));
        QCOMPARE(session.window1->plan().kind, PricePlan::Kind::Market);
        QCOMPARE(session.window1->plan().lossPercent, 6.9);
        QCOMPARE(session.window1->plan().otherYen, 15.28);
        QCOMPARE(changed.count(), 1);

        // Another kind empties the figures of the one before.
        Session::settle();
        window = session.open();
        edit(window,
             {"KindTimeOfUse", "BandUse1=1", "BandStart1=1:00", "BandEnd1=6:00", "BandPrice1=28.85",
              "BandUse2=1", "BandStart2=6:00", "BandEnd2=1:00", "BandPrice2=35.76"});
        window->OKButton->click();
        // Switching kind writes the former kind's tags empty instead of dropping them, then
        // appends planbands.
        QCOMPARE(session.ownText(),
                 QByteArray("<area>tokyo</area>\r<pricenotice>1</pricenotice>\r<plan>tou</plan>\r"
                            "<planloss></planloss>\r<planadder></planadder>\r<plantax></plantax>"
                            "\r<planother></planother>\r<plansurcharge></plansurcharge>\r"
                            "<planbands>1:00-6:00=28.85;6:00-1:00=35.76</planbands>\r"));
        QCOMPARE(session.window1->plan().kind, PricePlan::Kind::TimeOfUse);
        QCOMPARE(session.window1->plan().bands.size(), 2);
        QCOMPARE(changed.count(), 2);

        // Cancel keeps the plan; 設定しない leaves none.
        Session::settle();
        window = session.open();
        // Cancel discards the edited flat plan; the main window keeps the time-of-use plan.
        edit(window, {"KindFlat", "FieldFlat=31"});
        window->CancelButton->click();
        QCOMPARE(session.window1->plan().kind, PricePlan::Kind::TimeOfUse);
        Session::settle();
        window = session.open();
        edit(window, {"KindNone"});
        window->OKButton->click();
        QCOMPARE(session.window1->plan().kind, PricePlan::Kind::None);
        // 設定しない writes every plan tag empty, planbands included.
        QVERIFY(session.ownText().contains("<plan></plan>\r"));
        QVERIFY(session.ownText().contains("<planbands></planbands>\r"));
    }

    void refusedWhereTyped_data() {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("message");
        // Ranges checked: loss 0 to 30 percent, tax 0 to 25 percent, surcharge −100 to 1,000 yen
        // per kWh.
        QTest::newRow("loss over 30") << QStringList{"KindMarket", "FieldLoss=31"}
                                      << QStringLiteral("損失率は0〜30%で入力して下さい。");
        QTest::newRow("loss not a number") << QStringList{"KindMarket", "FieldLoss=6.9%"}
                                           << QStringLiteral("損失率を数値で入力して下さい。");
        QTest::newRow("tax over 25") << QStringList{"KindMarket", "FieldTax=26"}
                                     << QStringLiteral("消費税率は0〜25%で入力して下さい。");
        QTest::newRow("surcharge over 1000")
            << QStringList{"KindMarket", "FieldSurcharge=1000.01"}
            << QStringLiteral("再エネ賦課金は−100〜1,000円/kWhで入力して下さい。");
        // Band 1 runs to 12:00 and band 2 starts at 11:30, so the overlap is reported at 11:30.
        QTest::newRow("bands overlap")
            << QStringList{"KindTimeOfUse",    "BandUse1=1",     "BandStart1=0:00",
                           "BandEnd1=12:00",   "BandPrice1=30",  "BandUse2=1",
                           "BandStart2=11:30", "BandEnd2=24:00", "BandPrice2=20"}
            << QStringLiteral("時間帯が重なっています（11:30）。");
        // Bands need not be consecutive: band 3 is used without band 2; band 1 ends at 12:00 and
        // band 3 starts at 13:00, so the gap is reported from 12:00.
        QTest::newRow("bands leave a gap")
            << QStringList{"KindTimeOfUse",    "BandUse1=1",    "BandStart1=0:00",
                           "BandEnd1=12:00",   "BandPrice1=30", "BandUse3=1",
                           "BandStart3=13:00", "BandEnd3=0:00", "BandPrice3=20"}
            << QStringLiteral("時間帯に抜けがあります（12:00〜）。");
        QTest::newRow("no band") << QStringList{"KindTimeOfUse"}
                                 << QStringLiteral("時間帯を入力して下さい。");
        // A 0:00 to 0:00 band leaves no gap or overlap message, so only the empty price is
        // reported.
        QTest::newRow("band price empty")
            << QStringList{"KindTimeOfUse", "BandUse1=1", "BandStart1=0:00", "BandEnd1=0:00"}
            << QStringLiteral("時間帯の単価を数値で入力して下さい。");
        QTest::newRow("flat empty")
            << QStringList{"KindFlat"} << QStringLiteral("定額の単価を数値で入力して下さい。");
    }
    // Each refusal must show one message, leave the file and the main window's flat plan as they
    // were, and keep the window open with its typed values.
    void refusedWhereTyped() {
        QFETCH(QStringList, changes);
        QFETCH(QString, message);
        const QByteArray kept("<plan>flat</plan>\r<planflat>31</planflat>\r");
        Session session(QStringLiteral("tokyo"), kept);
        WindowPlan *window = session.open();
        // The kept flat price 31 would be accepted, so the field is emptied first for the rows
        // that pick the flat kind.
        if (changes.contains(QStringLiteral("KindFlat")))
            edit(window, {"FieldFlat="});
        edit(window, changes);
        window->OKButton->click();
        QCOMPARE(session.env.messages.shown, QStringList{message});
        QCOMPARE(session.ownText(), "<area>tokyo</area>\r" + kept);
        QCOMPARE(session.plan(), window); // still open, as typed
        QCOMPARE(session.window1->plan().kind, PricePlan::Kind::Flat);
    }

    // Typed figures read as the user means them: full-width digits, a grouping comma.
    void typedFigures() {
        // Full-width digits with a grouping comma read as 1000.0 with no error, unlike "6,9%",
        // which is not read as a figure.
        PlanForm form;
        form.kind = PricePlan::Kind::Flat;
        form.flat = QStringLiteral("１,０００");
        const PlanFormReading reading = planFromForm(form);
        QCOMPARE(reading.error, QString());
        QCOMPARE(reading.plan.flatYen, 1000.0);
    }

    void okinawaSaysItHasNoMarket_data() {
        QTest::addColumn<QString>("area");
        QTest::addColumn<bool>("note");
        QTest::newRow("okinawa") << "okinawa" << true;
        QTest::newRow("tokyo") << "tokyo" << false;
    }
    // The note's text is the same in both areas; only its visibility differs, and it is checked
    // after the market kind is picked in a shown window.
    void okinawaSaysItHasNoMarket() {
        QFETCH(QString, area);
        QFETCH(bool, note);
        Session session(area);
        WindowPlan *window = session.open();
        edit(window, {"KindMarket"});
        auto *label = window->findChild<TextLabel *>("NoteNoMarket");
        QCOMPARE(label->isVisible(), note);
        QCOMPARE(label->text(),
                 QStringLiteral("沖縄エリアには市場価格がないため、市場連動型の単価は"
                                "表示できません。"));
    }
};

// The moc include is needed because the Q_OBJECT test class is declared in this source file;
// QTEST_MAIN runs each private slot.
QTEST_MAIN(TestPlanWindow)
#include "tst_plan_window.moc"
