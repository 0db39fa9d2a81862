// The window 「全国の電力需給」 through the whole controller: every area's file on a local server
// at the area's own path (operators' real files where there are some), the wide-area reserve
// download beside them, the proxy of the preferences, the row's action, and the downloads that end
// with the window.
#include "core/Areas.h"
#include "core/CacheFile.h"
#include "core/WebRetrieval.h"
#include "demand/AreaOverview.h"
#include "demand/DemandReading.h"
#include "generation/MixFetch.h"
#include "market/MarketPrice.h"
#include "market/PriceFetch.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LocalServer.h"
#include "tests/support/TestSeams.h"
#include "tests/support/TopLevels.h"
#include "ui/MenuBar1.h"
#include "ui/Widgets.h"
#include "ui/Window1.h"
#include "ui/WindowOverview.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStringEncoder>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <QTimeZone>

#include <memory>

using namespace kapparo;
using kapparo::test::fixtureBytes;
using kapparo::test::japan;
using kapparo::test::LocalServer;

namespace {

const QString kReservePath =
    QStringLiteral("/kks-web-public/download/downloadCsv?jhSybt=02&tgtYmdFrom=2026%2F02%2F05"
                   "&tgtYmdTo=2026%2F02%2F06");

// A reserve download for 2026/2/5 and 2/6 listing the ten areas: 12 % everywhere except the
// 東京 block (東北, 東京) at 4.50 % in today's 17:30〜18:00 and 九州 at 2.90 % in tomorrow's
// 18:00〜18:30.
QByteArray reserveFile() {
    QByteArray csv = "\xEF\xBB\xBF\"2026/02/05 15:30 UPDATE\"\r\n"
                     "\"対象年月日\",\"時刻\",\"ブロックNo\",\"エリア名\",\"広域予備率(%)\"\r\n";
    const char *areas[] = {"北海道", "東北", "東京", "中部", "北陸",
                           "関西",   "中国", "四国", "九州", "沖縄"};
    for (const char *day : {"2026/02/05", "2026/02/06"}) {
        for (int i = 1; i <= 48; ++i) {
            const QString end = QStringLiteral("%1:%2")
                                    .arg(i / 2, 2, 10, QLatin1Char('0'))
                                    .arg(i % 2 ? 30 : 0, 2, 10, QLatin1Char('0'));
            for (const char *area : areas) {
                const QString name = QString::fromUtf8(area);
                QString margin = QStringLiteral("12.00");
                if (qstrcmp(day, "2026/02/05") == 0 && end == u"18:00" &&
                    (name == u"東北" || name == u"東京"))
                    margin = QStringLiteral("4.50");
                if (qstrcmp(day, "2026/02/06") == 0 && end == u"18:30" && name == u"九州")
                    margin = QStringLiteral("2.90");
                csv += QStringLiteral("\"%1\",\"%2\",\"1\",\"%3\",\"%4\"\r\n")
                           .arg(QLatin1String(day), end, name, margin)
                           .toUtf8();
            }
        }
    }
    return csv;
}

// A small file of today's layout for a day (2026/2/5 unless told), whole (24 hourly rows): the
// hours up to 14:00 published, the one of 14:00 with the given figures; nothing published when
// demand is 0. Five-minute rows, when given, follow under Tohoku's heading (solar and wind).
QByteArray smallDay(int demand, int supply, QDate day = QDate(2026, 2, 5),
                    const QStringList &fiveMinuteRows = {}) {
    const QString date = day.toString(QStringLiteral("yyyy/M/d"));
    QString text =
        QStringLiteral("%2 15:35 UPDATE\r\n"
                       "ピーク時供給力(万kW),時間帯,供給力情報更新日,供給力情報更新時刻\r\n"
                       "%1,18:00～19:00,%3,8:30\r\n"
                       "\r\n"
                       "DATE,TIME,当日実績(万kW),予測値(万kW),使用率(%),供給力(万kW)\r\n")
            .arg(supply)
            .arg(date, day.toString(QStringLiteral("M/d")));
    for (int hour = 0; hour < 24; ++hour) {
        const int actual = hour < 14 ? std::max(demand - 10, 0) : hour == 14 ? demand : 0;
        text += QStringLiteral("%5,%1:00,%2,%3,,%4\r\n")
                    .arg(hour)
                    .arg(actual)
                    .arg(demand)
                    .arg(supply)
                    .arg(date);
    }
    if (!fiveMinuteRows.isEmpty())
        text += QStringLiteral("\r\nDATE,TIME,当日実績(5分間隔値)(万kW),太陽光発電実績(5分間隔値)"
                               "(万kW),風力発電実績(5分間隔値)(万kW)\r\n") +
                fiveMinuteRows.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    return QStringEncoder("Shift_JIS").encode(text);
}

// Tohoku's whole file of 2026/4/18 with wind, its five-minute rows published up to 11:30:
// (280+41)/1000 at 11:25, (300+45)/900 at 11:30.
QByteArray tohokuDay() {
    QStringList rows;
    for (int minutes = 0; minutes < 24 * 60; minutes += 5) {
        const QString time =
            QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
        const QString figures = time == u"11:30"          ? QStringLiteral("900,300,45")
                                : minutes <= 11 * 60 + 25 ? QStringLiteral("1000,280,41")
                                                          : QStringLiteral(",,");
        rows << QStringLiteral("2026/4/18,") + time + u',' + figures;
    }
    return smallDay(1000, 1300, QDate(2026, 4, 18), rows);
}

const QString kYearFile = QStringLiteral("jepx_spot_summary_2026_to-0419.csv");
const QString kPricePath =
    QStringLiteral("/js/csv_read.php?dir=spot_summary&file=spot_summary_2026.csv");

// Where each area's address points on the local server on 2026/2/5.
const QHash<QString, QString> kPaths = {
    {"hokkaido", "/area/data/juyo_01_20260205.csv"},
    {"tohoku", "/common/demand/juyo_02_20260205.csv"},
    {"tokyo", "/forecast/html/images/juyo-d1-j.csv"},
    {"chubu", "/denki_yoho_content_data/juyo_cepco003.csv"},
    {"hokuriku", "/nw/denki-yoho/csv/juyo_05_20260205.csv"},
    {"kansai", "/yamasou/juyo_06_20260205.csv"},
    {"chugoku", "/nw/jukyuu/sys/juyo_07_20260205.csv"},
    {"shikoku", "/nw/denkiyoho/juyo_08_20260205.csv"},
    {"kyushu", "/td_power_usages/csv/juyo-hourly-20260205.csv"},
    {"okinawa", "/denki2/juyo_10_20260205.csv"},
};

// A started controller monitoring an area at 2026/2/5 15:45 in Japan, every area's file and the
// reserve download on a local server: the real files of Hokkaido, Tokyo, Chubu, Shikoku, and of
// Kansai and Chugoku from earlier days (stale), small files for Kyushu, Okinawa and Hokuriku
// (nothing published yet), and 404 for Tohoku.
struct Session {
    explicit Session(const QString &area, const QString &extraPrefs = {}) {
        env.services.endpoints.forecastBase = server.baseUrl();
        env.services.endpoints.areaBase = server.baseUrl();
        env.services.endpoints.reserveBase = server.baseUrl();
        env.services.todayAreaDeadlineMs = 3000; // the areas' deadline, Okinawa's silence included
        env.services.trayAvailable = [] { return true; };
        env.clock.at = japan(2026, 2, 5, 15, 45);
        saveAreaKey(env.prefDir.path(), area);
        preftext = QStringLiteral("<growlon>0</growlon><tepcomode>hour</tepcomode>") + extraPrefs;
        const QHash<QString, QString> files = {
            {"hokkaido", "hokkaido_juyo_01_2026-02-05.lf.csv"},
            {"tokyo", "tokyo_juyo-d1-j_2026-02-05_1540.csv"},
            {"chubu", "chubu_juyo_cepco003_2026-02-05_1540.lf.csv"},
            {"kansai", "kansai_juyo1_kansai_2025-12-25_1345.csv"},
            {"chugoku", "chugoku_juyo_07_2023-01-01.csv"},
            {"shikoku", "shikoku_juyo_shikoku_2026-02-05_2055.csv"},
        };
        for (auto it = files.begin(); it != files.end(); ++it)
            server.serve(kPaths[it.key()], fixtureBytes(it.value()));
        server.serve(kPaths["kyushu"], smallDay(1455, 1500));
        server.serve(kPaths["okinawa"], smallDay(90, 120));
        server.serve(kPaths["hokuriku"], smallDay(0, 500));
        server.notFound(kPaths["tohoku"]);
        server.serve(kReservePath, reserveFile());
    }
    void start() {
        window = std::make_unique<Window1>(env.services, preftext);
        window->StartABC();
    }
    WindowOverview *overview() const {
        const QList<WindowOverview *> found = test::topLevels<WindowOverview>();
        return found.isEmpty() ? nullptr : found.first();
    }
    // Opens the overview from the menu and waits for its downloads.
    WindowOverview *open() {
        static_cast<MenuBar1 *>(window->menuBar())->OVERVIEW->trigger();
        WindowOverview *w = overview();
        // Its downloads end, and the main window's price download too.
        const auto settled = [w] {
            for (const OverviewRow &row : w->rows())
                if (row.price == kOverviewWaiting)
                    return false;
            return w->runningDownloads() == 0;
        };
        if (w && !QTest::qWaitFor(settled, 5000))
            return nullptr;
        return w;
    }
    // The area files asked for (GET), by area key, in order.
    QStringList areaRequests(const QList<LocalServer::Request> &requests) const {
        QStringList keys;
        for (const auto &request : requests)
            if (request.method == "GET")
                for (auto it = kPaths.begin(); it != kPaths.end(); ++it)
                    if (request.path == it.value())
                        keys << it.key();
        return keys;
    }

