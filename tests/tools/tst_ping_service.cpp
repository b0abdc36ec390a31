/*
 * Tests PingService, which runs ping or traceroute for a target and turns their streamed output
 * into samples, sent and received counts, trace lines, a status and an error message. Most tests
 * use a Fixture whose fake tool factory records each tool it makes. The test then feeds that tool
 * output, error text, an exit code or a signal death by hand, in whatever chunks it chooses, while
 * a fixed clock stamps the samples. The service holds one run at a time, ping or trace: a second
 * start is refused with the target message and the running tool is left alone. The last two tests
 * write small shell scripts under a temporary root and run them as real processes, to check that
 * output and process end both arrive when they race.
 */
#include "FakeStreamingTool.h"

#include "platform/StreamingTool.h"
#include "tools/PingService.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using fakes::FakeStreamingTool;

// The ping and trace-route service over fake tools (what it runs, how it
// reads their output, how runs end) and over real processes standing in for
// the tools (how their output and end reach it).
class PingServiceTest : public QObject {
    Q_OBJECT

private slots:
    void modes();
    void argumentListsPerMode_data();
    void argumentListsPerMode();
    void targetIsTrimmed();
    void targetRule_data();
    void targetRule();
    void refusedTargetOnlySetsTheMessage();
    void ipv6TargetResetsOnlyWhenIdle();
    void startWhileRunningIsRefused();
    void launchFailure();
    void replyLine();
    void replyLinesWithoutUsableNumbersAreIgnored_data();
    void replyLinesWithoutUsableNumbersAreIgnored();
    void lostProbes_data();
    void lostProbes();
    void summaryReplacesTheCounts();
    void linesSplitAcrossChunks();
    void characterSplitAcrossChunks();
    void invalidChunkIsDropped();
    void lineBreaks();
    void lastLineWithoutNewlineCountsAtTheEnd();
    void sampleCap();
    void figures();
    void endOfRun_data();
    void endOfRun();
    void errorTailKeepsTheLastLine();
    void stopInterruptsTheRunningTool();
    void traceArgumentsAndStatus();
    void traceLines();
    void traceEnd_data();
    void traceEnd();
    void traceAndPingExcludeEachOther();
    void traceStartEmptiesPingResults();
    void pingStartEmptiesTraceLines();
    void toolsThatEndAtOnceLoseNoOutput();
    void interruptedTraceIsStopped();

private:
    // tools is declared before service, so it exists when the service is built from its factory.
    // Members are destroyed in reverse order, so the service goes before the tools it used.
    struct Fixture {
        fakes::FakeStreamingTools tools;
        PingService service{tools.factory(), [] { return QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30)); }};
        // The most recently made fake tool, which is the one the last accepted start launched.
        FakeStreamingTool *tool() const { return tools.last(); }
    };
    // Writes an executable shell script at the root path plus the tool's usual path, so a
    // HostPaths over that root finds it. An empty result means the file could not be opened for
    // writing.
    static QString realToolRoot(QTemporaryDir &root, const QString &macPath, const QByteArray &script)
    {
        const QString path = root.path() + macPath;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write("#!/bin/sh\n" + script);
        file.close();
        // Owner read, write and execute. Without the execute bit the process could not be started.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
};

void PingServiceTest::modes()
{
    // Three modes whose raw values are exactly these titles. Matching is case-sensitive and takes
    // no extra spaces, so "continuous" and "4 pings " give no mode.
    QCOMPARE(PingService::allModes().size(), 3);
    QStringList titles;
    for (PingService::Mode mode : PingService::allModes())
        titles << PingService::rawValue(mode);
    QCOMPARE(titles, QStringList({"4 pings", "10 pings", "Continuous"}));
    QCOMPARE(PingService::modeFromRawValue(QStringLiteral("10 pings")), PingService::Mode::ten);
    QCOMPARE(PingService::modeFromRawValue(QStringLiteral("continuous")), std::nullopt);
    QCOMPARE(PingService::modeFromRawValue(QStringLiteral("4 pings ")), std::nullopt);
}

void PingServiceTest::argumentListsPerMode_data()
{
    QTest::addColumn<PingService::Mode>("mode");
    QTest::addColumn<QStringList>("arguments");
    // Finite modes probe every half second and pass a count. Continuous probes once a second with
    // no count. Each run uses -n and the same -W value, with the target always last.
    QTest::newRow("four") << PingService::Mode::four
                          << QStringList{"-n", "-i", "0.5", "-W", "1000", "-c", "4", "192.0.2.7"};
    QTest::newRow("ten") << PingService::Mode::ten
                         << QStringList{"-n", "-i", "0.5", "-W", "1000", "-c", "10", "192.0.2.7"};
    QTest::newRow("continuous") << PingService::Mode::continuous
                                << QStringList{"-n", "-i", "1", "-W", "1000", "192.0.2.7"};
}

