/*
 * Unit tests for the platform layer, each slot checking one area against literal expectations. The
 * areas are IPv4 text readings and mask arithmetic, host path mapping, reference-date seconds, the
 * program runners, Linux link classification from a fake sysfs tree, /proc/net/route parsing,
 * integer and time formatting, trusted-program checks and replacing several files in one step.
 * Data-driven slots pair a *_data function, which adds columns and rows, with a body that QFETCHes
 * them, so each row runs as its own case. The trusted-program cases need root and skip otherwise,
 * and the runner cases start real programs from /bin and /usr/bin.
 */
#include "platform/AtomicFiles.h"
#include "platform/FieldLinks.h"
#include "platform/HostPaths.h"
#include "platform/Ipv4.h"
#include "platform/ReferenceDate.h"
#include "platform/ProgramRunner.h"
#include "platform/RouteTable.h"
#include "platform/Text.h"
#include "platform/ToolRunner.h"
#include "platform/TrustedProgram.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

class PlatformTest : public QObject {
    Q_OBJECT
private slots:
    void ipv4Readings_data();
    void ipv4Readings();
    void ipv4Masks();
    void systemFilesAndReferenceDates();
    void toolRunnerDropsTerminalSizeAndMayWait();
    void fieldLinks_data();
    void fieldLinks();
    void routeTable();
    void plainInteger_data();
    void plainInteger();
    void hoursAndMinutes_data();
    void hoursAndMinutes();
    void runnerOutputLimit();
    void runnerNewSession();
    void trustedProgram_data();
    void trustedProgram();
    void trustedProgramRunsTheFileItChecked();
    void isUnusableOnLink();
    void replaceFilesTogether();
};

namespace {

// A root-owned layout inside a temporary folder: <dir>/libexec/corvane/bin/prog
// (a copy of echo), folders 0755, the program 0755.
struct TrustedLayout {
    // Removed with everything in it when the layout goes out of scope; the layout's folders and
    // program all live under its path.
    QTemporaryDir dir;
    QString folder() const { return dir.path() + QStringLiteral("/libexec/corvane/bin"); }
    QString program() const { return folder() + QStringLiteral("/prog"); }
    // Returns false at the first step that fails, so a caller's QVERIFY stops before checking a
    // half-built layout; the folder permission calls' results are not checked. Files end up owned
    // by whoever runs the test, which is root only because the callers skip otherwise.
    bool build()
    {
        if (!dir.isValid() || !QDir().mkpath(folder()))
            return false;
        // QFile permission flags in hex: 0x7755 sets read, write and execute for owner and user
        // and read and execute for group and others, which is mode 0755.
        for (const QString &path : {dir.path() + "/libexec", dir.path() + "/libexec/corvane", folder()})
            QFile::setPermissions(path, QFile::Permissions(0x7755));
        // A copy of echo lets a run that passes the checks be confirmed by its output, e.g.
        // "hello\n" for the argument hello.
        return QFile::copy(QStringLiteral("/bin/echo"), program())
            && QFile::setPermissions(program(), QFile::Permissions(0x7755));
    }
};

} // namespace

