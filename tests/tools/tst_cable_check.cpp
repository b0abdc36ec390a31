// The Ethernet link check: its parsing of the interface tool, its counters
// against the baselines, its advice, and how it copes with a bad tool.

#include "FakeNetworkState.h"
#include "tools/CableCheckService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every scripted run and every recorded call is keyed by this exact program path, so the service
// must ask for it by this full path to match.
const QString ifconfig = QStringLiteral("/sbin/ifconfig");
// The Rig's service reads its clock from here, which keeps checkedAt fixed so a whole
// CableCheckResult can be compared with QCOMPARE.
const QDateTime fixedNow = QDateTime(QDate(2026, 5, 4), QTime(9, 30, 15));
// The advice strings are compared whole against warnings(), so any wording change in the service
// has to be made here too.
const QString noLinkAdvice
    = QStringLiteral("No Ethernet link detected. Check both ends, the adapter, switch port and cable.");
const QString halfDuplexAdvice = QStringLiteral(
    "Half-duplex was negotiated. Check switch settings and replace the cable if full-duplex is expected.");
const QString errorsAdvice = QStringLiteral(
    "The adapter has recorded traffic errors or collisions. Recheck after replacing the cable to compare.");

// Builds the slow-link warning around the speed text shown in the result, e.g. "100 Mbps" gives
// "The link negotiated at 100 Mbps. If both devices…".
QString slowLinkAdvice(const QString &speed)
{
    return QStringLiteral("The link negotiated at ") + speed
        + QStringLiteral(". If both devices support gigabit, a damaged pair or lower-grade cable is possible.");
}

// A run that started and exited with the given code and standard error, with empty standard
// output. Rows that need a timeout, a crash or a failed start set those fields on the copy
// afterwards.
platform::ToolResult failedRun(int exitCode, const QByteArray &standardError)
{
    platform::ToolResult result;
    result.started = true;
    result.exitCode = exitCode;
    result.standardError = standardError;
    return result;
}

// A service over a scripted machine whose clock stands still.
struct Rig {
    fakes::FakeNetworkState machine;
    // The service shares the fake machine's tool runner, field links and counters, so scripting
    // the machine changes what the next check() sees. The service is declared after machine so it
    // is built from members that already exist.
    CableCheckService service{machine.tools, machine.links, machine.counters, [] { return fixedNow; }};

    // insert replaces any earlier values for the name, so successive calls model an adapter's
    // counters growing between checks.
    void counters(const QString &name, quint64 rx, quint64 tx, quint64 collisions)
    {
        machine.counters->values.insert(name, {rx, tx, collisions});
    }
};

// Builds a result directly, without running a check, so warnings() can be tested on any mix of
// link state, speed, duplex and counters. The interface is fixed to en5, and the media text and
// checkedAt keep their defaults.
CableCheckResult resultWith(bool active, const QString &speed, const QString &duplex, quint64 rx = 0, quint64 tx = 0,
                            quint64 collisions = 0)
{
    CableCheckResult r;
    r.interfaceName = QStringLiteral("en5");
    r.linkActive = active;
    r.speed = speed;
    r.duplex = duplex;
    r.receiveErrors = rx;
    r.transmitErrors = tx;
    r.collisions = collisions;
    return r;
}

} // namespace

// Each slot ending in _data supplies the rows that Qt Test feeds, one at a time, to the slot of
// the same name without the suffix.
class CableCheckTest : public QObject {
    Q_OBJECT
private slots:
    void namesThatAreNoEthernetLinkRunNothing_data();
    void namesThatAreNoEthernetLinkRunNothing();
    void absentAdapterKeepsBaselines_data();
    void absentAdapterKeepsBaselines();
    void healthyGigabitLink();
    void countersCountFromTheBaseline();
    void counterBelowItsBaselineShowsZero();
    void unreadableCountersReadAsZero();
    void missingLines();
    void statusIsComparedWhole_data();
    void statusIsComparedWhole();
    void resultIsPublishedBeforeTheMessage();
    void speedAndDuplex_data();
    void speedAndDuplex();
    void warnings_data();
    void warnings();
    void lineValue_data();
    void lineValue();
    void runIfconfigOutcomes_data();
    void runIfconfigOutcomes();
    void hasActiveLink_data();
    void hasActiveLink();
    void hungOrChattyToolCountsAsGone();
    void toolGetsAShortTimeout();
    void largeOutputIsReadWhole();
};

