#pragma once

#include <QColor>
#include <QImage>
#include <QString>

namespace kapparo {

inline constexpr int kStatusImageWidth = 42;
inline constexpr int kStatusImageHeight = 10;
inline const QColor kStatusFrameColour(0xFF, 0xFF, 0xFF);
inline const QColor kStatusSpareColour(0x5B, 0xFF, 0x57);

// The tray item's title: the percentage rounded to a whole number, digits only, followed by "%".
// 87.64 gives "88%"; anything that rounds to 0, and a value that is not a number, gives "%".
QString statusTitle(float wariai);

// Width in pixels of the used part of the 40-pixel interior; 0 for a value that is not finite,
// at most 42 (beyond that the bar is clipped at the image's left edge anyway).
int statusBarWidth(float wariai);

// The 42 x 10 opaque picture: a white frame, the green spare capacity and the used capacity in
// the bar colour, growing leftwards from the interior's right edge.
QImage statusImage(float wariai, QColor barColor);

} // namespace kapparo
