/*
 * Turns the used-capacity percentage into the tray's title text and its small bar picture.
 */
#include "menubar/StatusImage.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kapparo {

QString statusTitle(float wariai) {
    const double rounded = std::round(double(wariai));
    if (!std::isfinite(rounded) || rounded == 0)
        return QStringLiteral("%");
    return QString::number(rounded, 'f', 0) + u'%';
}

int statusBarWidth(float wariai) {
    // The 40-pixel interior stands for 100%, so 50 gives 20 pixels; negative values clamp to no
    // bar.
    const double w = double(wariai) * 40.0 / 100.0;
    if (!std::isfinite(w))
        return 0;
    return int(std::round(std::clamp(w, 0.0, 42.0)));
}

QImage statusImage(float wariai, QColor barColor) {
    QImage image(kStatusImageWidth, kStatusImageHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    // The frame fill covers the whole 42 x 10 image, so no pixel of the new image is left
    // unpainted before the interior and bar go over it.
    painter.fillRect(0, 0, 42, 10, kStatusFrameColour);
    painter.fillRect(1, 1, 40, 8, kStatusSpareColour);
    // The painter clips a bar that starts left of the picture.
    if (const int w = statusBarWidth(wariai); w > 0)
        painter.fillRect(41 - w, 1, w, 8, barColor);
    return image;
}

} // namespace kapparo
