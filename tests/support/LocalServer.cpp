/*
 * Implements a one-request-per-connection HTTP test server. Accepted sockets buffer bytes in
 * m_pending until a blank line ends the head. The request is then parsed, recorded in m_requests
 * and signalled, and only after that answered. The answer comes from a path's Behaviour through
 * answer(), from forward() for absolute-form requests in proxy mode, or from tunnel() for CONNECT.
 * The relay helpers create upstream sockets as children of the client socket, so each relay ends
 * with its client, and the destructor's child search reaches them too.
 */
#include "tests/support/LocalServer.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace kapparo::test {

namespace {

// A head that grows past 64 KiB with no blank line aborts the connection instead of buffering
// more.
constexpr qsizetype kMaxRequestHead = 64 * 1024;

// Statuses not listed, such as the 405 sent for CONNECT without proxy mode, get the phrase
// "Status".
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    default:
        return "Status";
    }
}

// A default Content-Type is added only when the caller gave none; the name is compared
// case-insensitively. Content-Length and Connection: close always follow the caller's headers. For
// example, status 404 with no headers and length 3 yields a 404 Not Found line, an octet-stream
// type, Content-Length: 3 and Connection: close.
QByteArray responseHead(int status, const LocalServer::Headers &headers, qint64 contentLength) {
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    bool hasType = false;
    for (const auto &[name, value] : headers) {
        hasType = hasType || name.compare("Content-Type", Qt::CaseInsensitive) == 0;
        head += name + ": " + value + "\r\n";
    }
    if (!hasType)
        head += "Content-Type: application/octet-stream\r\n";
    head += "Content-Length: " + QByteArray::number(contentLength) + "\r\n";
    head += "Connection: close\r\n\r\n";
    return head;
}

} // namespace

// Port 0 lets the system pick a free port, which port() reports.
LocalServer::LocalServer(QObject *parent, quint16 port)
    : QObject(parent), m_server(new QTcpServer(this)) {
    listen(port);
}

// m_tls is set before listen() runs, so listen() connects the TLS-specific signal.
LocalServer::LocalServer(const QSslConfiguration &tls, QObject *parent)
    : QObject(parent), m_tls(true) {
    auto *server = new QSslServer(this);
    server->setSslConfiguration(tls);
    m_server = server;
    listen(0);
}

void LocalServer::listen(quint16 port) {
    // A TLS server hands over a connection only once its handshake is done.
    if (m_tls)
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this,
                &LocalServer::onNewConnection);
    else
        connect(m_server, &QTcpServer::newConnection, this, &LocalServer::onNewConnection);
    // A failure to listen is not reported here; isListening() shows it.
    m_server->listen(QHostAddress::LocalHost, port);
}

// findChildren searches recursively, so it reaches accepted sockets and the upstream sockets under
// them. Dropping their connections first keeps the disconnected lambdas from touching m_pending
// during abort.
LocalServer::~LocalServer() {
    // Silence the connections first so that closing them calls back into nothing.
    const auto sockets = findChildren<QTcpSocket *>();
    for (QTcpSocket *socket : sockets) {
        socket->disconnect();
        socket->abort();
    }
}

bool LocalServer::isListening() const {
    return m_server->isListening();
}

quint16 LocalServer::port() const {
    return m_server->serverPort();
}

QString LocalServer::baseUrl() const {
    return (m_tls ? QStringLiteral("https://127.0.0.1:%1") : QStringLiteral("http://127.0.0.1:%1"))
        .arg(port());
}

void LocalServer::serve(const QString &path, const QByteArray &body, int status,
                        const Headers &headers) {
    // The Behaviour fields go in declaration order: mode, body, status, headers, delayMs.
    serve(path, Behaviour{Mode::Answer, body, status, headers, 0});
}

void LocalServer::serve(const QString &path, const Behaviour &behaviour) {
    m_behaviours.insert(path, behaviour);
}

void LocalServer::serveDelayed(const QString &path, const QByteArray &body, int delayMs) {
    serve(path, Behaviour{Mode::Answer, body, 200, {}, delayMs});
}

