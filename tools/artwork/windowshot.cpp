// Renders the main window with sample figures into a PNG file, to show how the pictures look in
// place. It fills the controls the way a refresh would; nothing is downloaded.
//
//   kapparo_windowshot <resources folder> <output.png> [percent]

#include "ui/Widgets.h"
#include "ui/Window1.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

// Every message the window raises is dropped here, so no dialog appears over the captured picture.
class SilentMessages : public kapparo::MessageBoxes {
public:
    void showMessage(const QString &) override {}
};
// A fixed instant, so that every run renders the same times and dates.
class SampleClock : public kapparo::Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2011, 3, 25), QTime(14, 3, 12)); }
};
// Quit requests are ignored, so the process keeps running until the window has been grabbed.
class NoQuit : public kapparo::Quitter {
public:
    void quit(int) override {}
};

// A band applies when usage is strictly greater than `above`; the bands are listed from highest to
// lowest.
struct Band {
    double above;
    QColor colour;
    const char *message;
};

} // namespace

int main(int argc, char *argv[]) {
    // Falls back to the offscreen platform only when the caller has chosen none, so the tool runs
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr,
                     "usage: kapparo_windowshot <resources folder> <output.png> [percent]\n");
        return 2;
    }
    kapparo::registerFontSubstitutions();

    SilentMessages messages;
    SampleClock clock;
    NoQuit quitter;
    // The window keeps its preferences in a temporary folder that is removed when the program
    // ends.
    QTemporaryDir prefDir;
    kapparo::Services services;
    services.messages = &messages;
    services.clock = &clock;
    services.quitter = &quitter;
    services.prefFolder = prefDir.path();
    services.resourcesDir = args.at(1);
    services.trayAvailable = [] { return false; };
    kapparo::Window1 window(services, QString());

    const double capacity = 4100;
    const double percent = args.size() > 3 ? args.at(3).toDouble() : 80.0;
    // Demand is rounded to a whole number and usage is recomputed from it, so the shown percentage
    // matches the shown figures: 83.33 gives 3416.53, rounded to 3417, which shows as 83.34 %.
    const double demand = std::round(capacity * percent / 100);
    const double usage = demand / capacity * 100;
    const Band bands[] = {
        {94, QColor(0xFF, 0x00, 0x00),
         "緊急事態です。大規模停電になる可能性がありますので、最大限の緊急節電をお願いします。"},
        {90, QColor(0xFF, 0x00, 0x6C),
         "電力は不足傾向にあります。\r引き続き、最大限の節電をお願いします。"},
        {85, QColor(0x9C, 0x00, 0xFF),
         "電力は順調に節電できています。\r現状維持の節電をお願いします。"},
        {-1e9, QColor(0x12, 0x00, 0xFF), "電力に少し余裕あり、落ち着いています。"},
    };
    const Band *band = bands;
    // Stops at the first band usage exceeds; the last band's -1e9 ends the loop for any ordinary
    // usage. For example, 90 is not above 94 or 90 but is above 85, so it gets the purple band.
    while (!(usage > band->above))
        ++band;

    window.StaticTextPer->setText(QString::number(usage, 'f', 2) + QStringLiteral("% 使用"));
    window.StaticText1->setText(QStringLiteral("　使用電気量：%1万kW [13:00〜14:00]").arg(demand));
    window.StaticText2->setText(QStringLiteral("最大供給見込：%1万kW").arg(capacity));
    window.Message->setText(QString::fromUtf8(band->message));
    window.TepcoMessage->setText(QStringLiteral("本日は気温の上昇により需要の増加が見込まれます。引"
                                                "き続き節電へのご協力をお願いいたします。"));
    // Four pixels per percent, and the bar's right edge stays at x 448: at 80 % the bar is 320
    // pixels wide and starts at x 128.
    const int width = int(std::lround(usage * 4));
    window.RectangleBar->setGeometry(448 - width, 21, width, 48);
    window.RectangleBar->setFillColor(band->colour);
    window.StaticTextDATE->setText(QStringLiteral("2011/3/25 14:00:00 公式情報"));
    window.StaticTextPush->setText(QStringLiteral("14:03:12 最終確認"));
    window.StaticText3->setText(QStringLiteral("【2011年3月25日 09:05時点の停電予定情報】"));
    window.StaticTextA1->setText(QStringLiteral("自宅：グループ1A：停電15:20〜19:00"));
    window.StaticTextA2->setText(QStringLiteral("勤務先：グループ3B：停電なし"));
    window.StaticTextA3->setText(QStringLiteral("家族：グループ5C：停電12:20〜16:00"));

    window.show();
    // Lets the shown window handle its pending events before it is grabbed.
    QApplication::processEvents();
    const QPixmap shot = window.grab();
    if (!shot.save(args.at(2), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args.at(2)));
        return 1;
    }
    return 0;
}
