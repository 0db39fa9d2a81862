#include "menubar/Tray.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTextDocumentFragment>

#include <utility>

namespace kapparo {

namespace {

// Menus show one line per entry, a tab would start the shortcut column and '&' would mark a
// shortcut letter.
QString menuDisplayText(QString text) {
    text.replace(u'\r', u' ').replace(u'\n', u' ').replace(u'\t', u' ');
    return text.replace(u'&', QStringLiteral("&&"));
}

} // namespace

TrayMenuEntry::TrayMenuEntry(Kind kind, const QString &text, QObject *parent)
    : QObject(parent), m_kind(kind), m_text(text), m_action(new QAction(this)) {
    if (isSeparator()) {
        m_action->setSeparator(true);
    } else {
        m_action->setText(menuDisplayText(text));
        connect(m_action, &QAction::triggered, this, [this] {
            // The menu keeps this entry alive until the handler has returned.
            QPointer<TrayMenu> menu = qobject_cast<TrayMenu *>(this->parent());
            if (menu)
                menu->handlerStarted();
            chosen();
            if (menu)
                menu->handlerFinished();
        });
    }
}

TrayMenuEntry::~TrayMenuEntry() = default;

void TrayMenuEntry::setEnabled(bool enabled) {
    m_action->setEnabled(enabled);
}

bool TrayMenuEntry::isEnabled() const {
    return m_action->isEnabled();
}

TrayMenu::TrayMenu(QObject *parent) : QObject(parent), m_menu(std::make_unique<QMenu>()) {}

TrayMenu::~TrayMenu() = default;

void TrayMenu::addItem(TrayMenuEntry *entry) {
    entry->setParent(this);
    m_menu->addAction(entry->action());
}

void TrayMenu::giveUp() {
    m_givenUp = true;
    if (m_running == 0)
        deleteLater();
}

void TrayMenu::handlerFinished() {
    if (--m_running == 0 && m_givenUp)
        deleteLater();
}

TrayStatusItem::TrayStatusItem(const std::function<bool()> &isAvailable, QObject *parent)
    : QObject(parent) {
    if (isAvailable ? isAvailable() : QSystemTrayIcon::isSystemTrayAvailable())
        createIcon();
}

TrayStatusItem::~TrayStatusItem() = default;

void TrayStatusItem::createIcon() {
    m_icon = new QSystemTrayIcon(this);
    // The figure follows the panel's colours: redrawn when the platform's palette changes.
    QCoreApplication::instance()->installEventFilter(this);
    // Trays send a left click as a trigger; it opens the menu as the right click does, or asks
    // for the window. A double click is never waited for: trays on D-Bus send two single ones.
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r != QSystemTrayIcon::Trigger)
            return;
        if (m_click == Click::TogglesWindow)
            emit toggleRequested();
        else
            openMenu();
    });
}

void TrayStatusItem::attach() {
    if (m_icon)
        return;
    createIcon();
    setToolTip(m_toolTip);
    if (m_menu)
        m_icon->setContextMenu(m_menu->menu());
    if (m_placed) {
        updateIcon();
        m_icon->show();
    }
}

bool TrayStatusItem::eventFilter(QObject *watched, QEvent *event) {
    if (watched == QCoreApplication::instance() &&
        event->type() == QEvent::ApplicationPaletteChange)
        scheduleIconUpdate();
    return QObject::eventFilter(watched, event);
}

void TrayStatusItem::setClick(Click click) {
    m_click = click;
    setToolTip(m_toolTip);
}

void TrayStatusItem::place() {
    m_placed = true;
    if (!m_icon || m_icon->isVisible())
        return;
    updateIcon();
    m_icon->show();
}

void TrayStatusItem::setTitle(const QString &title) {
    m_title = title;
    setToolTip(title);
    scheduleIconUpdate();
}

void TrayStatusItem::setToolTip(const QString &toolTip) {
    m_toolTip = toolTip;
    if (m_icon)
        m_icon->setToolTip(m_click == Click::TogglesWindow ? plainToolTip(toolTip) : toolTip);
}

void TrayStatusItem::setImage(const QImage &image) {
    m_image = image;
    scheduleIconUpdate();
}