// One row per text; each column is what one named reading gives (-1: none).
void PlatformTest::ipv4Readings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("strict");
    QTest::addColumn<qint64>("validation");
    QTest::addColumn<qint64>("lenient");
    QTest::addColumn<qint64>("folded");
    QTest::addColumn<bool>("canonical");

    // As the rows show, strict wants four decimal pieces, leading zeros allowed; the signed
    // reading also takes a sign; the lenient one also drops empty or non-numeric pieces but
    // refuses out-of-range ones; folded never fails.
    const qint64 none = -1;
    const qint64 a = 0xC0A8010A; // 192.168.1.10
    // Only texts written without leading zeros or signs are canonical.
    QTest::newRow("plain") << "192.168.1.10" << a << a << a << a << true;
    QTest::newRow("leading zeros") << "192.168.001.010" << a << a << a << a << false;
    QTest::newRow("long zero run") << "0192.168.1.10" << a << a << a << a << false;
    QTest::newRow("zero") << "0.0.0.0" << qint64(0) << qint64(0) << qint64(0) << qint64(0) << true;
    QTest::newRow("plus sign") << "+192.168.1.10" << none << a << a << a << false;
    QTest::newRow("minus zero") << "192.168.1.-0" << none << qint64(0xC0A80100) << qint64(0xC0A80100)
                                << qint64(0xC0A80100) << false;
    QTest::newRow("option-like") << "-1.2.3.4" << none << none << none << qint64(0x020304) << false;
    QTest::newRow("three pieces") << "10.0.0" << none << none << none << qint64(0x0A0000) << false;
    // With five good pieces only the last four fit in 32 bits, so the leading 1 is shifted out.
    QTest::newRow("five pieces") << "1.2.3.4.5" << none << none << none << qint64(0x02030405) << false;
    QTest::newRow("doubled dot") << "10..0.1.2" << none << none << qint64(0x0A000102) << qint64(0x0A000102)
                                 << false;
    QTest::newRow("letter piece") << "192.168.1.x.5" << none << none << qint64(0xC0A80105)
                                  << qint64(0xC0A80105) << false;
    // 300 is dropped, leaving 192.168.1 = 0xC0A801.
    QTest::newRow("over 255") << "192.168.1.300" << none << none << none << qint64(0xC0A801) << false;
    QTest::newRow("blank") << " 1.2.3.4" << none << none << none << qint64(0x020304) << false;
    QTest::newRow("trailing dot") << "1.2.3.4." << none << none << qint64(0x01020304) << qint64(0x01020304)
                                  << false;
    // Text with no readable piece folds to 0.
    QTest::newRow("empty") << "" << none << none << none << qint64(0) << false;
    QTest::newRow("name") << "printer" << none << none << none << qint64(0) << false;
    // Only ASCII digits count: the Arabic-Indic piece is refused by every reading and folded drops
    // it.
    QTest::newRow("arabic digits") << QString::fromUtf8("١.2.3.4") << none << none << none
                                   << qint64(0x020304) << false;
    QTest::newRow("huge piece") << "99999999999999999999.1.1.1" << none << none << none << qint64(0x010101)
                                << false;
}

void PlatformTest::ipv4Readings()
{
    QFETCH(QString, text);
    QFETCH(qint64, strict);
    QFETCH(qint64, validation);
    QFETCH(qint64, lenient);
    QFETCH(qint64, folded);
    QFETCH(bool, canonical);
    // Maps an empty optional to -1 so it can be compared with the rows' "none" column.
    auto value = [](std::optional<std::uint32_t> v) { return v ? qint64(*v) : qint64(-1); };
    QCOMPARE(value(ipv4::strictValue(text)), strict);
    // Device Rescue reads by the strict rule.
    QCOMPARE(value(ipv4::rescueValue(text)), strict);
    QCOMPARE(value(ipv4::signedValue(text)), validation);
    QCOMPARE(value(ipv4::lenientValue(text)), lenient);
    QCOMPARE(qint64(ipv4::foldedValue(text)), folded);
    QCOMPARE(ipv4::isCanonical(text), canonical);
    if (strict >= 0)
        QCOMPARE(ipv4::canonical(text).value_or(QString()), ipv4::text(std::uint32_t(strict)));
    else
        QVERIFY(!ipv4::canonical(text));
}

void PlatformTest::systemFilesAndReferenceDates()
{
    const platform::HostPaths paths(QStringLiteral("/opt/host"), QStringLiteral("/srv/state"));
    // A file under /var/db moves into the state folder given second, keeping its file name;
    // /etc/pf.conf is left where it is.
    QCOMPARE(paths.systemFile(QStringLiteral("/var/db/dhcpd_leases")), QStringLiteral("/srv/state/dhcpd_leases"));
    QCOMPARE(paths.systemFile(QStringLiteral("/etc/pf.conf")), QStringLiteral("/etc/pf.conf"));
    QCOMPARE(paths.rescueSessionsFolder(), QStringLiteral("/srv/state/device-rescue"));
    // A default-constructed HostPaths uses its own built-in state folder.
    QCOMPARE(platform::HostPaths().systemFile(QStringLiteral("/var/db/dhcpd_leases")),
             QStringLiteral("/var/lib/corvane-host/dhcpd_leases"));

    // 1721873091.5 Unix seconds minus the 743565891.5 expected here is 978307200, the offset of
    // the reference date's zero from the Unix epoch; the half second shows fractions survive both
    // ways.
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(1721873091500, Qt::UTC);
    QCOMPARE(platform::referenceDate::seconds(date), 743565891.5);
    QCOMPARE(platform::referenceDate::fromSeconds(743565891.5), std::optional<QDateTime>(date));
    // NaN and a value far outside QDateTime's range give no date rather than an invalid one.
    QCOMPARE(platform::referenceDate::fromSeconds(std::nan("")), std::nullopt);
    QCOMPARE(platform::referenceDate::fromSeconds(1e300), std::nullopt);
}

