/*
 * Runs platform::ProcessStreamingTool against small shell programs and checks the signals it
 * emits. Each test connects collect() so that output and error chunks pile up in a Collected, and
 * the finished handler records how much output had arrived by then, the exit code, the crash flag
 * and how many times it fired. QTRY_COMPARE spins the event loop until finished has fired once.
 * Most tools get an empty temporary root for HostPaths; the last test puts an executable under a
 * root of its own to show that the program path goes through it.
 */
#include "platform/StreamingTool.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The QProcess-based streaming tool against small real programs.
class StreamingToolTest : public QObject {
    Q_OBJECT

private slots:
    void everyChunkComesBeforeTheEnd();
    void launchFailureSaysWhy();
    void interruptSendsSigint();
    void interruptedToolThatHandlesItExitsNormally();
    void quittingTerminatesRunningTools();
    void programIsMappedThroughHostPaths();

private:
    // outAtEnd is a copy of out taken inside the finished handler, so any chunk delivered after
    // finished shows up in out but not in outAtEnd. ends counts finished emissions, so a second
    // emission fails the QTRY_COMPARE against 1.
    struct Collected {
        QByteArray out;
        QByteArray err;
        QByteArray outAtEnd;
        int exitCode = -1;
        bool crashed = false;
        int ends = 0;
    };
    // The lambdas capture c by reference, so c must stay alive for as long as the tool can still
    // emit.
    static void collect(platform::StreamingTool &tool, Collected &c)
    {
        QObject::connect(&tool, &platform::StreamingTool::outputChunk, [&c](const QByteArray &b) { c.out += b; });
        QObject::connect(&tool, &platform::StreamingTool::errorChunk, [&c](const QByteArray &b) { c.err += b; });
        QObject::connect(&tool, &platform::StreamingTool::finished, [&c](int code, bool crashed) {
            c.outAtEnd = c.out;
            c.exitCode = code;
            c.crashed = crashed;
            ++c.ends;
        });
    }
    QTemporaryDir m_emptyRoot;
};

void StreamingToolTest::everyChunkComesBeforeTheEnd()
{
    // Whether a last chunk arrives before finished depends on timing, so the same program runs
    // twenty times to make a late chunk more likely to show.
    for (int round = 0; round < 20; ++round) {
        platform::ProcessStreamingTool tool{platform::HostPaths(m_emptyRoot.path())};
        Collected c;
        collect(tool, c);
        // Two lines go to standard output without a trailing newline, three bytes go to standard
        // error and the exit code is 3; all of them must be in place by the time finished fires.
        QVERIFY(tool.start(QStringLiteral("/bin/sh"), {"-c", "printf 'one\\ntwo'; printf 'why' >&2; exit 3"}));
        QTRY_COMPARE(c.ends, 1);
        QCOMPARE(c.outAtEnd, QByteArray("one\ntwo"));
        QCOMPARE(c.err, QByteArray("why"));
        QCOMPARE(c.exitCode, 3);
        QVERIFY(!c.crashed);
        QVERIFY(!tool.isRunning());
    }
}

void StreamingToolTest::launchFailureSaysWhy()
{
    platform::ProcessStreamingTool tool{platform::HostPaths(m_emptyRoot.path())};
    // A missing program makes start() return false at once, with errorString() set and nothing
    // running.
    QVERIFY(!tool.start(QStringLiteral("/nonexistent/tool"), {}));
    QVERIFY(!tool.errorString().isEmpty());
    QVERIFY(!tool.isRunning());
}

void StreamingToolTest::interruptSendsSigint()
{
    platform::ProcessStreamingTool tool{platform::HostPaths(m_emptyRoot.path())};
    Collected c;
    collect(tool, c);
    QVERIFY(tool.start(QStringLiteral("/bin/sleep"), {"30"}));
    // sleep has no handler for the interrupt, so it ends by signal and finished reports crashed.
    tool.interrupt();
    QTRY_COMPARE(c.ends, 1);
    QVERIFY(c.crashed);
}

void StreamingToolTest::interruptedToolThatHandlesItExitsNormally()
{
    platform::ProcessStreamingTool tool{platform::HostPaths(m_emptyRoot.path())};
    Collected c;
    collect(tool, c);
    QVERIFY(tool.start(QStringLiteral("/bin/sh"),
                       {"-c", "trap 'echo summary; exit 0' INT; echo ready; while :; do sleep 0.05; done"}));
    // Waiting for "ready" ensures the trap is installed before the interrupt; otherwise the shell
    // could die of the signal instead of printing its summary.
    QTRY_COMPARE(c.out, QByteArray("ready\n"));
    tool.interrupt();
    QTRY_COMPARE(c.ends, 1);
    QVERIFY(!c.crashed);
    QCOMPARE(c.exitCode, 0);
    QCOMPARE(c.outAtEnd, QByteArray("ready\nsummary\n"));
}

void StreamingToolTest::quittingTerminatesRunningTools()
{
    platform::ProcessStreamingTool tool{platform::HostPaths(m_emptyRoot.path())};
    Collected c;
    collect(tool, c);
    QVERIFY(tool.start(QStringLiteral("/bin/sh"), {"-c", "trap 'echo term; exit 5' TERM; while :; do sleep 0.05; done"}));
    // The pause gives the shell time to install its TERM trap before the quit.
    QTest::qWait(100);
    // Emits the application's aboutToQuit signal by name, as if the program were quitting; the
    // tool's reaction reaches the trap, which prints "term" and exits with 5.
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit");
    QTRY_COMPARE(c.ends, 1);
    QCOMPARE(c.exitCode, 5);
    QCOMPARE(c.outAtEnd, QByteArray("term\n"));
}

void StreamingToolTest::programIsMappedThroughHostPaths()
{
    QTemporaryDir root;
    // Builds root/sbin/ping as an owner-executable shell script that echoes its arguments.
    QDir().mkpath(root.path() + QStringLiteral("/sbin"));
    QFile standIn(root.path() + QStringLiteral("/sbin/ping"));
    QVERIFY(standIn.open(QIODevice::WriteOnly));
    standIn.write("#!/bin/sh\necho \"stand-in $*\"\n");
    standIn.close();
    standIn.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    platform::ProcessStreamingTool tool{platform::HostPaths(root.path())};
    Collected c;
    collect(tool, c);
    // The echoed line shows that the script under root ran in place of /sbin/ping and received the
    // arguments unchanged.
    QVERIFY(tool.start(QStringLiteral("/sbin/ping"), {"-n", "192.0.2.7"}));
    QTRY_COMPARE(c.ends, 1);
    QCOMPARE(c.outAtEnd, QByteArray("stand-in -n 192.0.2.7\n"));
}

QTEST_GUILESS_MAIN(StreamingToolTest)
#include "tst_streaming_tool.moc"
