#pragma once

#include <QColor>

namespace kapparo {

// WCAG 2 relative luminance of an opaque colour (0 black .. 1 white).
double relativeLuminance(const QColor &colour);
// WCAG 2 contrast ratio of two opaque colours, from 1 to 21.
double contrastRatio(const QColor &a, const QColor &b);

// The colours of the tray item's figure: the figure itself and the halo around each glyph, of
// the opposite luminance, so that the figure reads on a panel of any colour.
struct TrayFigureColours {
    QColor figure;
    QColor halo;
};

// Follows the panel's colours as the platform tells them (its text on its background): the
// panel's text colour where it stands out from the background and from its halo, else black on
// a light panel and white on a dark one.
TrayFigureColours trayFigureColours(const QColor &panelBackground, const QColor &panelText);

} // namespace kapparo