void PlatformTest::toolRunnerDropsTerminalSizeAndMayWait()
{
    // `ps -o command=` cuts its lines to COLUMNS: tools never inherit it.
    qputenv("COLUMNS", "20");
    qputenv("LINES", "5");
    // /usr/bin/env prints the child's environment, one NAME=value per line, so the output shows
    // what the child inherited.
    platform::ProcessToolRunner runner{platform::HostPaths(QString())};
    const platform::ToolResult env = runner.run(QStringLiteral("/usr/bin/env"), {});
    // The variables are removed before any QVERIFY, since a failing check returns from the slot
    // and would leave them set for later tests.
    qunsetenv("COLUMNS");
    qunsetenv("LINES");
    QVERIFY(env.succeeded());
    QVERIFY(!env.standardOutput.contains("COLUMNS=") && !env.standardOutput.contains("LINES="));
    // PATH still being there shows only the terminal size variables are dropped, not the whole
    // environment.
    QVERIFY(env.standardOutput.contains("PATH="));

    // noTimeout lets a program run as long as it takes; the free runProgram takes it in
    // RunOptions, the runner as a plain argument.
    platform::RunOptions untimed;
    untimed.timeoutMs = platform::RunOptions::noTimeout;
    QVERIFY(platform::runProgram(QStringLiteral("/bin/sleep"), {QStringLiteral("0.3")}, untimed).succeeded());
    QVERIFY(runner.run(QStringLiteral("/bin/sleep"), {QStringLiteral("0.3")}, platform::RunOptions::noTimeout).succeeded());
}

void PlatformTest::ipv4Masks()
{
    QCOMPARE(ipv4::text(0xC0000201), QStringLiteral("192.0.2.1"));
    // maskFromPrefix sets the top prefix bits: 22 gives 0xFFFFFC00, and 0 and 32 give the two
    // extremes.
    QCOMPARE(ipv4::maskFromPrefix(0), 0u);
    QCOMPARE(ipv4::maskFromPrefix(22), 0xFFFFFC00u);
    QCOMPARE(ipv4::maskFromPrefix(32), 0xFFFFFFFFu);
    QCOMPARE(ipv4::prefixFromMask(0xFFFFFC00u).value_or(-1), 22);
    QCOMPARE(ipv4::prefixFromMask(0).value_or(-1), 0);
    QCOMPARE(ipv4::prefixFromMask(0xFFFFFFFFu).value_or(-1), 32);
    // prefixFromMask accepts only a run of ones followed by zeros; 0xFF00FF00 has a gap and
    // 0x00FFFFFF starts with zeros, so both give nothing.
    QVERIFY(!ipv4::prefixFromMask(0xFF00FF00u));
    QVERIFY(!ipv4::prefixFromMask(0x00FFFFFFu));
    QCOMPARE(ipv4::networkAddress(0xC0A80125, 0xFFFFFF00), 0xC0A80100u);
    QCOMPARE(ipv4::broadcastAddress(0xC0A80125, 0xFFFFFF00), 0xC0A801FFu);
    // Each dotted piece comes back as its number, in order.
    QCOMPARE(ipv4::readableOctets(u"255.0.255.0"), (QList<std::uint32_t>{255, 0, 255, 0}));
}