    LocalServer server;
    test::TestEnvironment env;
    QString preftext;
    std::unique_ptr<Window1> window;
};

// Every column of the window at its own size is whole in view, its heading's lines included.
bool columnsInView(const WindowOverview *w) {
    const QHeaderView *header = w->TableAreas->horizontalHeader();
    const int visible = w->TableAreas->viewport()->width();
    if (visible <= 900)
        return false;
    for (int column = 0; column < WindowOverview::ColumnCount; ++column) {
        const QString label = w->TableAreas->horizontalHeaderItem(column)->text();
        const int left = header->sectionViewportPosition(column);
        const int width = header->sectionSize(column);
        if (left < 0 || left + width > visible) {
            qWarning() << "cut off:" << label;
            return false;
        }
        for (const QString &line : label.split(u'\n'))
            if (QFontMetrics(header->font()).horizontalAdvance(line) >= width) {
                qWarning() << "heading wider than its column:" << line;
                return false;
            }
    }
    return true;
}

// Every cell's text is drawn whole in its cell: no line wider than the column, no line below
// the row's bottom (where the table would cut the text short with "…").
bool cellsWhole(const WindowOverview *w) {
    const QTableWidget *table = w->TableAreas;
    const int margin =
        table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    for (int row = 0; row < table->rowCount(); ++row)
        for (int column = 0; column < table->columnCount(); ++column) {
            const QTableWidgetItem *item = table->item(row, column);
            if (!item || item->text().isEmpty())
                continue;
            const int width = table->columnWidth(column) - 2 * margin - 1;
            const QRect needed =
                QFontMetrics(item->font())
                    .boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, item->text());
            if (needed.width() > width || needed.height() > table->rowHeight(row) - 1) {
                qWarning() << "cut:" << item->text() << needed << "in" << width << "x"
                           << table->rowHeight(row);
                return false;
            }
        }
    return true;
}

