/*
 * Unit tests for the program's core helpers, written as Qt Test data-driven pairs: each name_data
 * slot declares columns and adds named rows, and QTest then runs the matching slot once per row,
 * which reads the row with QFETCH. The cases cover tag extraction from reply text, leading-number
 * parsing, proxy settings read from a preferences list, encoding of the program's own settings,
 * the autostart desktop entry, and the answer to command-line arguments. Only
 * autostartEntryWrittenAndRemoved touches the file system, and it works inside its own temporary
 * directory, so the slots share no state and need no order.
 */
#include "core/Autostart.h"
#include "core/CommandLine.h"
#include "core/Extraction.h"
#include "core/OwnSettings.h"
#include "core/Proxy.h"
#include "core/Text.h"
#include "core/Version.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// Registers ProxySettings with the meta-type system so it can be a QTest column and be read back
// by QFETCH; addColumn<ProxySettings> does not compile without it.
Q_DECLARE_METATYPE(kapparo::ProxySettings)

using namespace kapparo;

class TestCore : public QObject {
    Q_OBJECT
private slots:
    void extraction_data();
    void extraction();
    void extended_data();
    void extended();
    void leadingNumbers_data();
    void leadingNumbers();
    void proxyFromSlots_data();
    void proxyFromSlots();
    void ownSettingValues_data();
    void ownSettingValues();
    // The same version text is expected in the commandLine rows for --version and -v, so a version
    // change must update all three places.
    void versionText() { QCOMPARE(ownVersionText(), QStringLiteral("0.51")); }
    void autostartFolderFollowsXdg_data();
    void autostartFolderFollowsXdg();
    void execArgument_data();
    void execArgument();
    void autostartEntryWrittenAndRemoved();
    void commandLine_data();
    void commandLine();
};

// StandardExtraction returns the raw text between the first "<name>" and the first "</name>", or
// an empty string when either marker is missing or the closing one does not come after the opening
// one.
void TestCore::extraction_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("value") << "<period>15</period>"
                           << "period"
                           << "15";
    QTest::newRow("empty element") << "<proxyserver></proxyserver>"
                                   << "proxyserver"
                                   << "";
    QTest::newRow("first of two") << "<a>1</a><a>2</a>"
                                  << "a"
                                  << "1";
    QTest::newRow("no closing tag") << "<a>1"
                                    << "a"
                                    << "";
    QTest::newRow("no opening tag") << "1</a>"
                                    << "a"
                                    << "";
    // The opening marker includes the closing bracket, so "<place1>" is not found inside
    // "<place1name>" and the result is empty.
    QTest::newRow("prefix of a longer name") << "<place1name>自宅</place1name>"
                                             << "place1"
                                             << "";
    QTest::newRow("japanese value whole") << "x<place1name>恋人宅</place1name>y"
                                          << "place1name"
                                          << "恋人宅";
    QTest::newRow("closing before opening") << "</a>x<a>y"
                                            << "a"
                                            << "";
    QTest::newRow("closing inside opening") << "<a></a>"
                                            << "a"
                                            << "";
    // Whitespace, CR LF and entities come back untouched: no trimming and no entity decoding.
    QTest::newRow("nothing trimmed") << "<a> 1\r\n&amp; </a>"
                                     << "a"
                                     << " 1\r\n&amp; ";
    QTest::newRow("letter case is exact") << "<Period>15</Period>"
                                          << "period"
                                          << "";
    QTest::newRow("empty source") << ""
                                  << "a"
                                  << "";
    // An empty name still yields the markers "<>" and "</>", which enclose "x".
    QTest::newRow("empty name") << "<>x</>"
                                << ""
                                << "x";
    // The first "</a>" is at index 0, before "<a>", so the result is empty rather than "1": the
    // closing marker is searched for from the start of the source, not after the opening marker.
    QTest::newRow("closing searched from start") << "</a><a>1</a>"
                                                 << "a"
                                                 << "";
}

void TestCore::extraction() {
    QFETCH(QString, source);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(StandardExtraction(source, name), expected);
}

// The cases treat start as a 1-based position. "<GroupID>1</GroupID>" is 20 characters and
// "<All>朝</All>" is 12, so the second GroupID is at index 32 and start 33 finds "夜". lastIndexOf +
// 2 begins one character inside the last "<All>", so no open marker is found.
void TestCore::extended_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("expected");
    const QString reply = "<GroupID>1</GroupID><All>朝</All><GroupID>2</GroupID><All>夜</All>";
    QTest::newRow("from start") << reply << 1 << "朝";
    QTest::newRow("from second marker") << reply << int(reply.indexOf("<GroupID>2") + 1) << "夜";
    QTest::newRow("after last open marker") << reply << int(reply.lastIndexOf("<All>") + 2) << "";
    QTest::newRow("beyond the end") << reply << int(reply.size() + 5) << "";
    QTest::newRow("zero start searches all") << reply << 0 << "朝";
    // A close marker ahead of the open marker gives an empty result here too.
    QTest::newRow("close marker before open marker") << "</All>x<All>y" << 1 << "";
}

