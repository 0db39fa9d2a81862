#include "core/WakeWatch.h"

#include "core/Areas.h"

#include <QNetworkInformation>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace kapparo {

namespace {

const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindManager = QStringLiteral("org.freedesktop.login1.Manager");

// Online, or nothing known: a refresh has nothing to wait for. The local network or a site alone
// reaches none of the servers.
bool counts(QNetworkInformation::Reachability reachability) {
    return reachability == QNetworkInformation::Reachability::Online ||
           reachability == QNetworkInformation::Reachability::Unknown;
}

class NetworkInformationReachability final : public Reachability {
public:
    explicit NetworkInformationReachability(QNetworkInformation *information)
        : m_information(information), m_reachable(counts(information->reachability())) {
        connect(information, &QNetworkInformation::reachabilityChanged, this,
                [this](QNetworkInformation::Reachability now) {
                    // Only a change of what counts: one step from the site to the local network
                    // brings nothing back.
                    if (counts(now) != std::exchange(m_reachable, counts(now)))
                        emit reachableChanged(m_reachable);
                });
    }
    bool reachable() const override { return counts(m_information->reachability()); }

private:
    QNetworkInformation *m_information;
    bool m_reachable;
};

} // namespace

std::unique_ptr<Reachability> networkManagerReachability() {
    // NetworkManager's backend only: another (GLib's) may guess from the routes and call a machine
    // without a default route offline for good.
    if (!QNetworkInformation::loadBackendByName(u"networkmanager"))
        return nullptr;
    QNetworkInformation *information = QNetworkInformation::instance();
    if (!information || !information->supports(QNetworkInformation::Feature::Reachability))
        return nullptr;
    return std::make_unique<NetworkInformationReachability>(information);
}

WakeWatch::WakeWatch(const Clock &clock, const QDBusConnection &systemBus,
                     Reachability *reachability, Timing timing, QObject *parent)
    : QObject(parent), m_clock(clock), m_reachability(reachability), m_timing(timing) {
    m_burst = new QTimer(this);
    m_burst->setSingleShot(true);
    m_burst->setInterval(m_timing.burstMs);
    connect(m_burst, &QTimer::timeout, this, &WakeWatch::settle);
    m_later = new QTimer(this);
    m_later->setSingleShot(true);
    connect(m_later, &QTimer::timeout, this, [this] {
        // The network did not come within the wait: the refresh runs anyway.
        if (std::exchange(m_waitingForNetwork, false))
            ask();
        else
            settle();
    });
    m_lookedMonotonic.start();
    m_lookedWall = m_clock.now();

    QDBusConnection bus = systemBus;
    m_hearsSleep = bus.isConnected() && bus.connect(kLogindService, kLogindPath, kLogindManager,
                                                    QStringLiteral("PrepareForSleep"), this,
                                                    SLOT(prepareForSleep(bool)));
    if (m_reachability)
        connect(m_reachability, &Reachability::reachableChanged, this, &WakeWatch::networkChanged);
}

bool WakeWatch::clockJumped() {
    if (!lookAtClock())
        return false;
    wake();
    return true;
}

void WakeWatch::prepareForSleep(bool sleeping) {
    // The jump of a sleep is this signal's: the next tick finds none.
    lookAtClock();
    if (!sleeping)
        wake();
}

void WakeWatch::networkChanged(bool reachable) {
    if (!reachable)
        return;
    lookAtClock();
    if (std::exchange(m_waitingForNetwork, false)) {
        // What was owed waited for this: no burst to wait out.
        m_later->stop();
        emit woke();
        settle();
        return;
    }
    wake();
}

void WakeWatch::wake() {
    emit woke();
    m_owed = true;
    // A burst, the spacing or the wait under way takes this one in.
    if (!m_burst->isActive() && !m_later->isActive())
        m_burst->start();
}

void WakeWatch::settle() {
    if (!m_owed)
        return;
    const qint64 since = sinceLastAsked();
    if (since >= 0 && since < m_timing.spacingMs) {
        m_waitingForNetwork = false;
        m_later->start(int(m_timing.spacingMs - since));
        return;
    }
    if (m_reachability && !m_reachability->reachable()) {
        if (!m_waitingForNetwork) {
            m_waitingForNetwork = true;
            m_later->start(m_timing.reachWaitMs);
        }
        return;
    }
    ask();
}

void WakeWatch::ask() {
    m_owed = false;
    m_waitingForNetwork = false;
    m_later->stop();
    m_lastAsked.start();
    m_lastAskedWall = m_clock.now();
    emit refreshDue();
}

qint64 WakeWatch::sinceLastAsked() const {
    if (!m_lastAsked.isValid())
        return -1;
    return std::max(m_lastAsked.elapsed(), m_lastAskedWall.msecsTo(m_clock.now()));
}

bool WakeWatch::lookAtClock() {
    const QDateTime now = m_clock.now();
    const qint64 passed = m_lookedMonotonic.restart();
    const qint64 moved = m_lookedWall.msecsTo(now);
    m_lookedWall = now;
    return std::abs(moved - passed) > m_timing.jumpMs;
}

bool dayTurnedSince(const QDateTime &armedAt, const QDateTime &now) {
    return armedAt.isValid() && japanTime(armedAt).date() != japanTime(now).date();
}

} // namespace kapparo