// The sun's and the market's cells of a row: 太陽光, 市場価格, 明日の最安.
QStringList priceAndSunTexts(const WindowOverview *w, int row) {
    QStringList texts;
    for (int column :
         {WindowOverview::SunColumn, WindowOverview::PriceColumn, WindowOverview::CheapestColumn}) {
        const QTableWidgetItem *item = w->TableAreas->item(row, column);
        texts << (item ? item->text() : QStringLiteral("<none>"));
    }
    return texts;
}

// A main window of an area at 2026/4/18 16:40 with Tokyo's, Tohoku's and Okinawa's files and the
// yearly price file on a local server.
struct PriceSession {
    explicit PriceSession(const QString &area) {
        for (QString *base :
             {&env.services.endpoints.forecastBase, &env.services.endpoints.areaBase,
              &env.services.endpoints.reserveBase, &env.services.endpoints.priceBase})
            *base = server.baseUrl();
        env.clock.at = japan(2026, 4, 18, 16, 40);
        saveAreaKey(env.prefDir.path(), area);
        server.serve(kPaths["tokyo"], fixtureBytes("tokyo_juyo-d1-j_2026-02-05_1540.csv"));
        server.serve("/common/demand/juyo_02_20260418.csv", tohokuDay());
        server.serve("/denki2/juyo_10_20260418.csv", smallDay(90, 120, QDate(2026, 4, 18)));
        server.serve(kPricePath, fixtureBytes(kYearFile));
        window = std::make_unique<Window1>(
            env.services, QStringLiteral("<growlon>0</growlon><tepcomode>hour</tepcomode>"));
    }
    WindowOverview *openOverview() {
        static_cast<MenuBar1 *>(window->menuBar())->OVERVIEW->trigger();
        const QList<WindowOverview *> found = test::topLevels<WindowOverview>();
        return found.isEmpty() ? nullptr : found.first();
    }
    int priceRequests() const {
        int asked = 0;
        for (const auto &request : server.requests())
            asked += request.method == "GET" && request.path == kPricePath;
        return asked;
    }

    LocalServer server;
    test::TestEnvironment env;
    std::unique_ptr<Window1> window;
};

QStringList rowTexts(const WindowOverview *w, int row) {
    QStringList texts;
    for (int column = 0; column < WindowOverview::ColumnCount; ++column) {
        const QTableWidgetItem *item = w->TableAreas->item(row, column);
        texts << (item ? item->text() : QStringLiteral("<none>"));
    }
    return texts;
}

} // namespace

class TestOverview : public QObject {
    Q_OBJECT
private slots:
    void tightestRow_data();
    void tightestRow();
    void heading_data();
    void heading();
    void everyAreaInOneRefresh();
    void co2ColumnPacedAndKept();
    void proxyForEveryArea();
    void rowActionsSwitchTheArea();
    void silentAreaHoldsUpNoOther();
    void slowAreaWithinItsOwnDeadline();
    void reservePlotOfEveryArea();
    void priceAndSunCells_data();
    void priceAndSunCells();
    void pricesOfTheMainWindow();
    void ownPricesBeside2011();
    void fitsTheSmallScreenWithTheReserveChart();
};

void TestOverview::tightestRow_data() {
    QTest::addColumn<QList<int>>("levels");      // -1: no level
    QTest::addColumn<QList<double>>("reserves"); // -1: no margin
    QTest::addColumn<int>("tightest");           // -1: none
    QTest::newRow("worst level wins over a lower margin")
        << QList<int>{1, 2, 0} << QList<double>{3.5, 8.0, 2.0} << 1;
    QTest::newRow("same level: lowest margin")
        << QList<int>{2, 2, 2} << QList<double>{4.8, 4.1, 4.6} << 1;
    QTest::newRow("same level: a margin beats none")
        << QList<int>{1, 1} << QList<double>{-1, 9.0} << 1;
    QTest::newRow("a tie keeps the first north")
        << QList<int>{0, 0} << QList<double>{12.0, 12.0} << 0;
    QTest::newRow("rows without a level never stand out")
        << QList<int>{-1, 0, -1} << QList<double>{1.0, 12.0, -1} << 1;
    QTest::newRow("nothing known") << QList<int>{-1, -1} << QList<double>{-1, -1} << -1;
}

void TestOverview::tightestRow() {
    QFETCH(QList<int>, levels);
    QFETCH(QList<double>, reserves);
    QFETCH(int, tightest);
    QList<OverviewRow> rows(levels.size());
    for (qsizetype i = 0; i < levels.size(); ++i) {
        if (levels[i] >= 0)
            rows[i].level = Severity(levels[i]);
        if (reserves[i] >= 0)
            rows[i].lowestReserve = reserves[i];
    }
    const std::optional<int> found = kapparo::tightestRow(rows);
    QCOMPARE(found.value_or(-1), tightest);
}

