#pragma once

#include <QBasicTimer>
#include <QColor>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

namespace kapparo {

// A label whose text keeps the product's CR line breaks (text() returns them unchanged) and
// shows each CR as a line break on screen. Its texts are shown as plain text, character for
// character: many come from servers over plain HTTP or from the preference file, and markup in
// them must neither format the window nor make it load files.
class TextLabel : public QLabel {
    Q_OBJECT
public:
    explicit TextLabel(QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }

private:
    QString m_text;
};

// A picture file of the resources folder, read from disk at each call (the 2x file where the
// pixel ratio is above 1 and it exists); a missing or unreadable file gives a null pixmap, without
// a message.
QPixmap resourcePicture(const QString &resourcesDir, const QString &fileName, qreal dpr = 1.0);

// An area that shows a picture as its backdrop, unscaled from its top-left corner and clipped.
// The file's picture is read when the area is painted and kept while paints follow one another
// (a hover, a refresh's labels); a few seconds after the last paint it is let go, so that an idle
// window holds none of its pictures' pixels (the window system keeps what is on screen).
class PictureCanvas : public QWidget {
    Q_OBJECT
public:
    PictureCanvas(const QString &resourcesDir, const QString &fileName, QWidget *parent = nullptr);
    QString pictureFile() const { return m_fileName; }
    // A picture drawn by the program in place of the file's; a null one brings the file back.
    void setPicture(const QPixmap &picture);
    // Whether the file's picture is held now (between paints).
    bool holdsFilePicture() const { return !m_filePicture.isNull(); }

    static constexpr int kKeepAfterPaintMs = 2000;

protected:
    void paintEvent(QPaintEvent *) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QString m_resourcesDir;
    QString m_fileName;
    QPixmap m_drawn;
    QPixmap m_filePicture;
    qreal m_filePictureRatio = 1.0; // the screen's pixel ratio it was read for
    QBasicTimer m_letGo;
};

// A filled rectangle with an optional one-pixel border (top/left and bottom/right colours).
class FilledRect : public QWidget {
    Q_OBJECT
public:
    explicit FilledRect(QColor fill, QWidget *parent = nullptr);
    void setFillColor(QColor fill);
    QColor fillColor() const { return m_fill; }
    void setBorder(QColor topLeft, QColor bottomRight);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_fill;
    QColor m_topLeft;
    QColor m_bottomRight;
    bool m_border = false;
};

// Fonts: "Osaka" is the product's Japanese font; map it to an installed CJK font.
void registerFontSubstitutions();
QFont osakaFont(qreal pointSize = -1);

} // namespace kapparo