void LocalServer::neverAnswer(const QString &path) {
    serve(path, Behaviour{Mode::NeverAnswer, {}, 200, {}, 0});
}

void LocalServer::stallAfterHeaders(const QString &path, const QByteArray &bodyPart) {
    serve(path, Behaviour{Mode::HeadersThenStall, bodyPart, 200, {}, 0});
}

void LocalServer::trickle(const QString &path, int intervalMs) {
    serve(path, Behaviour{Mode::Trickle, "x", 200, {}, intervalMs});
}

void LocalServer::closeAtOnce(const QString &path) {
    serve(path, Behaviour{Mode::CloseAtOnce, {}, 200, {}, 0});
}

void LocalServer::closeMidBody(const QString &path, const QByteArray &body) {
    serve(path, Behaviour{Mode::CloseMidBody, body, 200, {}, 0});
}

void LocalServer::notFound(const QString &path) {
    // This differs from the built-in 404 for unknown paths only in its Content-Type, which here
    // names a charset.
    serve(path, notFoundBody(), 404, {{"Content-Type", "text/html; charset=iso-8859-1"}});
}

void LocalServer::startProxy(bool on) {
    m_proxy = on;
}

// Unlike the destructor's abort, disconnectFromHost lets pending writes go out before the close.
void LocalServer::shutDown() {
    m_server->close();
    const auto sockets = findChildren<QTcpSocket *>();
    for (QTcpSocket *socket : sockets)
        socket->disconnectFromHost();
}

QByteArray LocalServer::notFoundBody() {
    return "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0//EN\">\n<html><head>\n<title>404 Not "
           "Found</title>\n</head><body>\n<h1>Not Found</h1>\n<p>The requested URL was not found "
           "on this server.</p>\n</body></html>\n";
}

// Each round runs a local loop until the next request or for at most 20 ms, and never less than 1
// ms. With ms = 50 the rounds wait 20, 20 and 10 ms. If enough requests are already recorded, no
// loop runs.
bool LocalServer::waitForRequests(int n, int ms) {
    QDeadlineTimer deadline(ms);
    while (m_requests.size() < n && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(qMax<qint64>(1, qMin<qint64>(deadline.remainingTime(), 20)), &loop,
                           &QEventLoop::quit);
        // The connection has the loop as its receiver, so it ends when the loop is destroyed at
        // the end of the round.
        connect(this, &LocalServer::requestReceived, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return m_requests.size() >= n;
}

void LocalServer::onNewConnection() {
    // One signal can stand for several connections, so the queue is drained.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        m_pending.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            socket->deleteLater();
        });
    }
}

void LocalServer::onReadyRead(QTcpSocket *socket) {
    auto pending = m_pending.find(socket);
    if (pending == m_pending.end()) {
        socket->readAll(); // request already handled; later bytes are not read
        return;
    }
    // Bytes build up across readyRead calls until "\r\n\r\n" appears. For "GET /a
    // HTTP/1.1\r\nHost: h\r\n\r\n", end points at the blank line, and head keeps the four end
    // bytes.
    pending->append(socket->readAll());
    const qsizetype end = pending->indexOf("\r\n\r\n");
    if (end < 0) {
        if (pending->size() > kMaxRequestHead)
            socket->abort();
        return;
    }
    const QByteArray head = pending->left(end + 4);
    const QByteArray rest = pending->mid(end + 4);
    // Erasing the entry sends any later bytes to the discarding branch above. Bytes already read
    // past the head survive only in rest, which the proxy and tunnel paths pass on.
    m_pending.erase(pending);

    const qsizetype lineEnd = head.indexOf("\r\n");
    // The request line is split on single spaces. Anything other than exactly three parts gets a
    // 400 with a body, since "GET" is passed as the method.
    const QList<QByteArray> parts = head.left(lineEnd).split(' ');
    if (parts.size() != 3) {
        answer(socket, "GET", Behaviour{Mode::Answer, "bad request\n", 400, {}, 0});
        return;
    }
    Request request;
    request.method = parts[0];
    request.target = QString::fromLatin1(parts[1]);
    // Any target not starting with '/' counts as a proxy request, which covers both the absolute
    // form and CONNECT's host:port.
    request.viaProxy = !request.target.startsWith(u'/');
    request.head = head;
    const bool connectRequest = request.method == "CONNECT";
    request.path = connectRequest     ? request.target
                   : request.viaProxy ? QUrl(request.target).path()
                                      : request.target;
    if (request.path.isEmpty())
        request.path = QStringLiteral("/");
    m_requests.append(request);
    emit requestReceived(request);

    if (connectRequest) {
        if (m_proxy)
            tunnel(socket, request.target, rest);
        else
            answer(socket, "GET", Behaviour{Mode::Answer, "not a proxy\n", 405, {}, 0});
        return;
    }
    // Without proxy mode, an absolute-form request falls through and is answered from this
    // server's own paths by its path.
    if (request.viaProxy && m_proxy) {
        forward(socket, request.method, request.target, head.mid(lineEnd + 2) + rest);
        return;
    }
    // Lookup is by exact string, so "/a" and "/a/" are different paths.
    const auto behaviour = m_behaviours.constFind(request.path);
    if (behaviour == m_behaviours.cend()) {
        answer(socket, request.method,
               Behaviour{Mode::Answer, notFoundBody(), 404, {{"Content-Type", "text/html"}}, 0});
        return;
    }
    answer(socket, request.method, *behaviour);
}

