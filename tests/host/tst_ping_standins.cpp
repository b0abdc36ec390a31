/*
 * Runs the ping and traceroute wrappers under SONVALE_HOST_ROOT against a routed lab that
 * initTestCase builds once. Their output is compared with the system ping and traceroute.db run on
 * the same targets. Each test starts a tool with QProcess through start and collects exit status
 * and both output streams with finish, or uses run to do both steps. The counts, matching and
 * hopAddresses regex helpers then pick lines out of the output. The tests also send interrupt,
 * terminate and kill signals and check through processesHere that no child process is left
 * running. Unsupported argument lists must end with exit code 64 and one usage line.
 */
#include "NetLab.h"
#include "PingLab.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>

// The ping and traceroute stand-ins run for real in a routed lab, side by side
// with iputils ping and Debian's traceroute run directly.
class PingStandInsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pingSummariesMatchIputils_data();
    void pingSummariesMatchIputils();
    void namesResolveThroughTheLabsServer();
    void interruptEndsWithTheSummary();
    void terminateLeavesNoPingRunning();
    void killedStandInTakesPingAlong();
    void traceHopsMatchTracerouteWithHeaderOnStandardError();
    void traceWithoutRouteFailsWithTheReason();
    void interruptedTraceDiesOfTheSignal();
    void otherArgumentListsAreRefused_data();
    void otherArgumentListsAreRefused();

private:
    struct Run {
        // Stays -1 when the process had to be killed for hanging.
        int exitCode = -1;
        // True when the process died of a signal instead of exiting.
        bool crashed = false;
        QString out;
        QString err;
    };
    // Wrapped tools sit under SONVALE_HOST_ROOT at the path given, such as /sbin/ping.
    static QString standIn(const char *macPath) { return QStringLiteral(SONVALE_HOST_ROOT) + QLatin1String(macPath); }
    static void start(QProcess &process, const QString &program, const QStringList &arguments)
    {
        process.start(program, arguments);
        // QVERIFY2 returns only from this helper, so a caller carries on after a failed start.
        QVERIFY2(process.waitForStarted(), qPrintable(program));
    }
    static Run finish(QProcess &process)
    {
        Run run;
        // Guards against a hang only; nothing here depends on timing.
        if (!process.waitForFinished(60000)) {
            // Kill and reap so no child outlives the test; the run then reports exit -1 and the
            // marker text.
            process.kill();
            process.waitForFinished();
            run.err = QStringLiteral("did not finish");
            return run;
        }
        // Qt reports a signal death as CrashExit, and exitCode is then not meaningful.
        run.crashed = process.exitStatus() == QProcess::CrashExit;
        run.exitCode = process.exitCode();
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }
    static Run run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.start(program, arguments);
        // A failed start is not checked here; it shows up in the Run that finish returns.
        process.waitForStarted();
        return finish(process);
    }
    // "N packets transmitted, M [packets ]received" in either layout.
    static QPair<int, int> counts(const QString &out)
    {
        // The optional "packets " lets one pattern read both summary layouts; -1, -1 means no
        // summary was found.
        static const QRegularExpression summary(QStringLiteral("(\\d+) packets transmitted, (\\d+) (packets )?received"));
        const auto match = summary.match(out);
        return match.hasMatch() ? qMakePair(match.captured(1).toInt(), match.captured(2).toInt()) : qMakePair(-1, -1);
    }
    static QStringList matching(const QString &out, const QString &pattern)
    {
        QStringList lines;
        const QRegularExpression expression(pattern);
        for (const QString &line : out.split(QLatin1Char('\n')))
            if (expression.match(line).hasMatch())
                lines << line;
        return lines;
    }
    static QStringList hopAddresses(const QString &out)
    {
        QStringList hops;
        // A hop line starts with its number followed by the hop's address, or an asterisk when
        // nothing answered.
        static const QRegularExpression hop(QStringLiteral("^\\s*\\d+\\s+(\\S+)"));
        for (const QString &line : out.split(QLatin1Char('\n'))) {
            const auto match = hop.match(line);
            if (match.hasMatch())
                hops << match.captured(1);
        }
        return hops;
    }

    netlab::PingLab m_lab;
};

