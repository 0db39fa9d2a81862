// The scripts' queries as a script runs them: against a local socket that plays the running
// instance (served from a thread of its own, since the query blocks its caller) and downloads
// from a local server.
#include "api/StatusCommand.h"
#include "core/OwnSettings.h"
#include "core/SingleInstance.h"

#include "support/LocalServer.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace kapparo;

namespace {

// A Unix socket bound at path; listening unless told otherwise. -1 on failure.
int bindAt(const QString &path, bool listening = true) {
    const QByteArray name = QFile::encodeName(path);
    ::unlink(name.constData());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || std::size_t(name.size()) >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        (listening && ::listen(fd, 4) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads up to and with the first newline.
QByteArray readLineFrom(int fd) {
    QByteArray line;
    char c = 0;
    while (!line.endsWith('\n') && ::read(fd, &c, 1) == 1)
        line += c;
    return line;
}

// Accepts a connection, or gives up (-1) once stop is set.
int acceptUnless(int server, const std::atomic<bool> &stop) {
    while (!stop) {
        pollfd entry{server, POLLIN, 0};
        if (::poll(&entry, 1, 100) == 1)
            return ::accept(server, nullptr, nullptr);
    }
    return -1;
}

void writeAllTo(int fd, const QByteArray &bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::send(fd, bytes.constData() + done, std::size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += n;
    }
}

// Standard output or error as a file the query writes to and the test reads back.
struct Capture {
    FILE *file = std::tmpfile();
    ~Capture() {
        if (file)
            std::fclose(file);
    }
    QByteArray text() const {
        std::fflush(file);
        std::rewind(file);
        QByteArray bytes;
        char buffer[4096];
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file))
            bytes.append(buffer, qsizetype(n));
        return bytes;
    }
};

} // namespace

class TestStatusCommand : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void noFigures_data();
    void noFigures();
    void summaryWrittenInParts();
    void cheapestByThePlan_data();
    void cheapestByThePlan();
    void badPlanSaid();
    void socketLeftByAKilledInstance();
    void followerEndsWhenTheReaderCloses();
    void followerOutlivesTheInstance();

private:
    QueryPlaces places() const;
    QString socketPath() const { return SingleInstance::serverName(m_prefs); }

    QTemporaryDir m_home;
    QString m_prefs;
    test::LocalServer m_server; // every download: 404
};

void TestStatusCommand::initTestCase() {
    QVERIFY(m_home.isValid());
    QVERIFY(m_server.isListening());
    // The socket's name is a path in the runtime folder. Without a session bus a follower tries
    // the socket now and then; the bus's way is run end to end (status_e2e.sh).
    const QString runtime = m_home.filePath(QStringLiteral("run"));
    QVERIFY(QDir().mkpath(runtime));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    m_prefs = m_home.filePath(QStringLiteral("prefs"));
    QVERIFY(QDir().mkpath(m_prefs));
    QVERIFY(QFileInfo(socketPath()).isAbsolute());
}

void TestStatusCommand::init() {
    ::unlink(QFile::encodeName(socketPath()).constData());
}

QueryPlaces TestStatusCommand::places() const {
    QueryPlaces places;
    places.prefFolder = m_prefs;
    places.cacheFolder = m_home.filePath(QStringLiteral("cache"));
    const QString base = m_server.baseUrl();
    places.endpoints = Endpoints{base, base, base, base, base, base};
    return places;
}

// Nothing could be downloaded and no instance runs: exit 4, one line on standard error.
void TestStatusCommand::noFigures_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("json");
    QTest::newRow("--status") << int(StatusQuery::Kind::Status) << false;
    QTest::newRow("--status --json") << int(StatusQuery::Kind::Status) << true;
    QTest::newRow("--cheapest 3h") << int(StatusQuery::Kind::Cheapest) << false;
}

void TestStatusCommand::noFigures() {
    QFETCH(int, kind);
    QFETCH(bool, json);
    Capture out, err;
    const StatusQuery query{StatusQuery::Kind(kind), json, false, 6};
    QCOMPARE(runStatusQuery(query, places(), out.file, err.file), 4);
    QCOMPARE(out.text(), QByteArray());
    QCOMPARE(QString::fromUtf8(err.text()),
             QStringLiteral("kapparo: 数値を取得できませんでした。インターネット接続や設定を確認"
                            "して下さい。\n"));
}