void CableCheckTest::namesThatAreNoEthernetLinkRunNothing_data()
{
    QTest::addColumn<QString>("name");
    // Rows cover the bare prefix, wrong case, trailing whitespace, other link kinds, a name that
    // would read as an option to the tool, and the empty name.
    QTest::newRow("en alone") << "en";
    QTest::newRow("upper case") << "EN0";
    QTest::newRow("trailing space") << "en0 ";
    QTest::newRow("bridge") << "bridge0";
    QTest::newRow("tunnel") << "utun3";
    QTest::newRow("option-like") << "-a";
    QTest::newRow("empty") << "";
}

void CableCheckTest::namesThatAreNoEthernetLinkRunNothing()
{
    QFETCH(QString, name);
    Rig rig;
    // A first, successful check on en5 gives the service a result and a baseline. The rejected
    // name must then clear the result but leave the baseline alone.
    rig.machine.setLink("en5", "autoselect (1000baseT <full-duplex>)", "active");
    rig.service.check("en5");
    const auto baselines = rig.service.baselines();
    // The recorded calls are dropped, so the emptiness checks below see only what the rejected
    // name caused.
    rig.machine.tools->clearCalls();

    rig.service.check(name);
    QVERIFY(!rig.service.result());
    QCOMPARE(rig.service.errorMessage(), std::optional<QString>("Select an active Ethernet connection."));
    // The name is refused before any tool is run.
    QVERIFY(rig.machine.tools->calls().isEmpty());
    QCOMPARE(rig.service.baselines(), baselines);
    // hasActiveLink applies the same name rule and also runs nothing.
    QVERIFY(!CableCheckService::hasActiveLink(name, *rig.machine.tools, *rig.machine.links));
    QVERIFY(rig.machine.tools->calls().isEmpty());
}

void CableCheckTest::absentAdapterKeepsBaselines_data()
{
    QTest::addColumn<bool>("started");
    QTest::addColumn<int>("exitCode");
    // A nonzero exit and a tool that could not start are both read as the adapter being gone.
    QTest::newRow("tool exits 1") << true << 1;
    QTest::newRow("tool cannot start") << false << -1;
}

void CableCheckTest::absentAdapterKeepsBaselines()
{
    QFETCH(bool, started);
    QFETCH(int, exitCode);
    Rig rig;
    rig.machine.setLink("en5", "autoselect (1000baseT <full-duplex>)", "active");
    rig.counters("en5", 4, 0, 0);
    rig.service.check("en5");
    platform::ToolResult run = failedRun(exitCode, "ifconfig: interface en99 does not exist\n");
    run.started = started;
    rig.machine.tools->script(ifconfig, {"en99"}, run);

    // The failed check adds no baseline for en99 and keeps en5's, so the map still holds exactly
    // one entry with its values from the earlier check.
    rig.service.check("en99");
    QVERIFY(!rig.service.result());
    QCOMPARE(rig.service.errorMessage(),
             std::optional<QString>("The Ethernet adapter en99 is no longer connected to this Mac."));
    QCOMPARE(rig.service.baselines().size(), 1);
    QCOMPARE(rig.service.baselines().value("en5"), (platform::LinkErrorCounters{4, 0, 0}));
    // The interface name is the tool's only argument.
    QCOMPARE(rig.machine.tools->calls().last().arguments, QStringList{"en99"});
}

void CableCheckTest::healthyGigabitLink()
{
    Rig rig;
    rig.machine.setLink("en5", "autoselect (1000baseT <full-duplex>)", "active");
    // These counters are the first reading for en5, so they become its baseline and the result
    // shows zeros. That is why expected leaves all three error fields at their defaults.
    rig.counters("en5", 12, 3, 1);
    rig.service.check("en5");

    CableCheckResult expected;
    expected.interfaceName = "en5";
    expected.linkActive = true;
    expected.mediaDescription = "autoselect (1000baseT <full-duplex>)";
    expected.speed = "1 Gbps";
    expected.duplex = "Full duplex";
    expected.checkedAt = fixedNow;
    QCOMPARE(rig.service.result(), std::optional<CableCheckResult>(expected));
    QVERIFY(!rig.service.errorMessage());
    // An active gigabit full-duplex link with no new errors produces no advice.
    QVERIFY(rig.service.result()->warnings().isEmpty());
    QCOMPARE(rig.machine.tools->calls().last().program, ifconfig);
    QCOMPARE(rig.machine.tools->calls().last().arguments, QStringList{"en5"});
}

