#pragma once

#include <QDBusConnection>
#include <QObject>

#include <memory>

namespace kapparo {

// Which tray the desktop offers, as it changes: a StatusNotifierWatcher on the session bus with a
// host registered (the panels of Wayland desktops and today's X11 ones), or an XEmbed tray
// manager on X11. Watches name-owner changes, the watcher's signals and the X11 selection; it
// never polls. The first answer is there when the constructor returns.
class TrayHostWatch : public QObject {
    Q_OBJECT
public:
    enum class Host { None, StatusNotifier, XEmbed };

    // On the session bus.
    explicit TrayHostWatch(QObject *parent = nullptr);
    explicit TrayHostWatch(const QDBusConnection &bus, QObject *parent = nullptr);
    ~TrayHostWatch() override;

    Host host() const { return m_host; }

signals:
    // host() has changed.
    void hostChanged();

protected:
    // Watches nothing: a stand-in that a test sets.
    struct Unwatched {};
    TrayHostWatch(Unwatched, QObject *parent = nullptr);
    void setHosts(bool statusNotifier, bool xembed);

private slots:
    void askWatcher();

private:
    class XEmbedWatch;
    void askWatcherNow();

    QDBusConnection m_bus;
    bool m_statusNotifier = false;
    bool m_xembed = false;
    Host m_host = Host::None;
    int m_asking = 0; // replies of the watcher still to come; only the latest one counts
    std::unique_ptr<XEmbedWatch> m_xembedWatch;
};

} // namespace kapparo
