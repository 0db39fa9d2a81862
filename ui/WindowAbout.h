#pragma once

#include <QWidget>

class QPushButton;

namespace kapparo {

class FilledRect;
class PictureCanvas;
class TextLabel;

// The About window: the application's name, its version and a short word from its authors.
// Closing it (OK or the close box) destroys it.
class WindowAbout : public QWidget {
    Q_OBJECT
public:
    explicit WindowAbout(const QString &resourcesDir, QWidget *parent = nullptr);

    FilledRect *Rectangle2 = nullptr;
    TextLabel *StaticText1 = nullptr;
    TextLabel *StaticText2 = nullptr;
    FilledRect *Rectangle1 = nullptr;
    PictureCanvas *Canvas1 = nullptr;
    TextLabel *StaticText3 = nullptr;
    PictureCanvas *Canvas2 = nullptr;
    QPushButton *PushButton1 = nullptr;

    // The three paragraphs of StaticText3, separated by blank lines (CR line breaks).
    static QString aboutText();

private:
    void Event_Open();
};

} // namespace kapparo