void PingServiceTest::argumentListsPerMode()
{
    QFETCH(PingService::Mode, mode);
    QFETCH(QStringList, arguments);
    Fixture f;
    f.service.start(QStringLiteral("192.0.2.7"), mode);
    QCOMPARE(f.tool()->program, QStringLiteral("/sbin/ping"));
    QCOMPARE(f.tool()->arguments, arguments);
    QVERIFY(f.service.isRunning());
    QVERIFY(!f.service.isTracing());
}

void PingServiceTest::targetIsTrimmed()
{
    Fixture f;
    QSignalSpy changed(&f.service, &PingService::changed);
    // The spaces and newline are trimmed before the status text is built and before the tool is
    // given the target.
    f.service.start(QStringLiteral("  far.lab \n"), PingService::Mode::four);
    QCOMPARE(f.service.status(), QStringLiteral("Pinging far.lab…"));
    QCOMPARE(f.tool()->arguments.last(), QStringLiteral("far.lab"));
    QVERIFY(changed.count() >= 1);
}

void PingServiceTest::targetRule_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("valid");
    QTest::newRow("address") << "192.0.2.7" << true;
    QTest::newRow("name") << "far.lab" << true;
    QTest::newRow("name with hyphen and digits") << "av-rack-2.venue.example" << true;
    // 253 characters is the longest accepted target; one more is refused.
    QTest::newRow("253 characters") << QString(253, QLatin1Char('a')) << true;
    QTest::newRow("254 characters") << QString(254, QLatin1Char('a')) << false;
    QTest::newRow("empty") << "" << false;
    // A leading hyphen would reach the tool as an option, so it is refused.
    QTest::newRow("option") << "-f" << false;
    QTest::newRow("underscore") << "my_host" << false;
    QTest::newRow("space") << "far lab" << false;
    QTest::newRow("leading dot") << ".far.lab" << false;
    QTest::newRow("not ASCII") << "café.example" << false;
    // Shorthand numbers the tools would read as another address.
    QTest::newRow("three parts") << "192.168.1" << false;
    QTest::newRow("one number") << "3325256706" << false;
    QTest::newRow("hexadecimal") << "0xc6336402" << false;
    QTest::newRow("hexadecimal part") << "192.0x10.0.1" << false;
    QTest::newRow("octal part") << "010.1.2.3" << false;
    QTest::newRow("part above 255") << "192.0.2.256" << false;
    QTest::newRow("five parts") << "192.0.2.7.1" << false;
    QTest::newRow("trailing dot") << "192.0.2.7." << false;
    // Names that merely look numeric stay valid when some part is not a number, as in these two
    // rows.
    QTest::newRow("hexadecimal-looking name") << "0xdead.example" << true;
    QTest::newRow("digits in a name") << "10.0.0.1.example" << true;
}

void PingServiceTest::targetRule()
{
    QFETCH(QString, target);
    QFETCH(bool, valid);
    // The static rule and start() agree: a refused target launches no tool and sets the message,
    // while a valid one starts a run with no message.
    QCOMPARE(PingService::isValidTarget(target), valid);
    Fixture f;
    f.service.start(target, PingService::Mode::four);
    QCOMPARE(f.service.isRunning(), valid);
    QCOMPARE(f.service.errorMessage().value_or(QString()),
             valid ? QString() : QStringLiteral("Enter a valid IP address or hostname."));
}

// A refused target after a finished run changes only the message. The status, the sample and the
// count of tools made all stay as they were.
void PingServiceTest::refusedTargetOnlySetsTheMessage()
{
    Fixture f;
    f.service.start(QStringLiteral("192.0.2.7"), PingService::Mode::four);
    f.tool()->output("64 bytes from 192.0.2.7: icmp_seq=0 ttl=64 time=1.5 ms\n");
    f.tool()->exit(0);
    f.service.start(QStringLiteral("192.168.1"), PingService::Mode::four);
    QCOMPARE(f.service.errorMessage(), QStringLiteral("Enter a valid IP address or hostname."));
    QCOMPARE(f.service.status(), QStringLiteral("Complete"));
    QCOMPARE(f.service.samples().size(), 1);
    QCOMPARE(f.tools.made.size(), 1);
}