void PingStandInsTest::initTestCase()
{
    // If the lab cannot be built, QtTest skips every later test.
    QVERIFY(m_lab.build());
}

void PingStandInsTest::pingSummariesMatchIputils_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("received");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("probeLine");
    QTest::addColumn<int>("probeLines");
    // Per target: replies expected, the exact summary line, a pattern for the per-probe line and
    // how many such lines must appear.
    QTest::newRow("answering") << netlab::PingLab::far << 4
                               << "4 packets transmitted, 4 packets received, 0.0% packet loss"
                               << "^64 bytes from 198\\.51\\.100\\.10: icmp_seq=[0-3] ttl=\\d+ time=[0-9.]+ ms$" << 4;
    // A silent host gives timeout lines only for seq 0 to 2, three in all.
    QTest::newRow("silent") << netlab::PingLab::silent << 0
                            << "4 packets transmitted, 0 packets received, 100.0% packet loss"
                            << "^Request timeout for icmp_seq [0-2]$" << 3;
    QTest::newRow("rejected") << netlab::PingLab::rejected << 0
                              << "4 packets transmitted, 0 packets received, 100.0% packet loss"
                              << "^92 bytes from 192\\.0\\.2\\.1: Destination Host Unreachable$" << 4;
}

void PingStandInsTest::pingSummariesMatchIputils()
{
    QFETCH(QString, target);
    QFETCH(int, received);
    QFETCH(QString, summary);
    QFETCH(QString, probeLine);
    QFETCH(int, probeLines);

    QProcess mac;
    QProcess raw;
    // Both processes start together so their waits overlap; -W is in milliseconds for the wrapper
    // and in seconds for the system ping, one second in both cases.
    start(mac, standIn("/sbin/ping"), {"-n", "-i", "0.5", "-W", "1000", "-c", "4", target});
    start(raw, QStringLiteral("/usr/bin/ping"), {"-n", "-i", "0.5", "-W", "1", "-c", "4", target});
    const Run ours = finish(mac);
    const Run theirs = finish(raw);

    // Sent and received counts must match the system ping's and show four sent.
    QCOMPARE(counts(ours.out), counts(theirs.out));
    QCOMPARE(counts(ours.out), qMakePair(4, received));
    QCOMPARE(ours.exitCode, theirs.exitCode);
    QVERIFY2(ours.out.startsWith(QStringLiteral("PING %1 (%1): 56 data bytes\n").arg(target)), qPrintable(ours.out));
    QVERIFY2(ours.out.contains(QStringLiteral("\n--- %1 ping statistics ---\n%2\n").arg(target, summary)),
             qPrintable(ours.out));
    QCOMPARE(matching(ours.out, probeLine).size(), probeLines);
    if (received > 0) {
        // Sequence numbers start at 0, as on the Mac.
        QVERIFY(ours.out.contains(QStringLiteral("icmp_seq=0 ")));
        QVERIFY(!ours.out.contains(QStringLiteral("icmp_seq=4 ")));
        QCOMPARE(matching(ours.out, "^round-trip min/avg/max/stddev = [0-9.]+/[0-9.]+/[0-9.]+/[0-9.]+ ms$").size(), 1);
    }
    QVERIFY2(ours.err.isEmpty(), qPrintable(ours.err));
}

void PingStandInsTest::namesResolveThroughTheLabsServer()
{
    const Run ours = run(standIn("/sbin/ping"), {"-n", "-i", "0.5", "-W", "1000", "-c", "4", netlab::PingLab::farName});
    QCOMPARE(ours.exitCode, 0);
    QVERIFY2(ours.out.startsWith(QStringLiteral("PING far.lab (198.51.100.10): 56 data bytes\n")), qPrintable(ours.out));
    QCOMPARE(counts(ours.out), qMakePair(4, 4));
}