void TestCore::extended() {
    QFETCH(QString, source);
    QFETCH(int, start);
    QFETCH(QString, expected);
    QCOMPARE(StandardExtractionEXTENDED(source, start, "<All>", "</All>"), expected);
}

// leadingNumber reads the longest numeric prefix as a double and leadingInt reads the integer
// prefix; either gives 0 when the text does not begin with a digit or sign.
void TestCore::leadingNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    QTest::addColumn<int>("integer");
    QTest::newRow("integer") << "2011" << 2011.0 << 2011;
    QTest::newRow("time") << "13:00" << 13.0 << 13;
    QTest::newRow("trailing letters") << "8080abc" << 8080.0 << 8080;
    QTest::newRow("letters") << "abc" << 0.0 << 0;
    QTest::newRow("empty") << "" << 0.0 << 0;
    // The integer parse stops at the dot, so "0.6beta" gives 0 while the double gives 0.6.
    QTest::newRow("decimal") << "0.6beta" << 0.6 << 0;
    QTest::newRow("dotted") << "0.5.2" << 0.5 << 0;
    QTest::newRow("negative") << "-4x" << -4.0 << -4;
    // The integer result saturates at INT_MAX instead of wrapping.
    QTest::newRow("huge") << "99999999999999" << 99999999999999.0 << 2147483647;
    // Leading blanks are not skipped, so " 15" gives 0.
    QTest::newRow("leading blank") << " 15" << 0.0 << 0;
}

void TestCore::leadingNumbers() {
    QFETCH(QString, text);
    QFETCH(double, number);
    QFETCH(int, integer);
    QCOMPARE(leadingNumber(text), number);
    QCOMPARE(leadingInt(text), integer);
}

// Preference slot 4 switches the proxy on, slot 5 holds the host and slot 6 the port. Any value
// other than "1" seen here ("0" or empty) gives a default ProxySettings, whatever the host and
// port hold.
void TestCore::proxyFromSlots_data() {
    QTest::addColumn<QString>("on");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<ProxySettings>("expected");
    QTest::newRow("off ignores values") << "0"
                                        << "proxy"
                                        << "8080" << ProxySettings{};
    QTest::newRow("empty ignores values") << ""
                                          << "proxy"
                                          << "8080" << ProxySettings{};
    QTest::newRow("both") << "1"
                          << "proxy"
                          << "8080" << ProxySettings{"proxy", 8080};
    // An empty host becomes std::nullopt rather than an empty string, and an empty port does the
    // same.
    QTest::newRow("port only") << "1"
                               << ""
                               << "8080" << ProxySettings{std::nullopt, 8080};
    QTest::newRow("host only") << "1"
                               << "proxy"
                               << "" << ProxySettings{"proxy", std::nullopt};
    QTest::newRow("port with letters") << "1"
                                       << ""
                                       << "8080abc" << ProxySettings{{}, 8080};
    // A non-empty port with no digits is present with value 0, unlike an empty port, which is
    // absent.
    QTest::newRow("port letters only") << "1"
                                       << ""
                                       << "abc" << ProxySettings{{}, 0};
    // The host is kept whole; a colon in it is not split off as a port.
    QTest::newRow("host kept with colon") << "1"
                                          << "h:3128"
                                          << "" << ProxySettings{"h:3128", {}};
}

void TestCore::proxyFromSlots() {
    QFETCH(QString, on);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(ProxySettings, expected);
    // The list is given seven empty entries so that indices 4 to 6 exist for proxyFromSlots to
    // read.
    QStringList prefs(7);
    prefs[4] = on;
    prefs[5] = host;
    prefs[6] = port;
    QVERIFY(kapparo::proxyFromSlots(prefs) == expected);
}

// autostartFolder uses an absolute XDG config value plus "/autostart", and otherwise falls back to
// home + "/.config/autostart". A relative value is treated as unset, as the XDG base-directory
// rules require.
void TestCore::autostartFolderFollowsXdg_data() {
    QTest::addColumn<QString>("xdg");
    QTest::addColumn<QString>("folder");
    QTest::newRow("set") << "/srv/cfg"
                         << "/srv/cfg/autostart";
    QTest::newRow("unset") << ""
                           << "/home/u/.config/autostart";
    QTest::newRow("relative is ignored") << "cfg"
                                         << "/home/u/.config/autostart";
}