void PingServiceTest::ipv6TargetResetsOnlyWhenIdle()
{
    Fixture f;
    f.service.start(QStringLiteral("192.0.2.7"), PingService::Mode::four);
    f.tool()->output("64 bytes from 192.0.2.7: icmp_seq=0 ttl=64 time=1.5 ms\n");
    // An IPv6 target while a run is going sets the message, but the run and its sample carry on
    // untouched.
    f.service.start(QStringLiteral("fe80::1"), PingService::Mode::four);
    const QString ipv6 = QStringLiteral("IPv6 addresses aren’t supported. Enter an IPv4 address or hostname.");
    QCOMPARE(f.service.errorMessage(), ipv6);
    QVERIFY(f.service.isRunning());
    QCOMPARE(f.service.samples().size(), 1);
    f.tool()->exit(0);

    // Once idle, the same refusal also resets the results, to Ready with no samples and no counts.
    // Still no second tool is made.
    f.service.start(QStringLiteral(" ::1 "), PingService::Mode::four);
    QCOMPARE(f.service.errorMessage(), ipv6);
    QCOMPARE(f.service.status(), QStringLiteral("Ready"));
    QVERIFY(f.service.samples().isEmpty());
    QCOMPARE(f.service.sent(), 0);
    QCOMPARE(f.tools.made.size(), 1);
}

void PingServiceTest::startWhileRunningIsRefused()
{
    Fixture f;
    f.service.start(QStringLiteral("192.0.2.7"), PingService::Mode::continuous);
    // The second target is valid, yet it is refused with the target message because a run is
    // already going.
    f.service.start(QStringLiteral("192.0.2.8"), PingService::Mode::four);
    QCOMPARE(f.service.errorMessage(), QStringLiteral("Enter a valid IP address or hostname."));
    QCOMPARE(f.service.status(), QStringLiteral("Pinging 192.0.2.7…"));
    QCOMPARE(f.tools.made.size(), 1);
    // The running child's results keep arriving.
    f.tool()->output("64 bytes from 192.0.2.7: icmp_seq=0 ttl=64 time=1.5 ms\n");
    QCOMPARE(f.service.received(), 1);
}

void PingServiceTest::launchFailure()
{
    Fixture f;
    // The next launch fails. The service reports the launcher's message and keeps no run.
    f.tools.nextLaunches = false;
    f.service.start(QStringLiteral("192.0.2.7"), PingService::Mode::four);
    QCOMPARE(f.service.status(), QStringLiteral("Failed"));
    QCOMPARE(f.service.errorMessage(), QStringLiteral("execve: No such file or directory"));
    QVERIFY(!f.service.isRunning());

    // A failed trace launch leaves neither the running nor the tracing flag set.
    f.service.startTrace(QStringLiteral("192.0.2.7"));
    QCOMPARE(f.service.status(), QStringLiteral("Failed"));
    QVERIFY(!f.service.isTracing());
    QVERIFY(!f.service.isRunning());

    // Nothing is held: the next run starts normally.
    f.tools.nextLaunches = true;
    // Once launches work again, the earlier failure leaves nothing behind to block a new run.
    f.service.start(QStringLiteral("192.0.2.7"), PingService::Mode::four);
    QVERIFY(f.service.isRunning());
}

void PingServiceTest::replyLine()
{
    Fixture f;
    f.service.start(QStringLiteral("192.0.2.7"), PingService::Mode::four);
    // The header line is ignored. The reply line gives one sent, one received and a sample with
    // its sequence, latency, full line, the clock's time and a non-null id.
    f.tool()->output("PING 192.0.2.7 (192.0.2.7): 56 data bytes\n64 bytes from 192.0.2.7: icmp_seq=3 ttl=64 time=1.234 ms\n");
    QCOMPARE(f.service.sent(), 1);
    QCOMPARE(f.service.received(), 1);
    QCOMPARE(f.service.samples().size(), 1);
    const PingSample &sample = f.service.samples().first();
    QCOMPARE(sample.sequence, 3);
    QCOMPARE(sample.latencyMilliseconds, 1.234);
    QCOMPARE(sample.line, QStringLiteral("64 bytes from 192.0.2.7: icmp_seq=3 ttl=64 time=1.234 ms"));
    QCOMPARE(sample.time, QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30)));
    QVERIFY(!sample.id.isNull());
}