void TestOverview::heading_data() {
    // Per row: "figure today tomorrow" as usage figures or margins ("r4.5"), "-" unknown, "x" a
    // row that failed, "w" one still awaited.
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("heading");
    QTest::newRow("all stable") << QStringList{"80 r12 r12", "85 r9 r9"} << "全エリア安定的";
    QTest::newRow("one failed") << QStringList{"80 r12 r12", "x"} << "取得できないエリアがあります";
    QTest::newRow("one still awaited") << QStringList{"80 r12 r12", "w"} << "";
    QTest::newRow("somewhat tight names none")
        << QStringList{"80 r12 r12", "92 r9 r9"} << "厳しいエリアはありません";
    // The level and the figures of one horizon, never another horizon's calm margin.
    QTest::newRow("today's usage, tomorrow calm")
        << QStringList{"80 r12 r12", "- 96 r12"}
        << "最も厳しいエリア：エリア2（本日 厳しい・使用率 96%）";
    QTest::newRow("tomorrow's margin")
        << QStringList{"80 r4.5 r2.9", "- 96 r12"}
        << "最も厳しいエリア：エリア1（明日 警報の水準・広域予備率 2.90%）";
    QTest::newRow("failed rows do not hide a tight one")
        << QStringList{"x", "97.5 r12 r12"}
        << "最も厳しいエリア：エリア2（現在 非常に厳しい・使用率 97.50%）";
}

void TestOverview::heading() {
    QFETCH(QStringList, rows);
    QList<OverviewRow> built;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        OverviewRow row;
        row.label = QStringLiteral("エリア%1").arg(i + 1);
        const QStringList parts = rows[i].split(u' ');
        if (parts[0] == u"x") {
            row.failed = true;
        } else if (parts[0] == u"w") {
            row.figure.text = kOverviewWaiting;
        } else {
            std::optional<Severity> worst;
            for (int h = 0; h < 3; ++h) {
                HorizonReading reading;
                const QString &part = parts[h];
                if (part.startsWith(u'r'))
                    reading.reserve = part.mid(1).toDouble();
                else if (part != u"-")
                    reading.usage = part.toDouble();
                std::optional<Severity> level;
                if (reading.usage)
                    level = usageSeverity(*reading.usage);
                if (reading.reserve)
                    level = reserveSeverity(*reading.reserve);
                if (level && (!worst || int(*level) > int(*worst))) {
                    worst = level;
                    row.worstHorizon = Horizon(h);
                    row.worstReading = reading;
                }
                if (reading.reserve &&
                    (!row.lowestReserve || *reading.reserve < *row.lowestReserve))
                    row.lowestReserve = reading.reserve;
            }
            row.level = worst;
        }
        built << row;
    }
    QTEST(tightestText(built), "heading");
}

namespace {
// The rows of the session's files at 2026/2/5 15:45 with the tokyo area monitored.
// The market price columns have none (「—」, 取得できません in the tooltip): this session's
// server has no price file. A cell without a figure says 「—」 and why in its tooltip.
const QStringList kRows[] = {
    {"北海道エリア", "86.93%（23:00〜0:00）", "0%（23:55）", "", "91%（17:00〜18:00）",
     "92%（0:00〜1:00）", "12.00%（15:30〜16:00）", "12.00%（0:00〜0:30）", "—", "—",
     "2026/2/6 17:05", ""},
    {"東北エリア", "—", "", "", "―", "―", "4.50%（17:30〜18:00）", "12.00%（0:00〜0:30）", "—", "—",
     "", "取得できません"},
    {"東京エリア（表示中）", "86.99%（14:00〜15:00）", "10%（15:40）", "", "90%（5:00〜6:00）", "—",
     "4.50%（17:30〜18:00）", "12.00%（0:00〜0:30）", "—", "—", "2026/2/5 15:40", ""},
    {"中部エリア", "85.97%（14:00〜15:00）", "16%（15:35）", "", "89%（2:00〜3:00）", "—",
     "12.00%（15:30〜16:00）", "12.00%（0:00〜0:30）", "—", "—", "2026/02/05 15:40", ""},
    {"北陸エリア", "—", "", "", "—", "—", "12.00%（15:30〜16:00）", "12.00%（0:00〜0:30）", "—",
     "—", "2026/2/5 15:35", "まだ発表されていません"},
    {"関西エリア", "87.23%（12:00〜13:00）", "3%（13:25）", "", "（12月25日のデータ）",
     "（12月25日のデータ）", "12.00%（15:30〜16:00）", "12.00%（0:00〜0:30）", "—", "—",
     "2025/12/25 13:45", "データは2025/12/25 13:45から更新されていません。"},
    {"中国エリア", "67.03%（23:00〜0:00）", "0%（23:55）", "", "（1月1日のデータ）",
     "（1月1日のデータ）", "12.00%（15:30〜16:00）", "12.00%（0:00〜0:30）", "—", "—",
     "2023/01/02 00:04", "データは2023/01/02 00:04から更新されていません。"},
    {"四国エリア", "75.97%（19:00〜20:00）", "0%（20:55）", "", "83%（7:00〜8:00）",
     "82%（18:00〜19:00）", "12.00%（15:30〜16:00）", "12.00%（0:00〜0:30）", "—", "—",
     "2026/02/05 20:55", ""},
    {"九州エリア", "97.00%（14:00〜15:00）", "", "", "—", "—", "12.00%（15:30〜16:00）",
     "2.90%（18:00〜18:30）", "—", "—", "2026/2/5 15:35", ""},
    {"沖縄エリア", "75.00%（14:00〜15:00）", "", "", "—", "—", "12.00%（15:30〜16:00）",
     "12.00%（0:00〜0:30）", "なし", "なし", "2026/2/5 15:35", ""},
};
const QStringList kAreaOrder = {"hokkaido", "tohoku",  "tokyo",   "chubu",  "hokuriku",
                                "kansai",   "chugoku", "shikoku", "kyushu", "okinawa"};
} // namespace