void TrayStatusItem::setMenu(TrayMenu *menu) {
    m_menu = menu;
    if (m_icon)
        m_icon->setContextMenu(menu ? menu->menu() : nullptr);
}

void TrayStatusItem::setMark(const QColor &colour) {
    if (colour == m_mark)
        return;
    m_mark = colour;
    scheduleIconUpdate();
}

void TrayStatusItem::scheduleIconUpdate() {
    // Title and image usually change together: compose the icon once for both.
    if (!m_icon || std::exchange(m_updateScheduled, true))
        return;
    QMetaObject::invokeMethod(this, &TrayStatusItem::updateIcon, Qt::QueuedConnection);
}

void TrayStatusItem::updateIcon() {
    m_updateScheduled = false;
    if (m_icon)
        m_icon->setIcon(composeTrayIcon(m_image, m_title, panelFigureColours(), m_mark));
}

void TrayStatusItem::openMenu() {
#ifndef Q_OS_MACOS // the macOS tray opens the menu on a left click by itself
    if (!m_menu || m_menu->menu()->isVisible())
        return;
    QMenu *menu = m_menu->menu();
    // Drop down from the item as a menu bar's menus do; open upwards from a tray at the bottom.
    QPoint at = QCursor::pos();
    if (const QRect item = m_icon->geometry(); item.isValid()) {
        at = QPoint(item.left(), item.bottom() + 1);
        const QScreen *screen = QGuiApplication::screenAt(item.center());
        if (screen && at.y() + menu->sizeHint().height() > screen->geometry().bottom())
            at.setY(item.top() - menu->sizeHint().height());
    }
    menu->popup(at);
#endif
}