// Links as Linux names them, in a fake /sys/class/net. Each row describes
// the link's sysfs entry: type, whether it has a device and a wireless entry.
void PlatformTest::fieldLinks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");      // 0: no link folder at all
    QTest::addColumn<bool>("device");
    QTest::addColumn<QString>("wireless"); // "", "wireless" or "phy80211"
    QTest::addColumn<int>("kind");

    // Kinds are compared as ints because the data column is an int.
    const int none = int(FieldLinks::Kind::none), wired = int(FieldLinks::Kind::ethernet),
              wifi = int(FieldLinks::Kind::wifi);
    // The "en" family keeps its answers whatever sysfs says.
    QTest::newRow("en0") << "en0" << 1 << false << "" << wired;
    // Two digits still count for the "en" family; a letter after the number, upper case, a
    // trailing blank or no number at all does not.
    QTest::newRow("en10") << "en10" << 1 << false << "" << wired;
    QTest::newRow("en1a") << "en1a" << 1 << false << "" << none;
    QTest::newRow("EN3") << "EN3" << 1 << false << "" << none;
    QTest::newRow("bridge0") << "bridge0" << 1 << false << "" << none;
    QTest::newRow("en1 space") << "en1 " << 0 << false << "" << none;
    QTest::newRow("en alone") << "en" << 1 << false << "" << none;
    // A wireless entry turns an "en" link into Wi-Fi even without a device entry.
    QTest::newRow("en5 wireless") << "en5" << 1 << false << "wireless" << wifi;
    // Linux names.
    QTest::newRow("eth0") << "eth0" << 1 << true << "" << wired;
    QTest::newRow("enp3s0") << "enp3s0" << 1 << true << "" << wired;
    QTest::newRow("enx usb") << "enx00e04c680001" << 1 << true << "" << wired;
    QTest::newRow("wlan0") << "wlan0" << 1 << true << "wireless" << wifi;
    QTest::newRow("wlp2s0") << "wlp2s0" << 1 << true << "phy80211" << wifi;
    QTest::newRow("docker0") << "docker0" << 1 << false << "" << none;
    QTest::newRow("br0") << "br0" << 1 << false << "" << none;
    QTest::newRow("veth") << "veth1a2b" << 1 << false << "" << none;
    // Type values other than 1 give none, even with a device entry as the ib0 row has.
    QTest::newRow("tun0") << "tun0" << 65534 << false << "" << none;
    QTest::newRow("ifb0") << "ifb0" << 1 << false << "" << none;
    QTest::newRow("wg0") << "wg0" << 65534 << false << "" << none;
    QTest::newRow("lo") << "lo" << 772 << false << "" << none;
    QTest::newRow("bond0") << "bond0" << 1 << false << "" << none;
    QTest::newRow("vlan") << "eth0.100" << 1 << false << "" << none;
    QTest::newRow("infiniband with device") << "ib0" << 32 << true << "" << none;
    // A name with no folder at all is none rather than an error.
    QTest::newRow("missing link") << "eth9" << 0 << false << "" << none;
    QTest::newRow("path-like") << "../eth0" << 0 << false << "" << none;
}

void PlatformTest::fieldLinks()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(bool, device);
    QFETCH(QString, wireless);
    QFETCH(int, kind);

    // Each row builds its own temporary tree, so no row sees another row's links.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // A real physical eth0 sits beside every row, so "../eth0" has something to find.
    QDir(root.path()).mkpath(QStringLiteral("net/eth0/device"));
    QFile eth0(root.path() + QStringLiteral("/net/eth0/type"));
    QVERIFY(eth0.open(QIODevice::WriteOnly));
    eth0.write("1\n");
    eth0.close();
    // Type 0 rows create no folder for the name, testing a link sysfs doesn't list.
    if (type != 0) {
        const QString folder = root.path() + QStringLiteral("/net/") + name;
        QVERIFY(QDir().mkpath(folder));
        QFile typeFile(folder + QStringLiteral("/type"));
        QVERIFY(typeFile.open(QIODevice::WriteOnly));
        // The type file holds the number and a line feed, as sysfs files do.
        typeFile.write(QByteArray::number(type) + '\n');
        if (device)
            QVERIFY(QDir().mkpath(folder + QStringLiteral("/device")));
        if (!wireless.isEmpty())
            QVERIFY(QDir().mkpath(folder + QLatin1Char('/') + wireless));
    }
    // The reader is given the net folder in place of /sys/class/net.
    const SysfsFieldLinks links(root.path() + QStringLiteral("/net"));
    QCOMPARE(int(links.kind(name)), kind);
    // isFieldLink and isWiFi must agree with kind() on every row.
    QCOMPARE(links.isFieldLink(name), kind != int(FieldLinks::Kind::none));
    QCOMPARE(links.isWiFi(name), kind == int(FieldLinks::Kind::wifi));
}

