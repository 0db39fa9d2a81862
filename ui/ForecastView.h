#pragma once

#include "ui/EditCommand.h"

#include <QtPlugin>

class QUrl;
class QWidget;

namespace kapparo {

// The forecast window's web view lives in a module loaded on first use, so that an application
// that never opens the window never loads the web engine.
class ForecastViewFactory {
public:
    virtual ~ForecastViewFactory() = default;
    // A new web view named "HTML", child of parent.
    virtual QWidget *createView(QWidget *parent) = 0;
    virtual void load(QWidget *view, const QUrl &url) = 0;
    virtual void edit(QWidget *view, EditCommand command) = 0;
};

// The module's factory, loaded once; null when the module is missing or cannot be loaded.
ForecastViewFactory *forecastViewFactory();

} // namespace kapparo

#define KapparoForecastViewFactory_iid "com.brisklane.Kapparo.ForecastViewFactory/1.0"
Q_DECLARE_INTERFACE(kapparo::ForecastViewFactory, KapparoForecastViewFactory_iid)
