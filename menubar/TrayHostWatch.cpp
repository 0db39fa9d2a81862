/*
 * Keeps TrayHostWatch's host answer current from two sources: a StatusNotifierWatcher on the D-Bus
 * connection and, on the xcb platform, the owner of the X11 tray selection. The constructor asks
 * the watcher once with a blocking call. After that it follows name-owner changes and the
 * watcher's host signals with asynchronous questions, of which only the reply to the latest
 * counts, as m_asking tracks. XEmbedWatch reads the selection owner once and then hears of changes
 * through XFixes events, which it hands back by a queued call. Answers reach host() through
 * setHosts, which prefers StatusNotifier over XEmbed.
 */
#include "menubar/TrayHostWatch.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>

#ifdef KAPPARO_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#endif

namespace kapparo {

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kWatcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");

// Builds a Properties.Get call for the watcher's IsStatusNotifierHostRegistered property; the
// blocking and the asynchronous questions both send it.
QDBusMessage hostQuestion() {
    QDBusMessage message = QDBusMessage::createMethodCall(
        kWatcherService, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    message << kWatcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    return message;
}

// True only for a real reply whose first argument is a variant holding true; an error reply, a
// missing argument or a false value all count as no host.
bool hostRegistered(const QDBusMessage &reply) {
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

} // namespace

#ifdef KAPPARO_HAVE_XCB

// The owner of the X11 screen's tray selection, told by the X server whenever it changes.
class TrayHostWatch::XEmbedWatch : public QAbstractNativeEventFilter {
public:
    // Without an X11 connection the watch stays inert: present() is false and no filter is
    // installed.
    explicit XEmbedWatch(TrayHostWatch *owner) : m_owner(owner) {
        auto *x11 =
            qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        m_connection = x11 ? x11->connection() : nullptr;
        if (!m_connection)
            return;
        // The screen the display variable names: its number ends the tray selection's name
        // (_NET_SYSTEM_TRAY_S<n>).
        int screenNumber = 0;
        const QByteArray display = qgetenv("DISPLAY");
        // The screen number comes from DISPLAY: for ":0.1" the last dot follows the last colon,
        // giving 1; for ":0" or "host.name:0" no dot follows the colon, so screen 0 stays.
        if (const qsizetype dot = display.lastIndexOf('.'); dot > display.lastIndexOf(':'))
            screenNumber = display.mid(dot + 1).toInt();
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        // Steps to that screen's root, stopping at the last screen if the number exceeds those the
        // server has.
        for (int i = 0; i < screenNumber && screens.rem > 1; ++i)
            xcb_screen_next(&screens);
        const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber);
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, name.size(), name.constData()), nullptr);
        // Without the atom nothing is watched; m_xfixesEvent stays -1, so no filter is installed
        // and the destructor removes none.
        if (!atom)
            return;
        m_selection = atom->atom;
        free(atom);
        const xcb_query_extension_reply_t *xfixes =
            xcb_get_extension_data(m_connection, &xcb_xfixes_id);
        if (xfixes && xfixes->present) {
            // The XFixes version must be negotiated before its requests are used; the reply itself
            // is discarded.
            free(xcb_xfixes_query_version_reply(
                m_connection, xcb_xfixes_query_version(m_connection, 1, 0), nullptr));
            // The extension's first event code plus the selection-notify offset; nativeEventFilter
            // matches incoming events against it.
            m_xfixesEvent = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
            xcb_xfixes_select_selection_input(
                m_connection, screens.data->root, m_selection,
                XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                    XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                    XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
            QCoreApplication::instance()->installNativeEventFilter(this);
        }
        // Asked after the selection is watched, so that no change falls between the two.
        xcb_get_selection_owner_reply_t *manager = xcb_get_selection_owner_reply(
            m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr);
        // A missing reply counts as no manager.
        m_present = manager && manager->owner != XCB_WINDOW_NONE;
        free(manager);
    }
    ~XEmbedWatch() override {
        // Removes the filter only if the constructor installed it and the application still
        // exists.
        if (m_xfixesEvent >= 0 && QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    bool present() const { return m_present; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // Masking 0x80 clears the flag that marks events sent by another client, so those match as
        // well.
        if ((event->response_type & ~0x80) != m_xfixesEvent)
            return false;
        const auto *notify = static_cast<const xcb_xfixes_selection_notify_event_t *>(message);
        if (notify->selection != m_selection)
            return false;
        // A new owner that is a real window means a manager is present; the destroy and
        // client-close subtypes mean it has gone.
        m_present = notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER &&
                    notify->owner != XCB_WINDOW_NONE;
        // Qt's own tray icon sees the manager through the same event queue.
        QMetaObject::invokeMethod(
            m_owner,
            [owner = m_owner, present = m_present] {
                // Reads m_statusNotifier when the queued call runs, so a watcher answer that
                // arrived in the meantime is kept.
                owner->setHosts(owner->m_statusNotifier, present);
            },
            Qt::QueuedConnection);
        // Returns false so that Qt still handles the event.
        return false;
    }

private:
    TrayHostWatch *m_owner;
    xcb_connection_t *m_connection = nullptr;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    int m_xfixesEvent = -1;
    bool m_present = false;
};

#else

// Without XCB support the X11 side never reports a tray manager.
class TrayHostWatch::XEmbedWatch {
public:
    explicit XEmbedWatch(TrayHostWatch *) {}
    bool present() const { return false; }
};

#endif

TrayHostWatch::TrayHostWatch(QObject *parent)
    : TrayHostWatch(QDBusConnection::sessionBus(), parent) {}

TrayHostWatch::TrayHostWatch(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_bus(bus) {
    // On an unconnected bus m_statusNotifier stays false and only the X11 side counts.
    if (m_bus.isConnected()) {
        auto *owners = new QDBusServiceWatcher(kWatcherService, m_bus,
                                               QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(owners, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString &, const QString &, const QString &newOwner) {
                    // An empty new owner means the watcher left and its hosts went with it; a new
                    // owner may not have a host registered yet, so it is asked.
                    if (newOwner.isEmpty()) {
                        ++m_asking; // a late reply of the watcher that left says nothing
                        setHosts(false, m_xembed);
                    } else {
                        askWatcher();
                    }
                });
        // Either signal only prompts a fresh question, because only the property tells whether any
        // host remains.
        for (const char *signal :
             {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
            m_bus.connect(kWatcherService, kWatcherPath, kWatcherInterface,
                          QString::fromLatin1(signal), this, SLOT(askWatcher()));
        // Asked synchronously so that host() is right when the constructor returns.
        askWatcherNow();
    }
    if (QGuiApplication::platformName() == u"xcb") {
        m_xembedWatch = std::make_unique<XEmbedWatch>(this);
        m_xembed = m_xembedWatch->present();
    }
    // Any hostChanged emitted here reaches no receiver, since none can be connected yet.
    setHosts(m_statusNotifier, m_xembed);
}

// Sets up no bus watcher and no X11 watch; host() stays None until setHosts is called.
TrayHostWatch::TrayHostWatch(Unwatched, QObject *parent)
    : QObject(parent), m_bus(QStringLiteral("kapparo-unwatched")) {}

TrayHostWatch::~TrayHostWatch() = default;

void TrayHostWatch::askWatcherNow() {
    const QDBusReply<bool> registered = m_bus.interface()->isServiceRegistered(kWatcherService);
    // A watcher that does not answer at once is taken as one whose host is still to come.
    m_statusNotifier = registered.isValid() && registered.value() &&
                       hostRegistered(m_bus.call(hostQuestion(), QDBus::Block, 1000));
    // A watcher that is present but reports no host, or does not answer within 1000 ms, gets an
    // asynchronous follow-up whose reply may still bring the host.
    if (registered.isValid() && registered.value() && !m_statusNotifier)
        askWatcher();
}

void TrayHostWatch::askWatcher() {
    // A later question, or the watcher leaving, raises m_asking, and then this reply is dropped.
    const int asked = ++m_asking;
    // After 5000 ms the call ends with an error reply, which hostRegistered reads as no host.
    auto *call = new QDBusPendingCallWatcher(m_bus.asyncCall(hostQuestion(), 5000), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, asked, call] {
        // deleteLater rather than delete, because the watcher is still emitting finished.
        call->deleteLater();
        if (asked == m_asking)
            setHosts(hostRegistered(call->reply()), m_xembed);
    });
}

void TrayHostWatch::setHosts(bool statusNotifier, bool xembed) {
    m_statusNotifier = statusNotifier;
    m_xembed = xembed;
    // When both are true the result is StatusNotifier; when only xembed is true it is XEmbed.
    const Host host = statusNotifier ? Host::StatusNotifier : xembed ? Host::XEmbed : Host::None;
    // exchange stores the new host and returns the old one, so hostChanged fires only on a real
    // change.
    if (std::exchange(m_host, host) != host)
        emit hostChanged();
}

} // namespace kapparo