void PlatformTest::routeTable()
{
    // en5 default metric 100 via 192.0.2.1, en0 default metric 600 via
    // 198.51.100.1, a link route, a down default and a garbled line.
    const QByteArray table
        = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
          "en0\t00000000\t016433C6\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
          "en5\t00000000\t010200C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
          "en5\t000200C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
          "en7\t00000000\t010200C0\t0002\t0\t0\t1\t00000000\t0\t0\t0\n"
          "en9\tzz\t00000000\t0001\t0\t0\t1\t00000000\t0\t0\t0\n";
    const QList<Route> routes = parseRouteTable(table);
    QCOMPARE(routes.size(), 4);
    QCOMPARE(routes[2].destination, 0xC0000200u);
    QCOMPARE(routes[2].mask, 0xFFFFFF00u);
    QCOMPARE(routes[2].router(), 0u);
    // en7's metric 1 is below en5's 100, yet en5 wins: en7's flags 0002 lack the 0001 bit both
    // other defaults carry, so it is skipped.
    const Route primary = lowestMetricDefault(routes);
    QCOMPARE(primary.interface, QStringLiteral("en5"));
    QCOMPARE(ipv4::text(primary.router()), QStringLiteral("192.0.2.1"));
    // Given an interface, only that interface's defaults count, so en0 with metric 600 is picked
    // though en5 has 100.
    QCOMPARE(ipv4::text(lowestMetricDefault(routes, QStringLiteral("en0")).router()),
             QStringLiteral("198.51.100.1"));
    QVERIFY(lowestMetricDefault(routes, QStringLiteral("en7")).interface.isEmpty()); // not up
    // With no candidate the result is a default Route with an empty interface.
    QVERIFY(lowestMetricDefault({}).interface.isEmpty());
}

void PlatformTest::plainInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("allowSign");
    QTest::addColumn<qint64>("value"); // -999: none
    // Leading zeros are accepted: "0024" is 24.
    QTest::newRow("digits") << "0024" << false << qint64(24);
    // Without allowSign any sign is refused; with it, a lone sign is still not a number.
    QTest::newRow("sign refused") << "+3" << false << qint64(-999);
    QTest::newRow("plus allowed") << "+24" << true << qint64(24);
    QTest::newRow("minus allowed") << "-8" << true << qint64(-8);
    QTest::newRow("sign alone") << "-" << true << qint64(-999);
    // Blanks on either side are refused, not trimmed.
    QTest::newRow("leading blank") << " 3" << true << qint64(-999);
    QTest::newRow("trailing blank") << "3 " << false << qint64(-999);
    QTest::newRow("empty") << "" << false << qint64(-999);
    QTest::newRow("other digits") << QString::fromUtf8("٣") << false << qint64(-999);
    // Values too large saturate at 2^31 in magnitude rather than giving nothing.
    QTest::newRow("huge saturates") << "99999999999999999999999" << false << (qint64(1) << 31);
    QTest::newRow("huge negative") << "-99999999999999999999999" << true << -(qint64(1) << 31);
}

void PlatformTest::plainInteger()
{
    QFETCH(QString, text);
    QFETCH(bool, allowSign);
    QFETCH(qint64, value);
    QCOMPARE(text::plainInteger(text, allowSign).value_or(-999), value);
}

void PlatformTest::hoursAndMinutes_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("text");
    // The C locale's short format has seconds; they are left out.
    QTest::newRow("C") << QLocale::c() << QTime(9, 5, 42) << "09:05";
    QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom) << QTime(9, 5, 42) << "09:05";
    // The US format uses a 12-hour clock with the day period and no padded hour.
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << QTime(21, 5, 42) << "9:05 PM";
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << QTime(9, 5, 42) << "09:05";
    // Finnish separates hours and minutes with a dot and doesn't pad the hour.
    QTest::newRow("fi_FI") << QLocale(QLocale::Finnish, QLocale::Finland) << QTime(9, 5, 42) << "9.05";
}

