#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

class QSslConfiguration;
class QTcpServer;
class QTcpSocket;

namespace kapparo::test {

// A small HTTP/1.1 server on 127.0.0.1 (random port) for tests and the sample feed. Plain
// QtNetwork, no QtTest: it runs on the caller's thread and answers while an event loop runs
// (a download's own local loop is enough). One request per connection; every answer closes it.
//
// Each path has a behaviour; unknown paths get 404 with a small HTML body. A request in absolute
// form ("GET http://host:port/path") is a proxy request: in proxy mode it is forwarded to its
// target and the answer relayed back; otherwise it is answered from this server's own paths. In
// proxy mode a CONNECT request opens a tunnel to its host and port (for https through the proxy).
// A server made with a TLS configuration speaks HTTPS.
class LocalServer : public QObject {
    Q_OBJECT
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    enum class Mode {
        Answer,           // status, headers and body (headers only for HEAD), then close
        NeverAnswer,      // keep the connection open and say nothing
        HeadersThenStall, // status and headers announcing one byte more than the body, the body,
                          // then silence
        Trickle,          // status and headers, then one byte of the body every delayMs, forever
        CloseAtOnce,      // close the connection as soon as the request has arrived
        CloseMidBody,     // status and headers announcing the whole body, half of it, then close
    };

    struct Behaviour {
        Mode mode = Mode::Answer;
        QByteArray body;
        int status = 200;
        Headers headers;
        int delayMs = 0; // before answering (Answer); between bytes (Trickle)
    };

    struct Request {
        QByteArray method;
        QString path;   // origin form: "/a/b"
        QString target; // as received: "/a/b", "http://host:port/a/b" through a proxy, or
                        // "host:port" for CONNECT (also its path)
        bool viaProxy = false;
        QByteArray head; // request line and headers, as received
        // A header's value (case-insensitive name), empty where the request has none.
        QByteArray header(const QByteArray &name) const {
            for (const QByteArray &line : head.split('\n'))
                if (line.toLower().startsWith(name.toLower() + ':'))
                    return line.mid(name.size() + 1).trimmed();
            return {};
        }
    };

    explicit LocalServer(QObject *parent = nullptr, quint16 port = 0);
    // An HTTPS server with the certificate and key of the configuration.
    explicit LocalServer(const QSslConfiguration &tls, QObject *parent = nullptr);
    ~LocalServer() override;

    bool isListening() const;
    quint16 port() const;
    QString baseUrl() const; // "http://127.0.0.1:<port>" ("https" with TLS)

    void serve(const QString &path, const QByteArray &body, int status = 200,
               const Headers &headers = {});
    void serve(const QString &path, const Behaviour &behaviour);
    void serveDelayed(const QString &path, const QByteArray &body, int delayMs);
    void neverAnswer(const QString &path);
    void stallAfterHeaders(const QString &path, const QByteArray &bodyPart = {});
    void trickle(const QString &path, int intervalMs);
    void closeAtOnce(const QString &path);
    void closeMidBody(const QString &path, const QByteArray &body);
    void notFound(const QString &path); // 404 with an HTML body

    // Proxy mode: absolute-form requests are forwarded to their target host and port.
    void startProxy(bool on = true);

    // Stops listening and closes every connection still open, as a server that went down.
    void shutDown();

    QList<Request> requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    // Runs an event loop until at least n requests have arrived or ms have passed.
    bool waitForRequests(int n, int ms);

    static QByteArray notFoundBody();

signals:
    void requestReceived(const kapparo::test::LocalServer::Request &request);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QByteArray &method, const Behaviour &behaviour);
    void forward(QTcpSocket *client, const QByteArray &method, const QString &target,
                 const QByteArray &rawHeaders);
    void tunnel(QTcpSocket *client, const QString &authority, const QByteArray &early);
    void listen(quint16 port);

    QTcpServer *m_server;
    QHash<QString, Behaviour> m_behaviours;
    QHash<QTcpSocket *, QByteArray> m_pending; // bytes of requests not yet complete
    QList<Request> m_requests;
    bool m_proxy = false;
    bool m_tls = false;
};

} // namespace kapparo::test