void PingServiceTest::replyLinesWithoutUsableNumbersAreIgnored_data()
{
    QTest::addColumn<QByteArray>("line");
    // Each of these lacks a whole-number sequence or a decimal time, so the line counts as
    // nothing, not even a sent probe.
    QTest::newRow("dotted sequence") << QByteArray("64 bytes from 192.0.2.7: icmp_seq=3.1 ttl=64 time=1.2 ms");
    QTest::newRow("no time") << QByteArray("64 bytes from 192.0.2.7: icmp_seq=3 ttl=64");
    QTest::newRow("no sequence") << QByteArray("64 bytes from 192.0.2.7: ttl=64 time=1.2 ms");
    QTest::newRow("time not a number") << QByteArray("64 bytes from 192.0.2.7: icmp_seq=3 time=1.2.3 ms");
    // Digits outside 0 to 9 are not read as a number.
    QTest::newRow("other digits") << QByteArray("64 bytes from 192.0.2.7: icmp_seq=٣ ttl=64 time=1.2 ms");
    QTest::newRow("unrelated") << QByteArray("PING 192.0.2.7 (192.0.2.7): 56 data bytes");
}

void PingServiceTest::replyLinesWithoutUsableNumbersAreIgnored()
{
    QFETCH(QByteArray, line);
    Fixture f;
    f.service.start(QStringLiteral("192.0.2.7"), PingService::Mode::four);
    f.tool()->output(line + '\n');
    QCOMPARE(f.service.sent(), 0);
    QCOMPARE(f.service.received(), 0);
    QVERIFY(f.service.samples().isEmpty());
}

void PingServiceTest::lostProbes_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QList<qint64>>("sequences");
    // Lost probes count as sent, never as received, and carry no latency. A timeout keeps its own
    // sequence. An unreachable line without one gets the number of probes counted before it, so
    // the three-line row gives 0, 0 and then 2.
    QTest::newRow("timeout") << QByteArray("Request timeout for icmp_seq 7\n") << QList<qint64>{7};
    QTest::newRow("unreachable without sequence")
        << QByteArray("92 bytes from 192.0.2.1: Destination Host Unreachable\n") << QList<qint64>{0};
    QTest::newRow("unreachable then timeout")
        << QByteArray("92 bytes from 192.0.2.1: Destination Host Unreachable\nRequest timeout for icmp_seq 0\n"
                      "92 bytes from 192.0.2.1: Destination Host Unreachable\n")
        << QList<qint64>{0, 0, 2};
    // Both markers: the lost-probe rule comes first.
    QTest::newRow("unreachable reply") << QByteArray("64 bytes from 192.0.2.1: icmp_seq=4 Host Unreachable time=1 ms\n")
                                       << QList<qint64>{0};
    // A sequence that is not a whole number falls back the same way, here to 0 because nothing was
    // counted before it.
    QTest::newRow("timeout with dotted sequence") << QByteArray("Request timeout for icmp_seq 7.5\n") << QList<qint64>{0};
}

void PingServiceTest::lostProbes()
{
    QFETCH(QByteArray, output);
    QFETCH(QList<qint64>, sequences);
    Fixture f;
    f.service.start(QStringLiteral("192.0.2.7"), PingService::Mode::four);
    f.tool()->output(output);
    QCOMPARE(f.service.sent(), sequences.size());
    QCOMPARE(f.service.received(), 0);
    QList<qint64> seen;
    for (const PingSample &sample : f.service.samples()) {
        QVERIFY(!sample.latencyMilliseconds);
        seen << sample.sequence;
    }
    QCOMPARE(seen, sequences);
}

void PingServiceTest::summaryReplacesTheCounts()
{
    Fixture f;
    f.service.start(QStringLiteral("192.0.2.7"), PingService::Mode::four);
    // The timeout first counts 1 sent. The summary line then sets 4 sent, 3 received and 25% loss
    // outright, replacing the running counts.
    f.tool()->output("Request timeout for icmp_seq 0\n\n--- 192.0.2.7 ping statistics ---\n"
                     "4 packets transmitted, 3 packets received, 25.0% packet loss\n");
    QCOMPARE(f.service.sent(), 4);
    QCOMPARE(f.service.received(), 3);
    QCOMPARE(f.service.packetLoss(), 25.0);
    // Debian's own layout reads the same way.
    f.tool()->output("5 packets transmitted, 2 received, 60% packet loss, time 4004ms\n");
    QCOMPARE(f.service.sent(), 5);
    QCOMPARE(f.service.received(), 2);
}

void PingServiceTest::linesSplitAcrossChunks()
{
    Fixture f;
    f.service.start(QStringLiteral("192.0.2.7"), PingService::Mode::four);
    // No line is read until its newline arrives, wherever the chunks are cut.
    f.tool()->output("64 bytes from 192.0.2.7: icmp_s");
    f.tool()->output("eq=0 ttl=64 ti");
    QCOMPARE(f.service.sent(), 0);
    // The newline completes the first line, while the trailing fragment waits for more output.
    f.tool()->output("me=2.5 ms\n64 bytes");
    QCOMPARE(f.service.received(), 1);
    QCOMPARE(f.service.samples().first().latencyMilliseconds, 2.5);
}