// The instance writes its summary in two parts: the query prints it whole, once it is closed.
void TestStatusCommand::summaryWrittenInParts() {
    const int server = bindAt(socketPath());
    QVERIFY(server >= 0);
    const QByteArray first =
        QStringLiteral("東京エリア　2026/2/5 15:40:00 公式情報\n使用率 ").toUtf8();
    const QByteArray rest = QStringLiteral("86.99%（14:00〜15:00）\n").toUtf8();
    QByteArray request;
    std::thread instance([&] {
        const int connection = ::accept(server, nullptr, nullptr);
        request = readLineFrom(connection);
        writeAllTo(connection, first);
        ::usleep(300 * 1000);
        writeAllTo(connection, rest);
        ::close(connection);
    });
    Capture out, err;
    const int code =
        runStatusQuery({StatusQuery::Kind::Status, false, false, 0}, places(), out.file, err.file);
    instance.join();
    ::close(server);
    QCOMPARE(code, 0);
    QCOMPARE(request, QByteArray("summary\n"));
    QCOMPARE(out.text(), first + rest);
}

// --cheapest ranks the running instance's document: its plan's prices, or with --market the
// area's. Today's half hours are left unpriced, so that the answer does not hang on the clock.
void TestStatusCommand::cheapestByThePlan_data() {
    QTest::addColumn<bool>("market");
    QTest::addColumn<QString>("out");
    QTest::newRow("the user's price")
        << false << QStringLiteral("明日 1:00〜4:00（平均 28.85円・あなたの単価）\n");
    QTest::newRow("--market") << true
                              << QStringLiteral("明日 9:30〜12:30（平均 0.01円・市場価格）\n");
}

void TestStatusCommand::cheapestByThePlan() {
    QFETCH(bool, market);
    QFETCH(QString, out);
    QJsonArray unpriced, area, night;
    for (int i = 0; i < 48; ++i) {
        unpriced.append(QJsonValue::Null);
        area.append(i >= 19 && i < 25 ? 0.01 : 20.0);   // 9:30〜12:30
        night.append(i >= 2 && i < 12 ? 28.85 : 35.76); // 1:00〜6:00
    }
    const QJsonObject status{
        {"version", 1},
        {"area", "tokyo"},
        {"price", QJsonObject{{"now_yen_per_kwh", QJsonValue::Null},
                              {"today", unpriced},
                              {"tomorrow", area}}},
        {"plan", QJsonObject{{"kind", "tou"},
                             {"now_yen_per_kwh", QJsonValue::Null},
                             {"today", unpriced},
                             {"tomorrow", night}}},
    };
    const int server = bindAt(socketPath());
    QVERIFY(server >= 0);
    QByteArray request;
    std::thread instance([&] {
        const int connection = ::accept(server, nullptr, nullptr);
        request = readLineFrom(connection);
        writeAllTo(connection, QJsonDocument(status).toJson(QJsonDocument::Compact) + '\n');
        ::close(connection);
    });
    Capture output, err;
    StatusQuery query{StatusQuery::Kind::Cheapest, false, false, 6};
    query.market = market;
    const int code = runStatusQuery(query, places(), output.file, err.file);
    instance.join();
    ::close(server);
    QCOMPARE(code, 0);
    QCOMPARE(request, QByteArray("status\n"));
    QCOMPARE(QString::fromUtf8(output.text()), out);
    QCOMPARE(err.text(), QByteArray());
}

// A hand-edited plan that does not read: one line saying so, then the query goes on without it.
void TestStatusCommand::badPlanSaid() {
    QVERIFY(writeOwnSetting(m_prefs, QStringLiteral("plan"), QStringLiteral("flat")));
    QVERIFY(writeOwnSetting(m_prefs, QStringLiteral("planflat"), QStringLiteral("31,00")));
    Capture out, err;
    const int code =
        runStatusQuery({StatusQuery::Kind::Status, true, false, 0}, places(), out.file, err.file);
    QVERIFY(writeOwnSetting(m_prefs, QStringLiteral("plan"), QString()));
    QVERIFY(writeOwnSetting(m_prefs, QStringLiteral("planflat"), QString()));
    QCOMPARE(code, 4);
    QCOMPARE(QString::fromUtf8(err.text()),
             QStringLiteral("kapparo: 料金プランを設定しないものとして扱います：<planflat> "
                            "の値を読めません。\n"
                            "kapparo: 数値を取得できませんでした。インターネット接続や設定を確認"
                            "して下さい。\n"));
}

