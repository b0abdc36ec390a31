/*
 * Runs PingService with the tools found under the lab's host root, inside a routed network lab
 * built once for the whole class. The lab has an answering far peer reachable by address or by
 * name, a silent peer, a peer the router rejects, an unrouted address and a target that never
 * answers a trace. init() gives each test a fresh service. cleanup() deletes it and waits until no
 * ping process remains, so one test's run cannot spill into the next. Each test polls isRunning()
 * under a time limit, then compares status, counts, samples and trace lines.
 */
#include "NetLab.h"
#include "PingLab.h"

#include "platform/StreamingTool.h"
#include "tools/PingService.h"
#include "tools/views/PingFormat.h"

#include <QtTest>

// The ping service runs the stand-ins for real in a routed lab: an answering
// peer behind a router, a silent one, one the router rejects, names from a
// name server in the router.
class PingLabTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fourPingsToTheFarPeer_data();
    void fourPingsToTheFarPeer();
    void silentPeer();
    void rejectedPeer();
    void continuousThenStop();
    void traceToTheFarPeer();
    void traceWithoutRoute();
    void stoppedTrace();
    void quittingEndsTheRun();

private:
    // True when every sample is a lost probe, meaning it has no latency, and its line contains the
    // text. all_of is true for an empty list, so a caller has to check for samples first, as
    // silentPeer does just before using it.
    static bool lineHas(const PingService &service, const QString &text)
    {
        return std::all_of(service.samples().begin(), service.samples().end(),
                           [&](const PingSample &s) { return !s.latencyMilliseconds && s.line.contains(text); });
    }
    static constexpr int runLimitMs = 20000; // a guard against a hang only

    netlab::PingLab m_lab;
    PingService *m_service = nullptr;
};

void PingLabTest::initTestCase()
{
    // The lab is built once for all tests; if initTestCase fails, QTest skips every test after it.
    QVERIFY(m_lab.build());
}

void PingLabTest::init()
{
    m_service = new PingService(platform::ProcessStreamingTool::factory(platform::HostPaths(QStringLiteral(SONVALE_HOST_ROOT))));
}

void PingLabTest::cleanup()
{
    delete m_service;
    QTRY_VERIFY(netlab::processesHere(QStringLiteral("ping")).isEmpty());
}

void PingLabTest::fourPingsToTheFarPeer_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("address") << netlab::PingLab::far;
    QTest::newRow("name") << netlab::PingLab::farName;
}

void PingLabTest::fourPingsToTheFarPeer()
{
    QFETCH(QString, target);
    m_service->start(target, PingService::Mode::four);
    QVERIFY(m_service->isRunning());
    // A four-ping run ends on its own once ping exits; the limit only bounds the wait.
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->isRunning(), runLimitMs);
    QCOMPARE(m_service->status(), QStringLiteral("Complete"));
    QCOMPARE(m_service->sent(), 4);
    QCOMPARE(m_service->received(), 4);
    QCOMPARE(PingFormat::loss(m_service->packetLoss()), QStringLiteral("0%"));
    QCOMPARE(m_service->samples().size(), 4);
    QList<qint64> sequences;
    for (const PingSample &sample : m_service->samples()) {
        QVERIFY(sample.latencyMilliseconds);
        sequences << sample.sequence;
    }
    // Sequences 0 to 3 in order, each with a latency: every probe was answered exactly once.
    QCOMPARE(sequences, QList<qint64>({0, 1, 2, 3}));
    QVERIFY(m_service->averageLatency());
    QCOMPARE(m_service->errorMessage(), std::nullopt);
}

void PingLabTest::silentPeer()
{
    m_service->start(netlab::PingLab::silent, PingService::Mode::four);
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->isRunning(), runLimitMs);
    QCOMPARE(m_service->status(), QStringLiteral("No reply"));
    QCOMPARE(m_service->sent(), 4);
    QCOMPARE(m_service->received(), 0);
    QCOMPARE(PingFormat::loss(m_service->packetLoss(), QLocale::c()), QStringLiteral("100.0%"));
    QVERIFY(!m_service->samples().isEmpty());
    // Together with the non-empty check above, this means every sample is a timed-out probe.
    QVERIFY(lineHas(*m_service, QStringLiteral("Request timeout"))); // the page's "Timed out" rows
    QCOMPARE(m_service->errorMessage(), QStringLiteral("The target did not reply or could not be found."));
}

