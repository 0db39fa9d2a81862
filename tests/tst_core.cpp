#include "core/Extraction.h"
#include "core/Proxy.h"
#include "core/Text.h"
#include "core/Version.h"

#include <QTest>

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
    void versionText() { QCOMPARE(ownVersionText(), QStringLiteral("0.51")); }
};

void TestCore::extraction_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("value") << "<period>15</period>" << "period" << "15";
    QTest::newRow("empty element") << "<proxyserver></proxyserver>" << "proxyserver" << "";
    QTest::newRow("first of two") << "<a>1</a><a>2</a>" << "a" << "1";
    QTest::newRow("no closing tag") << "<a>1" << "a" << "";
    QTest::newRow("no opening tag") << "1</a>" << "a" << "";
    QTest::newRow("prefix of a longer name") << "<place1name>自宅</place1name>" << "place1" << "";
    QTest::newRow("japanese value whole")
        << "x<place1name>恋人宅</place1name>y" << "place1name" << "恋人宅";
    QTest::newRow("closing before opening") << "</a>x<a>y" << "a" << "";
    QTest::newRow("closing inside opening") << "<a></a>" << "a" << "";
    QTest::newRow("nothing trimmed") << "<a> 1\r\n&amp; </a>" << "a" << " 1\r\n&amp; ";
    QTest::newRow("letter case is exact") << "<Period>15</Period>" << "period" << "";
    QTest::newRow("empty source") << "" << "a" << "";
    QTest::newRow("empty name") << "<>x</>" << "" << "x";
    QTest::newRow("closing searched from start")
        << "</a><a>1</a>" << "a" << "";
}

void TestCore::extraction() {
    QFETCH(QString, source);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(StandardExtraction(source, name), expected);
}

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
    QTest::newRow("close marker before open marker") << "</All>x<All>y" << 1 << "";
}

void TestCore::extended() {
    QFETCH(QString, source);
    QFETCH(int, start);
    QFETCH(QString, expected);
    QCOMPARE(StandardExtractionEXTENDED(source, start, "<All>", "</All>"), expected);
}

void TestCore::leadingNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    QTest::addColumn<int>("integer");
    QTest::newRow("integer") << "2011" << 2011.0 << 2011;
    QTest::newRow("time") << "13:00" << 13.0 << 13;
    QTest::newRow("trailing letters") << "8080abc" << 8080.0 << 8080;
    QTest::newRow("letters") << "abc" << 0.0 << 0;
    QTest::newRow("empty") << "" << 0.0 << 0;
    QTest::newRow("decimal") << "0.6beta" << 0.6 << 0;
    QTest::newRow("dotted") << "0.5.2" << 0.5 << 0;
    QTest::newRow("negative") << "-4x" << -4.0 << -4;
    QTest::newRow("huge") << "99999999999999" << 99999999999999.0 << 2147483647;
    QTest::newRow("leading blank") << " 15" << 0.0 << 0;
}

void TestCore::leadingNumbers() {
    QFETCH(QString, text);
    QFETCH(double, number);
    QFETCH(int, integer);
    QCOMPARE(leadingNumber(text), number);
    QCOMPARE(leadingInt(text), integer);
}

void TestCore::proxyFromSlots_data() {
    QTest::addColumn<QString>("on");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<ProxySettings>("expected");
    QTest::newRow("off ignores values") << "0" << "proxy" << "8080" << ProxySettings{};
    QTest::newRow("empty ignores values") << "" << "proxy" << "8080" << ProxySettings{};
    QTest::newRow("both") << "1" << "proxy" << "8080" << ProxySettings{"proxy", 8080};
    QTest::newRow("port only") << "1" << "" << "8080" << ProxySettings{std::nullopt, 8080};
    QTest::newRow("host only") << "1" << "proxy" << "" << ProxySettings{"proxy", std::nullopt};
    QTest::newRow("port with letters") << "1" << "" << "8080abc" << ProxySettings{{}, 8080};
    QTest::newRow("port letters only") << "1" << "" << "abc" << ProxySettings{{}, 0};
    QTest::newRow("host kept with colon") << "1" << "h:3128" << "" << ProxySettings{"h:3128", {}};
}

void TestCore::proxyFromSlots() {
    QFETCH(QString, on);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(ProxySettings, expected);
    QStringList prefs(7);
    prefs[4] = on;
    prefs[5] = host;
    prefs[6] = port;
    QVERIFY(kapparo::proxyFromSlots(prefs) == expected);
}

QTEST_GUILESS_MAIN(TestCore)
#include "tst_core.moc"
