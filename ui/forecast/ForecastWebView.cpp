// The forecast window's web view, built as a module so that the web engine is loaded only when
// the window is first opened.
#include "ui/ForecastView.h"

#include <QObject>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace kapparo {

class ForecastWebView final : public QObject, public ForecastViewFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KapparoForecastViewFactory_iid)
    Q_INTERFACES(kapparo::ForecastViewFactory)
public:
    QWidget *createView(QWidget *parent) override {
        auto *view = new QWebEngineView(parent);
        view->setObjectName(QStringLiteral("HTML"));
        return view;
    }

    void load(QWidget *view, const QUrl &url) override {
        if (auto *web = qobject_cast<QWebEngineView *>(view))
            web->load(url);
    }

    void edit(QWidget *view, EditCommand command) override {
        auto *web = qobject_cast<QWebEngineView *>(view);
        if (!web)
            return;
        switch (command) {
        case EditCommand::Undo:
            return web->triggerPageAction(QWebEnginePage::Undo);
        case EditCommand::Cut:
            return web->triggerPageAction(QWebEnginePage::Cut);
        case EditCommand::Copy:
            return web->triggerPageAction(QWebEnginePage::Copy);
        case EditCommand::Paste:
            return web->triggerPageAction(QWebEnginePage::Paste);
        case EditCommand::Clear:
            // The page has no action of its own for deleting the selection.
            return web->page()->runJavaScript(QStringLiteral("document.execCommand('delete')"));
        case EditCommand::SelectAll:
            return web->triggerPageAction(QWebEnginePage::SelectAll);
        }
    }
};

} // namespace kapparo

#include "ForecastWebView.moc"
