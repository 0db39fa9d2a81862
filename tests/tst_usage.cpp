/*
 * Checks evaluateUsage and the text helpers beside it against fixed demand figures. The bands rows
 * vary the demand string and the capacity. They compare the percent text, the bar width and its
 * left edge, the colour and the advice message. The lines rows vary the mode and the row time and
 * compare the usage and supply lines. The last test compares the fixed formats of titles, bodies,
 * stamps, check times and the connection error text.
 */
#include "demand/UsageEvaluation.h"

#include <QTest>

using namespace kapparo;

namespace {
const QString kCalm = QStringLiteral("電力に少し余裕あり、落ち着いています。");
const QString kEmergency = QStringLiteral(
    "緊急事態です。大規模停電になる可能性がありますので、最大限の緊急節電をお願いします。");
const QString kShort =
    QStringLiteral("電力は不足傾向にあります。\r引き続き、最大限の節電をお願いします。");
const QString kSaving =
    QStringLiteral("電力は順調に節電できています。\r現状維持の節電をお願いします。");
} // namespace

class TestUsage : public QObject {
    Q_OBJECT
private slots:
    void bands_data() {
        QTest::addColumn<QString>("demand");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<int>("width");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("message");
        // 3000 of 4000 is 75 %, and the bar is four pixels per percent, so 75 × 4 gives 300.
        QTest::newRow("75 %") << "3000" << 4000 << "75.00% 使用" << 300 << QColor(0x1200FF)
                              << kCalm;
        // 94 % itself still falls in the shortage band; 94.025 % is already an emergency, with a
        // width of 376.1 rounded to 376.
        QTest::newRow("exactly 94 %")
            << "3760" << 4000 << "94.00% 使用" << 376 << QColor(0xFF006C) << kShort;
        QTest::newRow("above 94 %")
            << "3761" << 4000 << "94.03% 使用" << 376 << QColor(0xFF0000) << kEmergency;
        // Exactly 90 % falls in the saving band.
        QTest::newRow("exactly 90 %")
            << "3600" << 4000 << "90.00% 使用" << 360 << QColor(0x9C00FF) << kSaving;
        // 85 % is still calm while 85.5 % is saving, so the calm band ends at 85 inclusive.
        QTest::newRow("exactly 85 %")
            << "3400" << 4000 << "85.00% 使用" << 340 << QColor(0x1200FF) << kCalm;
        // The width is not capped above 100 %, so at 105 % the bar grows to 420 pixels.
        QTest::newRow("105 % unclamped")
            << "4200" << 4000 << "105.00% 使用" << 420 << QColor(0xFF0000) << kEmergency;
        QTest::newRow("85.5 rounds")
            << "855" << 1000 << "85.50% 使用" << 342 << QColor(0x9C00FF) << kSaving;
        // 300.08 and 300.72 pixels: the width is rounded to the nearest pixel.
        QTest::newRow("width fraction below .5")
            << "3751" << 5000 << "75.02% 使用" << 300 << QColor(0x1200FF) << kCalm;
        QTest::newRow("width fraction above .5")
            << "3759" << 5000 << "75.18% 使用" << 301 << QColor(0x1200FF) << kCalm;
        // A zero whole part is dropped from the text, giving .50 rather than 0.50; 0.5 × 4 gives a
        // width of 2.
        QTest::newRow("below one percent")
            << "5" << 1000 << ".50% 使用" << 2 << QColor(0x1200FF) << kCalm;
        // A capacity of zero yields 0 % instead of a division result.
        QTest::newRow("capacity 0 counts as 0 %")
            << "3000" << 0 << ".00% 使用" << 0 << QColor(0x1200FF) << kCalm;
        // An empty demand figure is read as zero.
        QTest::newRow("empty figure")
            << "" << 4000 << ".00% 使用" << 0 << QColor(0x1200FF) << kCalm;
    }
    void bands() {
        QFETCH(QString, demand);
        QFETCH(int, capacity);
        QFETCH(QString, percent);
        QFETCH(int, width);
        QFETCH(QColor, colour);
        QFETCH(QString, message);
        // Uses the hour mode so the percentage is computed; the trailing 50.0 is the previous
        // figure, which the percentage replaces here.
        const UsageView view =
            evaluateUsage("hour", demand, "13:00",
                          QDateTime(QDate(2011, 7, 1), QTime(14, 0), Qt::UTC), capacity, 50.0f);
        QCOMPARE(view.percentText, percent);
        QCOMPARE(view.barWidth, width);
        // The bar is right-aligned at x = 448, so its left edge moves left as it widens.
        QCOMPARE(view.barLeft, 448 - width);
        QCOMPARE(view.barColor, colour);
        QCOMPARE(view.message, message);
    }

