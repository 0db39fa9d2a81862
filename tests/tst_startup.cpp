/*
 * Qt Test cases for the main window's start-up and for keeping one running instance per
 * preferences folder. Each window case builds a fresh test::TestEnvironment, hands its services
 * and some preference text to Window1, then drives start-up through StartABC or Event_Open and
 * checks the timer, visibility, labels and quit code. One case makes a local server hold the
 * version request open, so that commands given while start-up waits can be checked to be held
 * until the preference file is loaded. The last two cases use SingleInstance directly, then launch
 * the built executable several times on one shared preferences folder.
 */
#include "menubar/StatusMenu.h"
#include "prefs/PrefSlots.h"
#include "ui/WindowPreference.h"
#include "tests/support/LocalServer.h"
#include "tests/support/SampleDemand.h"
#include "tests/support/SampleOutage.h"
#include "tests/support/TestSeams.h"
#include "ui/MenuBar1.h"
#include "ui/Widgets.h"
#include "ui/Window1.h"

#include "core/Areas.h"
#include "core/SingleInstance.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kapparo;

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    // An empty file, a non-number, zero or an oversized period all give 15 minutes; 5, 15 and 60
    // are kept as written.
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
        // StartABC must leave Timer1 running and repeating, set Systemmode to "Mac" and leave
        // lastdate empty.
        window.StartABC();
        QVERIFY(window.Timer1->isActive());
        QVERIFY(!window.Timer1->isSingleShot());
        // The interval is in milliseconds: for the "60" row, 60 * 60 * 1000 = 3600000.
        QCOMPARE(window.Timer1->interval(), minutes * 60 * 1000);
        QCOMPARE(window.Systemmode, QStringLiteral("Mac"));
        QCOMPARE(window.lastdate, QString());
    }

    // Only the exact word "off" hides the window; any other word, or a missing value, shows it.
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
        // Visibility is checked both right after Event_Open and after start-up sets Systemmode, so
        // the later start-up steps must not change it.
        QTRY_COMPARE(window.Systemmode, QStringLiteral("Mac"));
        QCOMPARE(window.isVisible(), visible);
    }

    void stateAndInitialControls() {
        test::TestEnvironment env;
        Window1 window(env.services, {});
        // With empty preference text, the state arrays still have fixed sizes, and Timer1 keeps
        // its 60000 ms default because StartABC is not called.
        QCOMPARE(window.PrefSet.size(), 1001);
        QCOMPARE(window.BasicData.size(), 101);
        QCOMPARE(window.TeidenYotei.size(), 26);
        QCOMPARE(window.Timer1->interval(), 60000);
        QCOMPARE(window.windowTitle(), QStringLiteral("Kapparo for Mac"));
        // A missing label yields "<missing>", so the comparison fails with a readable value
        // instead of dereferencing null.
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

    // While the start-up's version check waits for a server that never answers, the user asks
    // for the preferences, a refresh and a version check. None of them may act on the empty
    // slots: the preferences window opens once the file is loaded and shows it, so that
    // 「設定」 writes back exactly the user's file.
    void commandsDuringStartUpWaitForTheLoadedFile_data() {
        QTest::addColumn<bool>("fromTray");
        QTest::newRow("menu bar") << false;
        QTest::newRow("tray menu") << true;
    }
    void commandsDuringStartUpWaitForTheLoadedFile() {
        QFETCH(bool, fromTray);
        // The tags are separated by \r; because the final check compares bytes, both the
        // separators and the tag order must survive the round trip.
        const QByteArray file =
            "<prefversion>1</prefversion>\r<period>60</period>\r<growlon>1</growlon>\r"
            "<growlmode>2</growlmode>\r<proxyon>0</proxyon>\r"
            "<proxyserver>proxy.example</proxyserver>\r<proxyport>8080</proxyport>\r"
            "<place1name>勤務先</place1name>\r<place1group>1A</place1group>\r"
            "<place2name>家族</place2name>\r<place2group>3B</place2group>\r"
            "<place3name>病院</place3name>\r<place3group>5E</place3group>\r"
            "<place1use>1</place1use>\r<place2use>1</place2use>\r<place3use>0</place3use>\r"
            "<windowonoff>on</windowonoff>\r"
            "<tepcomode>5min</tepcomode>\r";
        test::TestEnvironment env;
        env.writePrefFile(file);
        test::LocalServer server;
        const Endpoints local{server.baseUrl(), server.baseUrl(), server.baseUrl()};
        const QString versionPath = local.versionFile().path();
        // The held version request keeps start-up waiting, with Systemmode still empty, until
        // downloadDeadlineMs runs out.
        server.neverAnswer(versionPath);
        // The demand file is built from the environment's clock, and the outage reply uses a fixed
        // timestamp.
        server.serve(local.demandFile().path(), test::sampleDemandFile(env.clock.at));
        server.serve(local.outageSchedule().path(), test::sampleOutageReply(1300000000));
        env.services.endpoints = local;
        // Long enough that the commands below surely arrive while the check waits.
        env.services.downloadDeadlineMs = 3000;
        Window1 window(env.services, readPrefText(env.prefDir.path()));
        auto *bar = qobject_cast<MenuBar1 *>(window.menuBar());
        QVERIFY(bar);

        // Records every request as "METHOD path", so the checks below can count how many times
        // each download was made.
        const auto paths = [&] {
            QStringList seen;
            for (const test::LocalServer::Request &request : server.requests())
                seen << QString::fromLatin1(request.method) + u' ' + request.path;
            return seen;
        };
        // Closed preference windows can still be children of the window, so only those not closed
        // are counted.
        const auto preferenceWindows = [&] {
            int open = 0;
            for (WindowPreference *w : window.findChildren<WindowPreference *>())
                open += !w->isClosed();
            return open;
        };
        bool asked = false;
        int windowsWhileWaiting = -1;
        bool stillWaiting = false;
        QStringList requestsWhileWaiting;
        // The asked flag makes the commands fire once, and only on the version request; using the
        // window as the connection's context drops the handler if the window is destroyed.
        connect(&server, &test::LocalServer::requestReceived, &window,
                [&](const test::LocalServer::Request &request) {
                    if (asked || request.path != versionPath)
                        return;
                    asked = true;
                    // Runs inside the version check's own wait, as the user's clicks would.
                    QTimer::singleShot(0, &window, [&] {
                        if (fromTray)
                            window.dispatchMenuTag(kTagPreferences);
                        else
                            bar->PREF->trigger();
                        window.PushButton4->click();
                        window.dispatchMenuTag(kTagRefresh);
                        bar->CHECKVER->trigger();
                        windowsWhileWaiting = preferenceWindows();
                        requestsWhileWaiting = paths();
                        // This is true only if start-up had not yet finished, which proves the
                        // commands really arrived during the wait.
                        stillWaiting = window.Systemmode.isEmpty();
                    });
                });

        window.Event_Open();
        // The 20000 ms timeout leaves ample room past the 3000 ms deadline at which the version
        // check gives up.
        QTRY_COMPARE_WITH_TIMEOUT(window.Systemmode, QStringLiteral("Mac"), 20000);
        QTRY_VERIFY(!window.isRefreshing());
        QVERIFY(asked);
        QVERIFY(stillWaiting);
        QCOMPARE(windowsWhileWaiting, 0);
        // Each request made during the wait must be the version request itself; a refresh download
        // here would mean a command acted on empty slots.
        for (const QString &request : requestsWhileWaiting)
            QVERIFY2(request.endsWith(versionPath), qPrintable(request));
        // The start-up's own refresh ran, once; the dropped ones did not run later either.
        QCOMPARE(paths().count(QStringLiteral("GET ") + local.outageSchedule().path()), 1);
        QCOMPARE(paths().count(QStringLiteral("GET ") + local.demandFile().path()), 1);
        QCOMPARE(paths().count(QStringLiteral("GET ") + versionPath), 1);

        // The window asked for is open and shows the file.
        QCOMPARE(preferenceWindows(), 1);
        WindowPreference *preferences = window.findChild<WindowPreference *>();
        QVERIFY(preferences->isVisible());
        // The controls must show the file's values, for example period 60 as 「60分」 and the proxy
        // server text unchanged.
        QCOMPARE(preferences->PopupMenu1->currentText(), QStringLiteral("60分"));
        QCOMPARE(preferences->PopupMenu2->currentText(), QStringLiteral("ON"));
        QCOMPARE(preferences->PopupMenu4->currentText(), QStringLiteral("自動フェードアウト"));
        QCOMPARE(preferences->TextField1->text(), QStringLiteral("proxy.example"));
        QCOMPARE(preferences->PopupMenu21->currentText(), QStringLiteral("家族"));
        QCOMPARE(preferences->PopupMenu12->currentText(), QStringLiteral("1A"));
        QCOMPARE(preferences->PopupMenu32->currentText(), QStringLiteral("5E"));
        QVERIFY(!preferences->CheckBox30->isChecked());
        QCOMPARE(preferences->PopupMenu34->currentText(), QStringLiteral("5分毎の速報値を表示"));

        // PushButton1 must close the window and write back bytes equal to the original file.
        preferences->PushButton1->click();
        QTRY_COMPARE(preferenceWindows(), 0);
        QCOMPARE(env.readPrefFile(), file);
    }

    void closingQuitsWithZero() {
        test::TestEnvironment env;
        Window1 window(env.services, {});
        window.show();
        window.close();
        // Closing the shown window must ask the quitter exactly once, with exit code 0.
        QCOMPARE(env.quitter.codes, QList<int>{0});
    }

    // Two objects on one folder in one process: the second finds the folder taken and asks the
    // first, which is told to raise its window, with the second's activation token when it is
    // one (a word of printable characters), never with something else.
    void secondInstanceAsksTheFirst_data() {
        // A token is passed on only if it is a single word of printable characters at most 1024
        // long; the 1025-character row arrives empty.
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("received");
        QTest::newRow("none") << ""
                              << "";
        QTest::newRow("token") << "kapparo/sway-7_3f.9:x"
                               << "kapparo/sway-7_3f.9:x";
        QTest::newRow("line break") << "abc\nraise evil"
                                    << "";
        QTest::newRow("space") << "two words"
                               << "";
        QTest::newRow("too long") << QString(1025, u'a') << "";
        QTest::newRow("longest") << QString(1024, u'a') << QString(1024, u'a');
    }
    void secondInstanceAsksTheFirst() {
        QFETCH(QString, token);
        QFETCH(QString, received);
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        QVERIFY(first.claim());
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        SingleInstance second(dir.path());
        // The second claim fails because the first holds the folder; its request reaches the first
        // asynchronously, hence the wait on the spy.
        QVERIFY(!second.claim(token));
        QVERIFY(raised.wait(5000));
        QCOMPARE(raised.size(), 1);
        QCOMPARE(raised[0][0].toString(), received);
        // Another folder is another Kapparo.
        QTemporaryDir other;
        SingleInstance elsewhere(other.path());
        QVERIFY(elsewhere.claim());
        // Server names differ between folders, and a trailing slash does not change the name.
        QVERIFY(SingleInstance::serverName(dir.path()) != SingleInstance::serverName(other.path()));
        QCOMPARE(SingleInstance::serverName(dir.path() + QStringLiteral("/")),
                 SingleInstance::serverName(dir.path()));
    }

    // The real program, twice on one preferences folder.
    void oneKapparoPerPreferencesFolder() {
        // HOME and XDG_CONFIG_HOME point into a temporary folder, so every process shares one
        // fresh preferences folder; the offscreen platform removes the need for a display.
        QTemporaryDir home;
        const QString config = home.filePath(QStringLiteral(".config"));
        QVERIFY(QDir().mkpath(config));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const auto start = [&](QProcess &process) {
            process.setProcessEnvironment(environment);
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process.start(QStringLiteral(KAPPARO_EXECUTABLE), QStringList());
            QVERIFY(process.waitForStarted());
        };
        const QString lock = QDir(config).filePath(QStringLiteral("com.brisklane.Kapparo.lock"));

        // The lock's first line holds the process id of its holder; a lock that cannot be opened
        // reads as 0.
        const auto lockHolder = [&lock] {
            QFile file(lock);
            return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed().toLongLong() : 0;
        };
        QProcess first;
        start(first);
        QTRY_COMPARE_WITH_TIMEOUT(lockHolder(), first.processId(), 30000);
        // A first start (no preference file) follows today's Tokyo file.
        QTRY_COMPARE_WITH_TIMEOUT(readAreaKey(config), QStringLiteral("tokyo"), 30000);

        QProcess second;
        start(second);
        // The second start must end normally with code 0 while the first keeps running.
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        // A crash leaves its lock behind; the next start takes it over.
        first.kill();
        QVERIFY(first.waitForFinished(30000));
        QVERIFY(QFile::exists(lock));
        QProcess third;
        start(third);
        QTRY_COMPARE_WITH_TIMEOUT(lockHolder(), third.processId(), 30000);
        QProcess fourth;
        start(fourth);
        QVERIFY(fourth.waitForFinished(30000));
        QCOMPARE(fourth.exitStatus(), QProcess::NormalExit);
        QCOMPARE(fourth.exitCode(), 0);
        QCOMPARE(third.state(), QProcess::Running);
        // Terminating the third instead of killing it lets it shut down normally, so the test can
        // wait for it to finish.
        third.terminate();
        QVERIFY(third.waitForFinished(30000));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
