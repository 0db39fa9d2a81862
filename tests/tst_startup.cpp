#include "tests/support/TestSeams.h"
#include "ui/Widgets.h"
#include "ui/Window1.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace kapparo;

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void timerPeriod_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("minutes");
        QTest::newRow("no file") << QByteArray() << 15;
        QTest::newRow("5") << QByteArray("<period>5</period>") << 5;
        QTest::newRow("15") << QByteArray("<period>15</period>") << 15;
        QTest::newRow("60") << QByteArray("<period>60</period>") << 60;
        QTest::newRow("garbage falls back") << QByteArray("<period>soon</period>") << 15;
        QTest::newRow("zero falls back") << QByteArray("<period>0</period>") << 15;
        QTest::newRow("huge falls back") << QByteArray("<period>99999999</period>") << 15;
    }
    void timerPeriod() {
        QFETCH(QByteArray, file);
        QFETCH(int, minutes);
        test::TestEnvironment env;
        Window1 window(env.services, QString::fromUtf8(file));
        window.StartABC();
        QVERIFY(window.Timer1->isActive());
        QVERIFY(!window.Timer1->isSingleShot());
        QCOMPARE(window.Timer1->interval(), minutes * 60 * 1000);
        QCOMPARE(window.Systemmode, QStringLiteral("Mac"));
        QCOMPARE(window.lastdate, QString());
    }

    void startupVisibility_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("visible");
        QTest::newRow("off hides") << "off" << false;
        QTest::newRow("on shows") << "on" << true;
        QTest::newRow("other word shows") << "maybe" << true;
        QTest::newRow("missing shows") << "" << true;
    }
    void startupVisibility() {
        QFETCH(QString, value);
        QFETCH(bool, visible);
        test::TestEnvironment env;
        env.services.trayAvailable = [] { return true; }; // the tray can show the window again
        Window1 window(env.services, "<windowonoff>" + value + "</windowonoff>");
        window.Event_Open();
        QCOMPARE(window.isVisible(), visible);
        QTRY_COMPARE(window.Systemmode, QStringLiteral("Mac"));
        QCOMPARE(window.isVisible(), visible);
    }

    void stateAndInitialControls() {
        test::TestEnvironment env;
        Window1 window(env.services, {});
        QCOMPARE(window.PrefSet.size(), 1001);
        QCOMPARE(window.BasicData.size(), 101);
        QCOMPARE(window.TeidenYotei.size(), 26);
        QCOMPARE(window.Timer1->interval(), 60000);
        QCOMPARE(window.windowTitle(), QStringLiteral("Kapparo for Mac"));
        const auto text = [&](const char *name) {
            auto *label = window.findChild<TextLabel *>(name);
            return label ? label->text() : QStringLiteral("<missing>");
        };
        for (const char *name : {"Message", "StaticTextPer", "StaticTextA1", "StaticTextA2",
                                 "StaticTextA3", "StaticText1", "StaticText2", "StaticTextPush"})
            QCOMPARE(text(name), QStringLiteral("名称未設定"));
        QCOMPARE(text("TepcoMessage"), QStringLiteral("Untitled"));
        QCOMPARE(text("StaticText3"), QStringLiteral("停電情報"));
        QCOMPARE(text("StaticTextDATE"), QString());
        QCOMPARE(window.findChild<QPushButton *>("PushButton4")->text(),
                 QStringLiteral("手動更新"));
        QCOMPARE(window.centralWidget()->size(), QSize(508, 470));
    }

    void closingQuitsWithZero() {
        test::TestEnvironment env;
        Window1 window(env.services, {});
        window.show();
        window.close();
        QCOMPARE(env.quitter.codes, QList<int>{0});
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