void PlatformTest::hoursAndMinutes()
{
    QFETCH(QLocale, locale);
    QFETCH(QTime, time);
    QFETCH(QString, text);
    // CLDR versions differ in the space before the day period.
    QString shown = text::hoursAndMinutes(time, locale);
    // U+202F is a narrow no-break space; turning it into a plain space lets "9:05 PM" match either
    // form.
    shown.replace(QChar(0x202f), QLatin1Char(' '));
    QCOMPARE(shown, text);
}

void PlatformTest::runnerOutputLimit()
{
    // An endless writer is stopped once it passes the limit.
    RunOptions options;
    options.outputLimit = 1000;
    // yes writes "y\n" forever, so only the limit can stop it; started true and timedOut false
    // show the limit, not the clock, ended it.
    const ToolResult endless = runProgram(QStringLiteral("/usr/bin/yes"), {}, options);
    QVERIFY(endless.started);
    QVERIFY(endless.outputLimitExceeded);
    QVERIFY(!endless.timedOut);
    QVERIFY(!endless.succeeded());
    // Exactly limit plus one byte is kept, here 1001.
    QCOMPARE(endless.standardOutput.size(), 1001);

    // Exactly at the limit is still a success.
    options.outputLimit = 6;
    // echo 12345 writes six bytes with its line feed, so a limit of 6 fits exactly and 5 is
    // exceeded.
    const ToolResult exact = runProgram(QStringLiteral("/bin/echo"), {QStringLiteral("12345")}, options);
    QVERIFY(exact.succeeded());
    QCOMPARE(exact.standardOutput, QByteArray("12345\n"));
    options.outputLimit = 5;
    const ToolResult over = runProgram(QStringLiteral("/bin/echo"), {QStringLiteral("12345")}, options);
    QVERIFY(over.outputLimitExceeded);
    QVERIFY(!over.succeeded());
}

void PlatformTest::runnerNewSession()
{
    // Field 6 of /proc/self/stat is the session id; a session leader's is its own pid.
    const auto session = [](bool newSession) {
        RunOptions options;
        options.newSession = newSession;
        // cat opens /proc/self/stat as itself, so the fields are those of the started child.
        const ToolResult result = runProgram(QStringLiteral("/bin/cat"), {QStringLiteral("/proc/self/stat")}, options);
        const QByteArray text = result.standardOutput;
        // The command name in parentheses may hold blanks, so splitting starts two bytes past the
        // last ')': the fields are then state, parent pid, process group and session, making index
        // 3 the session id.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // The pid is the first field, before the first blank.
        return std::make_pair(text.left(text.indexOf(' ')), fields.value(3));
    };
    const auto [pid, sid] = session(true);
    QVERIFY(!pid.isEmpty());
    // With newSession the child leads its own session, so its session id equals its pid; without
    // it, it shares the test's session.
    QCOMPARE(sid, pid);
    const auto [otherPid, inherited] = session(false);
    QVERIFY(inherited != otherPid);
}

void PlatformTest::trustedProgram_data()
{
    QTest::addColumn<QString>("change"); // what is done to the layout before the check
    QTest::addColumn<QString>("problem"); // part of the refusal, empty when trusted
    // Each change word names one manipulation done in trustedProgram; the refusal only has to
    // contain the problem text.
    QTest::newRow("as installed") << "" << "";
    QTest::newRow("group-writable program") << "chmod 775 prog" << "prog is writable by group or others";
    QTest::newRow("world-writable program") << "chmod 757 prog" << "prog is writable by group or others";
    QTest::newRow("program of another user") << "chown prog" << "prog does not belong to root";
    QTest::newRow("user-writable folder") << "chmod 777 corvane" << "corvane is writable by group or others";
    QTest::newRow("folder of another user") << "chown corvane" << "corvane does not belong to root";
    // The temporary folder itself is the folder the checks start from, and it is checked too.
    QTest::newRow("group-writable top folder") << "chmod 775 top" << "is writable by group or others";
    QTest::newRow("link to a user-writable folder") << "link bin" << "real is writable by group or others";
    QTest::newRow("not executable") << "chmod 644 prog" << "prog is not an executable file";
    // A missing program is refused with the system's error text.
    QTest::newRow("missing") << "remove prog" << "No such file or directory";
}

