#pragma once

#include "core/Seams.h"

#include <QDBusConnection>
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>

#include <memory>

class QTimer;

namespace kapparo {

// Whether the network reaches beyond the machine, as the system sees it.
class Reachability : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool reachable() const = 0;

signals:
    void reachableChanged(bool reachable);
};

// NetworkManager's view through Qt's backend; nothing where NetworkManager does not run.
std::unique_ptr<Reachability> networkManagerReachability();

// Notices that the machine woke from sleep (logind's PrepareForSleep(false), or the wall clock
// moved against the monotonic one) and that the network came back, and asks for one refresh once
// the network is reachable: signals in a burst are one, a refresh waits for the network at most
// reachWaitMs and then runs anyway, and two refreshes asked for are spacingMs apart at least (one
// asked for sooner follows at the end of the spacing). It keeps no timer running while nothing is
// owed: the clock is looked at when a signal comes and when the refresh timer ticks.
class WakeWatch : public QObject {
    Q_OBJECT
public:
    struct Timing {
        int burstMs = 1000;          // signals this close to the first are one
        int reachWaitMs = 60 * 1000; // the longest a refresh waits for the network
        int spacingMs = 60 * 1000;   // the least time between two refreshes asked for
        qint64 jumpMs = 60 * 1000;   // the wall clock moved this much more than time passed
    };

    // clock: the wall clock (the services'); systemBus: where logind is asked (not connected:
    // no sleep is heard of); reachability: may be null (the network counts as reachable).
    WakeWatch(const Clock &clock, const QDBusConnection &systemBus, Reachability *reachability,
              Timing timing, QObject *parent = nullptr);
    WakeWatch(const Clock &clock, const QDBusConnection &systemBus, Reachability *reachability,
              QObject *parent = nullptr)
        : WakeWatch(clock, systemBus, reachability, Timing{}, parent) {}

    // Whether logind's signal is listened to.
    bool hearsSleep() const { return m_hearsSleep; }
    // For the refresh timer's tick: true when the wall clock jumped since the last look (a sleep
    // the bus did not tell of, or a clock set); then the refresh is this watch's to ask for,
    // once the network is reachable, and the tick leaves it.
    bool clockJumped();

signals:
    // The machine woke, the clock moved or the network came back: Japan's day may have turned
    // meanwhile, and timers of the monotonic clock are late.
    void woke();
    // Refresh now, the network being reachable (or waited for long enough).
    void refreshDue();

private slots:
    void prepareForSleep(bool sleeping);

private:
    // A wake or the network's return: owes one refresh.
    void wake();
    void networkChanged(bool reachable);
    // Asks for the refresh owed, or waits for the spacing or for the network.
    void settle();
    void ask();
    // The time since the last refresh asked for, by whichever of the two clocks says more (the
    // monotonic clock stands still during a sleep); -1 when none was asked for.
    qint64 sinceLastAsked() const;
    // Looks at the clocks: true when the wall clock moved more than jumpMs against the monotonic
    // one since the last look.
    bool lookAtClock();

    const Clock &m_clock;
    Reachability *m_reachability;
    Timing m_timing;
    bool m_hearsSleep = false;
    bool m_owed = false;
    QTimer *m_burst = nullptr; // the burst's window, from its first signal
    QTimer *m_later = nullptr; // the end of the spacing, or of the wait for the network
    bool m_waitingForNetwork = false;
    QElapsedTimer m_lastAsked; // monotonic; invalid until the first refresh asked for
    QDateTime m_lastAskedWall;
    QElapsedTimer m_lookedMonotonic;
    QDateTime m_lookedWall;
};

// Whether Japan's day at now is another than at armedAt, when the midnight timer was armed: the
// midnight went by unseen (a sleep, a clock set) and the new day starts now.
bool dayTurnedSince(const QDateTime &armedAt, const QDateTime &now);

} // namespace kapparo