void TestCore::autostartFolderFollowsXdg() {
    QFETCH(QString, xdg);
    QFETCH(QString, folder);
    QCOMPARE(autostartFolder(xdg, QStringLiteral("/home/u")), folder);
}

// desktopExecArgument wraps the path in double quotes and doubles each percent sign. It escapes
// the double quote, dollar, backquote and backslash with a backslash, and then doubles every
// backslash for the desktop file's string escaping. For example, a"b becomes a\"b and then a\\"b.
void TestCore::execArgument_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << "/usr/bin/kapparo"
                           << R"("/usr/bin/kapparo")";
    QTest::newRow("space") << "/opt/my apps/kapparo"
                           << R"("/opt/my apps/kapparo")";
    QTest::newRow("percent doubled") << "/opt/100%/kapparo"
                                     << R"("/opt/100%%/kapparo")";
    // Escaped once for the quoting, then each backslash once more for the string value.
    QTest::newRow("quote") << R"(/opt/a"b/kapparo)"
                           << R"("/opt/a\\"b/kapparo")";
    QTest::newRow("dollar and backquote") << "/opt/$x`y/kapparo"
                                          << R"("/opt/\\$x\\`y/kapparo")";
    QTest::newRow("backslash") << R"(/opt/a\b/kapparo)"
                               << R"("/opt/a\\\\b/kapparo")";
    // A line feed becomes the two-character escape \n.
    QTest::newRow("line feed") << "/opt/a\nb/kapparo"
                               << R"("/opt/a\nb/kapparo")";
}

void TestCore::execArgument() {
    QFETCH(QString, path);
    QFETCH(QString, exec);
    QCOMPARE(desktopExecArgument(path), exec);
}

// The target folder cfg/autostart does not exist yet, so a successful write proves that
// setAutostartEntry creates it.
void TestCore::autostartEntryWrittenAndRemoved() {
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("cfg/autostart"));
    const QString entry = folder + QStringLiteral("/kapparo.desktop");
    QVERIFY(!autostartEntryExists(folder));
    // Switching off what is not there is no failure.
    QVERIFY(setAutostartEntry(folder, false, QStringLiteral("/usr/bin/kapparo")));

    QVERIFY(setAutostartEntry(folder, true, QStringLiteral("/usr/bin/kapparo")));
    QVERIFY(autostartEntryExists(folder));
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The Exec line is the quoted path from desktopExecArgument followed by --autostart, which
    // answerCommandLine treats as a login start.
    QCOMPARE(QString::fromUtf8(file.readAll()),
             QStringLiteral("[Desktop Entry]\n"
                            "Type=Application\n"
                            "Name=Kapparo\n"
                            "Comment=Electricity supply monitor for Japan\n"
                            "Comment[ja]=日本の電力使用状況と需給の見通しを表示します\n"
                            "Exec=\"/usr/bin/kapparo\" --autostart\n"
                            "Icon=kapparo\n"
                            "Terminal=false\n"
                            "X-GNOME-Autostart-enabled=true\n"));
    file.close();

    // Replaced in one step: a reader holding the old file (a second link to it) keeps the whole
    // old text, never a half-written new one.
    const QString held = home.filePath(QStringLiteral("held.desktop"));
    QCOMPARE(::link(QFile::encodeName(entry).constData(), QFile::encodeName(held).constData()), 0);
    QVERIFY(setAutostartEntry(folder, true, QStringLiteral("/opt/new/kapparo")));
    QFile old(held);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QVERIFY(old.readAll().contains("\nExec=\"/usr/bin/kapparo\" --autostart\n"));
    // Reopening by path reaches the replacement file, which now holds the new Exec line.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("\nExec=\"/opt/new/kapparo\" --autostart\n"));
    file.close();

    QVERIFY(setAutostartEntry(folder, false, QStringLiteral("/opt/new/kapparo")));
    QVERIFY(!QFile::exists(entry));
    QVERIFY(!autostartEntryExists(folder));
    // No folder to write into: a failure, reported.
    QVERIFY(!setAutostartEntry(QString(), true, QStringLiteral("/usr/bin/kapparo")));
}

// answerCommandLine decides from the arguments whether to start, the exit code, and the text for
// standard output and standard error. Help and version print and exit 0 without starting. Unknown
// options and stray arguments exit 2 with a message on standard error.
void TestCore::commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("start");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // the beginning of standard output
    QTest::addColumn<QString>("err"); // the beginning of standard error
    const QString help = "Usage: kapparo [options]\n"
                         "Kapparo: 日本の10エリアの電力使用状況と需給の見通しを表示します。\n";
    QTest::newRow("none") << QStringList{"kapparo"} << true << 0 << ""
                          << "";
    QTest::newRow("--help") << QStringList{"kapparo", "--help"} << false << 0 << help << "";
    QTest::newRow("-h") << QStringList{"kapparo", "-h"} << false << 0 << help << "";
    QTest::newRow("--version") << QStringList{"kapparo", "--version"} << false << 0
                               << "Kapparo 0.51\n"
                               << "";
    QTest::newRow("-v") << QStringList{"kapparo", "-v"} << false << 0 << "Kapparo 0.51\n"
                        << "";
    QTest::newRow("unknown option")
        << QStringList{"kapparo", "--bogus"} << false << 2 << ""
        << "kapparo: Unknown option 'bogus'.（使い方は kapparo --help）\n";
    QTest::newRow("argument")
        << QStringList{"kapparo", "file.csv"} << false << 2 << ""
        << "kapparo: 予期しない引数です: 'file.csv'（使い方は kapparo --help）\n";
    // Qt's own window-system options stay for QApplication to read.
    // The desktop's login start: started as any other, and told apart.
    QTest::newRow("--autostart") << QStringList{"kapparo", "--autostart"} << true << 0 << ""
                                 << "";
    // The value "offscreen" is taken together with -platform and is not reported as an unexpected
    // argument.
    QTest::newRow("Qt's options") << QStringList{"kapparo", "-platform", "offscreen", "-reverse"}
                                  << true << 0 << ""
                                  << "";
    QTest::newRow("Qt's option, two dashes")
        << QStringList{"kapparo", "--style=fusion"} << true << 0 << ""
        << "";
}

// The loginStart and trayWaitMs expectations come from whether the row's arguments contain
// --autostart, not from a column.
void TestCore::commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, start);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const CommandLineAnswer answer = answerCommandLine(arguments);
    QCOMPARE(answer.start, start);
    QCOMPARE(answer.exitCode, exitCode);
    QCOMPARE(answer.loginStart, arguments.contains(QStringLiteral("--autostart")));
    // At login the panel may come after Kapparo: the item waits 10 s for it, 2 s otherwise.
    QCOMPARE(answer.trayWaitMs, arguments.contains(QStringLiteral("--autostart")) ? 10000 : 2000);
    // An empty expected prefix demands empty output; otherwise the output only has to begin with
    // it. QVERIFY2 prints the actual text when the check fails.
    QVERIFY2(out.isEmpty() ? answer.out.isEmpty() : answer.out.startsWith(out),
             qPrintable(answer.out));
    QVERIFY2(err.isEmpty() ? answer.err.isEmpty() : answer.err.startsWith(err),
             qPrintable(answer.err));
    // Any other non-empty output is the help text. It must list the program's own options and not
    // Qt's.
    if (!answer.out.isEmpty() && answer.out != "Kapparo 0.51\n") {
        QVERIFY(answer.out.contains("--help"));
        QVERIFY(answer.out.contains("--version"));
        QVERIFY(!answer.out.contains("platform")); // Qt's options are not Kapparo's to show
    }
}

// withOwnSetting appends "<name>value</name>\r" after the existing text. It writes &, < and > as
// entities and CR and LF as numeric character references. Entities already in the value are
// escaped again, so "&lt;" is written as "&amp;lt;".
void TestCore::ownSettingValues_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text"); // the settings text after setting it beside the area
    QTest::newRow("entities written as text")
        << "a&lt;b&amp;c"
        << "<area>tokyo</area>\r"
           "<picturefolder>a&amp;lt;b&amp;amp;c</picturefolder>\r";
    QTest::newRow("markup") << "<b>&x</b>"
                            << "<area>tokyo</area>\r"
                               "<picturefolder>&lt;b&gt;&amp;x&lt;/b&gt;</picturefolder>\r";
    QTest::newRow("CR and LF")
        << "/a\rb\nc"
        << "<area>tokyo</area>\r<picturefolder>/a&#13;b&#10;c</picturefolder>\r";
}

// Round trip: ownSettingFromText decodes the escaping back to the exact value, and the area entry
// written before it still reads "tokyo".
void TestCore::ownSettingValues() {
    QFETCH(QString, value);
    const QString text = withOwnSetting(QStringLiteral("<area>tokyo</area>\r"),
                                        QStringLiteral("picturefolder"), value);
    QTEST(text, "text");
    QCOMPARE(ownSettingFromText(text, QStringLiteral("picturefolder")), value);
    QCOMPARE(ownSettingFromText(text, QStringLiteral("area")), QStringLiteral("tokyo"));
}

// Runs the tests under a QCoreApplication with no GUI. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCore)
#include "tst_core.moc"
