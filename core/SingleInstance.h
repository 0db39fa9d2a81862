#pragma once

#include <QList>
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QLocalSocket;

namespace kapparo {

// One Kapparo per preferences folder. The first start holds a lock file in the folder and listens
// on a local socket named from the folder; a later start finds the lock held, asks the running one
// to bring its window to the front, and ends. A lock left by a process that no longer runs (a
// crash) is taken over.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &prefFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is to run: it holds the lock (or the folder allows no lock at all,
    // which must not keep the user from the program). False when another process runs on the
    // folder; it has then been asked to raise its window, with the activation token the desktop
    // gave this start (Wayland compositors let a window come forward only with one).
    bool claim(const QString &activationToken = {});

    // The local socket's name for a preferences folder: the same for every spelling of the path.
    // In the user's own runtime folder where there is one (no other user can reach or squat it).
    static QString serverName(const QString &prefFolder);

    // What a query on the socket is answered with: source("status") (the status document on one
    // line) or source("summary") (its text), then the socket is closed; "follow" gets
    // source("status") and then every line given to publish(), until either side closes.
    void setStatusSource(std::function<QByteArray(const QByteArray &request)> source) {
        m_status = std::move(source);
    }
    void publish(const QByteArray &line);

signals:
    // A later start asked for the window; its activation token, or empty.
    void raiseRequested(const QString &activationToken);

private:
    void answer();

    QString m_folder;
    QLockFile m_lock;
    QLocalServer m_server;
    std::function<QByteArray(const QByteArray &)> m_status;
    QList<QPointer<QLocalSocket>> m_followers;
};

} // namespace kapparo
