// The Wi-Fi internet check against a server on 127.0.0.1, with the check
// pinned to "lo": the request it sends, the markers (split across reads, in
// the title, in the wrong case), a reply that never ends or grows too long,
// a refused connection, a link that does not exist, and the 5.0 s deadline.

#include "rescue/WiFiInternetCheck.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include <optional>

namespace {

// Answers each connection with its script of (delay, bytes) writes, then
// closes it unless keepOpen is set.
class ProbeServer : public QObject {
public:
    // Each delay is counted from the moment the previous write was sent, because every step
    // schedules the next.
    struct Write {
        int delayMs;
        QByteArray bytes;
    };

    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    quint16 port() const { return m_server.serverPort(); }

    QList<Write> script;
    bool keepOpen = false;
    // With endless set, 4096 bytes of 'x' go out every millisecond or so, and the script and
    // keepOpen are ignored.
    bool endless = false; // writes without end, never a marker
    // received keeps the bytes of every connection, and it is never cleared.
    QByteArray received;
    int connections = 0;

    ProbeServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Drains every pending connection; sockets are parented to the server, so they are
            // deleted with it.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++connections;
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    received += socket->readAll();
                    // The answer starts only once the request's closing blank line has arrived,
                    // however many reads it took.
                    if (received.endsWith("\r\n\r\n"))
                        answer(socket, 0);
                });
            }
        });
    }

private:
    // The QPointer turns delayed steps into no-ops once the socket is gone. With a script of {0,
    // A}, {150, B}: A goes out at once, B about 150 ms later, then the server disconnects unless
    // keepOpen is set.
    void answer(QPointer<QTcpSocket> socket, int index)
    {
        if (!socket)
            return;
        if (endless) {
            socket->write(QByteArray(4096, 'x'));
            // Rescheduling through a timer keeps the endless writes off the stack and lets the
            // event loop run.
            QTimer::singleShot(1, this, [this, socket] { answer(socket, 0); });
            return;
        }
        if (index >= script.size()) {
            if (!keepOpen)
                socket->disconnectFromHost();
            return;
        }
        QTimer::singleShot(script[index].delayMs, this, [this, socket, index] {
            if (!socket)
                return;
            socket->write(script[index].bytes);
            socket->flush();
            answer(socket, index + 1);
        });
    }

    QTcpServer m_server;
};

// A reply that carries the marker both in its title and in its body.
const QByteArray kSuccess = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n"
                            "<HTML><HEAD><TITLE>Success</TITLE></HEAD><BODY>Success</BODY></HTML>";

} // namespace

class InternetCheckTest : public QObject {
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void sendsTheProbeRequest();
    void refusedConnectionIsFalseBeforeTheDeadline();
    void silentServerIsFalseAtTheDeadline();
    void endlessReplyIsFalseOnceTooLong();
    void unknownLinkIsFalse();
    void twoChecksAreIndependent();
    void goneContextIsNotCalled();
    void markerSearch_data();
    void markerSearch();

private:
    // The answer of one check of 127.0.0.1:port through lo, and how long it took.
    static std::optional<bool> check(quint16 port, const QString &link = QStringLiteral("lo"), qint64 *elapsed = nullptr,
                                     int waitMs = 8000)
    {
        // Returns nullopt when no answer comes within waitMs or when the callback fires more than
        // once. elapsed is measured at the first answer.
        WiFiInternetCheck probe({QStringLiteral("127.0.0.1"), port});
        std::optional<bool> answer;
        int answers = 0;
        QObject context;
        QElapsedTimer timer;
        timer.start();
        probe.isOnline(link, &context, [&](bool online) {
            answer = online;
            ++answers;
        });
        if (!QTest::qWaitFor([&] { return answer.has_value(); }, waitMs))
            return std::nullopt;
        if (elapsed)
            *elapsed = timer.elapsed();
        // The short extra wait lets a second callback, if any, be counted.
        QTest::qWait(20);
        if (answers != 1)
            return std::nullopt;
        return answer;
    }
};

