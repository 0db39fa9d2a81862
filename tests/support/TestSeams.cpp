#include "tests/support/TestSeams.h"

#include "prefs/PrefSlots.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>

namespace kapparo::test {

TestEnvironment::TestEnvironment() {
    services.messages = &messages;
    services.clock = &clock;
    services.quitter = &quitter;
    services.prefFolder = prefDir.path();
    services.resourcesDir = QStringLiteral(KAPPARO_RESOURCES_DIR);
    services.trayAvailable = [] { return false; };
    const QString nowhere = refusedBaseUrl();
    services.endpoints = {nowhere, nowhere, nowhere};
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
    // Take a free port and release it: connecting to it is refused at once.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

} // namespace kapparo::test