void PlatformTest::trustedProgram()
{
    // Only root can hand a file to another user and build a layout owned by root.
    if (geteuid() != 0)
        QSKIP("needs root to build a root-owned layout");
    QFETCH(QString, change);
    QFETCH(QString, problem);
    TrustedLayout layout;
    QVERIFY(layout.build());
    const QString corvane = layout.dir.path() + QStringLiteral("/libexec/corvane");
    const uid_t nobody = 65534;
    // The else-if chain applies at most one change per row; "as installed" matches none, and "link
    // bin" is handled by the separate block below.
    if (change == "chmod 775 prog")
        QVERIFY(::chmod(QFile::encodeName(layout.program()), 0775) == 0);
    else if (change == "chmod 757 prog")
        QVERIFY(::chmod(QFile::encodeName(layout.program()), 0757) == 0);
    else if (change == "chmod 644 prog")
        QVERIFY(::chmod(QFile::encodeName(layout.program()), 0644) == 0);
    else if (change == "chown prog")
        QVERIFY(::chown(QFile::encodeName(layout.program()), nobody, 0) == 0);
    else if (change == "chmod 777 corvane")
        QVERIFY(::chmod(QFile::encodeName(corvane), 0777) == 0);
    else if (change == "chown corvane")
        QVERIFY(::chown(QFile::encodeName(corvane), nobody, nobody) == 0);
    else if (change == "chmod 775 top")
        QVERIFY(::chmod(QFile::encodeName(layout.dir.path()), 0775) == 0);
    else if (change == "remove prog")
        QVERIFY(QFile::remove(layout.program()));
    if (change == "link bin") {
        // The path names a link to a folder anyone may write: the real folder is what is checked.
        QVERIFY(QFile::rename(layout.folder(), corvane + "/real"));
        QVERIFY(::chmod(QFile::encodeName(corvane + "/real"), 0777) == 0);
        QVERIFY(QFile::link(corvane + "/real", layout.folder()));
    }
    const QString path = layout.program();
    // The second argument is the folder the checks start from, so the temporary folder's own
    // parents aren't checked; the one-argument form further down checks from "/".
    const TrustedProgram program(path, layout.dir.path());
    QCOMPARE(program.isTrusted(), problem.isEmpty());
    if (problem.isEmpty()) {
        const ToolResult result = program.run({QStringLiteral("hello")});
        QVERIFY(result.succeeded());
        QCOMPARE(result.standardOutput, QByteArray("hello\n"));
    } else {
        QVERIFY2(program.problem().contains(problem), qPrintable(program.problem()));
        // An untrusted program is never started: run() gives a result with started false.
        QVERIFY(!program.run({QStringLiteral("hello")}).started);
    }
}

void PlatformTest::trustedProgramRunsTheFileItChecked()
{
    if (geteuid() != 0)
        QSKIP("needs root to build a root-owned layout");
    TrustedLayout layout;
    QVERIFY(layout.build());
    const TrustedProgram program(layout.program(), layout.dir.path());
    QVERIFY2(program.isTrusted(), qPrintable(program.problem()));
    // Swapped after the check: the checked file still runs.
    const QString other = layout.folder() + "/other";
    QVERIFY(QFile::copy(QStringLiteral("/bin/false"), other));
    // rename puts a copy of false at the program path in one step, after the check.
    QVERIFY(::rename(QFile::encodeName(other), QFile::encodeName(layout.program())) == 0);
    const ToolResult result = program.run({QStringLiteral("still echo")});
    // Success and the echoed text show the checked echo ran, not false, which would fail.
    QVERIFY(result.succeeded());
    QCOMPARE(result.standardOutput, QByteArray("still echo\n"));

    // Production checks every folder from "/": a layout under the world-writable /tmp is refused there.
    if (QFileInfo(QDir::tempPath()).permissions() & QFile::WriteOther) {
        const TrustedProgram fromRoot(layout.program());
        QVERIFY(!fromRoot.isTrusted());
        QVERIFY2(fromRoot.problem().contains("writable by group or others"), qPrintable(fromRoot.problem()));
    }
    // A path outside the trusted folder is refused.
    QVERIFY(!TrustedProgram(QStringLiteral("/bin/echo"), layout.dir.path()).isTrusted());
}