void CableCheckTest::countersCountFromTheBaseline()
{
    Rig rig;
    rig.machine.setLink("en5", "autoselect (1000baseT <full-duplex>)", "active");
    // Collects the three counters the result shows, so they can be compared as one value against
    // the baselines.
    const auto shown = [&rig] {
        const CableCheckResult &r = *rig.service.result();
        return platform::LinkErrorCounters{r.receiveErrors, r.transmitErrors, r.collisions};
    };

    rig.counters("en5", 5, 2, 0);
    rig.service.check("en5");
    // First check: 5,2,0 becomes the baseline and the shown values are 0,0,0.
    QCOMPARE(shown(), (platform::LinkErrorCounters{0, 0, 0}));
    QCOMPARE(rig.service.baselines().value("en5"), (platform::LinkErrorCounters{5, 2, 0}));

    rig.counters("en5", 7, 2, 1);
    rig.service.check("en5");
    // Second check: 7-5, 2-2 and 1-0 give 2,0,1. Any nonzero counter triggers the errors advice.
    QCOMPARE(shown(), (platform::LinkErrorCounters{2, 0, 1}));
    QCOMPARE(rig.service.result()->warnings(), QStringList{errorsAdvice});

    // Reset takes the counters last read, 7,2,1, as the new baseline and updates the shown result
    // to zero straight away.
    rig.service.resetErrorCount("en5");
    QCOMPARE(shown(), (platform::LinkErrorCounters{0, 0, 0}));
    QCOMPARE(rig.service.baselines().value("en5"), (platform::LinkErrorCounters{7, 2, 1}));

    // A workspace may also drop the entry itself; the next check takes a fresh one.
    rig.counters("en5", 9, 2, 1);
    // baselines() gives mutable access, so the entry can be removed from outside the service.
    rig.service.baselines().remove("en5");
    rig.service.check("en5");
    QCOMPARE(shown(), (platform::LinkErrorCounters{0, 0, 0}));
    QCOMPARE(rig.service.baselines().value("en5"), (platform::LinkErrorCounters{9, 2, 1}));
}

void CableCheckTest::counterBelowItsBaselineShowsZero()
{
    Rig rig;
    rig.machine.setLink("en5", "autoselect (1000baseT <full-duplex>)", "active");
    rig.service.baselines().insert("en5", {100, 4, 2});
    // Against the baseline 100,4,2, receive 3 is below its baseline and shows 0 instead of
    // wrapping around. Transmit shows 6-4=2 and collisions 5-2=3. A lower reading does not lower
    // the baseline.
    rig.counters("en5", 3, 6, 5);
    rig.service.check("en5");
    QCOMPARE(rig.service.result()->receiveErrors, 0u);
    QCOMPARE(rig.service.result()->transmitErrors, 2u);
    QCOMPARE(rig.service.result()->collisions, 3u);
    QCOMPARE(rig.service.baselines().value("en5"), (platform::LinkErrorCounters{100, 4, 2}));
}

void CableCheckTest::unreadableCountersReadAsZero()
{
    Rig rig;
    rig.machine.setLink("en5", "autoselect (1000baseT <full-duplex>)", "active");
    // With no counters entry for en5, the reading falls back to all zeros, and that zero reading
    // is stored as the baseline.
    rig.service.check("en5"); // no link-level entry
    QCOMPARE(rig.service.result()->receiveErrors, 0u);
    QCOMPARE(rig.service.baselines().value("en5"), (platform::LinkErrorCounters{0, 0, 0}));
    // readCounters returns the default, all-zero LinkErrorCounters when the name has no entry.
    QCOMPARE(CableCheckService::readCounters("en5", *rig.machine.counters), (platform::LinkErrorCounters{}));

    // Once they read, they count from the zero baseline.
    rig.counters("en5", 2, 1, 0);
    // Measured from the zero baseline, the first real readings of 2,1,0 show in full.
    rig.service.check("en5");
    QCOMPARE(rig.service.result()->receiveErrors, 2u);
    QCOMPARE(rig.service.result()->transmitErrors, 1u);
}