// A killed instance leaves its socket with no one listening: the connection is refused at once,
// and the query does its own refresh without waiting for the instance's time.
void TestStatusCommand::socketLeftByAKilledInstance() {
    const int left = bindAt(socketPath(), false);
    QVERIFY(left >= 0);
    ::close(left);
    QVERIFY(QFileInfo::exists(socketPath()));
    QueryPlaces slow = places();
    slow.instanceTimeoutMs = 20000;
    Capture out, err;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(runStatusQuery({StatusQuery::Kind::Status, true, false, 0}, slow, out.file, err.file),
             4);
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
}

// `--follow | head -n 1`: the reader closes the pipe after the first line; the follower ends then,
// not at its next line (which the instance here sends only 10 s later).
void TestStatusCommand::followerEndsWhenTheReaderCloses() {
    const int server = bindAt(socketPath());
    QVERIFY(server >= 0);
    std::atomic<bool> ended{false}, sentLate{false};
    std::thread instance([&] {
        const int connection = ::accept(server, nullptr, nullptr);
        readLineFrom(connection);
        writeAllTo(connection, "{\"n\":1}\n");
        for (int i = 0; i < 100 && !ended; ++i)
            ::usleep(100 * 1000);
        if (!ended) {
            sentLate = true;
            writeAllTo(connection, "{\"n\":2}\n");
        }
        ::close(connection);
    });
    int fds[2];
    QVERIFY(::pipe(fds) == 0);
    QByteArray firstLine;
    std::thread head([&] {
        firstLine = readLineFrom(fds[0]);
        ::close(fds[0]);
    });
    FILE *out = ::fdopen(fds[1], "w");
    Capture err;
    const int code =
        runStatusQuery({StatusQuery::Kind::Status, true, true, 0}, places(), out, err.file);
    ended = true;
    head.join();
    instance.join();
    std::fclose(out);
    ::close(server);
    QCOMPARE(code, 0);
    QCOMPARE(firstLine, QByteArray("{\"n\":1}\n"));
    QVERIFY2(!sentLate, "the follower ended only at its next line");
}

// No instance at first: the follower prints its own refresh's line and waits; an instance that
// starts is followed, one that quits and starts again too; SIGTERM ends it with 0.
void TestStatusCommand::followerOutlivesTheInstance() {
    int fds[2];
    QVERIFY(::pipe(fds) == 0);
    QList<QByteArray> lines; // the reader's until it has joined
    std::atomic<int> printed{0};
    QByteArrayList requests;
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (lines.size() < 4) {
            const QByteArray line = readLineFrom(fds[0]);
            if (line.isEmpty())
                break;
            lines << line;
            ++printed;
            if (lines.size() < 4)
                continue;
            std::raise(SIGTERM); // the follower's own handler takes it
        }
    });
    std::thread instance([&] {
        while (printed == 0 && !stop)
            ::usleep(50 * 1000);
        // One run with two lines, then it quits; a second run with one line.
        for (const QByteArray &said :
             {QByteArray("{\"n\":1}\n{\"n\":2}\n"), QByteArray("{\"n\":3}\n")}) {
            const int server = bindAt(socketPath());
            const int connection = acceptUnless(server, stop);
            if (connection < 0) {
                ::close(server);
                return;
            }
            requests << readLineFrom(connection);
            writeAllTo(connection, said);
            if (said.startsWith("{\"n\":3}")) {
                for (int i = 0; i < 200 && !stop; ++i)
                    ::usleep(50 * 1000);
            }
            ::close(connection);
            ::close(server);
            ::unlink(QFile::encodeName(socketPath()).constData());
        }
    });
    FILE *out = ::fdopen(fds[1], "w");
    Capture err;
    const int code =
        runStatusQuery({StatusQuery::Kind::Status, true, true, 0}, places(), out, err.file);
    stop = true;
    instance.join();
    std::fclose(out);
    reader.join();
    ::close(fds[0]);
    QCOMPARE(code, 0);
    QCOMPARE(lines.size(), 4);
    const QJsonObject own = QJsonDocument::fromJson(lines[0]).object();
    QCOMPARE(own.value(QStringLiteral("version")), QJsonValue(1));
    QCOMPARE(own.value(QStringLiteral("area")), QJsonValue(QStringLiteral("tokyo")));
    QCOMPARE(own.value(QStringLiteral("usage_percent")), QJsonValue(QJsonValue::Null));
    QCOMPARE(lines.mid(1), (QList<QByteArray>{"{\"n\":1}\n", "{\"n\":2}\n", "{\"n\":3}\n"}));
    QCOMPARE(requests, (QByteArrayList{"follow\n", "follow\n"}));
}

QTEST_GUILESS_MAIN(TestStatusCommand)
#include "tst_status_command.moc"
