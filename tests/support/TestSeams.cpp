#include "tests/support/TestSeams.h"

#include "prefs/PrefSlots.h"

#include <QDir>
#include <QFile>
#include <QTcpSocket>

namespace kapparo::test {

TestEnvironment::TestEnvironment() {
    services.messages = &messages;
    services.clock = &clock;
    services.quitter = &quitter;
    services.prefFolder = prefDir.path();
    services.autostartFolder = QDir(prefDir.path()).filePath(QStringLiteral("autostart"));
    services.resourcesDir = QStringLiteral(KAPPARO_RESOURCES_DIR);
    services.trayAvailable = [] { return false; };
    const QString nowhere = refusedBaseUrl();
    services.endpoints = {nowhere, nowhere, nowhere};
    services.endpoints.reserveBase = nowhere;
    services.endpoints.priceBase = nowhere;
    services.cacheFolder = QDir(prefDir.path()).filePath(QStringLiteral("cache"));
}

QString TestEnvironment::prefFilePath() const {
    return QDir(prefDir.path()).filePath(kPrefFileName);
}

void TestEnvironment::writePrefFile(const QByteArray &bytes) const {
    QFile file(prefFilePath());
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

QByteArray TestEnvironment::readPrefFile() const {
    QFile file(prefFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString refusedBaseUrl() {
    // A port that stays bound without listening for the life of the test: connecting to it is
    // refused at once, and no server of the test can be given it (a port taken and released
    // again can be handed to the next server that listens, which then answers in its place).
    static QTcpSocket *const holder = [] {
        auto *socket = new QTcpSocket;
        if (!socket->bind(QHostAddress::LocalHost, 0))
            qFatal("no local port to refuse connections on: %s", qPrintable(socket->errorString()));
        return socket;
    }();
    return QStringLiteral("http://127.0.0.1:%1").arg(holder->localPort());
}

} // namespace kapparo::test