    void lines_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("rowTime");
        QTest::addColumn<QDateTime>("rowDateTime");
        QTest::addColumn<QString>("usageLine");
        QTest::newRow("hour interval")
            << "hour"
            << "13:00" << QDateTime(QDate(2011, 7, 1), QTime(14, 0), Qt::UTC)
            << "　使用電気量：3000万kW [13:00〜14:00]";
        // The end of the interval comes from rowDateTime and is shown without a leading zero, so
        // 23:00 ends at 0:00.
        QTest::newRow("23:00 ends at 0:00 of the next day")
            << "hour"
            << "23:00" << QDateTime(QDate(2011, 7, 2), QTime(0, 0), Qt::UTC)
            << "　使用電気量：3000万kW [23:00〜0:00]";
        QTest::newRow("five-minute figure")
            << "5min"
            << "9:05" << QDateTime(QDate(2011, 7, 1), QTime(9, 5), Qt::UTC)
            << "　使用電気量：3000万kW [9:05の速報値]";
        // Any other mode leaves both lines empty and keeps the previous percentage that was passed
        // in.
        QTest::newRow("other mode sets nothing") << "day"
                                                 << "9:05" << QDateTime() << QString();
    }
    void lines() {
        QFETCH(QString, mode);
        QFETCH(QString, rowTime);
        QFETCH(QDateTime, rowDateTime);
        QFETCH(QString, usageLine);
        const UsageView view = evaluateUsage(mode, "3000", rowTime, rowDateTime, 4000, 12.5f);
        QCOMPARE(view.usageLine, usageLine);
        if (usageLine.isEmpty()) {
            QCOMPARE(view.supplyLine, QString());
            QCOMPARE(view.wariai, 12.5f); // the previous figure stays
            // The percent text is still formatted, from the kept 12.5.
            QCOMPARE(view.percentText, QStringLiteral("12.50% 使用"));
        } else {
            QCOMPARE(view.supplyLine, QStringLiteral("最大供給見込：4000万kW"));
            // 3000 of 4000 gives 75.
            QCOMPARE(view.wariai, 75.0f);
        }
    }

    void texts() {
        const QDateTime midnight(QDate(2011, 7, 2), QTime(0, 0), Qt::UTC);
        // The title shows the hour without a leading zero.
        QCOMPARE(notificationTitle(midnight, "75.00% 使用"),
                 QStringLiteral("0:00の情報：75.00% 使用"));
        QCOMPARE(notificationTitle(QDateTime(QDate(2011, 7, 1), QTime(9, 5), Qt::UTC), "x"),
                 QStringLiteral("9:05の情報：x"));
        QCOMPARE(notificationBody("3000", "最大供給見込：4000万kW"),
                 QStringLiteral("　使用電気量：3000万kW\r最大供給見込：4000万kW"));
        QCOMPARE(stampText("2013/12/12", "23:20"), QStringLiteral("2013/12/12 23:20:00 公式情報"));
        // Unlike the title, the check time pads hours, minutes and seconds to two digits.
        QCOMPARE(checkTimeText(QDateTime(QDate(2011, 7, 1), QTime(9, 5, 7))),
                 QStringLiteral("09:05:07 最終確認"));
        QCOMPARE(connectionErrorMessage(),
                 QStringLiteral(
                     "インターネット接続にてエラーが起きました。\r接続や設定を確認して下さい。"));
    }
};

// No widgets are created, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(TestUsage)
#include "tst_usage.moc"