void TestOverview::everyAreaInOneRefresh() {
    // One area answering 404, two stale files and one with nothing published leave every other
    // row exact; the window's first refresh asks for every area's file at once.
    Session session("tokyo");
    session.start();
    QVERIFY(!session.overview()); // a run that never opens it has none
    QCOMPARE(session.areaRequests(session.server.requests()), QStringList{"tokyo"});
    session.server.clearRequests();

    WindowOverview *w = session.open();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("全国の電力需給"));
    QCOMPARE(w->TableAreas->rowCount(), 10);
    for (int row = 0; row < 10; ++row)
        QCOMPARE(rowTexts(w, row), kRows[row]);
    QCOMPARE(w->StaticTextTightest->text(),
             QStringLiteral("最も厳しいエリア：九州エリア（現在 非常に厳しい・使用率 97.00%）"));
    QCOMPARE(w->TableAreas->item(8, 0)->background().color(), QColor(0xFF, 0xE4, 0xC8));
    const auto tip = [w](int row, int column) {
        return w->TableAreas->item(row, column)->toolTip();
    };
    QCOMPARE(tip(1, WindowOverview::FigureColumn), QStringLiteral("取得できません"));
    QCOMPARE(tip(4, WindowOverview::TodayColumn), QStringLiteral("まだ発表されていません"));
    QCOMPARE(tip(0, WindowOverview::PriceColumn), QStringLiteral("取得できません"));
    QCOMPARE(tip(0, WindowOverview::FigureColumn), QString());
    // At its own size, within a 1024 x 768 screen, every column is whole in view.
    QCOMPARE(w->size(), QSize(1016, 540));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(columnsInView(w));
    QStringList asked = session.areaRequests(session.server.requests());
    asked.sort();
    QStringList all = kAreaOrder;
    all.sort();
    QCOMPARE(asked, all);

    // The main refresh gives the monitored area's row its own reading: the other nine are asked
    // for.
    session.server.clearRequests();
    session.window->findChild<QPushButton *>("PushButton4")->click();
    QTRY_COMPARE(w->runningDownloads(), 0);
    asked = session.areaRequests(session.server.requests());
    QCOMPARE(asked.count("tokyo"), 1);
    QCOMPARE(asked.size(), 10);
    for (int row = 0; row < 10; ++row)
        QCOMPARE(rowTexts(w, row), kRows[row]);
}

void TestOverview::co2ColumnPacedAndKept() {
    // Kyushu's results file of February: the half hour 15:00〜15:30 of the 5th, of coal (820 g)
    // in the cached copy, of LNG (490 g) on the server once it answers.
    const QString path = QStringLiteral("/td_area_jukyu/csv/eria_jukyu_202602_09.csv");
    const auto file = [](const char *source) {
        return QByteArray("DATE,TIME,原子力,火力(LNG),火力(石炭),火力(石油),火力(その他),水力,地熱,"
                          "バイオマス,太陽光発電実績,太陽光出力制御量,風力発電実績,風力出力制御量,"
                          "その他\n2026/2/5,15:00,") +
               source + '\n';
    };
    Session session("tokyo");
    const QUrl url(session.server.baseUrl() + path);
    QVERIFY(
        storeCachedCopy(mixCacheBase(session.env.services.cacheFolder, QStringLiteral("kyushu")),
                        {file("0,0,1000,0,0,0,0,0,0,0,0,0,0"), url, {}, {}}));
    const auto co2 = [&session] {
        return session.overview()->TableAreas->item(8, WindowOverview::Co2Column)->text();
    };
    // The results files the overview asked for: every area's but the monitored one.
    const auto mixRequests = [&session] {
        int asked = 0;
        for (const LocalServer::Request &request : session.server.requests())
            asked += request.path.contains(u"jukyu_") && !request.path.endsWith(u"_03.csv");
        return asked;
    };
    // Without network for the file the cached copy stands.
    session.server.serve(path, "<html>busy</html>", 503);
    session.start();
    session.server.clearRequests();
    WindowOverview *w = session.open();
    QVERIFY(w);
    QTRY_VERIFY(!w->findChild<MixFetch *>());
    QCOMPARE(mixRequests(), 9);
    QCOMPARE(co2(), QStringLiteral("820g"));

    // A refresh within 30 minutes asks for none of them again.
    session.server.serve(path, file("0,1000,0,0,0,0,0,0,0,0,0,0,0"));
    session.server.clearRequests();
    session.env.clock.at = japan(2026, 2, 5, 16, 10);
    session.window->findChild<QPushButton *>("PushButton4")->click();
    QTRY_COMPARE(w->runningDownloads(), 0);
    QCOMPARE(mixRequests(), 0);
    QCOMPARE(co2(), QStringLiteral("820g"));
    // Half an hour after the last, every one is asked for anew.
    session.env.clock.at = japan(2026, 2, 5, 16, 16);
    session.window->findChild<QPushButton *>("PushButton4")->click();
    QTRY_COMPARE(co2(), QStringLiteral("490g"));
    QTRY_VERIFY(!w->findChild<MixFetch *>());
    QCOMPARE(mixRequests(), 9);
    // A failed download keeps the last good figure.
    session.server.serve(path, "<html>busy</html>", 503);
    session.server.clearRequests();
    session.env.clock.at = japan(2026, 2, 5, 16, 47);
    session.window->findChild<QPushButton *>("PushButton4")->click();
    QTRY_VERIFY(mixRequests() == 9 && !w->findChild<MixFetch *>());
    QCOMPARE(co2(), QStringLiteral("490g"));
}