void PlatformTest::isUnusableOnLink()
{
    // All of these are unusable on a link: 0.x.x.x, the 127 block, the 224 to 239 multicast range
    // and 255.255.255.255.
    for (const char *text : {"0.0.0.0", "0.1.2.3", "127.0.0.1", "127.255.255.254", "224.0.0.1", "239.255.255.255",
                             "255.255.255.255"})
        QVERIFY2(ipv4::isUnusableOnLink(*ipv4::strictValue(QString::fromLatin1(text))), text);
    // Neighbours of those ranges are usable, and so are 169.254.x.x and 240.0.0.1. strictValue is
    // dereferenced directly, so every text in both lists must read strictly.
    for (const char *text : {"1.0.0.1", "126.255.255.255", "128.0.0.1", "169.254.1.1", "192.0.2.10", "223.255.255.254",
                             "240.0.0.1"})
        QVERIFY2(!ipv4::isUnusableOnLink(*ipv4::strictValue(QString::fromLatin1(text))), text);
}

void PlatformTest::replaceFilesTogether()
{
    QTemporaryDir dir;
    const auto path = [&dir](const char *name) { return dir.filePath(QString::fromLatin1(name)); };
    // Gives "<missing>" for a file that can't be opened, so a missing file never equals empty
    // contents.
    const auto read = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    // Hidden entries are listed too, so a leftover temporary or backup file would show up.
    const auto entries = [&dir] { return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); };

    // New files, then replacements of them; a symbolic link is replaced, not
    // written through.
    QVERIFY(!replaceFiles({{path("a"), "one"}, {path("b"), "two"}}));
    // replaceFiles gives a problem text, or nothing on success, hence the negation above.
    QCOMPARE(read(path("a")), "one");
    QCOMPARE(read(path("b")), "two");
    // Masking with 0x0777 keeps the user, group and others bits; 0x0644 is read and write for the
    // user and read for the rest.
    QCOMPARE(QFileInfo(path("a")).permissions() & 0x0777, QFile::Permissions(0x0644));
    QVERIFY(QFile::link(path("b"), path("c")));
    QVERIFY(!writeFileAtomically(path("c"), "three"));
    // c becomes a regular file holding "three" while b, its old target, keeps "two".
    QVERIFY(!QFileInfo(path("c")).isSymLink());
    QCOMPARE(read(path("b")), "two");
    // Empty content and a 100000-byte file both replace cleanly.
    QVERIFY(!replaceFiles({{path("a"), ""}, {path("b"), QByteArray(100000, 'x')}}));
    QCOMPARE(read(path("a")), "");
    QCOMPARE(read(path("b")), QByteArray(100000, 'x'));
    QCOMPARE(entries(), (QStringList{"a", "b", "c"}));

    // One destination that cannot take a file: nothing changes, and no
    // temporary or backup is left.
    QVERIFY(QDir(dir.path()).mkdir("d"));
    // d is a folder, so the third file can't be put in place; a and b must keep their old contents
    // even though they come first.
    const std::optional<QString> problem = replaceFiles({{path("a"), "new"}, {path("b"), "new"}, {path("d"), "new"}});
    // The problem names the file by its last path part in curly quotes, followed by the system
    // error text.
    QCOMPARE(problem, std::optional<QString>("“d” couldn’t be saved: Is a directory."));
    QCOMPARE(read(path("a")), "");
    QCOMPARE(read(path("b")), QByteArray(100000, 'x'));
    QCOMPARE(entries(), (QStringList{"a", "b", "c", "d"}));
    // A folder that does not exist.
    QVERIFY(replaceFiles({{path("a"), "new"}, {path("missing/e"), "new"}}).has_value());
    QCOMPARE(read(path("a")), "");
    QCOMPARE(entries(), (QStringList{"a", "b", "c", "d"}));
}

// Runs the slots under a QCoreApplication, with no GUI; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(PlatformTest)
#include "tst_platform.moc"
