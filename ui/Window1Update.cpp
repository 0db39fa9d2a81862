// Window1's version check, secondary windows and application menu bar.
#include "ui/Window1.h"

#include "ui/MenuBar1.h"
#include "ui/Window2.h"
#include "ui/WindowAbout.h"
#include "update/VersionCheck.h"

#include <QAction>
#include <QPointer>

namespace kapparo {

namespace {

// The About and forecast windows are top-level windows of their own (not kept above the main
// window); the main window owns them through this holder, so they go when it goes.
class SecondaryWindows : public QObject {
public:
    using QObject::QObject;
    ~SecondaryWindows() override {
        delete about;
        delete forecast;
    }
    QPointer<WindowAbout> about;
    QPointer<Window2> forecast;
};

SecondaryWindows *secondaryWindows(Window1 *window) {
    auto *holder = window->findChild<SecondaryWindows *>(QStringLiteral("secondaryWindows"),
                                                         Qt::FindDirectChildrenOnly);
    if (!holder) {
        holder = new SecondaryWindows(window);
        holder->setObjectName(QStringLiteral("secondaryWindows"));
    }
    return holder;
}

void bringToFront(QWidget *window) {
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

void Window1::CheckUpdate(int mode) {
    // One check at a time: the download waits in a local event loop.
    if (m_checkingVersion)
        return;
    m_checkingVersion = true;
    const QByteArray reply = download(Resource::VersionFile);
    m_checkingVersion = false;
    if (m_quitting)
        return;
    const auto message = versionMessage(QString::fromUtf8(reply),
                                        mode == 1 ? CheckMode::Interactive : CheckMode::Startup);
    if (message)
        m_services.messages->showMessage(*message);
}

void Window1::buildMenuBar() {
    auto *bar = new MenuBar1(this);
    setMenuBar(bar);
    connect(bar->ABOUT, &QAction::triggered, this, &Window1::_ABOUT_Action);
    connect(bar->CHECKVER, &QAction::triggered, this, &Window1::_CHECKVER_Action);
    connect(bar->PREF, &QAction::triggered, this, &Window1::_PREF_Action);
    connect(bar->FileQuit, &QAction::triggered, this, [this] { quitApplication(0); });
}

void Window1::showAbout() {
    SecondaryWindows *holder = secondaryWindows(this);
    if (!holder->about)
        holder->about = new WindowAbout(m_services.resourcesDir);
    bringToFront(holder->about);
}

void Window1::showForecast() {
    SecondaryWindows *holder = secondaryWindows(this);
    if (!holder->forecast)
        holder->forecast = new Window2();
    bringToFront(holder->forecast);
    // Every press loads the page anew; the page uses the web engine's own network settings.
    holder->forecast->loadPage(m_services.endpoints.forecastPage());
}

} // namespace kapparo