void PingStandInsTest::interruptEndsWithTheSummary()
{
    QProcess mac;
    start(mac, standIn("/sbin/ping"), {"-n", "-i", "1", "-W", "1000", netlab::PingLab::far});
    // Waiting for the seq 1 reply means at least two probes went out before the interrupt; peek
    // leaves the bytes for finish to read.
    QTRY_VERIFY_WITH_TIMEOUT(mac.bytesAvailable() > 0 && matching(QString::fromUtf8(mac.peek(4096)), "icmp_seq=1 ").size() == 1, 10000);
    ::kill(pid_t(mac.processId()), SIGINT);
    const Run ours = finish(mac);
    // ping handles the interrupt: it prints its summary and exits normally.
    QVERIFY(!ours.crashed);
    QCOMPARE(ours.exitCode, 0);
    const auto [sent, received] = counts(ours.out);
    // At least two sent and received, since replies for seq 0 and 1 had arrived before SIGINT.
    QVERIFY2(sent >= 2 && received >= 2, qPrintable(ours.out));
    QVERIFY(ours.out.contains(QStringLiteral("round-trip min/avg/max/stddev = ")));
    // The wrapper's child ping must be gone once the wrapper has finished.
    QVERIFY(netlab::processesHere(QStringLiteral("ping")).isEmpty());
}

void PingStandInsTest::terminateLeavesNoPingRunning()
{
    QProcess mac;
    start(mac, standIn("/sbin/ping"), {"-n", "-i", "1", "-W", "1000", netlab::PingLab::silent});
    // Two processes named ping must be running, the wrapper and the ping it starts, before the
    // signal is sent.
    QTRY_VERIFY_WITH_TIMEOUT(netlab::processesHere(QStringLiteral("ping")).size() == 2, 10000);
    mac.terminate();
    const Run ours = finish(mac);
    QVERIFY(ours.crashed); // died of SIGTERM, as ping did
    // SIGTERM to the wrapper must also end its child.
    QVERIFY(netlab::processesHere(QStringLiteral("ping")).isEmpty());
}

void PingStandInsTest::killedStandInTakesPingAlong()
{
    QProcess mac;
    start(mac, standIn("/sbin/ping"), {"-n", "-i", "1", "-W", "1000", netlab::PingLab::far});
    QTRY_VERIFY_WITH_TIMEOUT(netlab::processesHere(QStringLiteral("ping")).size() == 2, 10000);
    // SIGKILL cannot be caught, so the child's exit is polled for up to five seconds.
    mac.kill();
    finish(mac);
    QTRY_VERIFY_WITH_TIMEOUT(netlab::processesHere(QStringLiteral("ping")).isEmpty(), 5000);
}

void PingStandInsTest::traceHopsMatchTracerouteWithHeaderOnStandardError()
{
    // One after the other: both send many probes at once.
    const Run theirs = run(QStringLiteral("/usr/bin/traceroute.db"), {"-n", "-m", "20", "-w", "2", netlab::PingLab::far});
    const Run ours = run(standIn("/usr/sbin/traceroute"), {"-n", "-m", "20", "-w", "2", netlab::PingLab::far});
    QCOMPARE(ours.exitCode, 0);
    QCOMPARE(ours.exitCode, theirs.exitCode);
    // With -n every hop is numeric: the router, then the far host.
    QCOMPARE(hopAddresses(ours.out), QStringList({netlab::PingLab::router, netlab::PingLab::far}));
    QCOMPARE(hopAddresses(ours.out), hopAddresses(theirs.out));
    // The wrapper writes the header to standard error, while traceroute.db writes it to standard
    // output.
    QVERIFY2(!ours.out.contains(QStringLiteral("traceroute to")), qPrintable(ours.out));
    QCOMPARE(ours.err, QStringLiteral("traceroute to 198.51.100.10 (198.51.100.10), 20 hops max, 60 byte packets\n"));
    QVERIFY(theirs.out.startsWith(QStringLiteral("traceroute to 198.51.100.10")));
}

