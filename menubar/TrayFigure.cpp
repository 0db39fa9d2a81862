#include "menubar/TrayFigure.h"

#include <algorithm>
#include <cmath>

namespace kapparo {

namespace {

double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(const QColor &colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

double contrastRatio(const QColor &a, const QColor &b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TrayFigureColours trayFigureColours(const QColor &panelBackground, const QColor &panelText) {
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // The luminance at which black and white contrast equally with a colour.
    constexpr double kMiddle = 0.179;
    const bool darkPanel = relativeLuminance(panelBackground) < kMiddle;
    QColor figure = darkPanel ? white : black;
    const QColor halo = darkPanel ? black : white;
    // Readable on the panel and clearly apart from the halo where the panel's own background
    // does not show behind it.
    if (panelText.isValid() && contrastRatio(panelText, panelBackground) >= 4.5 &&
        contrastRatio(panelText, halo) >= 7)
        figure = panelText.toRgb();
    figure.setAlpha(255);
    return {figure, halo};
}

} // namespace kapparo