namespace {

// The title as one outline whose box starts at 0,0, at a reference size that is scaled to fit:
// the figures large, a trailing percent sign at half their size beside their top, as meters
// write it.
constexpr int kReferencePixels = 100;

QPainterPath titlePath(const QString &title) {
    QFont font;
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    font.setPixelSize(kReferencePixels);
    const bool smallPercent = title.size() > 1 && title.endsWith(u'%');
    QPainterPath path;
    path.addText(0, 0, font, smallPercent ? title.chopped(1) : title);
    if (smallPercent) {
        font.setPixelSize(kReferencePixels * 11 / 20);
        QPainterPath percent;
        percent.addText(0, 0, font, QStringLiteral("%"));
        const QRectF box = path.boundingRect();
        percent.translate(box.right() + kReferencePixels / 14.0 - percent.boundingRect().left(),
                          box.top() - percent.boundingRect().top());
        path.addPath(percent);
    }
    return path.translated(-path.boundingRect().topLeft());
}

// Where the parts go on a square of side pixels: the bar across the bottom in a dark outline
// (its white frame shows on dark panels, the outline on light ones), the title above it with
// room for its halo all around.
struct TrayLayout {
    QRectF barOuter; // empty without a picture
    QRectF barInner;
    QTransform title; // from the title's outline at its reference size
    qreal halo = 1;
    bool hasTitle = false;
};

TrayLayout trayLayout(const QImage &image, const QRectF &titleBox, int side) {
    TrayLayout layout;
    // Thinner than a pixel and a half, a halo blurs into the panel at the smallest sizes.
    layout.halo = qMax(1.5, side / 20.0);
    const int outline = qMax(1, qRound(side / 32.0));
    qreal textBottom = side;
    if (!image.isNull() && image.width() > 0) {
        const int barHeight =
            qMax(3, qRound(qreal(side - 2 * outline) * image.height() / image.width()));
        layout.barOuter = QRectF(0, side - barHeight - 2 * outline, side, barHeight + 2 * outline);
        layout.barInner = layout.barOuter.adjusted(outline, outline, -outline, -outline);
        textBottom = layout.barOuter.top();
    }
    // The halo under the figures may run into the bar's outline, which is drawn over it.
    const QRectF room(layout.halo, layout.halo, side - 2 * layout.halo,
                      textBottom - 1.5 * layout.halo);
    if (titleBox.isEmpty() || room.height() < 4)
        return layout;

    // As tall as the room above the picture, narrowed a little before the figures shrink.
    constexpr qreal kNarrowest = 0.72;
    qreal scale = room.height() / titleBox.height();
    qreal squeeze = qMin<qreal>(1, room.width() / (titleBox.width() * scale));
    if (squeeze < kNarrowest) {
        scale = room.width() / (titleBox.width() * kNarrowest);
        squeeze = kNarrowest;
    }
    layout.title.translate(room.left() + (room.width() - titleBox.width() * scale * squeeze) / 2,
                           room.top() + (room.height() - titleBox.height() * scale) / 2);
    layout.title.scale(scale * squeeze, scale);
    layout.hasTitle = true;
    return layout;
}

// A warning triangle with a white bar and dot, outlined in black so it shows on any panel.
void drawMark(QPainter &painter, const QColor &colour, int side) {
    const QRectF box = trayMarkRect(side);
    const qreal x = box.center().x();
    QPainterPath triangle;
    triangle.moveTo(x, box.top());
    triangle.lineTo(box.right(), box.bottom());
    triangle.lineTo(box.left(), box.bottom());
    triangle.closeSubpath();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(
        QPen(Qt::black, qMax(1.0, side / 24.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(colour);
    painter.drawPath(triangle);
    const qreal h = box.height();
    painter.setPen(QPen(Qt::white, qMax(1.0, h / 7), Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(x, box.top() + 0.38 * h), QPointF(x, box.top() + 0.66 * h));
    painter.drawPoint(QPointF(x, box.top() + 0.82 * h));
    painter.restore();
}

QImage composeTrayImage(const QImage &image, const QPainterPath &title, int side,
                        const TrayFigureColours &colours, const QColor &mark) {
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setPen(Qt::NoPen);
    const TrayLayout layout = trayLayout(image, title.boundingRect(), side);
    if (layout.hasTitle) {
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath glyphs = layout.title.map(title);
        QPainterPathStroker stroker;
        stroker.setWidth(2 * layout.halo);
        stroker.setJoinStyle(Qt::RoundJoin);
        stroker.setCapStyle(Qt::RoundCap);
        painter.fillPath(stroker.createStroke(glyphs).united(glyphs), colours.halo);
        painter.fillPath(glyphs, colours.figure);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    if (!layout.barOuter.isEmpty()) {
        painter.fillRect(layout.barOuter, Qt::black);
        // Square pixels of the status picture, scaled without blurring the frame into the bar.
        painter.drawImage(layout.barInner, image);
    }
    if (mark.isValid())
        drawMark(painter, mark, side);
    return out;
}

} // namespace

QImage composeTrayImage(const QImage &image, const QString &title, int side,
                        const TrayFigureColours &colours, const QColor &mark) {
    return composeTrayImage(image, titlePath(title), side, colours, mark);
}

QRectF trayMarkRect(int side) {
    const qreal m = qMax<qreal>(9, side * 0.45);
    return QRectF(side - m, 0, m, m);
}

QPainterPath trayTitleOutline(const QImage &image, const QString &title, int side) {
    const QPainterPath path = titlePath(title);
    const TrayLayout layout = trayLayout(image, path.boundingRect(), side);
    return layout.hasTitle ? layout.title.map(path) : QPainterPath();
}

QRect trayBarRect(const QImage &image, int side) {
    return trayLayout(image, QRectF(), side).barOuter.toRect();
}

QString plainToolTip(const QString &toolTip) {
    if (!Qt::mightBeRichText(toolTip))
        return toolTip;
    // Each block of the rich text a line; the document's own paragraph separators as line breaks.
    return QTextDocumentFragment::fromHtml(toolTip).toPlainText().replace(QChar::ParagraphSeparator,
                                                                          u'\n');
}

TrayFigureColours panelFigureColours() {
    const QPalette palette = QGuiApplication::palette();
    return trayFigureColours(palette.color(QPalette::Window), palette.color(QPalette::WindowText));
}

QIcon composeTrayIcon(const QImage &image, const QString &title, const TrayFigureColours &colours,
                      const QColor &mark) {
    const QPainterPath path = titlePath(title);
    QIcon icon;
    for (int side : kTrayIconSides)
        icon.addPixmap(QPixmap::fromImage(composeTrayImage(image, path, side, colours, mark)));
    return icon;
}

} // namespace kapparo