void PingServiceTest::characterSplitAcrossChunks()
{
    Fixture f;
    f.service.start(QStringLiteral("192.0.2.7"), PingService::Mode::four);
    // "é" is two bytes; the chunk boundary falls between them.
    f.tool()->output("64 bytes from caf\xc3");
    f.tool()->output("\xa9.lab: icmp_seq=0 ttl=64 time=2.5 ms\n");
    QCOMPARE(f.service.samples().size(), 1);
    QCOMPARE(f.service.samples().first().line, QStringLiteral("64 bytes from café.lab: icmp_seq=0 ttl=64 time=2.5 ms"));
}

void PingServiceTest::invalidChunkIsDropped()
{
    Fixture f;
    f.service.start(QStringLiteral("192.0.2.7"), PingService::Mode::four);
    // A byte that is not valid UTF-8 drops the whole chunk, including its otherwise good line.
    f.tool()->output("64 bytes from 192.0.2.7: icmp_seq=0 ttl=64 time=2.5 ms\xff\n");
    QVERIFY(f.service.samples().isEmpty());
    // The decoder starts afresh after the bad chunk.
    f.tool()->output("64 bytes from 192.0.2.7: icmp_seq=1 ttl=64 time=2.5 ms\n");
    QCOMPARE(f.service.samples().size(), 1);
}

void PingServiceTest::lineBreaks()
{
    Fixture f;
    f.service.start(QStringLiteral("192.0.2.7"), PingService::Mode::four);
    // CR LF, a lone CR, the Unicode line separator and a vertical tab each end a line, so all four
    // timeouts count.
    f.tool()->output("Request timeout for icmp_seq 0\r\nRequest timeout for icmp_seq 1\rRequest timeout for icmp_seq 2"
                     "\xe2\x80\xa8Request timeout for icmp_seq 3\x0b");
    QCOMPARE(f.service.sent(), 4);
}

void PingServiceTest::lastLineWithoutNewlineCountsAtTheEnd()
{
    Fixture f;
    f.service.start(QStringLiteral("192.0.2.7"), PingService::Mode::four);
    // The summary has no newline, so only the reply counts until exit flushes the held text.
    f.tool()->output("64 bytes from 192.0.2.7: icmp_seq=0 ttl=64 time=2.5 ms\n4 packets transmitted, 4 packets received");
    QCOMPARE(f.service.sent(), 1);
    f.tool()->exit(0);
    QCOMPARE(f.service.sent(), 4);
    QCOMPARE(f.service.received(), 4);
}

void PingServiceTest::sampleCap()
{
    Fixture f;
    f.service.start(QStringLiteral("192.0.2.7"), PingService::Mode::continuous);
    QByteArray output;
    // 2001 replies against a cap of 2000 kept samples.
    for (int i = 0; i < 2001; ++i)
        output += "64 bytes from 192.0.2.7: icmp_seq=" + QByteArray::number(i) + " ttl=64 time=1 ms\n";
    f.tool()->output(output);
    // The oldest sample is dropped, leaving sequences 1 to 2000, while the counts still include
    // all 2001.
    QCOMPARE(f.service.samples().size(), 2000);
    QCOMPARE(f.service.samples().first().sequence, 1);
    QCOMPARE(f.service.samples().last().sequence, 2000);
    QCOMPARE(f.service.sent(), 2001);
    QCOMPARE(f.service.received(), 2001);
}

void PingServiceTest::figures()
{
    Fixture f;
    // Before any run, both figures are empty rather than zero.
    QCOMPARE(f.service.averageLatency(), std::nullopt);
    QCOMPARE(f.service.packetLoss(), std::nullopt);
    f.service.start(QStringLiteral("192.0.2.7"), PingService::Mode::four);
    f.tool()->output("Request timeout for icmp_seq 0\n");
    QCOMPARE(f.service.averageLatency(), std::nullopt);
    // With one lost probe there is no latency to average, and loss is 1 of 1, or 100%.
    QCOMPARE(f.service.packetLoss(), 100.0);
    f.tool()->output("64 bytes from 192.0.2.7: icmp_seq=1 ttl=64 time=1.5 ms\n"
                     "64 bytes from 192.0.2.7: icmp_seq=2 ttl=64 time=2.5 ms\n"
                     "64 bytes from 192.0.2.7: icmp_seq=3 ttl=64 time=5 ms\n");
    // Average (1.5 + 2.5 + 5) / 3 = 3.0 over the three replies. Loss is 1 lost of 4 sent, or 25%.
    QCOMPARE(f.service.averageLatency(), 3.0);
    QCOMPARE(f.service.packetLoss(), 25.0);
}