void LocalServer::answer(QTcpSocket *socket, const QByteArray &method, const Behaviour &b) {
    // A HEAD request gets the same status and Content-Length as the body would have, but no body
    // bytes.
    const bool head = method == "HEAD";
    switch (b.mode) {
    case Mode::NeverAnswer:
        return;
    case Mode::CloseAtOnce:
        socket->abort();
        return;
    case Mode::CloseMidBody:
        // With a 10-byte body, the head announces 10 and only the first 5 are sent before closing.
        socket->write(responseHead(b.status, b.headers, b.body.size()));
        if (!head)
            socket->write(b.body.left(b.body.size() / 2));
        socket->disconnectFromHost();
        return;
    case Mode::HeadersThenStall:
        // Announcing one byte more than is sent leaves the client waiting for a byte that never
        // comes.
        socket->write(responseHead(b.status, b.headers, b.body.size() + 1));
        if (!head)
            socket->write(b.body);
        return;
    case Mode::Trickle: {
        // A Content-Length of 2^40 keeps the body from ever completing. The timer is a child of
        // the socket, so it stops when the socket goes away.
        socket->write(responseHead(b.status, b.headers, qint64(1) << 40));
        if (head)
            return;
        auto *timer = new QTimer(socket);
        // Only the first byte of the body is repeated, and an empty body falls back to "x".
        const QByteArray byte = b.body.isEmpty() ? QByteArray("x") : b.body.left(1);
        connect(timer, &QTimer::timeout, socket, [socket, byte] { socket->write(byte); });
        timer->start(qMax(1, b.delayMs));
        return;
    }
    case Mode::Answer: {
        // The behaviour is captured by value because a delayed send can outlive the hash entry.
        // The socket as the single-shot context drops the send if the socket is destroyed first.
        const auto send = [socket, b, head] {
            socket->write(responseHead(b.status, b.headers, b.body.size()));
            if (!head)
                socket->write(b.body);
            socket->disconnectFromHost();
        };
        if (b.delayMs > 0)
            QTimer::singleShot(b.delayMs, socket, send);
        else
            send();
        return;
    }
    }
}