void PingLabTest::rejectedPeer()
{
    m_service->start(netlab::PingLab::rejected, PingService::Mode::four);
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->isRunning(), runLimitMs);
    QCOMPARE(m_service->status(), QStringLiteral("No reply"));
    QCOMPARE(m_service->received(), 0);
    int unreachable = 0;
    for (const PingSample &sample : m_service->samples())
        unreachable += sample.line.contains(QLatin1String("Unreachable"));
    // At least three of the four probes must be reported unreachable. QVERIFY2 prints the actual
    // count on failure.
    QVERIFY2(unreachable >= 3, qPrintable(QString::number(unreachable)));
}

void PingLabTest::continuousThenStop()
{
    m_service->start(netlab::PingLab::far, PingService::Mode::continuous);
    QTRY_VERIFY_WITH_TIMEOUT(m_service->received() >= 2, runLimitMs);
    m_service->stop();
    QVERIFY(m_service->isRunning()); // the end comes from the tool
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->isRunning(), runLimitMs);
    // ping handles the interrupt with its summary: the run is complete.
    QCOMPARE(m_service->status(), QStringLiteral("Complete"));
    QVERIFY(m_service->sent() >= 2);
    // Every probe sent was answered, so the summary's sent and received counts are equal.
    QCOMPARE(m_service->sent(), m_service->received());
}

void PingLabTest::traceToTheFarPeer()
{
    m_service->startTrace(netlab::PingLab::far);
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->isRunning(), runLimitMs);
    QCOMPARE(m_service->status(), QStringLiteral("Trace complete"));
    const QStringList lines = m_service->traceLines();
    // Two hops: the router first, then the far peer, each line trimmed of its leading spaces.
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith(QStringLiteral("1  192.0.2.1  ")), qPrintable(lines[0]));
    QVERIFY2(lines[1].startsWith(QStringLiteral("2  198.51.100.10  ")), qPrintable(lines[1]));
}

void PingLabTest::traceWithoutRoute()
{
    m_service->startTrace(netlab::PingLab::unrouted);
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->isRunning(), runLimitMs);
    QCOMPARE(m_service->status(), QStringLiteral("Trace failed"));
    QVERIFY(m_service->traceLines().isEmpty());
    // The message ends with the tool's own reason for the missing route; the whole message is
    // printed on failure.
    QVERIFY2(m_service->errorMessage().value_or(QString()).endsWith(QStringLiteral("connect: Network is unreachable")),
             qPrintable(m_service->errorMessage().value_or(QString())));
}

void PingLabTest::stoppedTrace()
{
    m_service->startTrace(netlab::PingLab::blackHole);
    // Waiting for the first hop line makes sure the trace is under way before it is stopped.
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->traceLines().isEmpty(), runLimitMs);
    m_service->stop();
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->isRunning(), runLimitMs);
    QCOMPARE(m_service->status(), QStringLiteral("Stopped"));
    // Once the stopped trace has ended, no process of that name is left behind.
    QVERIFY(netlab::processesHere(QStringLiteral("traceroute.db")).isEmpty());
}

void PingLabTest::quittingEndsTheRun()
{
    m_service->start(netlab::PingLab::silent, PingService::Mode::continuous);
    QTRY_VERIFY_WITH_TIMEOUT(netlab::processesHere(QStringLiteral("ping")).size() == 2, runLimitMs);
    // Emits the application's aboutToQuit signal by name, as if the application were quitting. The
    // service answers by ending its run, leaving status Stopped and no ping process.
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit");
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->isRunning(), runLimitMs);
    QCOMPARE(m_service->status(), QStringLiteral("Stopped"));
    QVERIFY(netlab::processesHere(QStringLiteral("ping")).isEmpty());
}

SONVALE_NET_TEST_MAIN(PingLabTest)
#include "tst_ping_lab.moc"
