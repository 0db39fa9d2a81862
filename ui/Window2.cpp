#include "ui/Window2.h"

#include "ui/ForecastView.h"
#include "ui/ModuleLoader.h"

#include <QOpenGLContext>
#include <QUrl>
#include <QVBoxLayout>

// Exported by QtGui: the context that every OpenGL context of the application shares with.
QOpenGLContext *qt_gl_global_share_context();
void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace kapparo {

namespace {

// The web engine composes its pages through OpenGL contexts shared application-wide. Asking for
// them at start-up (Qt::AA_ShareOpenGLContexts) loads the OpenGL driver into every run of the
// application, so the shared context is made here, just before the engine is loaded.
void prepareSharedOpenGL() {
    if (qt_gl_global_share_context())
        return;
    // Kept for the life of the process, as Qt keeps its own. Set even when OpenGL is missing:
    // the engine then sees an invalid context and draws in software.
    auto *context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
}

} // namespace

ForecastViewFactory *forecastViewFactory() {
    static ForecastViewFactory *const factory = qobject_cast<ForecastViewFactory *>(
        loadModule(QStringLiteral("kapparo_forecast"), prepareSharedOpenGL));
    return factory;
}

Window2::Window2(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint) {
    setObjectName(QStringLiteral("Window2"));
    setWindowTitle(QStringLiteral("東京電力"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(64, 64);
    resize(800, 600);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_factory = forecastViewFactory();
    if (m_factory) {
        HTML = m_factory->createView(this);
        layout->addWidget(HTML);
    }
}

void Window2::loadPage(const QUrl &url) {
    if (m_factory && HTML)
        m_factory->load(HTML, url);
}

void Window2::edit(EditCommand command) {
    if (m_factory && HTML)
        m_factory->edit(HTML, command);
}

} // namespace kapparo
