#pragma once

#include <QSslConfiguration>

namespace kapparo::test {

// The test certificate of 127.0.0.1 with its key (tests/data/tls), for LocalServer's HTTPS mode.
QSslConfiguration tlsServerConfiguration();

// Adds the test certificate authority to this process's default TLS configuration: downloads of
// this test trust the local HTTPS server, nothing else does.
void trustTestCertificateAuthority();

} // namespace kapparo::test
