/*
 * Builds the about window at fixed places: a pale yellow header band with the program's name and
 * its version, then a white body with a picture, the Japanese text drawn over it, a logo and an OK
 * button. The constructor places every control, then calls Event_Open so that the version replaces
 * the second label's placeholder. aboutText gives the body text. Closing the window, by its button
 * or its title bar, deletes it.
 */
#include "ui/WindowAbout.h"

#include "core/Text.h"
#include "core/Version.h"
#include "ui/Widgets.h"

#include <QPushButton>

namespace kapparo {

namespace {

QFont aboutFont(int size, bool bold) {
    QFont font = osakaFont(size);
    font.setBold(bold);
    return font;
}

} // namespace

WindowAbout::WindowAbout(const QString &resourcesDir, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint) {
    setObjectName(QStringLiteral("WindowAbout"));
    setWindowTitle(QStringLiteral("名称未設定"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(64, 64);
    resize(508, 470);

    // Every label shows black text whatever the desktop's colour scheme, and its text cannot be
    // selected or copied.
    const auto label = [this](const char *name, QRect geometry, const QString &text,
                              const QFont &font) {
        auto *l = new TextLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(geometry);
        l->setFont(font);
        l->setText(text);
        l->setTextInteractionFlags(Qt::NoTextInteraction);
        QPalette palette = l->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        l->setPalette(palette);
        return l;
    };

    // Back to front; the controls keep their places when the window is resized.
    Rectangle2 = new FilledRect(QColor(0xFF, 0xFC, 0xBD), this);
    Rectangle2->setObjectName(QStringLiteral("Rectangle2"));
    Rectangle2->setGeometry(0, 0, 508, 104);
    Rectangle2->setBorder(Qt::black, Qt::black);
    StaticText1 = label("StaticText1", {49, 15, 304, 37}, QStringLiteral("Kapparo for Mac"),
                        aboutFont(30, true));
    StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StaticText2 =
        label("StaticText2", {371, 54, 117, 31}, QStringLiteral("Untitled"), aboutFont(24, false));
    StaticText2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // The header spans rows 0 to 103 (height 104) and this body starts at row 103, so the two
    // black borders share one line.
    Rectangle1 = new FilledRect(Qt::white, this);
    Rectangle1->setObjectName(QStringLiteral("Rectangle1"));
    Rectangle1->setGeometry(0, 103, 508, 367);
    Rectangle1->setBorder(Qt::black, Qt::black);
    Canvas1 = new PictureCanvas(resourcesDir, QStringLiteral("aboutart.png"), this);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setGeometry(109, 119, 343, 302);
    // Made after Canvas1, so it is drawn above the picture it overlaps (text from x 38 to 471,
    // picture from 109 to 452).
    StaticText3 = label("StaticText3", {38, 121, 433, 269}, aboutText(), aboutFont(16, true));
    StaticText3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StaticText3->setWordWrap(true);
    Canvas2 = new PictureCanvas(resourcesDir, QStringLiteral("logo.png"), this);
    Canvas2->setObjectName(QStringLiteral("Canvas2"));
    Canvas2->setGeometry(18, 383, 351, 73);

    PushButton1 = new QPushButton(QStringLiteral("OK"), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setGeometry(392, 397, 96, 48);
    PushButton1->setAutoDefault(false);
    // Closing the window deletes it (WA_DeleteOnClose).
    connect(PushButton1, &QPushButton::clicked, this, &QWidget::close);

    Event_Open();
}

void WindowAbout::Event_Open() {
    // With a version text of "1.2", the label reads "Ver.1.2".
    StaticText2->setText(QStringLiteral("Ver.") + ownVersionText());
}

QString WindowAbout::aboutText() {
    const QString paragraphs[] = {
        QStringLiteral("2011年3月、東日本大震災による電力不足で計画停電が始まりました。"
                       "電気の需給と停電の予定をいつでもデスクトップで確かめられるよう、"
                       "このソフトを作りました。"),
        QStringLiteral("作者一同、節電のお役に少しでも立てれば幸いです。"),
        QStringLiteral("被災地の一日も早い復興と、原子力発電所と電力供給の問題が"
                       "解決されることを心より願っています。"),
    };
    // Two line breaks between paragraphs leave one blank line between them in the word-wrapped
    // label.
    return paragraphs[0] + CR + CR + paragraphs[1] + CR + CR + paragraphs[2];
}

} // namespace kapparo
