#pragma once

#include "ui/EditCommand.h"

#include <QWidget>

class QUrl;

namespace kapparo {

class ForecastViewFactory;

// The forecast-page window "東京電力": one web view, HTML, that fills the window. When the web
// engine cannot be loaded the window stays empty.
class Window2 : public QWidget {
    Q_OBJECT
public:
    explicit Window2(QWidget *parent = nullptr);

    QWidget *HTML = nullptr; // null without the web engine

    void loadPage(const QUrl &url);
    void edit(EditCommand command);

private:
    ForecastViewFactory *m_factory = nullptr;
};

} // namespace kapparo
