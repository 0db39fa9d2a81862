#include "menubar/Tray.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>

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
    const bool available = isAvailable ? isAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
    if (!available)
        return;
    m_icon = new QSystemTrayIcon(this);
    // Trays send a left click as a trigger; it opens the menu as the right click does.
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger)
            openMenu();
    });
}

TrayStatusItem::~TrayStatusItem() = default;

void TrayStatusItem::place() {
    if (!m_icon || m_icon->isVisible())
        return;
    updateIcon();
    m_icon->show();
}

void TrayStatusItem::setTitle(const QString &title) {
    m_title = title;
    if (m_icon)
        m_icon->setToolTip(title);
    scheduleIconUpdate();
}

void TrayStatusItem::setToolTip(const QString &toolTip) {
    if (m_icon)
        m_icon->setToolTip(toolTip);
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

void TrayStatusItem::scheduleIconUpdate() {
    // Title and image usually change together: compose the icon once for both.
    if (!m_icon || std::exchange(m_updateScheduled, true))
        return;
    QMetaObject::invokeMethod(this, &TrayStatusItem::updateIcon, Qt::QueuedConnection);
}

void TrayStatusItem::updateIcon() {
    m_updateScheduled = false;
    if (m_icon)
        m_icon->setIcon(composeTrayIcon(m_image, m_title));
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

QImage composeTrayImage(const QImage &image, const QPainterPath &title, int side) {
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

    // A white plate, like the picture's own frame, keeps the figures readable on any tray.
    const qreal margin = qMax(1, side / 16);
    const qreal radius = side / 8.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(0, 0, side, side), radius, radius);

    const qreal inner = side - 2 * margin;
    qreal barTop = side - margin;
    if (!image.isNull() && image.width() > 0) {
        const qreal barHeight = qMax(3.0, qRound(inner * image.height() / image.width()) * 1.0);
        barTop -= barHeight;
        painter.drawImage(QRectF(margin, barTop, inner, barHeight), image);
    }
    const qreal textHeight = barTop - 2 * margin;
    const QRectF box = title.boundingRect();
    if (box.isEmpty() || textHeight < 4)
        return out;

    // As tall as the space above the picture, narrowed a little before the figures shrink.
    constexpr qreal kNarrowest = 0.72;
    qreal scale = textHeight / box.height();
    qreal squeeze = qMin<qreal>(1, inner / (box.width() * scale));
    if (squeeze < kNarrowest) {
        scale = inner / (box.width() * kNarrowest);
        squeeze = kNarrowest;
    }
    painter.translate(margin + (inner - box.width() * scale * squeeze) / 2,
                      margin + (textHeight - box.height() * scale) / 2);
    painter.scale(scale * squeeze, scale);
    painter.fillPath(title, Qt::black);
    return out;
}

} // namespace

QImage composeTrayImage(const QImage &image, const QString &title, int side) {
    return composeTrayImage(image, titlePath(title), side);
}

QIcon composeTrayIcon(const QImage &image, const QString &title) {
    const QPainterPath path = titlePath(title);
    QIcon icon;
    for (int side : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(composeTrayImage(image, path, side)));
    return icon;
}

} // namespace kapparo
