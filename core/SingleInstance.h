#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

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
    static QString serverName(const QString &prefFolder);

signals:
    // A later start asked for the window; its activation token, or empty.
    void raiseRequested(const QString &activationToken);

private:
    void answer();

    QString m_folder;
    QLockFile m_lock;
    QLocalServer m_server;
};

} // namespace kapparo