void PingServiceTest::endOfRun_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("error");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("crashed");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("message");
    const QByteArray reply("64 bytes from 192.0.2.7: icmp_seq=0 ttl=64 time=1 ms\n");
    QTest::newRow("all answered") << reply << QByteArray() << 0 << false << "Complete" << "";
    // A reply makes the run Complete, whatever the exit code or error text.
    QTest::newRow("non-zero after a reply") << reply << QByteArray("ping: sendmsg: No buffer space\n") << 2 << false
                                            << "Complete" << "";
    QTest::newRow("no reply, silent tool") << QByteArray("Request timeout for icmp_seq 0\n") << QByteArray() << 2
                                           << false << "No reply" << "The target did not reply or could not be found.";
    // With no reply, the message is the last non-empty error line, trimmed of its trailing space.
    QTest::newRow("no reply, tool's reason")
        << QByteArray() << QByteArray("ping: far.lab: Name or service not known \n\n") << 2 << false << "No reply"
        << "ping: far.lab: Name or service not known";
    // Only the last line that is not empty counts, even when it is blank.
    QTest::newRow("no reply, blank last line") << QByteArray() << QByteArray("ping: trouble\n  \n") << 2 << false
                                               << "No reply" << "The target did not reply or could not be found.";
    QTest::newRow("interrupted, handled") << reply << QByteArray() << 0 << false << "Complete" << "";
    // Death by a signal means Stopped with no message, even though error text arrived.
    QTest::newRow("ended by a signal") << QByteArray() << QByteArray("bye\n") << 1 << true << "Stopped" << "";
}

void PingServiceTest::endOfRun()
{
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, error);
    QFETCH(int, exitCode);
    QFETCH(bool, crashed);
    QFETCH(QString, status);
    QFETCH(QString, message);
    Fixture f;
    f.service.start(QStringLiteral("192.0.2.7"), PingService::Mode::four);
    f.tool()->output(output);
    f.tool()->error(error);
    // The spy is made after the output is fed, so it counts only the change that the end brings.
    QSignalSpy changed(&f.service, &PingService::changed);
    if (crashed)
        f.tool()->dieOfSignal();
    else
        f.tool()->exit(exitCode);
    QCOMPARE(f.service.status(), status);
    QCOMPARE(f.service.errorMessage().value_or(QString()), message);
    QVERIFY(!f.service.isRunning());
    QVERIFY(!f.service.isTracing());
    // Exactly one changed signal for the end of the run.
    QCOMPARE(changed.count(), 1);
    // The ended tool is let go of; a late end of it changes nothing.
    QTRY_VERIFY(f.tools.made.last().isNull());
}

void PingServiceTest::errorTailKeepsTheLastLine()
{
    Fixture f;
    f.service.start(QStringLiteral("192.0.2.7"), PingService::Mode::four);
    // Over 3000 bytes of error text, then a last line split across two chunks. Only that last line
    // survives, trimmed.
    f.tool()->error("first problem\n" + QByteArray(3000, 'x') + "\nping: last ");
    f.tool()->error("problem  \n");
    f.tool()->exit(1);
    QCOMPARE(f.service.errorMessage(), QStringLiteral("ping: last problem"));
}

void PingServiceTest::stopInterruptsTheRunningTool()
{
    Fixture f;
    f.service.stop(); // nothing runs: nothing happens
    f.service.start(QStringLiteral("192.0.2.7"), PingService::Mode::continuous);
    // Stop sends an interrupt, not a termination. The run stays on, with its status unchanged,
    // until the tool itself ends.
    f.service.stop();
    QCOMPARE(f.tool()->interrupts, 1);
    QCOMPARE(f.tool()->terminations, 0);
    QVERIFY(f.service.isRunning());
    QCOMPARE(f.service.status(), QStringLiteral("Pinging 192.0.2.7…"));
}

void PingServiceTest::traceArgumentsAndStatus()
{
    Fixture f;
    f.service.startTrace(QStringLiteral(" far.lab\n"));
    QCOMPARE(f.tool()->program, QStringLiteral("/usr/sbin/traceroute"));
    // The trace uses -n, a 20-hop limit and a 2-second wait, with the trimmed target last.
    QCOMPARE(f.tool()->arguments, QStringList({"-n", "-m", "20", "-w", "2", "far.lab"}));
    QCOMPARE(f.service.status(), QStringLiteral("Tracing route to far.lab…"));
    QVERIFY(f.service.isRunning());
    QVERIFY(f.service.isTracing());
    f.tool()->exit(0);

    // A target with ":" is not refused here: the tool answers it.
    f.service.startTrace(QStringLiteral("fe80::1"));
    QCOMPARE(f.tool()->arguments.last(), QStringLiteral("fe80::1"));
    f.tool()->exit(0);

    // A leading hyphen is refused as it is for ping, so no third tool is made.
    f.service.startTrace(QStringLiteral("-I"));
    QCOMPARE(f.service.errorMessage(), QStringLiteral("Enter a valid IP address or hostname."));
    QCOMPARE(f.tools.made.size(), 2);
}