void TestOverview::proxyForEveryArea() {
    LocalServer proxy;
    proxy.startProxy();
    Session session("chubu", QStringLiteral("<proxyon>1</proxyon><proxyserver>127.0.0.1"
                                            "</proxyserver><proxyport>%1</proxyport>")
                                 .arg(proxy.port()));
    session.start();
    proxy.clearRequests();
    WindowOverview *w = session.open();
    QVERIFY(w);
    QCOMPARE(rowTexts(w, 3)[1], QStringLiteral("85.97%（14:00〜15:00）"));
    QStringList viaProxy;
    for (const auto &request : proxy.requests())
        if (request.method == "GET" && request.viaProxy)
            viaProxy << QUrl(request.target).path();
    for (const QString &key : kAreaOrder)
        QVERIFY2(viaProxy.contains(kPaths[key]), qPrintable(key));
}

void TestOverview::rowActionsSwitchTheArea() {
    Session session("tokyo");
    session.start();
    WindowOverview *w = session.open();
    QVERIFY(w);
    QVERIFY(!w->PushButtonShowArea->isEnabled());
    w->TableAreas->selectRow(3); // 中部
    w->PushButtonShowArea->click();
    QCOMPARE(session.window->area().key, QStringLiteral("chubu"));
    QCOMPARE(readAreaKey(session.env.prefDir.path()), QStringLiteral("chubu"));
    QCOMPARE(session.window->findChild<TextLabel *>("StaticTextPer")->text(),
             QStringLiteral("85.97% 使用"));
    QTRY_COMPARE(w->runningDownloads(), 0);
    QCOMPARE(rowTexts(w, 3)[0], QStringLiteral("中部エリア（表示中）"));
    QCOMPARE(rowTexts(w, 2)[0], QStringLiteral("東京エリア"));

    // A double click on a row does the same.
    w->TableAreas->selectRow(8);
    emit w->TableAreas->cellDoubleClicked(8, 1);
    QCOMPARE(session.window->area().key, QStringLiteral("kyushu"));
    QCOMPARE(readAreaKey(session.env.prefDir.path()), QStringLiteral("kyushu"));
    QCOMPARE(session.window->findChild<TextLabel *>("StaticTextPer")->text(),
             QStringLiteral("97.00% 使用"));
}

void TestOverview::silentAreaHoldsUpNoOther() {
    // Okinawa never answers: the other rows come with their replies; Okinawa's row waits and says
    // 「—」 (取得できません) at the deadline. Closing the window ends its downloads and asks for no
    // more.
    Session session("tokyo");
    session.server.neverAnswer(kPaths["okinawa"]);
    session.start();
    static_cast<MenuBar1 *>(session.window->menuBar())->OVERVIEW->trigger();
    QPointer<WindowOverview> w = session.overview();
    QVERIFY(w);
    QVERIFY(QTest::qWaitFor([&] { return w->runningDownloads() == 1; }, 2500));
    for (int row = 0; row < 9; ++row)
        QCOMPARE(rowTexts(w, row), kRows[row]);
    QCOMPARE(rowTexts(w, 9)[1], QStringLiteral("取得中…"));
    QTRY_COMPARE_WITH_TIMEOUT(rowTexts(w, 9)[1], QStringLiteral("—"), 5000);
    QCOMPARE(w->TableAreas->item(9, WindowOverview::FigureColumn)->toolTip(),
             QStringLiteral("取得できません"));

    // Again, twice: the next refresh ends the download still waiting, so one stays.
    session.window->findChild<QPushButton *>("PushButton4")->click();
    QVERIFY(QTest::qWaitFor([&] { return w->runningDownloads() == 1; }, 2500));
    session.server.clearRequests();
    session.window->findChild<QPushButton *>("PushButton4")->click();
    QTRY_VERIFY(session.areaRequests(session.server.requests()).contains("okinawa"));
    QVERIFY(QTest::qWaitFor([&] { return w->runningDownloads() == 1; }, 2000));
    // Closed while Okinawa still waits: its download ends at once.
    w->close();
    QVERIFY(!w || w->runningDownloads() == 0);
    session.server.clearRequests();
    session.window->findChild<QPushButton *>("PushButton4")->click();
    // A second refresh's request comes after anything the first one could have asked for.
    session.window->findChild<QPushButton *>("PushButton4")->click();
    QTRY_COMPARE(session.areaRequests(session.server.requests()), (QStringList{"tokyo", "tokyo"}));
    QTRY_VERIFY(!w);

    // Opened again, it is a new window with every row.
    WindowOverview *again = session.open();
    QVERIFY(again);
    QCOMPARE(rowTexts(again, 3), kRows[3]);
}

void TestOverview::slowAreaWithinItsOwnDeadline() {
    // An area of today's layout has its own, longer deadline than the 2011 file's: Kyushu's file
    // after 800 ms still fills its row when the 2011 deadline is 500 ms.
    Session session("tokyo");
    session.env.services.downloadDeadlineMs = 500;
    session.server.serveDelayed(kPaths["kyushu"], smallDay(1455, 1500), 800);
    session.start();
    WindowOverview *w = session.open();
    QVERIFY(w);
    QCOMPARE(rowTexts(w, 8), kRows[8]);
}