void CableCheckTest::missingLines()
{
    Rig rig;
    // The output has neither a media line nor a status line. Media becomes "Unavailable", speed
    // and duplex "Unknown", the link counts as down, and only the no-link advice is given.
    rig.machine.tools->scriptOutput(ifconfig, {"en5"}, "en5: flags=8863<UP> mtu 1500\n\tether 02:00:00:00:00:05\n");
    rig.service.check("en5");
    const CableCheckResult &r = *rig.service.result();
    QCOMPARE(r.mediaDescription, QStringLiteral("Unavailable"));
    QCOMPARE(r.speed, QStringLiteral("Unknown"));
    QCOMPARE(r.duplex, QStringLiteral("Unknown"));
    QVERIFY(!r.linkActive);
    QCOMPARE(r.warnings(), QStringList{noLinkAdvice});

    // Two media lines: the first counts. An empty one is empty, not "Unavailable".
    rig.machine.tools->scriptOutput(ifconfig, {"en5"},
                                    "en5: flags=8863<UP> mtu 1500\n\tmedia:\n\tmedia: autoselect (1000baseT)\n"
                                    "\tstatus: active\n");
    // The first media line wins even when it is empty, and an empty media text yields no speed.
    rig.service.check("en5");
    QCOMPARE(rig.service.result()->mediaDescription, QString(""));
    QCOMPARE(rig.service.result()->speed, QStringLiteral("Unknown"));

    // Output that is not UTF-8 reads as empty.
    rig.machine.tools->scriptOutput(ifconfig, {"en5"}, "\tmedia: 1000baseT \xff\n\tstatus: active\n");
    rig.service.check("en5");
    QCOMPARE(rig.service.result()->mediaDescription, QStringLiteral("Unavailable"));
    QVERIFY(!rig.service.result()->linkActive);
}

void CableCheckTest::statusIsComparedWhole_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("active");
    // The status value is trimmed and then compared, ignoring case, with "active" as a whole word:
    // extra text such as "(forced)" makes it inactive.
    QTest::newRow("Active with spaces") << "  Active  " << true;
    QTest::newRow("active") << "active" << true;
    QTest::newRow("inactive") << "inactive" << false;
    QTest::newRow("active, more") << "active (forced)" << false;
    QTest::newRow("empty") << "" << false;
}

void CableCheckTest::statusIsComparedWhole()
{
    QFETCH(QString, status);
    QFETCH(bool, active);
    Rig rig;
    rig.machine.setLink("en5", "autoselect (1000baseT <full-duplex>)", status);
    rig.service.check("en5");
    QCOMPARE(rig.service.result()->linkActive, active);
    QCOMPARE(CableCheckService::hasActiveLink("en5", *rig.machine.tools, *rig.machine.links), active);
}

void CableCheckTest::resultIsPublishedBeforeTheMessage()
{
    Rig rig;
    rig.machine.setLink("en5", "autoselect (1000baseT <full-duplex>)", "active");
    // The unscripted name fails, so the error message is set before the signals are connected.
    rig.service.check("en99"); // unscripted: an error
    QVERIFY(rig.service.errorMessage());

    QStringList seen;
    // The service is passed as the context object, so the connections end when the rig is
    // destroyed.
    connect(&rig.service, &CableCheckService::resultChanged, &rig.service, [&] {
        seen << QStringLiteral("result %1 message %2")
                    .arg(bool(rig.service.result()))
                    .arg(bool(rig.service.errorMessage()));
    });
    connect(&rig.service, &CableCheckService::errorMessageChanged, &rig.service, [&] {
        seen << QStringLiteral("message %1").arg(bool(rig.service.errorMessage()));
    });
    rig.service.check("en5");
    // On success the result is published while the old message is still set, and only then is the
    // message cleared.
    QCOMPARE(seen, (QStringList{"result 1 message 1", "message 0"}));

    seen.clear();
    // clear() emits both signals even though the message was already empty after the successful
    // check.
    rig.service.clear();
    QVERIFY(!rig.service.result() && !rig.service.errorMessage());
    QCOMPARE(seen, (QStringList{"result 0 message 0", "message 0"}));
}

