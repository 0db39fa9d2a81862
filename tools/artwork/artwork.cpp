// Draws the application's pictures with QPainter and writes them as PNG files: every window
// picture at its size in points (name.png) and at twice that size (name@2x.png), and the
// application icon at 256 and 64 pixels.
//
//   kapparo_artwork <output folder>

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>
#include <functional>

namespace {

// Palette: a night-blue band for the top of the main window, pale greys below, electric amber
// and cyan as accents.
const QColor kNavyDeep(0x0A, 0x17, 0x2E);
const QColor kNavy(0x14, 0x2B, 0x50);
const QColor kNavyLight(0x2A, 0x55, 0x8E);
const QColor kAmber(0xFF, 0xC6, 0x29);
const QColor kAmberDeep(0xF0, 0x9A, 0x10);
const QColor kCyan(0x4F, 0xD1, 0xFF);
const QColor kCyanDeep(0x1E, 0x8F, 0xD8);

QColor withAlpha(QColor c, qreal alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

// A small deterministic generator, so that every run draws the same skyline.
class Dice {
public:
    explicit Dice(quint32 seed) : m_state(seed) {}
    // A whole number in [low, high].
    int roll(int low, int high) {
        m_state = m_state * 1664525u + 1013904223u;
        return low + int((m_state >> 8) % quint32(high - low + 1));
    }

private:
    quint32 m_state;
};

// A lightning bolt filling the box.
QPainterPath boltPath(const QRectF &box) {
    static const QPointF unit[] = {{0.52, 0.00}, {0.14, 0.58}, {0.45, 0.58}, {0.33, 1.00},
                                   {0.88, 0.38}, {0.57, 0.38}, {0.82, 0.00}};
    QPainterPath path;
    for (const QPointF &p : unit) {
        const QPointF q(box.left() + p.x() * box.width(), box.top() + p.y() * box.height());
        if (path.elementCount() == 0)
            path.moveTo(q);
        else
            path.lineTo(q);
    }
    path.closeSubpath();
    return path;
}

void drawBolt(QPainter &p, const QRectF &box, qreal outline) {
    const QPainterPath bolt = boltPath(box);
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, QColor(0xFF, 0xE0, 0x6A));
    fill.setColorAt(1, kAmberDeep);
    if (outline > 0) {
        p.setPen(QPen(kNavyDeep, outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(bolt);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(bolt);
}

// The application's mark: a charged battery with a bolt on a night-blue rounded square.
void drawMark(QPainter &p, const QRectF &box) {
    const qreal s = box.width();
    const auto at = [&](qreal x, qreal y) {
        return QPointF(box.left() + x * s, box.top() + y * s);
    };
    const auto rect = [&](qreal x, qreal y, qreal w, qreal h) {
        return QRectF(at(x, y), QSizeF(w * s, h * s));
    };

    QLinearGradient ground(at(0, 0), at(0, 1));
    ground.setColorAt(0, QColor(0x2B, 0x5C, 0x9E));
    ground.setColorAt(1, kNavyDeep);
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    p.drawRoundedRect(rect(0.02, 0.02, 0.96, 0.96), 0.22 * s, 0.22 * s);
    // A soft sheen on the upper half.
    QLinearGradient sheen(at(0, 0.02), at(0, 0.5));
    sheen.setColorAt(0, withAlpha(Qt::white, 0.22));
    sheen.setColorAt(1, withAlpha(Qt::white, 0.0));
    p.setBrush(sheen);
    p.drawRoundedRect(rect(0.02, 0.02, 0.96, 0.96), 0.22 * s, 0.22 * s);

    // Battery: terminal on the left, charge filling from the right.
    const qreal stroke = 0.055 * s;
    p.setBrush(Qt::white);
    p.drawRoundedRect(rect(0.10, 0.42, 0.10, 0.16), 0.025 * s, 0.025 * s);
    p.setPen(QPen(Qt::white, stroke));
    p.setBrush(withAlpha(kNavyDeep, 0.55));
    p.drawRoundedRect(rect(0.19, 0.31, 0.70, 0.38), 0.07 * s, 0.07 * s);
    QLinearGradient charge(at(0, 0.38), at(0, 0.62));
    charge.setColorAt(0, kCyan);
    charge.setColorAt(1, kCyanDeep);
    p.setPen(Qt::NoPen);
    p.setBrush(charge);
    p.drawRoundedRect(rect(0.42, 0.375, 0.405, 0.25), 0.03 * s, 0.03 * s);

    drawBolt(p, rect(0.33, 0.14, 0.36, 0.72), 0.045 * s);
}

// --- Main window -----------------------------------------------------------------------------

// The main window's background. Drawn at window (-3, -9): the painter is moved so that the code
// below speaks in window coordinates. The top band (y < 145) holds white text and the battery;
// the rest stays light for black text.
void drawBack(QPainter &p) {
    p.translate(3, 9);
    const QRectF all(-3, -9, 544, 503);
    constexpr qreal bandBottom = 145;

    QLinearGradient light(0, bandBottom, 0, 494);
    light.setColorAt(0, QColor(0xF3, 0xF6, 0xF9));
    light.setColorAt(1, QColor(0xE4, 0xE9, 0xEF));
    p.fillRect(all, light);

    // Faint power lines swinging across the lower margin.
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        QPainterPath wire;
        const qreal top = 462 + i * 5;
        wire.moveTo(-3, top);
        wire.quadTo(270, top + 22, 541, top);
        p.setPen(QPen(QColor(0xC8, 0xD2, 0xDE), 1.0));
        p.drawPath(wire);
    }

    const QRectF band(-3, -9, 544, bandBottom + 9);
    QLinearGradient sky(0, -9, 0, bandBottom);
    sky.setColorAt(0, kNavyDeep);
    sky.setColorAt(0.65, kNavy);
    sky.setColorAt(1, QColor(0x23, 0x47, 0x7A));
    p.fillRect(band, sky);
    QRadialGradient glow(QPointF(240, 150), 320);
    glow.setColorAt(0, withAlpha(QColor(0x4A, 0x86, 0xC8), 0.35));
    glow.setColorAt(1, withAlpha(QColor(0x4A, 0x86, 0xC8), 0.0));
    p.fillRect(band, glow);

    // Skyline along the bottom of the band, with a few lit windows.
    Dice dice(2011);
    const QColor building(0x0E, 0x22, 0x42);
    p.setPen(Qt::NoPen);
    for (int x = -3; x < 541;) {
        const int w = dice.roll(9, 22);
        const int h = dice.roll(6, 26);
        p.setBrush(building);
        p.drawRect(QRectF(x, bandBottom - h, w - 1, h));
        for (int wy = int(bandBottom) - h + 4; wy < bandBottom - 3; wy += 5) {
            for (int wx = x + 3; wx < x + w - 3; wx += 4) {
                if (dice.roll(0, 9) == 0)
                    p.fillRect(QRectF(wx, wy, 1.5, 1.5), withAlpha(kAmber, 0.55));
            }
        }
        x += w;
    }

    // A slender broadcast tower in the right margin, with its red aviation light.
    const qreal cx = 497;
    QPainterPath tower;
    tower.moveTo(cx - 6, bandBottom);
    tower.lineTo(cx - 2.2, 84);
    tower.lineTo(cx - 1.2, 60);
    tower.lineTo(cx - 0.5, 48);
    tower.lineTo(cx + 0.5, 48);
    tower.lineTo(cx + 1.2, 60);
    tower.lineTo(cx + 2.2, 84);
    tower.lineTo(cx + 6, bandBottom);
    tower.closeSubpath();
    p.setBrush(building);
    p.drawPath(tower);
    p.drawRoundedRect(QRectF(cx - 4.5, 82, 9, 5), 2, 2);
    p.drawRoundedRect(QRectF(cx - 3.2, 100, 6.4, 3.5), 1.5, 1.5);
    p.setBrush(withAlpha(QColor(0xFF, 0x4D, 0x4D), 0.9));
    p.drawEllipse(QPointF(cx, 47), 1.4, 1.4);

    // An amber line closes the band; the collapsed window ends on it.
    QLinearGradient accent(-3, 0, 541, 0);
    accent.setColorAt(0, withAlpha(kAmber, 0.2));
    accent.setColorAt(0.5, kAmber);
    accent.setColorAt(1, withAlpha(kAmber, 0.2));
    p.fillRect(QRectF(-3, bandBottom - 2, 544, 2), accent);
}

// Battery geometry in the battery picture's coordinates: the bar's track and the body around it.
const QRectF kTrack(18, 18, 400, 48);
const QRectF kBody(10, 10, 416, 64);
constexpr qreal kBodyRadius = 12;
constexpr qreal kTrackRadius = 5;

QLinearGradient metal() {
    QLinearGradient g(0, kBody.top(), 0, kBody.bottom());
    g.setColorAt(0, QColor(0xF5, 0xF8, 0xFB));
    g.setColorAt(0.45, QColor(0xC4, 0xCE, 0xDA));
    g.setColorAt(0.55, QColor(0xB2, 0xBE, 0xCC));
    g.setColorAt(1, QColor(0xDD, 0xE4, 0xEC));
    return g;
}

// The battery behind the usage bar: its body, a terminal on the left (the bar grows leftwards
// like a charge) and an empty, dark track.
void drawDenti(QPainter &p) {
    // Soft shadow under the body.
    p.setPen(Qt::NoPen);
    for (int i = 6; i >= 1; --i) {
        p.setBrush(withAlpha(Qt::black, 0.05));
        p.drawRoundedRect(kBody.adjusted(-i * 0.6 + 2, 3, i * 0.6 - 2, i * 0.9 + 1),
                          kBodyRadius + i, kBodyRadius + i);
    }

    // Terminal.
    const QRectF nub(1.5, 29, 12, 26);
    p.setPen(QPen(withAlpha(kNavyDeep, 0.7), 1));
    QLinearGradient nubMetal(0, nub.top(), 0, nub.bottom());
    nubMetal.setColorAt(0, QColor(0xF0, 0xF4, 0xF8));
    nubMetal.setColorAt(0.5, QColor(0xA9, 0xB6, 0xC5));
    nubMetal.setColorAt(1, QColor(0xD6, 0xDE, 0xE7));
    p.setBrush(nubMetal);
    p.drawRoundedRect(nub, 3.5, 3.5);

    // Body.
    p.setPen(QPen(withAlpha(kNavyDeep, 0.8), 1));
    p.setBrush(metal());
    p.drawRoundedRect(kBody.adjusted(0.5, 0.5, -0.5, -0.5), kBodyRadius, kBodyRadius);
    // A highlight along the top edge of the body.
    p.setPen(QPen(withAlpha(Qt::white, 0.8), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(kBody.adjusted(1.5, 1.5, -1.5, -1.5), kBodyRadius - 1, kBodyRadius - 1);

    // Empty track.
    QLinearGradient empty(0, kTrack.top(), 0, kTrack.bottom());
    empty.setColorAt(0, QColor(0x5E, 0x69, 0x77));
    empty.setColorAt(1, QColor(0x7A, 0x85, 0x93));
    p.setPen(Qt::NoPen);
    p.setBrush(empty);
    p.drawRoundedRect(kTrack, kTrackRadius, kTrackRadius);
    // Its rim: dark above, light below, as if set into the body.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(kNavyDeep, 0.7), 1));
    p.drawRoundedRect(kTrack.adjusted(-0.5, -0.5, 0.5, 0.5), kTrackRadius + 0.5,
                      kTrackRadius + 0.5);
}

// Drawn over the usage bar: rounds the track's corners, adds a glassy highlight and the 10 %
// segment marks, and leaves the bar's colour showing through.
void drawDentiCover(QPainter &p) {
    p.translate(-kTrack.left(), -kTrack.top()); // speak in the battery picture's coordinates
    p.setPen(Qt::NoPen);

    // Corners: the body's metal outside the rounded track.
    QPainterPath corners;
    corners.addRect(kTrack);
    QPainterPath rounded;
    rounded.addRoundedRect(kTrack, kTrackRadius, kTrackRadius);
    p.setBrush(metal());
    p.drawPath(corners.subtracted(rounded));
    p.setClipPath(rounded);

    // Depth: a shadow under the top rim and a darker lower edge.
    QLinearGradient inset(0, kTrack.top(), 0, kTrack.top() + 6);
    inset.setColorAt(0, withAlpha(Qt::black, 0.35));
    inset.setColorAt(1, withAlpha(Qt::black, 0.0));
    p.fillRect(kTrack, inset);
    QLinearGradient lower(0, kTrack.bottom() - 16, 0, kTrack.bottom());
    lower.setColorAt(0, withAlpha(Qt::black, 0.0));
    lower.setColorAt(1, withAlpha(Qt::black, 0.22));
    p.fillRect(kTrack, lower);

    // Glass highlight on the upper half.
    const QRectF glass = kTrack.adjusted(3, 4, -3, -26);
    QLinearGradient shine(0, glass.top(), 0, glass.bottom());
    shine.setColorAt(0, withAlpha(Qt::white, 0.55));
    shine.setColorAt(1, withAlpha(Qt::white, 0.06));
    p.setBrush(shine);
    p.drawRoundedRect(glass, 4, 4);

    // Segment marks every 10 %.
    for (int k = 1; k < 10; ++k) {
        const qreal x = kTrack.left() + 40 * k;
        p.fillRect(QRectF(x - 1, kTrack.top(), 1, kTrack.height()), withAlpha(Qt::black, 0.22));
        p.fillRect(QRectF(x, kTrack.top(), 1, kTrack.height()), withAlpha(Qt::white, 0.18));
    }
    p.setClipping(false);
    // The rim again, over the bar.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(kNavyDeep, 0.7), 1));
    p.drawRoundedRect(kTrack.adjusted(-0.5, -0.5, 0.5, 0.5), kTrackRadius + 0.5,
                      kTrackRadius + 0.5);
}

// Marker before each outage line: a map pin with a bolt.
void drawBase(QPainter &p) {
    const QPointF c(11, 9.5);
    const qreal r = 8;
    QPainterPath pin;
    pin.moveTo(11, 23);
    pin.cubicTo(QPointF(9, 19), QPointF(c.x() - r, 14), QPointF(c.x() - r, c.y()));
    pin.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 180, -180);
    pin.cubicTo(QPointF(c.x() + r, 14), QPointF(13, 19), QPointF(11, 23));
    pin.closeSubpath();
    QLinearGradient fill(0, 1, 0, 23);
    fill.setColorAt(0, kNavyLight);
    fill.setColorAt(1, kNavyDeep);
    p.setPen(QPen(withAlpha(kNavyDeep, 0.9), 1));
    p.setBrush(fill);
    p.drawPath(pin);
    drawBolt(p, QRectF(7.2, 3.3, 7.6, 12.4), 0);
}

// The logo: the mark above the word "Kapparo". The About window shows only its top 73 rows.
void drawLogo(QPainter &p) {
    drawMark(p, QRectF(20.5, 1, 46, 46));
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPixelSize(15);
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    p.setFont(font);
    p.setPen(kNavy);
    p.drawText(QRectF(13, 48, 70, 20), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("Kapparo"));
    p.fillRect(QRectF(30, 69, 27, 2), kAmber);
}

// --- Preferences and About windows -----------------------------------------------------------

// A city with a tower and a power line, in soft colours. Only x >= 125 and y < 146 show in the
// preferences window; the rest lies outside it.
void drawPrefArt(QPainter &p) {
    constexpr qreal ground = 140;
    p.setPen(Qt::NoPen);
    // Sun.
    QRadialGradient sun(QPointF(246, 44), 24);
    sun.setColorAt(0, withAlpha(QColor(0xFF, 0xD8, 0x6B), 0.85));
    sun.setColorAt(0.6, withAlpha(QColor(0xFF, 0xD8, 0x6B), 0.45));
    sun.setColorAt(1, withAlpha(QColor(0xFF, 0xD8, 0x6B), 0.0));
    p.setBrush(sun);
    p.drawEllipse(QPointF(246, 44), 24, 24);

    // Two rows of buildings, the far one paler.
    Dice dice(311);
    const auto row = [&](QColor colour, int low, int high, qreal base) {
        p.setBrush(colour);
        for (int x = 0; x < 333;) {
            const int w = dice.roll(12, 26);
            const int h = dice.roll(low, high);
            p.drawRoundedRect(QRectF(x, base - h, w - 2, h + 2), 1.5, 1.5);
            x += w;
        }
    };
    row(QColor(0xD9, 0xE3, 0xEF), 30, 70, ground);

    // Tokyo's red-and-white lattice tower.
    const qreal tx = 176;
    QPainterPath tower;
    tower.moveTo(tx - 17, ground);
    tower.quadTo(tx - 6, ground - 40, tx - 2, ground - 96);
    tower.lineTo(tx - 0.8, ground - 122);
    tower.lineTo(tx + 0.8, ground - 122);
    tower.lineTo(tx + 2, ground - 96);
    tower.quadTo(tx + 6, ground - 40, tx + 17, ground);
    tower.lineTo(tx + 9, ground);
    tower.quadTo(tx, ground - 22, tx - 9, ground);
    tower.closeSubpath();
    p.setBrush(QColor(0xF2, 0x8C, 0x7A));
    p.drawPath(tower);
    p.setBrush(QColor(0xFF, 0xF6, 0xEE));
    for (const qreal y : {ground - 60, ground - 88, ground - 108})
        p.drawRect(QRectF(tx - 8, y, 16, 3));
    p.setBrush(QColor(0xE6, 0x76, 0x66));
    p.drawRoundedRect(QRectF(tx - 9, ground - 52, 18, 5), 1.5, 1.5);
    p.drawRoundedRect(QRectF(tx - 6, ground - 92, 12, 4), 1.5, 1.5);

    row(QColor(0xB9, 0xCB, 0xDF), 14, 44, ground);
    // Lit windows in the near row.
    p.setBrush(withAlpha(Qt::white, 0.7));
    for (int i = 0; i < 60; ++i)
        p.drawRect(QRectF(dice.roll(0, 330), dice.roll(int(ground) - 30, int(ground) - 6), 2, 2));

    // Pylon on the right, its wires sagging across the city.
    const qreal px = 306, top = 58;
    const QColor steel(0x8F, 0xA3, 0xBC);
    p.setPen(QPen(steel, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(px - 14, ground), QPointF(px - 2, top));
    p.drawLine(QPointF(px + 14, ground), QPointF(px + 2, top));
    p.setPen(QPen(steel, 1.0));
    for (qreal y = top + 10; y < ground - 4; y += 14) {
        const qreal half = 2 + (y - top) * 12 / (ground - top);
        const qreal next = 2 + (y + 14 - top) * 12 / (ground - top);
        p.drawLine(QPointF(px - half, y), QPointF(px + next, y + 14));
        p.drawLine(QPointF(px + half, y), QPointF(px - next, y + 14));
    }
    p.setPen(QPen(steel, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(px - 18, top + 12), QPointF(px + 18, top + 12));
    p.drawLine(QPointF(px - 13, top + 28), QPointF(px + 13, top + 28));
    p.setPen(QPen(withAlpha(QColor(0x6F, 0x84, 0x9E), 0.8), 0.9));
    for (const auto &[y, sag] : {std::pair{top + 12.0, 34.0}, std::pair{top + 28.0, 30.0}}) {
        for (const qreal end : {-18.0, 18.0}) {
            QPainterPath wire;
            wire.moveTo(px + end, y);
            wire.quadTo(px / 2, y + sag, 0, y - 4);
            p.drawPath(wire);
        }
    }
    // Ground line.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xA9, 0xBE, 0xD6));
    p.drawRoundedRect(QRectF(0, ground, 333, 3), 1.5, 1.5);
}

// Behind the About window's text: a large pale bolt and battery, light enough for black text.
void drawAboutArt(QPainter &p) {
    p.setPen(Qt::NoPen);
    QRadialGradient halo(QPointF(172, 140), 170);
    halo.setColorAt(0, QColor(0xFF, 0xF8, 0xDC));
    halo.setColorAt(1, withAlpha(QColor(0xFF, 0xF8, 0xDC), 0.0));
    p.setBrush(halo);
    p.drawEllipse(QPointF(172, 140), 170, 170);

    // Battery outline.
    const QColor pale(0xE6, 0xEE, 0xF7);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(pale, 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawRoundedRect(QRectF(52, 88, 260, 112), 22, 22);
    p.setPen(Qt::NoPen);
    p.setBrush(pale);
    p.drawRoundedRect(QRectF(24, 122, 24, 44), 6, 6);
    p.setBrush(QColor(0xEE, 0xF5, 0xFB));
    p.drawRoundedRect(QRectF(150, 104, 146, 80), 10, 10);

    // Bolt.
    const QPainterPath bolt = boltPath(QRectF(120, 20, 120, 250));
    QLinearGradient gold(0, 20, 0, 270);
    gold.setColorAt(0, QColor(0xFF, 0xF8, 0xD8));
    gold.setColorAt(1, QColor(0xFF, 0xF0, 0xC4));
    p.setBrush(gold);
    p.setPen(QPen(QColor(0xF9, 0xE6, 0xB4), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(bolt);
}

// The application icon.
void drawIcon(QPainter &p, int size) {
    drawMark(p, QRectF(0, 0, size, size));
}

// --- Output ----------------------------------------------------------------------------------

struct Picture {
    QString name;
    QSize points;
    std::function<void(QPainter &)> draw;
    bool twoScales; // also written as name@2x.png
};

bool render(const QDir &out, const Picture &picture, int scale) {
    QImage image(picture.points * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
    picture.draw(painter);
    painter.end();
    const QString file =
        picture.name + (scale == 2 ? QStringLiteral("@2x.png") : QStringLiteral(".png"));
    if (!image.save(out.filePath(file), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out.filePath(file)));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: kapparo_artwork <output folder>\n");
        return 2;
    }
    QDir out(args.at(1));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(args.at(1)));
        return 1;
    }

    const QList<Picture> pictures = {
        {QStringLiteral("back"), {544, 503}, drawBack, true},
        {QStringLiteral("denti"), {478, 92}, drawDenti, true},
        {QStringLiteral("denticover"), {400, 74}, drawDentiCover, true},
        {QStringLiteral("base"), {22, 24}, drawBase, true},
        {QStringLiteral("logo"), {83, 74}, drawLogo, true},
        {QStringLiteral("prefart"), {333, 195}, drawPrefArt, true},
        {QStringLiteral("aboutart"), {343, 302}, drawAboutArt, true},
        {QStringLiteral("kapparo"), {256, 256}, [](QPainter &p) { drawIcon(p, 256); }, false},
        {QStringLiteral("kapparo-64"), {64, 64}, [](QPainter &p) { drawIcon(p, 64); }, false},
    };
    for (const Picture &picture : pictures) {
        if (!render(out, picture, 1))
            return 1;
        if (picture.twoScales && !render(out, picture, 2))
            return 1;
    }
    return 0;
}