void LocalServer::forward(QTcpSocket *client, const QByteArray &method, const QString &target,
                          const QByteArray &rawHeaders) {
    const QUrl url(target);
    QByteArray originForm = url.path(QUrl::FullyEncoded).toLatin1();
    if (originForm.isEmpty())
        originForm = "/";
    if (url.hasQuery())
        originForm += '?' + url.query(QUrl::FullyEncoded).toLatin1();

    // The request goes on with its own headers, minus those that speak to the proxy itself.
    QByteArray headers;
    // Splitting on '\n' and trimming also removes each '\r'. The request line was already cut off
    // by the caller, and the Host header is passed on unchanged.
    for (const QByteArray &line : rawHeaders.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        const QByteArray name = trimmed.left(trimmed.indexOf(':')).trimmed().toLower();
        if (name == "connection" || name == "proxy-connection" || name == "keep-alive" ||
            name == "proxy-authorization")
            continue;
        headers += trimmed + "\r\n";
    }
    const QByteArray request =
        method + ' ' + originForm + " HTTP/1.1\r\n" + headers + "Connection: close\r\n\r\n";

    auto *upstream = new QTcpSocket(client);
    // relayed is shared between the lambdas so the error handler knows whether any answer bytes
    // already reached the client.
    auto relayed = std::make_shared<bool>(false);
    connect(upstream, &QTcpSocket::connected, upstream,
            [upstream, request] { upstream->write(request); });
    connect(upstream, &QTcpSocket::readyRead, client, [client, upstream, relayed] {
        *relayed = true;
        client->write(upstream->readAll());
    });
    // Bytes still buffered when upstream closes are passed on before the client is closed.
    connect(upstream, &QTcpSocket::disconnected, client, [client, upstream] {
        client->write(upstream->readAll());
        client->disconnectFromHost();
    });
    connect(upstream, &QTcpSocket::errorOccurred, client,
            [this, client, upstream, relayed, method](QAbstractSocket::SocketError) {
                // A 502 is sent only for a failure before any answer was relayed, such as a
                // refused connection; an error after that is left to disconnected().
                if (upstream->state() == QAbstractSocket::ConnectedState || *relayed)
                    return; // a closing upstream ends the relay through disconnected()
                answer(client, method,
                       Behaviour{Mode::Answer,
                                 "<html><body><h1>502 Bad Gateway</h1></body></html>\n",
                                 502,
                                 {{"Content-Type", "text/html"}},
                                 0});
            });
    // An absolute target without a port goes to port 80.
    upstream->connectToHost(url.host(), quint16(url.port(80)));
}

void LocalServer::tunnel(QTcpSocket *client, const QString &authority, const QByteArray &early) {
    // From now on the client's bytes are the tunnel's, not requests.
    disconnect(client, &QTcpSocket::readyRead, this, nullptr);
    // The "//" prefix makes QUrl parse "host:port" as an authority, so "example.org:8443" gives
    // host example.org and port 8443.
    const QUrl target(QStringLiteral("//") + authority);
    auto *upstream = new QTcpSocket(client);
    auto established = std::make_shared<bool>(false);
    connect(upstream, &QTcpSocket::connected, client, [client, upstream, early, established] {
        *established = true;
        client->write("HTTP/1.1 200 Connection established\r\n\r\n");
        // Bytes that came after the CONNECT head (early) and bytes buffered while connecting go
        // upstream first, before the client's readyRead is wired to the upstream socket.
        upstream->write(early + client->readAll());
        connect(client, &QTcpSocket::readyRead, upstream,
                [client, upstream] { upstream->write(client->readAll()); });
    });
    connect(upstream, &QTcpSocket::readyRead, client,
            [client, upstream] { client->write(upstream->readAll()); });
    connect(upstream, &QTcpSocket::disconnected, client, [client, upstream] {
        client->write(upstream->readAll());
        client->disconnectFromHost();
    });
    // A client that closes also closes the upstream side.
    connect(client, &QTcpSocket::disconnected, upstream, &QTcpSocket::disconnectFromHost);
    connect(upstream, &QTcpSocket::errorOccurred, client,
            [this, client, established](QAbstractSocket::SocketError) {
                if (*established)
                    return; // a closing upstream ends the tunnel through disconnected()
                // "CONNECT" is not HEAD, so the 502 carries its body.
                answer(client, "CONNECT", Behaviour{Mode::Answer, "no tunnel\n", 502, {}, 0});
            });
    // An authority without a port goes to port 443.
    upstream->connectToHost(target.host(), quint16(target.port(443)));
}

} // namespace kapparo::test