void TestOverview::reservePlotOfEveryArea() {
    const std::optional<ReserveTable> table = readReserveDownload(reserveFile());
    QVERIFY(table);
    const ReservePlot plot = areasReservePlot(table, shippedAreaTable(), japan(2026, 2, 5, 15, 45));
    QStringList names;
    for (const ReserveLine &line : plot.areas)
        names << line.name;
    QCOMPARE(names, (QStringList{"北海道", "東北", "東京", "中部", "北陸", "関西", "中国", "四国",
                                 "九州", "沖縄"}));
    for (const ReserveLine &line : plot.areas)
        QCOMPARE(line.points.size(), 96);
    QCOMPARE(plot.areas[8].points[84], QPointF(42.25, 2.90)); // 九州, tomorrow 18:00〜18:30
    QCOMPARE(plot.areas[1].points[35], QPointF(17.75, 4.50)); // 東北, today 17:30〜18:00
    QCOMPARE(plot.axisMax, 15.0);
    QCOMPARE(plot.now, std::optional<double>(15.75));
    QVERIFY(plot.points.isEmpty());
    QCOMPARE(areasReservePlot(std::nullopt, shippedAreaTable(), japan(2026, 2, 5, 15, 45)).note,
             QStringLiteral("広域予備率を取得できません"));

    // The window draws it on its first press, through the chart module.
    Session session("tokyo");
    session.start();
    WindowOverview *w = session.open();
    QVERIFY(w);
    QVERIFY(!w->Chart2);
    w->PushButtonReserveChart->click();
    QVERIFY(w->Chart2);
    QCOMPARE(w->Chart2->objectName(), QStringLiteral("Chart2"));
    QVERIFY(!w->Chart2->isHidden());
    w->PushButtonReserveChart->click();
    QVERIFY(w->Chart2->isHidden());
}

void TestOverview::priceAndSunCells_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("file"); // empty: the file could not be had
    QTest::addColumn<QDate>("pricesOf");  // the day the prices were read for; invalid: none
    QTest::addColumn<bool>("awaited");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QStringList>("cells"); // 太陽光, 市場価格, 明日の最安

    // Prices read off the real file by hand: on 2026/4/18 16:30〜17:00 東京 21.00, 東北 13.00; on
    // 4/19 東京 0.01 from 9:30 to 13:00 (and again 14:30〜15:30), 50.00 at 20:00〜20:30, 東北
    // 0.01 from 7:30 to 16:00. The file ends with 4/19.
    const QByteArray tokyo = fixtureBytes("tokyo_juyo-d1-j_2026-02-05_1540.csv");
    const QDate saturday(2026, 4, 18), sunday(2026, 4, 19);
    const QDateTime evening = japan(2026, 4, 18, 16, 40);
    QTest::newRow("tokyo: its own percentage, now, tomorrow's cheap midday")
        << "tokyo" << tokyo << saturday << false << evening
        << QStringList{"10%（15:40）", "21.00円", "0.01円 9:30〜13:00"};
    QTest::newRow("tohoku adds wind")
        << "tohoku" << tohokuDay() << saturday << false << evening
        << QStringList{"太陽光・風力 38%（11:30）", "13.00円", "0.01円 7:30〜16:00"};
    QTest::newRow("okinawa: no market, no solar column")
        << "okinawa" << smallDay(90, 120, saturday) << saturday << false << evening
        << QStringList{"", "なし", "なし"};
    QTest::newRow("tomorrow not yet published")
        << "tokyo" << tokyo << sunday << false << japan(2026, 4, 19, 12, 10)
        << QStringList{"10%（15:40）", "0.01円", "まだ発表されていません"};
    QTest::newRow("yesterday's tomorrow is today's")
        << "tokyo" << tokyo << saturday << false << japan(2026, 4, 19, 20, 10)
        << QStringList{"10%（15:40）", "50.00円", "まだ発表されていません"};
    QTest::newRow("prices of two days ago are none")
        << "tokyo" << tokyo << saturday << false << japan(2026, 4, 20, 9, 0)
        << QStringList{"10%（15:40）", "取得できません", "取得できません"};
    QTest::newRow("download under way")
        << "tohoku" << tohokuDay() << QDate() << true << evening
        << QStringList{"太陽光・風力 38%（11:30）", "取得中…", "取得中…"};
    QTest::newRow("a failed file keeps the prices")
        << "tokyo" << QByteArray() << saturday << false << evening
        << QStringList{"", "21.00円", "0.01円 9:30〜13:00"};
}

void TestOverview::priceAndSunCells() {
    QFETCH(QString, key);
    QFETCH(QByteArray, file);
    QFETCH(QDate, pricesOf);
    QFETCH(bool, awaited);
    QFETCH(QDateTime, now);
    const QString mode = QStringLiteral("hour");
    const DemandReading reading =
        readDemandText(file.isEmpty() ? QString() : decodeShiftJis(file), mode, false);
    OverviewPrices prices{std::nullopt, awaited};
    if (pricesOf.isValid()) {
        prices.prices = readMarketPrices(fixtureBytes(kYearFile), {}, pricesOf);
        QVERIFY(prices.prices);
    }
    const OverviewRow row = overviewRow(areaFor(shippedAreaTable(), key), reading, std::nullopt,
                                        prices, mode, japanTime(now));
    QTEST((QStringList{row.sun, row.price, row.cheapestTomorrow}), "cells");
}