void PingStandInsTest::traceWithoutRouteFailsWithTheReason()
{
    // The unrouted address fails when the connection is made.
    const Run ours = run(standIn("/usr/sbin/traceroute"), {"-n", "-m", "20", "-w", "2", netlab::PingLab::unrouted});
    QVERIFY(!ours.crashed);
    QVERIFY(ours.exitCode != 0);
    // Standard output stays empty; the header and the reason go to standard error.
    QCOMPARE(ours.out, QString());
    QCOMPARE(ours.err, QStringLiteral("traceroute to 203.0.113.200 (203.0.113.200), 20 hops max, 60 byte packets\n"
                                      "connect: Network is unreachable\n"));
}

void PingStandInsTest::interruptedTraceDiesOfTheSignal()
{
    QProcess mac;
    start(mac, standIn("/usr/sbin/traceroute"), {"-n", "-m", "20", "-w", "2", netlab::PingLab::blackHole});
    // Any output at all means the first hop line has begun.
    QTRY_VERIFY_WITH_TIMEOUT(mac.bytesAvailable() > 0, 10000);
    ::kill(pid_t(mac.processId()), SIGINT);
    const Run ours = finish(mac);
    // Unlike ping, the trace does not catch SIGINT, so the run counts as crashed.
    QVERIFY(ours.crashed);
    // Nothing answers on the way to a black hole.
    QVERIFY2(ours.out.startsWith(QStringLiteral(" 1  * * *\n")), qPrintable(ours.out));
    // The traceroute.db child must be gone as well.
    QVERIFY(netlab::processesHere(QStringLiteral("traceroute.db")).isEmpty());
}

void PingStandInsTest::otherArgumentListsAreRefused_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("arguments");
    const QString ping = standIn("/sbin/ping");
    const QString trace = standIn("/usr/sbin/traceroute");
    QTest::newRow("ping, none") << ping << QStringList();
    QTest::newRow("ping, target only") << ping << QStringList{netlab::PingLab::far};
    // An option in the place of the target is refused.
    QTest::newRow("ping, option as target") << ping << QStringList{"-n", "-i", "1", "-W", "1000", "-f"};
    // An interval this small is refused.
    QTest::newRow("ping, flood interval") << ping << QStringList{"-n", "-i", "0.001", "-W", "1000", netlab::PingLab::far};
    QTest::newRow("ping, extra option") << ping << QStringList{"-n", "-i", "1", "-W", "1000", "-c", "4", "-s", "9000", netlab::PingLab::far};
    QTest::newRow("ping, count word") << ping << QStringList{"-n", "-i", "1", "-W", "1000", "-c", "x", netlab::PingLab::far};
    QTest::newRow("trace, none") << trace << QStringList();
    QTest::newRow("trace, option as target") << trace << QStringList{"-n", "-m", "20", "-w", "2", "-I"};
    // Zero max hops is refused.
    QTest::newRow("trace, hops") << trace << QStringList{"-n", "-m", "0", "-w", "2", netlab::PingLab::far};
}

void PingStandInsTest::otherArgumentListsAreRefused()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, arguments);
    const Run ours = run(tool, arguments);
    // 64 is the usage-error status; output stays empty and standard error holds exactly one line
    // starting with "usage: ".
    QCOMPARE(ours.exitCode, 64);
    QCOMPARE(ours.out, QString());
    QCOMPARE(ours.err.count(QLatin1Char('\n')), 1);
    QVERIFY(ours.err.startsWith(QStringLiteral("usage: ")));
}

SONVALE_NET_TEST_MAIN(PingStandInsTest)
#include "tst_ping_standins.moc"
