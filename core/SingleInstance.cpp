#include "core/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

#include <algorithm>

namespace kapparo {

namespace {

const QString kLockFileName = QStringLiteral("com.brisklane.Kapparo.lock");
const QByteArray kRaise = QByteArrayLiteral("raise");
const QByteArray kStatus = QByteArrayLiteral("status\n");
const QByteArray kFollow = QByteArrayLiteral("follow\n");
const QByteArray kSummary = QByteArrayLiteral("summary\n");
// A follower that reads nothing is dropped rather than holding the lines in memory.
constexpr qint64 kMaxFollowerBacklog = 1024 * 1024;
// Tokens are short printable words; anything else is no token.
constexpr qsizetype kMaxTokenSize = 1024;

bool isToken(const QByteArray &token) {
    return token.size() <= kMaxTokenSize &&
           std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c <= '~'; });
}

QString tokenOf(const QByteArray &line) {
    if (!line.startsWith(kRaise + ' '))
        return {};
    const QByteArray token = line.mid(kRaise.size() + 1).chopped(line.endsWith('\n') ? 1 : 0);
    return isToken(token) ? QString::fromLatin1(token) : QString();
}

QString lockPath(const QString &folder) {
    return folder.isEmpty() ? QString() : QDir(folder).filePath(kLockFileName);
}

// Asks the process on the socket to raise its window; it may still be starting (lock taken, not
// listening yet), so the connection is tried for a while.
bool askToRaise(const QString &name, const QString &activationToken) {
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(1000)) {
            const QByteArray token = activationToken.toUtf8();
            socket.write(token.isEmpty() || !isToken(token) ? kRaise + '\n'
                                                            : kRaise + ' ' + token + '\n');
            const bool sent = socket.waitForBytesWritten(1000);
            // The answer tells that the request was read; its absence is no reason to run twice.
            socket.waitForReadyRead(1000);
            return sent;
        }
        QThread::msleep(100);
    }
    return false;
}

} // namespace

SingleInstance::SingleInstance(const QString &prefFolder, QObject *parent)
    : QObject(parent), m_folder(prefFolder), m_lock(lockPath(prefFolder)) {
    // A running Kapparo holds its lock for days: only a lock whose process is gone is stale.
    m_lock.setStaleLockTime(0);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::answer);
}

SingleInstance::~SingleInstance() {
    m_server.close();
}

QString SingleInstance::serverName(const QString &prefFolder) {
    const QFileInfo info(prefFolder);
    const QString path = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(prefFolder);
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256);
    const QString name = QStringLiteral("kapparo-") + QString::fromLatin1(hash.toHex().left(24));
    // The shared temporary folder is the fallback where the desktop gives no runtime folder.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QFileInfo runtimeInfo(runtime);
    if (!runtime.isEmpty() && runtimeInfo.isDir() && runtimeInfo.isAbsolute())
        return QDir(runtime).filePath(name);
    return name;
}

bool SingleInstance::claim(const QString &activationToken) {
    if (m_folder.isEmpty() || !QDir().mkpath(m_folder))
        return true;
    if (!m_lock.tryLock(0)) {
        if (m_lock.error() != QLockFile::LockFailedError)
            return true; // no lock can be made here: run rather than refuse to start
        askToRaise(serverName(m_folder), activationToken);
        return false;
    }
    // The lock is ours: a socket left by a crashed run is no one's.
    const QString name = serverName(m_folder);
    QLocalServer::removeServer(name);
    if (!m_server.listen(name))
        qWarning("Kapparo: a second start cannot reach this one: %s",
                 qPrintable(m_server.errorString()));
    return true;
}

void SingleInstance::publish(const QByteArray &line) {
    m_followers.removeAll(nullptr);
    for (const QPointer<QLocalSocket> &socket : std::as_const(m_followers)) {
        if (socket->bytesToWrite() > kMaxFollowerBacklog) {
            socket->abort();
            continue;
        }
        socket->write(line);
        socket->flush();
    }
}

void SingleInstance::answer() {
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        const auto read = [this, socket] {
            if (!socket->canReadLine())
                return;
            const QByteArray line = socket->readLine(kMaxTokenSize + 16);
            socket->readAll();
            // A query only reads: it never raises the window.
            if (line == kStatus || line == kFollow || line == kSummary) {
                if (m_status)
                    socket->write(m_status(line == kSummary ? QByteArrayLiteral("summary")
                                                            : QByteArrayLiteral("status")));
                socket->flush();
                if (line == kFollow && m_status)
                    m_followers << socket;
                else
                    socket->disconnectFromServer();
                return;
            }
            const QString token = tokenOf(line);
            socket->write("ok\n");
            socket->flush();
            emit raiseRequested(token);
        };
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, read);
        read(); // the request may have arrived with the connection
    }
}

} // namespace kapparo
