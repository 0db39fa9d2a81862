/*
 * Implements the small widgets the windows are built from. A label keeps its raw text while
 * showing a converted copy. A canvas reads its file picture from disk when it paints and drops it
 * once the paints stop. A rectangle has an optional bevel border. Two font helpers map the
 * product's font name onto installed fonts.
 */
#include "ui/Widgets.h"

#include "core/Text.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTimerEvent>

namespace kapparo {

TextLabel::TextLabel(QWidget *parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

// text() returns m_text exactly as given, while the label shows displayText's version of it.
void TextLabel::setText(const QString &text) {
    m_text = text;
    QLabel::setText(displayText(text));
}

QPixmap resourcePicture(const QString &resourcesDir, const QString &fileName, qreal dpr) {
    // Read as an image rather than with QPixmap::load, which would also keep the pixels in the
    // application's pixmap cache.
    const QDir dir(resourcesDir);
    if (dpr > 1.0) {
        const QFileInfo info(fileName);
        QImage image(
            dir.filePath(info.completeBaseName() + QStringLiteral("@2x.") + info.suffix()));
        if (!image.isNull()) {
            QPixmap pixmap = QPixmap::fromImage(std::move(image));
            pixmap.setDevicePixelRatio(2.0);
            return pixmap;
        }
    }
    return QPixmap::fromImage(QImage(dir.filePath(fileName)));
}

PictureCanvas::PictureCanvas(const QString &resourcesDir, const QString &fileName, QWidget *parent)
    : QWidget(parent), m_resourcesDir(resourcesDir), m_fileName(fileName) {}

void PictureCanvas::setPicture(const QPixmap &picture) {
    m_drawn = picture;
    update();
}

void PictureCanvas::timerEvent(QTimerEvent *event) {
    if (event->timerId() != m_letGo.timerId())
        return QWidget::timerEvent(event);
    m_letGo.stop();
    m_filePicture = QPixmap();
}

void PictureCanvas::paintEvent(QPaintEvent *) {
    const qreal dpr = devicePixelRatioF();
    // The file is read only when no program-drawn picture replaces it and the held copy is missing
    // or was read for another pixel ratio, for example after the window moves to a screen with a
    // different ratio.
    if (m_drawn.isNull() && (m_filePicture.isNull() || m_filePictureRatio != dpr)) {
        m_filePicture = resourcePicture(m_resourcesDir, m_fileName, dpr);
        m_filePictureRatio = dpr;
    }
    const QPixmap &picture = !m_drawn.isNull() ? m_drawn : m_filePicture;
    // Each paint restarts the timer while a file picture is held, so timerEvent drops the picture
    // only after kKeepAfterPaintMs with no paint.
    if (!m_filePicture.isNull())
        m_letGo.start(kKeepAfterPaintMs, this);
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.setClipRect(rect());
    painter.drawPixmap(0, 0, picture);
    // A canvas taller than its picture carries the picture's last row on down.
    const QSizeF size = picture.deviceIndependentSize();
    // The size is compared in logical units. For example, a picture 100 units tall on a 503-high
    // canvas has its last device row stretched over the remaining 403 units.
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
    // r and b are the last pixel column and row; a widget with no width or height gets no border.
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

// A size of zero or less keeps the default size. Otherwise it becomes a pixel size: 9.6 gives 10,
// and 0.3 is raised to 1.
QFont osakaFont(qreal pointSize) {
    QFont font(QStringLiteral("Osaka"));
    // The layouts measure text in the units of their positions (a point is a pixel at 1x); a
    // true point size would grow with the screen's DPI and overflow the fixed label boxes.
    if (pointSize > 0)
        font.setPixelSize(qMax(1, qRound(pointSize)));
    return font;
}

} // namespace kapparo
