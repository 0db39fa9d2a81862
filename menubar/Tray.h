#pragma once

#include "menubar/TrayFigure.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QIcon;
class QMenu;
class QPainterPath;
class QRect;
class QRectF;
class QSystemTrayIcon;

namespace kapparo {

class TrayMenu;

// One entry of a tray menu: a text entry with a numeric tag, or a separator. Choosing it calls
// chosen() on the user-interface thread.
class TrayMenuEntry : public QObject {
    Q_OBJECT
public:
    enum class Kind { Text, Separator };
    TrayMenuEntry(Kind kind, const QString &text, QObject *parent = nullptr);
    ~TrayMenuEntry() override;

    bool isSeparator() const { return m_kind == Kind::Separator; }
    QString text() const { return m_text; } // as given, line breaks included
    void setEnabled(bool enabled);
    bool isEnabled() const;
    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }
    QAction *action() const { return m_action; }

protected:
    virtual void chosen() {}

private:
    Kind m_kind;
    QString m_text;
    int m_tag = 0;
    QAction *m_action;
};

// A tray menu, filled once and then replaced whole; it owns the entries added to it.
class TrayMenu : public QObject {
    Q_OBJECT
public:
    explicit TrayMenu(QObject *parent = nullptr);
    ~TrayMenu() override;

    // Appends the entry at the end of the menu.
    void addItem(TrayMenuEntry *entry);
    QMenu *menu() const { return m_menu.get(); }

    // The menu has been replaced: it goes, with its entries, once no entry's handler is running
    // any more (a handler can wait in a nested event loop, as a refresh does).
    void giveUp();

private:
    friend class TrayMenuEntry;
    void handlerStarted() { ++m_running; }
    void handlerFinished();

    std::unique_ptr<QMenu> m_menu;
    int m_running = 0;
    bool m_givenUp = false;
};

// The application's one item in the desktop's tray: an image with a title beside it and a menu
// that a click opens. When the desktop has no tray the item is not available and everything
// asked of it is kept but shows nothing, until a tray appears (attach()).
class TrayStatusItem : public QObject {
    Q_OBJECT
public:
    // What a click on the item does: open the menu beside it (trays that draw the item for us),
    // or ask for the window (trays on D-Bus show the menu themselves, on a right click).
    enum class Click { OpensMenu, TogglesWindow };

    // isAvailable answers whether the desktop can show a tray item; empty asks the platform.
    explicit TrayStatusItem(const std::function<bool()> &isAvailable, QObject *parent = nullptr);
    ~TrayStatusItem() override;

    bool available() const { return m_icon != nullptr; }
    // A tray has appeared: the item goes there as it has been set so far.
    void attach();
    void setClick(Click click);
    // Puts the item into the tray; the item stays there, once, until it is destroyed.
    void place();
    // Shown with the image (composed into the icon, since trays show icons only) and as tooltip.
    void setTitle(const QString &title);
    // Replaces the tooltip that the last setTitle() gave (the title itself).
    void setToolTip(const QString &toolTip);
    void setImage(const QImage &image);
    // The menu the next click opens; the item does not own it.
    void setMenu(TrayMenu *menu);
    // A warning mark in the icon's corner in this colour while an alert stands; none when invalid.
    void setMark(const QColor &colour);
    QColor mark() const { return m_mark; }

    QString title() const { return m_title; }
    QImage image() const { return m_image; }
    TrayMenu *menu() const { return m_menu; }
    QSystemTrayIcon *trayIcon() const { return m_icon; }

signals:
    // A click on an item whose click toggles the window.
    void toggleRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createIcon();
    void scheduleIconUpdate();
    void updateIcon();
    void openMenu();

    QSystemTrayIcon *m_icon = nullptr;
    QString m_title;
    QString m_toolTip;
    QImage m_image;
    QColor m_mark;
    QPointer<TrayMenu> m_menu;
    Click m_click = Click::OpensMenu;
    bool m_placed = false;
    bool m_updateScheduled = false;
};

// The tooltip as plain text: trays on D-Bus show markup literally.
QString plainToolTip(const QString &toolTip);

// The sizes panels ask for, 16 to 48 pixels, and each of them at twice the pixels.
inline constexpr int kTrayIconSides[] = {16, 22, 24, 32, 44, 48, 64, 96};

// The status picture with the title above it on a transparent square of side pixels: the title
// as large as the width allows, in the figure colour with a halo of the opposite luminance; the
// picture across the bottom in a dark outline.
// A valid mark colour adds a warning triangle over the top right corner (trayMarkRect).
QImage composeTrayImage(const QImage &image, const QString &title, int side,
                        const TrayFigureColours &colours, const QColor &mark = {});

// The title's glyphs as composeTrayImage places them, and the bar's box with its outline.
QPainterPath trayTitleOutline(const QImage &image, const QString &title, int side);
QRect trayBarRect(const QImage &image, int side);
// The square the warning mark's triangle stands in.
QRectF trayMarkRect(int side);

// The figure's colours for the platform's palette (what it tells of the panel's colours).
TrayFigureColours panelFigureColours();

// The composed icon at the sizes trays ask for.
QIcon composeTrayIcon(const QImage &image, const QString &title, const TrayFigureColours &colours,
                      const QColor &mark = {});

} // namespace kapparo
