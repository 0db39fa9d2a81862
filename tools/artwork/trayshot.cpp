// Draws the tray item's icon as panels show it, on a dark and on a light panel, at every size
// panels use (16, 22, 24, 32, 48 pixels and each at twice the pixels), each beside a fourfold
// enlargement of it, for the README's pictures.
//
//   kapparo_trayshot <dark.png> <light.png> [percent]

#include "menubar/StatusImage.h"
#include "menubar/Tray.h"
#include "menubar/TrayFigure.h"

#include <QGuiApplication>
#include <QPainter>

#include <cstdio>

namespace {

// A panel strip: the icons at their size along the top, enlarged below them.
QImage panel(const QColor &background, const QColor &text, float percent, QColor bar) {
    const int sides[] = {16, 22, 24, 32, 48, 32, 44, 48, 64, 96};
    constexpr int kGap = 12;
    constexpr int kZoom = 4;
    int width = kGap;
    for (int side : sides)
        width += side * kZoom + kGap;
    QImage out(width, 96 + 96 * kZoom + 3 * kGap, QImage::Format_RGB32);
    out.fill(background);
    QPainter painter(&out);
    const kapparo::TrayFigureColours colours = kapparo::trayFigureColours(background, text);
    const QImage picture = kapparo::statusImage(percent, bar);
    const QString title = kapparo::statusTitle(percent);
    int x = kGap;
    for (int side : sides) {
        const QImage icon = kapparo::composeTrayImage(picture, title, side, colours);
        painter.drawImage(x, kGap + 96 - side, icon);
        painter.drawImage(QRect(x, 2 * kGap + 96, side * kZoom, side * kZoom), icon);
        x += side * kZoom + kGap;
    }
    return out;
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() < 3) {
        std::fputs("usage: kapparo_trayshot <dark.png> <light.png> [percent]\n", stderr);
        return 2;
    }
    const float percent = args.size() > 3 ? args.at(3).toFloat() : 88.0f;
    const QColor bar(0x9C, 0x00, 0xFF); // the bar's colour above 85 percent
    const bool saved = panel(QColor(0x30, 0x30, 0x30), QColor(0xF0, 0xF0, 0xF0), percent, bar)
                           .save(args.at(1), "PNG") &&
                       panel(QColor(0xF0, 0xF0, 0xF0), QColor(0x20, 0x20, 0x20), percent, bar)
                           .save(args.at(2), "PNG");
    return saved ? 0 : 1;
}