void PingServiceTest::traceLines()
{
    Fixture f;
    f.service.startTrace(QStringLiteral("198.51.100.10"));
    // Leading spaces are trimmed and blank lines dropped; the half line waits for the rest.
    f.tool()->output(" 1  192.0.2.1  0.1 ms  0.0 ms  0.0 ms\n\n   \n 2  198.51.");
    QCOMPARE(f.service.traceLines(), QStringList({"1  192.0.2.1  0.1 ms  0.0 ms  0.0 ms"}));
    f.tool()->output("100.10  0.2 ms  0.1 ms  0.1 ms");
    // The last line has no newline and is taken at exit, which makes the trace complete.
    f.tool()->exit(0);
    QCOMPARE(f.service.traceLines(),
             QStringList({"1  192.0.2.1  0.1 ms  0.0 ms  0.0 ms", "2  198.51.100.10  0.2 ms  0.1 ms  0.1 ms"}));
    QCOMPARE(f.service.status(), QStringLiteral("Trace complete"));
    // Ping counters are left alone by trace output.
    QCOMPARE(f.service.sent(), 0);
    QVERIFY(f.service.samples().isEmpty());
}

void PingServiceTest::traceEnd_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("error");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("crashed");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("complete") << QByteArray(" 1  192.0.2.1  0.1 ms\n") << QByteArray() << 0 << false << "Trace complete" << "";
    // As with ping, one line of output makes the trace complete despite a non-zero exit.
    QTest::newRow("non-zero after a line") << QByteArray(" 1  192.0.2.1  0.1 ms\n") << QByteArray("oops\n") << 1 << false
                                           << "Trace complete" << "";
    // Unlike ping, a failed trace keeps all of its error text, trimmed at the end, and not only
    // the last line.
    QTest::newRow("failed with the whole reason")
        << QByteArray() << QByteArray("traceroute to 203.0.113.200 (203.0.113.200), 20 hops max, 60 byte packets\n"
                                      "connect: Network is unreachable\n")
        << 1 << false << "Trace failed"
        << "traceroute to 203.0.113.200 (203.0.113.200), 20 hops max, 60 byte packets\nconnect: Network is unreachable";
    // Blank error text gives the generic reason.
    QTest::newRow("failed silently") << QByteArray() << QByteArray(" \n") << 1 << false << "Trace failed"
                                     << "The route could not be traced.";
    // Error text that is not valid UTF-8 also gives the generic reason.
    QTest::newRow("failed, reason not text") << QByteArray() << QByteArray("bad \xff\n") << 1 << false << "Trace failed"
                                             << "The route could not be traced.";
    QTest::newRow("stopped") << QByteArray(" 1  * * *\n") << QByteArray() << 0 << true << "Stopped" << "";
}

void PingServiceTest::traceEnd()
{
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, error);
    QFETCH(int, exitCode);
    QFETCH(bool, crashed);
    QFETCH(QString, status);
    QFETCH(QString, message);
    Fixture f;
    f.service.startTrace(QStringLiteral("198.51.100.10"));
    f.tool()->output(output);
    f.tool()->error(error);
    if (crashed)
        f.tool()->dieOfSignal();
    else
        f.tool()->exit(exitCode);
    QCOMPARE(f.service.status(), status);
    QCOMPARE(f.service.errorMessage().value_or(QString()), message);
    QVERIFY(!f.service.isRunning());
    QVERIFY(!f.service.isTracing());
}

void PingServiceTest::traceAndPingExcludeEachOther()
{
    Fixture f;
    // While a ping runs, a trace is refused with the target message; the next block checks the
    // reverse order.
    f.service.start(QStringLiteral("192.0.2.7"), PingService::Mode::continuous);
    f.service.startTrace(QStringLiteral("192.0.2.7"));
    QCOMPARE(f.service.errorMessage(), QStringLiteral("Enter a valid IP address or hostname."));
    QVERIFY(!f.service.isTracing());
    f.tool()->exit(0);

    f.service.startTrace(QStringLiteral("192.0.2.7"));
    f.service.start(QStringLiteral("192.0.2.7"), PingService::Mode::four);
    QCOMPARE(f.service.errorMessage(), QStringLiteral("Enter a valid IP address or hostname."));
    QVERIFY(f.service.isTracing());
    QCOMPARE(f.tools.made.size(), 2);
    // Stop interrupts the trace tool in the same way it interrupts ping.
    f.service.stop();
    QCOMPARE(f.tool()->interrupts, 1);
}