void InternetCheckTest::answers_data()
{
    QTest::addColumn<QList<ProbeServer::Write>>("script");
    QTest::addColumn<bool>("online");
    QTest::newRow("success page") << QList<ProbeServer::Write>{{0, kSuccess}} << true;
    QTest::newRow("body marker split across reads")
        << QList<ProbeServer::Write>{{0, "HTTP/1.0 200 OK\r\n\r\n<HTML><BODY>Succ"}, {150, "ess</BODY></HTML>"}} << true;
    QTest::newRow("title marker only")
        << QList<ProbeServer::Write>{{0, "HTTP/1.0 200 OK\r\n\r\n<TITLE>Network Success</TITLE><BODY>Welcome</BODY>"}} << true;
    QTest::newRow("marker, then the connection stays open")
        << QList<ProbeServer::Write>{{0, kSuccess}, {3000, "more"}} << true;
    QTest::newRow("markers in lower case")
        << QList<ProbeServer::Write>{{0, "HTTP/1.0 200 OK\r\n\r\n<html><title>success</title><body>success</body></html>"}}
        << false;
    QTest::newRow("login page") << QList<ProbeServer::Write>{{0, "HTTP/1.0 302 Found\r\nLocation: http://portal/\r\n\r\n"}}
                                << false;
    // An empty script makes the server close without sending anything.
    QTest::newRow("empty reply") << QList<ProbeServer::Write>{} << false;
}

void InternetCheckTest::answers()
{
    QFETCH(QList<ProbeServer::Write>, script);
    QFETCH(bool, online);
    ProbeServer server;
    QVERIFY(server.listen());
    server.script = script;
    QCOMPARE(check(server.port()), std::optional<bool>(online));
}

void InternetCheckTest::sendsTheProbeRequest()
{
    ProbeServer server;
    QVERIFY(server.listen());
    server.script = {{0, kSuccess}};
    QCOMPARE(check(server.port()), std::optional<bool>(true));
    // The exact request bytes: the Host header carries the probe's address.
    QCOMPARE(server.received, QByteArray("GET /hotspot-detect.html HTTP/1.0\r\nHost: 127.0.0.1\r\n"
                                         "User-Agent: CaptiveNetworkSupport\r\n\r\n"));
    QCOMPARE(WiFiInternetCheck::request(QStringLiteral("probe.example")),
             QByteArray("GET /hotspot-detect.html HTTP/1.0\r\nHost: probe.example\r\nUser-Agent: CaptiveNetworkSupport\r\n\r\n"));
}

void InternetCheckTest::refusedConnectionIsFalseBeforeTheDeadline()
{
    quint16 port;
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        port = closed.serverPort();
    }
    qint64 elapsed = 0;
    QCOMPARE(check(port, QStringLiteral("lo"), &elapsed), std::optional<bool>(false));
    // A refusal must end the check before the deadline.
    QVERIFY2(elapsed < WiFiInternetCheck::deadlineMs, qPrintable(QString::number(elapsed)));
}

void InternetCheckTest::silentServerIsFalseAtTheDeadline()
{
    ProbeServer server;
    QVERIFY(server.listen());
    server.keepOpen = true; // accepts, reads, never answers
    qint64 elapsed = 0;
    QCOMPARE(check(server.port(), QStringLiteral("lo"), &elapsed), std::optional<bool>(false));
    // The 5 ms of slack allows for timer granularity.
    QVERIFY2(elapsed >= WiFiInternetCheck::deadlineMs - 5, qPrintable(QString::number(elapsed)));
    // One connection only: the check makes no second attempt.
    QCOMPARE(server.connections, 1);
}