void TestOverview::pricesOfTheMainWindow() {
    // Opened before the first refresh: the main window's one download of the yearly file then
    // gives every row its prices when it comes, and the rows say they wait meanwhile.
    PriceSession session("tokyo");
    WindowOverview *w = session.openOverview();
    QVERIFY(w);
    QStringList shown{priceAndSunTexts(w, 2)[1]}; // 東京's price cell each time it is drawn
    connect(w, &WindowOverview::rowChanged, this, [&shown, w](int row) {
        if (row == 2)
            shown << w->TableAreas->item(row, WindowOverview::PriceColumn)->text();
    });
    session.window->StartABC();
    QTRY_COMPARE(priceAndSunTexts(w, 2)[1], QStringLiteral("21.00円"));
    QTRY_COMPARE(w->runningDownloads(), 0);
    shown.removeDuplicates();
    QCOMPARE(shown, (QStringList{"—", "取得中…", "21.00円"}));
    QCOMPARE(priceAndSunTexts(w, 1),
             (QStringList{"太陽光・風力 38%（11:30）", "13.00円", "0.01円 7:30〜16:00"}));
    QCOMPARE(priceAndSunTexts(w, 2),
             (QStringList{"10%（15:40）", "21.00円", "0.01円 9:30〜13:00"}));
    QCOMPARE(priceAndSunTexts(w, 9), (QStringList{"", "なし", "なし"}));
    QCOMPARE(session.priceRequests(), 1);

    // The new columns still fit the window's own size on a 1024 x 768 screen.
    QCOMPARE(w->size(), QSize(1016, 540));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(columnsInView(w));
}

void TestOverview::ownPricesBeside2011() {
    // The 2011 area asks for no price: the overview asks for the yearly file itself when opened,
    // and not again while nothing new is due. Meanwhile the cached prices stand, not 取得中….
    PriceSession session(kLegacyAreaKey);
    const QByteArray file = fixtureBytes(kYearFile);
    QVERIFY(storeCachedCopy(priceCacheBase(session.env.services.cacheFolder, 2026),
                            {file, {}, {}, {}}));
    session.server.serveDelayed(kPricePath, file, 300);
    session.window = std::make_unique<Window1>(
        session.env.services, QStringLiteral("<growlon>0</growlon><tepcomode>hour</tepcomode>"));
    session.window->StartABC();
    WindowOverview *w = session.openOverview();
    QVERIFY(w);
    QStringList shown{priceAndSunTexts(w, 2)[1]}; // 東京's price cell each time it is drawn
    connect(w, &WindowOverview::rowChanged, this, [&shown, w](int row) {
        if (row == 2)
            shown << w->TableAreas->item(row, WindowOverview::PriceColumn)->text();
    });
    QVERIFY(w->findChild<PriceFetch *>()); // its own download under way
    QTRY_COMPARE(w->runningDownloads(), 0);
    shown.removeDuplicates();
    QCOMPARE(shown, QStringList{"21.00円"});
    // The main window's refresh came first: had it asked, its request would be here too.
    QCOMPARE(session.priceRequests(), 1);
    QCOMPARE(priceAndSunTexts(w, 2),
             (QStringList{"10%（15:40）", "21.00円", "0.01円 9:30〜13:00"}));
    QCOMPARE(priceAndSunTexts(w, 9), (QStringList{"", "なし", "なし"}));
    session.window->findChild<QPushButton *>("PushButton4")->click();
    QTRY_COMPARE(w->runningDownloads(), 0);
    QCOMPARE(session.priceRequests(), 1);
    QCOMPARE(priceAndSunTexts(w, 2)[1], QStringLiteral("21.00円"));
}

void TestOverview::fitsTheSmallScreenWithTheReserveChart() {
    // On a 1024 x 768 screen the window with its reserve plot open stays on the screen with room
    // for a title bar, its buttons inside it, and every cell's text whole: the stale files' notes
    // in 状態 too.
    const QScreen *screen = QGuiApplication::primaryScreen();
    QCOMPARE(screen->availableGeometry(), QRect(0, 0, 1024, 768));
    Session session("tokyo");
    session.start();
    WindowOverview *w = session.open();
    QVERIFY(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->PushButtonReserveChart->click();
    QVERIFY(w->Chart2 && w->Chart2->isVisible());
    QTest::qWait(50); // the columns are fitted once the layout has settled
    QVERIFY2(screen->availableGeometry().contains(w->frameGeometry()),
             qPrintable(QStringLiteral("the window's frame: %1,%2 %3x%4")
                            .arg(w->frameGeometry().x())
                            .arg(w->frameGeometry().y())
                            .arg(w->frameGeometry().width())
                            .arg(w->frameGeometry().height())));
    QVERIFY(w->height() <= 768 - 30);
    QVERIFY(w->Chart2->height() >= 200);
    for (const QPushButton *button : {w->PushButtonReserveChart, w->PushButtonShowArea})
        QVERIFY(w->rect().contains(QRect(button->mapTo(w, QPoint()), button->size())));
    QVERIFY(columnsInView(w));
    QCOMPARE(rowTexts(w, 5).last(), kRows[5].last()); // 関西's stale file
    QVERIFY(cellsWhole(w));
}

// Every window of this test is on a 1024 x 768 screen: the smallest the windows are made for.
int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM",
            "offscreen:configfile=" KAPPARO_TEST_DATA_DIR "/screen-1024x768.json");
    QApplication app(argc, argv);
    TestOverview test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_overview.moc"
