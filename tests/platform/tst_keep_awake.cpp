// Keeping the machine awake through logind's idle inhibitor, against a
// logind of the test's own on a private bus: the inhibitor is asked for with
// "idle" and "block", its descriptor is held while the token lives and
// closed when it goes; with no logind or no bus, nothing happens and nothing
// is said.

#include "platform/LogindKeepAwake.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <poll.h>
#include <unistd.h>

// logind's Manager, as far as Inhibit goes: hands out the write end of a
// pipe and keeps the read end, which sees the end once every copy is closed.
class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    ~FakeLogind() override
    {
        for (int fd : readEnds)
            ::close(fd);
    }
    QList<QStringList> calls;
    QList<int> readEnds;

    // Whether every holder of the inhibitor's descriptor has closed it.
    bool released(int i) const
    {
        pollfd p{readEnds.at(i), POLLIN, 0};
        return ::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP);
    }

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why, const QString &mode)
    {
        calls << QStringList{what, who, why, mode};
        int ends[2];
        if (::pipe(ends) != 0)
            return {};
        readEnds << ends[0];
        QDBusUnixFileDescriptor descriptor(ends[1]); // a copy of its own
        ::close(ends[1]);
        return descriptor;
    }
};

class KeepAwakeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void holdsTheInhibitorWhileTheTokenLives();
    void tokenReleasedBeforeTheAnswer();
    void withoutLogindNothingHappens();
    void withoutBusNothingHappens();

private:
    QProcess m_bus;
    QString m_address;
};

void KeepAwakeTest::initTestCase()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        QSKIP("dbus-daemon is not installed (scripts/install-deps installs it)");
    m_bus.start(daemon, {"--session", "--nofork", "--nopidfile", "--print-address=1"});
    QVERIFY(m_bus.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine(), 10000);
    m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
    QVERIFY(!m_address.isEmpty());
}

void KeepAwakeTest::cleanupTestCase()
{
    m_bus.kill();
    m_bus.waitForFinished();
}

void KeepAwakeTest::holdsTheInhibitorWhileTheTokenLives()
{
    QDBusConnection server = QDBusConnection::connectToBus(m_address, QStringLiteral("logind"));
    QVERIFY(server.isConnected());
    FakeLogind logind;
    QVERIFY(server.registerObject(QStringLiteral("/org/freedesktop/login1"), &logind, QDBusConnection::ExportAllSlots));
    QVERIFY(server.registerService(QStringLiteral("org.freedesktop.login1")));
    const QString address = m_address;
    platform::LogindKeepAwake keepAwake([address] { return QDBusConnection::connectToBus(address, QStringLiteral("app")); });

    auto token = keepAwake.begin(QStringLiteral("Sharing Wi-Fi internet with Device Rescue"));
    QTRY_COMPARE(logind.calls.size(), 1);
    QCOMPARE(logind.calls.first(),
             (QStringList{"idle", "Sonvale", "Sharing Wi-Fi internet with Device Rescue", "block"}));
    // Held: the app has the descriptor (give its answer time to arrive).
    QTest::qWait(300);
    QVERIFY(!logind.released(0));
    token.reset();
    QTRY_VERIFY(logind.released(0));

    // A second token asks again.
    auto again = keepAwake.begin(QStringLiteral("again"));
    QTRY_COMPARE(logind.calls.size(), 2);
    QTest::qWait(100);
    QVERIFY(!logind.released(1));
    again.reset();
    QTRY_VERIFY(logind.released(1));
    server.unregisterService(QStringLiteral("org.freedesktop.login1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
}

void KeepAwakeTest::tokenReleasedBeforeTheAnswer()
{
    QDBusConnection server = QDBusConnection::connectToBus(m_address, QStringLiteral("logind2"));
    FakeLogind logind;
    QVERIFY(server.registerObject(QStringLiteral("/org/freedesktop/login1"), &logind, QDBusConnection::ExportAllSlots));
    QVERIFY(server.registerService(QStringLiteral("org.freedesktop.login1")));
    const QString address = m_address;
    platform::LogindKeepAwake keepAwake([address] { return QDBusConnection::connectToBus(address, QStringLiteral("app2")); });
    // Dropped at once: the descriptor that arrives later is closed.
    keepAwake.begin(QStringLiteral("brief")).reset();
    QTRY_COMPARE(logind.calls.size(), 1);
    QTRY_VERIFY(logind.released(0));
    server.unregisterService(QStringLiteral("org.freedesktop.login1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("logind2"));
}

void KeepAwakeTest::withoutLogindNothingHappens()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    const QString address = m_address;
    platform::LogindKeepAwake keepAwake([address] { return QDBusConnection::connectToBus(address, QStringLiteral("app3")); });
    auto token = keepAwake.begin(QStringLiteral("nobody answers"));
    QVERIFY(token);
    QTest::qWait(300);
    token.reset();
}

void KeepAwakeTest::withoutBusNothingHappens()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    platform::LogindKeepAwake keepAwake(
        [] { return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none")); });
    auto token = keepAwake.begin(QStringLiteral("no bus"));
    QVERIFY(token);
    QTest::qWait(50);
}

QTEST_GUILESS_MAIN(KeepAwakeTest)
#include "tst_keep_awake.moc"