void CableCheckTest::speedAndDuplex_data()
{
    QTest::addColumn<QString>("media");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("duplex");
    QTest::newRow("gigabit") << "autoselect (1000baseT <full-duplex>)" << "1 Gbps" << "Full duplex";
    QTest::newRow("100baseTX") << "100baseTX <half-duplex>" << "100 Mbps" << "Half duplex";
    QTest::newRow("10baseT/UTP") << "10baseT/UTP" << "10 Mbps" << "Unknown";
    QTest::newRow("10GbaseT") << "10GbaseT <full-duplex>" << "10 Gbps" << "Full duplex";
    QTest::newRow("10Gbase-T") << "autoselect (10Gbase-T <full-duplex>)" << "10 Gbps" << "Full duplex";
    QTest::newRow("2500Base-T") << "2500Base-T" << "2.5 Gbps" << "Unknown";
    QTest::newRow("5000Base-T") << "autoselect (5000Base-T <full-duplex>)" << "5 Gbps" << "Full duplex";
    QTest::newRow("5GBase-T") << "5GBase-T" << "5 Gbps" << "Unknown";
    // A number is read whole: 25 GbE is not 5 Gbps, and 2.5G is not 5G.
    QTest::newRow("25GBase-CR") << "autoselect (25GBase-CR <full-duplex>)" << "Unknown" << "Full duplex";
    QTest::newRow("25gbase-sr") << "25gbase-sr" << "Unknown" << "Unknown";
    QTest::newRow("2.5GBase-T") << "2.5GBase-T <full-duplex>" << "2.5 Gbps" << "Full duplex";
    QTest::newRow("100GBase-CR4") << "100GBase-CR4 <full-duplex>" << "Unknown" << "Full duplex";
    QTest::newRow("none") << "autoselect (none)" << "Unknown" << "Unknown";
    QTest::newRow("both duplexes") << "1000baseT <half-duplex> <full-duplex>" << "1 Gbps" << "Full duplex";
    QTest::newRow("upper case") << "1000BASET <FULL-DUPLEX>" << "1 Gbps" << "Full duplex";
}

void CableCheckTest::speedAndDuplex()
{
    QFETCH(QString, media);
    QFETCH(QString, speed);
    QFETCH(QString, duplex);
    // Both helpers are static and work on the media text alone, without a tool run.
    QCOMPARE(CableCheckService::speedDescription(media), speed);
    QCOMPARE(CableCheckService::duplexDescription(media), duplex);
}

void CableCheckTest::warnings_data()
{
    QTest::addColumn<CableCheckResult>("result");
    QTest::addColumn<QStringList>("expected");
    // Warnings come in a fixed order: no link or slow speed, then half duplex, then errors. Only
    // 10 and 100 Mbps count as slow, and only on an active link, as the "no link, half duplex" row
    // shows with its 100 Mbps.
    QTest::newRow("no link, clean") << resultWith(false, "Unknown", "Unknown") << QStringList{noLinkAdvice};
    QTest::newRow("slow, half, errors") << resultWith(true, "100 Mbps", "Half duplex", 1, 0, 0)
                                        << QStringList{slowLinkAdvice("100 Mbps"), halfDuplexAdvice, errorsAdvice};
    QTest::newRow("10 Mbps") << resultWith(true, "10 Mbps", "Full duplex") << QStringList{slowLinkAdvice("10 Mbps")};
    QTest::newRow("1 Gbps") << resultWith(true, "1 Gbps", "Full duplex") << QStringList{};
    QTest::newRow("10 Gbps") << resultWith(true, "10 Gbps", "Full duplex") << QStringList{};
    QTest::newRow("Unknown speed") << resultWith(true, "Unknown", "Full duplex") << QStringList{};
    QTest::newRow("no link, half duplex") << resultWith(false, "100 Mbps", "Half duplex")
                                          << QStringList{noLinkAdvice, halfDuplexAdvice};
    QTest::newRow("collisions alone") << resultWith(true, "1 Gbps", "Full duplex", 0, 0, 3)
                                      << QStringList{errorsAdvice};
}

void CableCheckTest::warnings()
{
    QFETCH(CableCheckResult, result);
    QFETCH(QStringList, expected);
    QCOMPARE(result.warnings(), expected);
}

void CableCheckTest::lineValue_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value"); // "<absent>" for none
    // The prefix must start a line, after any leading whitespace, and must match case exactly. The
    // value is trimmed. CR-LF and U+2028 both end a line, and the first matching line wins.
    QTest::newRow("tabbed") << "status:" << "en5: flags\n\tstatus: active\n" << "active";
    QTest::newRow("first of two") << "media:" << "\tmedia: a\n\tmedia: b" << "a";
    QTest::newRow("empty value") << "media:" << "\tmedia:   \n" << "";
    QTest::newRow("carriage returns") << "status:" << "x\r\n  status:  active \r\n" << "active";
    QTest::newRow("line separator") << "status:" << QString("x") + QChar(0x2028) + "status: up" << "up";
    QTest::newRow("case counts") << "status:" << "\tStatus: active" << "<absent>";
    QTest::newRow("not at line start") << "status:" << "\tlink status: active" << "<absent>";
    QTest::newRow("none") << "media:" << "" << "<absent>";
}