void PingServiceTest::traceStartEmptiesPingResults()
{
    Fixture f;
    f.service.start(QStringLiteral("192.0.2.7"), PingService::Mode::four);
    // A reply, then a timeout, then exit 2: results that the trace start below must clear,
    // together with the message.
    f.tool()->output("64 bytes from 192.0.2.7: icmp_seq=0 ttl=64 time=1 ms\nRequest timeout for icmp_seq 1\n");
    f.tool()->exit(2);
    f.service.startTrace(QStringLiteral("192.0.2.7"));
    QVERIFY(f.service.samples().isEmpty());
    QCOMPARE(f.service.sent(), 0);
    QCOMPARE(f.service.received(), 0);
    QCOMPARE(f.service.errorMessage(), std::nullopt);
}

void PingServiceTest::pingStartEmptiesTraceLines()
{
    Fixture f;
    f.service.startTrace(QStringLiteral("192.0.2.7"));
    f.tool()->output(" 1  192.0.2.7  0.1 ms\n");
    f.tool()->exit(0);
    QCOMPARE(f.service.traceLines().size(), 1);
    // Starting a ping clears the finished trace's lines.
    f.service.start(QStringLiteral("192.0.2.7"), PingService::Mode::four);
    QVERIFY(f.service.traceLines().isEmpty());
    QVERIFY(!f.service.isTracing());
}

void PingServiceTest::toolsThatEndAtOnceLoseNoOutput()
{
    // Real processes in place of the tools: each prints and exits at once,
    // last line without newline, so its end races its output.
    QTemporaryDir root;
    QVERIFY(!realToolRoot(root, QStringLiteral("/usr/sbin/traceroute"),
                          "printf ' 1  192.0.2.1  0.1 ms\\n 2  198.51.100.10  0.2 ms'\nexit 1\n").isEmpty());
    QVERIFY(!realToolRoot(root, QStringLiteral("/sbin/ping"),
                          "printf '64 bytes from 192.0.2.7: icmp_seq=0 ttl=64 time=1 ms\\n"
                          "1 packets transmitted, 1 packets received'\n"
                          "echo 'ping: late trouble' >&2\nexit 2\n").isEmpty());
    PingService service(platform::ProcessStreamingTool::factory(platform::HostPaths(root.path())));
    // Twenty rounds give the race between a process's end and its output many chances to lose
    // text.
    for (int round = 0; round < 20; ++round) {
        service.startTrace(QStringLiteral("198.51.100.10"));
        QVERIFY(service.isRunning());
        QTRY_VERIFY(!service.isRunning());
        // Both lines survive the immediate exit 1, including the second, which has no newline, and
        // having a line makes the trace complete.
        QCOMPARE(service.traceLines(), QStringList({"1  192.0.2.1  0.1 ms", "2  198.51.100.10  0.2 ms"}));
        QCOMPARE(service.status(), QStringLiteral("Trace complete"));

        service.start(QStringLiteral("192.0.2.7"), PingService::Mode::four);
        QTRY_VERIFY(!service.isRunning());
        // The summary without a newline is read at the end. The error line and exit 2 do not spoil
        // Complete, because a reply came.
        QCOMPARE(service.sent(), 1);
        QCOMPARE(service.received(), 1);
        QCOMPARE(service.status(), QStringLiteral("Complete"));
    }
}

void PingServiceTest::interruptedTraceIsStopped()
{
    QTemporaryDir root;
    // exec makes sleep replace the shell, so the interrupt reaches the sleeping process directly
    // after the one hop line.
    QVERIFY(!realToolRoot(root, QStringLiteral("/usr/sbin/traceroute"), "echo ' 1  * * *'\nexec sleep 30\n").isEmpty());
    PingService service(platform::ProcessStreamingTool::factory(platform::HostPaths(root.path())));
    service.startTrace(QStringLiteral("203.0.113.50"));
    QTRY_COMPARE(service.traceLines().size(), 1);
    service.stop();
    QTRY_VERIFY(!service.isRunning());
    QCOMPARE(service.status(), QStringLiteral("Stopped"));
    // The hop seen before the stop is kept.
    QCOMPARE(service.traceLines(), QStringList({"1  * * *"}));
}

// Nothing here uses widgets, so a GUI-less application is enough to run the tests.
QTEST_GUILESS_MAIN(PingServiceTest)
#include "tst_ping_service.moc"