void InternetCheckTest::endlessReplyIsFalseOnceTooLong()
{
    ProbeServer server;
    QVERIFY(server.listen());
    server.endless = true;
    qint64 elapsed = 0;
    QCOMPARE(check(server.port(), QStringLiteral("lo"), &elapsed), std::optional<bool>(false));
    // A reply that grows too long must end the check before the deadline.
    QVERIFY2(elapsed < WiFiInternetCheck::deadlineMs, qPrintable(QString::number(elapsed)));
}

void InternetCheckTest::unknownLinkIsFalse()
{
    ProbeServer server;
    QVERIFY(server.listen());
    server.script = {{0, kSuccess}};
    // A link that does not exist gives false without any connection being made.
    QCOMPARE(check(server.port(), QStringLiteral("en99")), std::optional<bool>(false));
    QCOMPARE(server.connections, 0);
}

void InternetCheckTest::twoChecksAreIndependent()
{
    ProbeServer good;
    QVERIFY(good.listen());
    good.script = {{0, kSuccess}};
    ProbeServer portal;
    QVERIFY(portal.listen());
    portal.script = {{0, "HTTP/1.0 200 OK\r\n\r\n<BODY>Log in</BODY>"}};
    WiFiInternetCheck first({QStringLiteral("127.0.0.1"), good.port()});
    WiFiInternetCheck second({QStringLiteral("127.0.0.1"), portal.port()});
    std::optional<bool> a, b;
    QObject context;
    // Two checks on different ports run at the same time with one shared context, and each
    // callback gets its own result.
    first.isOnline(QStringLiteral("lo"), &context, [&](bool online) { a = online; });
    second.isOnline(QStringLiteral("lo"), &context, [&](bool online) { b = online; });
    QTRY_VERIFY(a && b);
    QCOMPARE(*a, true);
    QCOMPARE(*b, false);
    // The same check again opens a new connection.
    a.reset();
    first.isOnline(QStringLiteral("lo"), &context, [&](bool online) { a = online; });
    QTRY_VERIFY(a);
    // Repeating a check on the same object opens a second connection to the same server.
    QCOMPARE(good.connections, 2);
}

void InternetCheckTest::goneContextIsNotCalled()
{
    ProbeServer server;
    QVERIFY(server.listen());
    // The 200 ms delay makes sure the context is deleted before the reply; the 500 ms wait gives
    // the reply time to arrive, and the callback must still not run.
    server.script = {{200, kSuccess}};
    WiFiInternetCheck probe({QStringLiteral("127.0.0.1"), server.port()});
    bool called = false;
    auto *context = new QObject;
    probe.isOnline(QStringLiteral("lo"), context, [&](bool) { called = true; });
    delete context;
    QTest::qWait(500);
    QVERIFY(!called);
}

void InternetCheckTest::markerSearch_data()
{
    QTest::addColumn<QByteArray>("reply");
    // before is the count of bytes already searched; a marker counts only if it ends within the
    // bytes after it.
    QTest::addColumn<int>("before");
    QTest::addColumn<bool>("found");
    QTest::newRow("in the new bytes") << QByteArray("xx<BODY>Success</BODY>") << 2 << true;
    // The marker takes up all 20 bytes, and with before at 19 only its last byte is new, which is
    // enough.
    QTest::newRow("ending in the new bytes") << QByteArray("<BODY>Success</BODY>") << 19 << true;
    // The marker ends at byte 20, exactly where the new bytes begin, so it is not found again.
    QTest::newRow("wholly before the new bytes") << QByteArray("<BODY>Success</BODY>xxxx") << 20 << false;
    QTest::newRow("title") << QByteArray("Network Success</TITLE>") << 10 << true;
    QTest::newRow("nothing") << QByteArray("<body>success</body>") << 0 << false;
}

void InternetCheckTest::markerSearch()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, before);
    QFETCH(bool, found);
    QCOMPARE(WiFiInternetCheck::holdsMarker(reply, before), found);
}

QTEST_GUILESS_MAIN(InternetCheckTest)
#include "tst_internet_check.moc"