void CableCheckTest::lineValue()
{
    QFETCH(QString, prefix);
    QFETCH(QString, text);
    QFETCH(QString, value);
    // A missing line comes back as an empty optional, which value_or turns into the "<absent>"
    // marker.
    QCOMPARE(CableCheckService::lineValue(prefix, text).value_or("<absent>"), value);
}

void CableCheckTest::runIfconfigOutcomes_data()
{
    QTest::addColumn<platform::ToolResult>("run");
    QTest::addColumn<QString>("output"); // "<error>" when it fails
    QTest::addColumn<QString>("error");
    platform::ToolResult ok;
    ok.started = true;
    ok.exitCode = 0;
    ok.standardOutput = "\tstatus: active\n";
    // Output is set only when the tool exits 0 normally. On success the error description is
    // empty.
    QTest::newRow("exit 0") << ok << "\tstatus: active\n" << "";
    platform::ToolResult notUtf8 = ok;
    notUtf8.standardOutput = "\xc3\x28";
    // Non-UTF-8 standard output on a successful run gives empty output, not an error.
    QTest::newRow("exit 0, not UTF-8") << notUtf8 << "" << "";
    // A failing tool's standard error is trimmed and used as the message. A blank or non-UTF-8
    // standard error falls back to the generic text.
    QTest::newRow("exit 1 with message") << failedRun(1, "\n ifconfig: interface en99 does not exist \n") << "<error>"
                                         << "ifconfig: interface en99 does not exist";
    QTest::newRow("exit 1, silent") << failedRun(1, "  \n") << "<error>" << "Could not inspect the Ethernet adapter.";
    QTest::newRow("exit 1, not UTF-8") << failedRun(1, "\xff\xfe") << "<error>"
                                       << "Could not inspect the Ethernet adapter.";
    platform::ToolResult timedOut = failedRun(-1, "");
    timedOut.timedOut = true;
    timedOut.standardOutput = "\tstatus: active\n";
    // A timed-out run is an error even though it left usable standard output.
    QTest::newRow("timed out") << timedOut << "<error>" << "Could not inspect the Ethernet adapter.";
    platform::ToolResult crashed = failedRun(0, "");
    crashed.crashed = true;
    // A crash is an error even with exit code 0.
    QTest::newRow("crashed") << crashed << "<error>" << "Could not inspect the Ethernet adapter.";
    platform::ToolResult notStarted;
    // A default ToolResult is reported as a failed start, and the message names the full program
    // path.
    QTest::newRow("not started") << notStarted << "<error>" << "Could not start /sbin/ifconfig.";
}

void CableCheckTest::runIfconfigOutcomes()
{
    QFETCH(platform::ToolResult, run);
    QFETCH(QString, output);
    QFETCH(QString, error);
    fakes::FakeToolRunner tools;
    tools.script(ifconfig, {"en5"}, run);
    const CableCheckService::ToolOutput result = CableCheckService::runIfconfig("en5", tools);
    QCOMPARE(result.output.value_or("<error>"), output);
    QCOMPARE(result.error.description(), error);
}

void CableCheckTest::hasActiveLink_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("active");
    QTest::newRow("active") << QByteArray("\tmedia: autoselect\n\tstatus: active\n") << 0 << true;
    QTest::newRow("inactive") << QByteArray("\tstatus: inactive\n") << 0 << false;
    QTest::newRow("no status line") << QByteArray("\tmedia: autoselect\n") << 0 << false;
    QTest::newRow("tool fails") << QByteArray("\tstatus: active\n") << 1 << false;
}

void CableCheckTest::hasActiveLink()
{
    QFETCH(QByteArray, output);
    QFETCH(int, exitCode);
    QFETCH(bool, active);
    fakes::FakeToolRunner tools;
    fakes::FakeFieldLinks links;
    // hasActiveLink needs a zero exit and a status line reading active. The "tool fails" row shows
    // that active output with exit code 1 still counts as no link.
    tools.scriptOutput(ifconfig, {"en5"}, output, exitCode);
    QCOMPARE(CableCheckService::hasActiveLink("en5", tools, links), active);
}

