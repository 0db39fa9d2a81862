/*
 * Reads the PEM files under the test data folder's tls directory. The server configuration uses
 * the test certificate and its EC key and does not ask the client for a certificate.
 * trustTestCertificateAuthority adds the test authority to the process-wide default configuration.
 */
#include "tests/support/TestTls.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>

namespace kapparo::test {

namespace {

QByteArray tlsFile(const char *name) {
    QFile file(QStringLiteral(KAPPARO_TEST_DATA_DIR "/tls/") + QLatin1String(name));
    // A missing or unreadable file yields empty bytes here rather than an error, so the
    // certificate or key built from it is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QSslConfiguration tlsServerConfiguration() {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(tlsFile("server.pem")));
    configuration.setPrivateKey(QSslKey(tlsFile("server.key"), QSsl::Ec));
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}

void trustTestCertificateAuthority() {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(QSslCertificate::fromData(tlsFile("ca.pem")));
    // Only configurations taken from the default after this call carry the authority, so it must
    // run before the downloads are started.
    QSslConfiguration::setDefaultConfiguration(configuration);
}

} // namespace kapparo::test
