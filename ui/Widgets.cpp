#include "ui/Widgets.h"

#include "core/Text.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPainter>

namespace kapparo {

TextLabel::TextLabel(QWidget *parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

void TextLabel::setText(const QString &text) {
    m_text = text;
    QLabel::setText(displayText(text));
}

QPixmap resourcePicture(const QString &resourcesDir, const QString &fileName, qreal dpr) {
    static QHash<QString, QPixmap> cache;
    const bool hiDpi = dpr > 1.0;
    const QString key =
        resourcesDir + u'/' + fileName + (hiDpi ? QStringLiteral("@2x") : QString());
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QPixmap pixmap;
    const QDir dir(resourcesDir);
    if (hiDpi) {
        const QFileInfo info(fileName);
        const QString name2x = info.completeBaseName() + QStringLiteral("@2x.") + info.suffix();
        if (pixmap.load(dir.filePath(name2x)))
            pixmap.setDevicePixelRatio(2.0);
    }
    if (pixmap.isNull())
        pixmap.load(dir.filePath(fileName));
    cache.insert(key, pixmap);
    return pixmap;
}

PictureCanvas::PictureCanvas(const QString &resourcesDir, const QString &fileName, QWidget *parent)
    : QWidget(parent), m_resourcesDir(resourcesDir), m_fileName(fileName) {}

bool PictureCanvas::hasPicture() const {
    return !m_drawn.isNull() ||
           !resourcePicture(m_resourcesDir, m_fileName, devicePixelRatioF()).isNull();
}

void PictureCanvas::setPicture(const QPixmap &picture) {
    m_drawn = picture;
    update();
}

void PictureCanvas::paintEvent(QPaintEvent *) {
    const QPixmap picture = !m_drawn.isNull()
                                ? m_drawn
                                : resourcePicture(m_resourcesDir, m_fileName, devicePixelRatioF());
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.setClipRect(rect());
    painter.drawPixmap(0, 0, picture);
    // A canvas taller than its picture carries the picture's last row on down.
    const QSizeF size = picture.deviceIndependentSize();
    if (height() > size.height())
        painter.drawPixmap(QRectF(0, size.height(), size.width(), height() - size.height()),
                           picture, QRectF(0, picture.height() - 1, picture.width(), 1));
}

FilledRect::FilledRect(QColor fill, QWidget *parent) : QWidget(parent), m_fill(fill) {}

void FilledRect::setFillColor(QColor fill) {
    m_fill = fill;
    update();
}

void FilledRect::setBorder(QColor topLeft, QColor bottomRight) {
    m_topLeft = topLeft;
    m_bottomRight = bottomRight;
    m_border = true;
    update();
}

void FilledRect::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), m_fill);
    if (!m_border || width() < 1 || height() < 1)
        return;
    const int r = width() - 1, b = height() - 1;
    painter.setPen(m_topLeft);
    painter.drawLine(0, 0, r, 0);
    painter.drawLine(0, 0, 0, b);
    painter.setPen(m_bottomRight);
    painter.drawLine(0, b, r, b);
    painter.drawLine(r, 0, r, b);
}

void registerFontSubstitutions() {
    QFont::insertSubstitutions(QStringLiteral("Osaka"),
                               {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans JP"),
                                QStringLiteral("IPAGothic"), QStringLiteral("VL Gothic"),
                                QStringLiteral("Hiragino Kaku Gothic ProN")});
}

QFont osakaFont(qreal pointSize) {
    QFont font(QStringLiteral("Osaka"));
    // The layouts measure text in the units of their positions (a point is a pixel at 1x); a
    // true point size would grow with the screen's DPI and overflow the fixed label boxes.
    if (pointSize > 0)
        font.setPixelSize(qMax(1, qRound(pointSize)));
    return font;
}

} // namespace kapparo