namespace {

// A host-path root whose /sbin/ifconfig is the given shell script.
bool writeTool(const QTemporaryDir &root, const QByteArray &script)
{
    // The runner is built on this root, so the script must sit at sbin/ifconfig beneath it.
    // Owner-only read, write and execute permissions are enough to run it.
    QDir(root.path()).mkpath("sbin");
    QFile file(root.path() + "/sbin/ifconfig");
    if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\n" + script + "\n") < 0)
        return false;
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

void CableCheckTest::hungOrChattyToolCountsAsGone()
{
    // Run for real: a tool that never ends, and one that fills both pipes
    // and then hangs, are killed at the timeout and the adapter counts as gone.
    const QList<QByteArray> scripts = {
        "exec sleep 60",
        "head -c 1000000 /dev/zero; head -c 1000000 /dev/zero >&2; exec sleep 60",
    };
    for (const QByteArray &script : scripts) {
        // Each script gets a fresh root, so the two tools never share a file.
        QTemporaryDir root;
        QVERIFY(writeTool(root, script));
        // A real process runner, so the timeout and the pipe handling are exercised against an
        // actual child process.
        auto tools = std::make_shared<platform::ProcessToolRunner>(platform::HostPaths(root.path()));
        auto links = std::make_shared<fakes::FakeFieldLinks>();
        CableCheckService service(tools, links, std::make_shared<fakes::FakeLinkCounters>());
        service.check("en5");
        // The script text is printed with a failure, so it shows which of the two tools was not
        // treated as gone.
        QVERIFY2(!service.result(), script.constData());
        QCOMPARE(service.errorMessage(),
                 std::optional<QString>("The Ethernet adapter en5 is no longer connected to this Mac."));
    }
}

void CableCheckTest::toolGetsAShortTimeout()
{
    // The check runs on the GUI thread every 2 s: the tool may hold it for
    // about 3 s at the most, for the check and the active-link test alike.
    struct RecordingRunner final : platform::ToolRunner {
        QList<int> timeouts;
        platform::ToolResult run(const QString &, const QStringList &, int timeoutMs) override
        {
            timeouts.append(timeoutMs);
            // The runner returns a default result, which the service treats as a failed start.
            // Only the recorded timeouts matter here.
            return {};
        }
    };
    auto runner = std::make_shared<RecordingRunner>();
    CableCheckService service(runner, std::make_shared<fakes::FakeFieldLinks>(),
                              std::make_shared<fakes::FakeLinkCounters>());
    service.check("en5");
    CableCheckService::hasActiveLink("en5", *runner, fakes::FakeFieldLinks());
    // One entry per tool run: the check and hasActiveLink each pass 3000 ms.
    QCOMPARE(runner->timeouts, (QList<int>{3000, 3000}));
}

void CableCheckTest::largeOutputIsReadWhole()
{
    // Far more than a pipe holds on either stream, then the lines that count.
    QTemporaryDir root;
    // 300000 bytes go to standard error before anything reaches standard output. The tool can only
    // reach the lines that count if the runner drains both streams while the tool runs. The
    // leading newline in printf ends the run of x's, so the media line starts a line of its own.
    QVERIFY(writeTool(root, "head -c 300000 /dev/zero | tr '\\0' e >&2\n"
                            "echo \"$1: flags=8863<UP> mtu 1500\"\n"
                            "head -c 300000 /dev/zero | tr '\\0' x\n"
                            "printf '\\n\\tmedia: autoselect (100baseTX <half-duplex>)\\n\\tstatus: active\\n'"));
    auto tools = std::make_shared<platform::ProcessToolRunner>(platform::HostPaths(root.path()));
    CableCheckService service(tools, std::make_shared<fakes::FakeFieldLinks>(),
                              std::make_shared<fakes::FakeLinkCounters>());
    service.check("en5");
    QVERIFY(service.result());
    // Speed, duplex and status come from the last lines, after both floods have been read.
    QCOMPARE(service.result()->speed, QStringLiteral("100 Mbps"));
    QCOMPARE(service.result()->duplex, QStringLiteral("Half duplex"));
    QVERIFY(service.result()->linkActive);
}

// Runs the tests without a GUI application. The moc include that follows is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(CableCheckTest)
#include "tst_cable_check.moc"
