#include "NetLab.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <net/if.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// The Device Rescue stand-ins run for real in the lab: every argument list
// the system passes and a table of ones it must refuse, checked from outside
// with ip, nft, /proc and a DHCP client on the far end of the link.
class RescueStandInsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sysctlSavesAndRestoresEveryLinkFlag();
    void sysctlRefuses_data();
    void sysctlRefuses();

    void pfctlSharesThroughItsOwnTableOnly();
    void pfctlRefusesRules_data();
    void pfctlRefusesRules();
    void pfctlRefusesWhenAnotherTableDropsForwarding();
    void pfctlRefusesArguments_data();
    void pfctlRefusesArguments();

    void scutilListsResolvers();

    void bootpdServesAndStopsOnTerm();
    void bootpdLeavesNoServerWhenKilled();
    void bootpdRefuses_data();
    void bootpdRefuses();
    void bootpdRefusesASecondInstance();
    void bootpdReportsTheServerDying();
    void bootpdStandsDownForAnotherServer_data();
    void bootpdStandsDownForAnotherServer();

    void leaseHookKeepsTheMacLeaseFile();

    void osascriptRunsTheScriptAsRoot();
    void osascriptRefuses_data();
    void osascriptRefuses();

private:
    // exitCode stays -1 when the child timed out or died from a signal, so a check for exit code 1
    // cannot pass by accident.
    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };
    static QString host(const QString &macPath) { return QStringLiteral(SONVALE_HOST_ROOT) + macPath; }
    static Run tool(const QString &macPath, const QStringList &args, const QByteArray &input = {},
                    const QStringList &environment = {})
    {
        QProcess process;
        if (!environment.isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            for (const QString &entry : environment)
                env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
            process.setProcessEnvironment(env);
        }
        process.start(host(macPath), args);
        process.write(input);
        process.closeWriteChannel();
        Run run;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            run.err = QStringLiteral("did not finish");
            return run;
        }
        // A crash or death by signal reports -1 instead of whatever exit code Qt holds for it.
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }
    // Returns stdout only and ignores exit status and timeout, so an empty string means either no
    // output or a failed run.
    static QString output(const QString &program, const QStringList &args)
    {
        QProcess process;
        process.start(program, args);
        process.waitForFinished(30000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }
    // Feeds the script to nft -f - on stdin. Returns true only when nft finished within 30 s and
    // exited 0.
    static bool nft(const QString &script)
    {
        QProcess process;
        process.start(QStringLiteral("nft"), {QStringLiteral("-f"), QStringLiteral("-")});
        process.write(script.toUtf8());
        process.closeWriteChannel();
        return process.waitForFinished(30000) && process.exitCode() == 0;
    }
    static QString ruleset() { return output(QStringLiteral("nft"), {QStringLiteral("list"), QStringLiteral("ruleset")}); }
    // An unopenable file reads as <unreadable>, never as empty text, so a comparison with expected
    // content such as "0" fails rather than matching by chance.
    static QString readText(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<unreadable>");
    }
    // QVERIFY and QCOMPARE return from this helper only: a failed write marks the slot failed, but
    // the caller keeps running.
    static void writeText(const QString &path, const QByteArray &text)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(text), text.size());
    }
    // Reads the IPv4 forwarding switch of one link from /proc, trimmed. all and default are valid
    // names here as well.
    static QString flag(const QString &link)
    {
        return readText(QStringLiteral("/proc/sys/net/ipv4/conf/%1/forwarding").arg(link)).trimmed();
    }
    // Pids of the processes in this network namespace (other labs may run at
    // the same time) whose command line holds all words.
    static QList<qint64> processes(const QStringList &words)
    {
        QList<qint64> found;
        const QString ownNamespace = netlab::networkNamespace(QStringLiteral("self"));
        for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool ok = false;
            const qint64 pid = entry.toLongLong(&ok);
            if (!ok || netlab::networkNamespace(QString::number(pid)) != ownNamespace)
                continue;
            // cmdline separates arguments with NUL bytes; turning them into spaces lets a word
            // such as --interface=en5 be found as a substring.
            const QString line = readText(QStringLiteral("/proc/%1/cmdline").arg(pid)).replace(QChar(0), u' ');
            // The state letter comes after the last ')' of /proc/PID/stat, because the command
            // name in parentheses may itself contain spaces or parentheses. Zombies are skipped,
            // so a dead dnsmasq that has not yet been reaped does not count as running.
            const QString state = readText(QStringLiteral("/proc/%1/stat").arg(pid)).section(u')', -1).trimmed();
            if (state.startsWith(u'Z'))
                continue;
            bool all = true;
            for (const QString &word : words)
                all = all && line.contains(word);
            if (all)
                found << pid;
        }
        return found;
    }
    // Lists the dnsmasq processes serving en5 in this namespace; an empty list means no rescue
    // DHCP server is left.
    static QList<qint64> rescueServers() { return processes({QStringLiteral("dnsmasq"), QStringLiteral("--interface=en5")}); }

    QByteArray configuration(bool sharing = true) const;
    QString writeConfiguration(bool sharing = true);
    bool startBootpd(QProcess &process, const QString &plist);
    // Runs udhcpc once on the device's eth0; the bound lease's "ip router dns".
    QString requestLease(const QString &hostname = {});

    // Name of the peer namespace returned by addPeer; it is passed to runIn, ipIn and ip netns
    // exec.
    QString m_device;
    // Per-test temporary folder for the plists, the udhcpc script and the lease result it writes.
    QTemporaryDir m_files;
    // Rival DHCP server inside the peer namespace. It is started only by
    // bootpdStandsDownForAnotherServer and is stopped in every cleanup.
    netlab::DhcpServer m_otherServer;
};

void RescueStandInsTest::init()
{
    m_device = netlab::addPeer(QStringLiteral("device"));
    QVERIFY(!m_device.isEmpty());
    QVERIFY(netlab::addLink(QStringLiteral("en5"), m_device, QStringLiteral("eth0")));
    QVERIFY(netlab::ip({"addr", "add", "192.168.50.1/24", "dev", "en5"}));
    QVERIFY(m_files.isValid());
}

// Brings the lab back to a fresh namespace: the rival server stops, netlab::resetMac runs, every
// nft table is flushed, and the global and default forwarding switches are set to 0.
void RescueStandInsTest::cleanup()
{
    m_otherServer.stop();
    netlab::resetMac();
    // The lab namespace's own firewall and switch, back to a fresh namespace's.
    QVERIFY(nft(QStringLiteral("flush ruleset\n")));
    writeText(QStringLiteral("/proc/sys/net/ipv4/ip_forward"), "0\n");
    writeText(QStringLiteral("/proc/sys/net/ipv4/conf/default/forwarding"), "0\n");
}

QByteArray RescueStandInsTest::configuration(bool sharing) const
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                     "<key>bootp_enabled</key><array/>\n"
                     "<key>dhcp_enabled</key><array><string>en5</string></array>\n"
                     "<key>detect_other_dhcp_server</key><array><string>en5</string></array>\n"
                     "<key>use_server_config_for_dhcp_options</key><false/>\n"
                     "<key>Subnets</key><array><dict>\n"
                     "<key>name</key><string>Sonvale Device Rescue</string>\n"
                     "<key>net_address</key><string>192.168.50.0</string>\n"
                     "<key>net_mask</key><string>255.255.255.0</string>\n"
                     "<key>net_range</key><array><string>192.168.50.100</string><string>192.168.50.120</string></array>\n"
                     "<key>allocate</key><true/>\n"
                     "<key>lease_min</key><integer>3600</integer>\n<key>lease_max</key><integer>3600</integer>\n";
    if (sharing)
        xml += "<key>dhcp_router</key><string>192.168.50.1</string>\n"
               "<key>dhcp_domain_name_server</key><array><string>198.51.100.53</string><string>192.0.2.53</string></array>\n";
    return xml + "</dict></array>\n</dict>\n</plist>\n";
}

// Always writes bootpd.plist in the temporary folder, removing any earlier copy first, and returns
// the path for the -f argument.
QString RescueStandInsTest::writeConfiguration(bool sharing)
{
    const QString path = m_files.filePath(QStringLiteral("bootpd.plist"));
    QFile::remove(path);
    writeText(path, configuration(sharing));
    return path;
}

// Merges stderr into stdout and polls every 50 ms for up to 5 s until bootpd prints DHCP, sockets
// bound; after that line the tests expect a rescue dnsmasq to exist. An early exit ends the wait,
// and the collected output is logged.
bool RescueStandInsTest::startBootpd(QProcess &process, const QString &plist)
{
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(host(QStringLiteral("/usr/libexec/bootpd")), {"-D", "-d", "-f", plist, "-i", "en5"});
    if (!process.waitForStarted())
        return false;
    QByteArray seen;
    for (int waited = 0; waited < 5000; waited += 50) {
        process.waitForReadyRead(50);
        seen += process.readAll();
        if (seen.contains("DHCP, sockets bound"))
            return true;
        if (process.state() == QProcess::NotRunning)
            break;
    }
    qWarning("bootpd did not start: %s", seen.constData());
    return false;
}

// Removes the old result first, so a request that gets no lease returns an empty string rather
// than an earlier lease. The hook script is written once per temporary folder and, on the bound
// event, saves ip, router and dns to that result.
QString RescueStandInsTest::requestLease(const QString &hostname)
{
    const QString result = m_files.filePath(QStringLiteral("lease"));
    QFile::remove(result);
    const QString script = m_files.filePath(QStringLiteral("udhcpc.sh"));
    if (!QFile::exists(script)) {
        QFile file(script);
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\n[ \"$1\" = bound ] && echo \"$ip $router $dns\" > " + result.toUtf8() + "\nexit 0\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // -n exits if no lease is obtained, -q quits once one is bound, and -f stays in the
    // foreground. -t 6 -T 1 allow six discover attempts one second apart. The optional -x hostname
    // option is what gives the lease file its name line.
    QStringList command{"busybox", "udhcpc", "-i", "eth0", "-n", "-q", "-f", "-t", "6", "-T", "1", "-s", script};
    if (!hostname.isEmpty())
        command << "-x" << "hostname:" + hostname;
    netlab::runIn(m_device, command);
    return readText(result).trimmed();
}

// en5's own flag is set to 1 while the global switch still reads 0, so that switching off can be
// shown to restore each link's earlier flag rather than clearing them all. Switching on reports 0
// -> 1 and turns on en0 as well.
void RescueStandInsTest::sysctlSavesAndRestoresEveryLinkFlag()
{
    QVERIFY(netlab::addLonelyLink(QStringLiteral("en0")));
    writeText(QStringLiteral("/proc/sys/net/ipv4/conf/en5/forwarding"), "1\n");
    QCOMPARE(tool("/usr/sbin/sysctl", {"-n", "net.inet.ip.forwarding"}).out, QStringLiteral("0\n"));

    Run on = tool("/usr/sbin/sysctl", {"-w", "net.inet.ip.forwarding=1"});
    QCOMPARE(on.exitCode, 0);
    QCOMPARE(on.out, QStringLiteral("net.inet.ip.forwarding: 0 -> 1\n"));
    QCOMPARE(tool("/usr/sbin/sysctl", {"-n", "net.inet.ip.forwarding"}).out, QStringLiteral("1\n"));
    QCOMPARE(flag("en0"), QStringLiteral("1"));

    // Turning it on again changes no link's flag.
    writeText(QStringLiteral("/proc/sys/net/ipv4/conf/en0/forwarding"), "0\n");
    // A second switch-on prints 1 -> 1 and leaves en0 at the 0 written just before.
    QCOMPARE(tool("/usr/sbin/sysctl", {"-w", "net.inet.ip.forwarding=1"}).out, QStringLiteral("net.inet.ip.forwarding: 1 -> 1\n"));
    QCOMPARE(flag("en0"), QStringLiteral("0"));

    // Off puts back exactly what was there before it was turned on.
    const Run off = tool("/usr/sbin/sysctl", {"-w", "net.inet.ip.forwarding=0"});
    QCOMPARE(off.exitCode, 0);
    QCOMPARE(off.out, QStringLiteral("net.inet.ip.forwarding: 1 -> 0\n"));
    QCOMPARE(flag("all"), QStringLiteral("0"));
    QCOMPARE(flag("default"), QStringLiteral("0"));
    QCOMPARE(flag("en5"), QStringLiteral("1"));
    QCOMPARE(flag("en0"), QStringLiteral("0"));
    QCOMPARE(flag("lo"), QStringLiteral("0"));
    // No forwarding-* file may remain in the state folder once forwarding is off.
    QVERIFY(QDir(netlab::stateFolder()).entryList({QStringLiteral("forwarding-*")}).isEmpty());
}

// Only net.inet.ip.forwarding is known, read with -n or written with -w as 0 or 1. The Linux name,
// a value of 2, a value with two words, a missing value, -a and trailing arguments are all
// refused.
void RescueStandInsTest::sysctlRefuses_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("nothing") << QStringList{};
    QTest::newRow("no name") << QStringList{"-n"};
    QTest::newRow("other name") << QStringList{"-n", "kern.hostname"};
    QTest::newRow("Linux name") << QStringList{"-n", "net.ipv4.ip_forward"};
    QTest::newRow("value 2") << QStringList{"-w", "net.inet.ip.forwarding=2"};
    QTest::newRow("value words") << QStringList{"-w", "net.inet.ip.forwarding=1 2"};
    QTest::newRow("no value") << QStringList{"-w", "net.inet.ip.forwarding"};
    QTest::newRow("all") << QStringList{"-a"};
    QTest::newRow("extra") << QStringList{"-n", "net.inet.ip.forwarding", "-w"};
}

// Each refusal exits 1, prints nothing on stdout and exactly one line on stderr, and leaves the
// global forwarding switch at 0.
void RescueStandInsTest::sysctlRefuses()
{
    QFETCH(QStringList, args);
    const Run run = tool("/usr/sbin/sysctl", args);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err.count(u'\n'), 1);
    QCOMPARE(flag("all"), QStringLiteral("0"));
}

// A foreign inet table named venue is loaded and listed first; at the end it must list exactly the
// same, so pfctl changes only its own corvane_pf table.
void RescueStandInsTest::pfctlSharesThroughItsOwnTableOnly()
{
    QVERIFY(netlab::addLonelyLink(QStringLiteral("en0")));
    QVERIFY(netlab::ip({"addr", "add", "198.51.100.10/24", "dev", "en0"}));
    QVERIFY(nft(QStringLiteral("table inet venue {\n chain input { type filter hook input priority 0; policy accept;\n"
                               "  tcp dport 9 drop\n }\n}\n")));
    const QString venue = output(QStringLiteral("nft"), {"list", "table", "inet", "venue"});

    QCOMPARE(tool("/sbin/pfctl", {"-s", "nat"}).out, QString());
    // Quietly loading /etc/pf.conf twice succeeds both times. Afterwards -s nat shows only the
    // anchor line, where before it printed nothing.
    QCOMPARE(tool("/sbin/pfctl", {"-q", "-f", "/etc/pf.conf"}).exitCode, 0);
    QCOMPARE(tool("/sbin/pfctl", {"-q", "-f", "/etc/pf.conf"}).exitCode, 0); // again: nothing changes
    QCOMPARE(tool("/sbin/pfctl", {"-s", "nat"}).out, QStringLiteral("nat-anchor \"com.apple/*\" all\n"));

    // A single nat rule loaded into the sonvale anchor from stdin becomes the masquerade and guard
    // rules that anchorScript builds.
    const Run load = tool("/sbin/pfctl", {"-q", "-a", "com.apple/sonvale", "-f", "-"},
                          "nat on en0 inet from 192.168.50.0/24 to any -> (en0)\n");
    QVERIFY2(load.exitCode == 0, qPrintable(load.err));
    const QString ours = output(QStringLiteral("nft"), {"list", "table", "ip", "corvane_pf"});
    QVERIFY2(ours.contains(QStringLiteral("oifname \"en0\" ip saddr 192.168.50.0/24 masquerade")), qPrintable(ours));
    QVERIFY(ours.contains(QStringLiteral("iifname \"en5\" oifname \"en0\" ip saddr 192.168.50.0/24 accept")));
    QVERIFY(ours.contains(QStringLiteral("iifname \"en0\" oifname \"en5\" ip daddr 192.168.50.0/24 ct state established,related accept")));
    QVERIFY(ours.contains(QStringLiteral("iifname \"en5\" drop")));
    QVERIFY(ours.contains(QStringLiteral("oifname \"en5\" drop")));

    // Each -E prints pf enabled and a token on stderr and nothing on stdout. Two calls must give
    // two different tokens.
    const QRegularExpression tokenLine(QStringLiteral("^pf enabled\nToken : (\\d+)\n$"));
    const Run first = tool("/sbin/pfctl", {"-E"});
    const Run second = tool("/sbin/pfctl", {"-E"});
    QCOMPARE(first.out, QString());
    const QString token1 = tokenLine.match(first.err).captured(1);
    const QString token2 = tokenLine.match(second.err).captured(1);
    QVERIFY2(!token1.isEmpty() && !token2.isEmpty() && token1 != token2, qPrintable(first.err + second.err));

    // Releasing one of two tokens keeps the table. Flushing the anchor then empties its rules but
    // leaves the table in place.
    QCOMPARE(tool("/sbin/pfctl", {"-q", "-X", token1}).exitCode, 0);
    QVERIFY(ruleset().contains(QStringLiteral("table ip corvane_pf")));
    QCOMPARE(tool("/sbin/pfctl", {"-q", "-a", "com.apple/sonvale", "-F", "all"}).exitCode, 0);
    const QString flushed = output(QStringLiteral("nft"), {"list", "table", "ip", "corvane_pf"});
    QVERIFY2(!flushed.contains(QStringLiteral("masquerade")) && !flushed.contains(QStringLiteral("drop")), qPrintable(flushed));
    // The last release deletes our table; a second release is no error.
    QCOMPARE(tool("/sbin/pfctl", {"-q", "-X", token2}).exitCode, 0);
    QVERIFY(!ruleset().contains(QStringLiteral("corvane_pf")));
    QCOMPARE(tool("/sbin/pfctl", {"-q", "-X", token2}).exitCode, 0);
    QCOMPARE(tool("/sbin/pfctl", {"-q", "-a", "com.apple/sonvale", "-F", "all"}).exitCode, 0);
    // After the last release and a second flush, -s nat is empty again, as it was before pf.conf
    // was loaded.
    QCOMPARE(tool("/sbin/pfctl", {"-s", "nat"}).out, QString());

    QCOMPARE(output(QStringLiteral("nft"), {"list", "table", "inet", "venue"}), venue);
}

void RescueStandInsTest::pfctlRefusesRules_data()
{
    QTest::addColumn<QByteArray>("rules");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("two rules") << QByteArray("nat on en0 inet from 192.168.50.0/24 to any -> (en0)\n"
                                             "nat on en0 inet from 10.0.0.0/8 to any -> (en0)\n");
    QTest::newRow("two links") << QByteArray("nat on en0 inet from 192.168.50.0/24 to any -> (en5)\n");
    QTest::newRow("host bits") << QByteArray("nat on en0 inet from 192.168.50.1/24 to any -> (en0)\n");
    QTest::newRow("no link in that network") << QByteArray("nat on en0 inet from 10.9.9.0/24 to any -> (en0)\n");
    QTest::newRow("no such link") << QByteArray("nat on en9 inet from 192.168.50.0/24 to any -> (en9)\n");
    QTest::newRow("long") << QByteArray(10000, 'n');
}

// pf.conf is loaded first, as in normal use. Each refused load must leave the nft ruleset exactly
// as it was.
void RescueStandInsTest::pfctlRefusesRules()
{
    QFETCH(QByteArray, rules);
    QVERIFY(netlab::addLonelyLink(QStringLiteral("en0")));
    QCOMPARE(tool("/sbin/pfctl", {"-q", "-f", "/etc/pf.conf"}).exitCode, 0);
    const QString before = ruleset();
    const Run run = tool("/sbin/pfctl", {"-q", "-a", "com.apple/sonvale", "-f", "-"}, rules);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err.count(u'\n'), 1);
    QCOMPARE(ruleset(), before);
}

// A table ip filter whose FORWARD chain has policy drop would discard the shared traffic. pfctl
// must name the table and chain in its one-line error and change nothing.
void RescueStandInsTest::pfctlRefusesWhenAnotherTableDropsForwarding()
{
    QVERIFY(netlab::addLonelyLink(QStringLiteral("en0")));
    QVERIFY(nft(QStringLiteral("table ip filter {\n chain FORWARD { type filter hook forward priority 0; policy drop; }\n}\n")));
    const QString before = ruleset();
    const Run run = tool("/sbin/pfctl", {"-q", "-a", "com.apple/sonvale", "-f", "-"},
                         "nat on en0 inet from 192.168.50.0/24 to any -> (en0)\n");
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QStringLiteral("pfctl: the firewall table ip filter drops forwarded traffic (chain FORWARD), "
                                     "so internet sharing cannot pass it\n"));
    QCOMPARE(ruleset(), before);
}

// Refused: no arguments, -s rules, a load without -q, any other file or anchor, -F all without the
// anchor, -d, -X without a token, and a token carrying extra shell words.
void RescueStandInsTest::pfctlRefusesArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("nothing") << QStringList{};
    QTest::newRow("rules") << QStringList{"-s", "rules"};
    QTest::newRow("load loudly") << QStringList{"-f", "/etc/pf.conf"};
    QTest::newRow("other file") << QStringList{"-q", "-f", "/tmp/pf.conf"};
    QTest::newRow("other anchor") << QStringList{"-q", "-a", "com.apple/other", "-f", "-"};
    QTest::newRow("flush everything") << QStringList{"-F", "all"};
    QTest::newRow("disable") << QStringList{"-d"};
    QTest::newRow("release without token") << QStringList{"-q", "-X"};
    QTest::newRow("token words") << QStringList{"-q", "-X", "1; reboot"};
}

// Each refusal exits 1, prints one stderr line and no stdout, and leaves the nft ruleset
// untouched.
void RescueStandInsTest::pfctlRefusesArguments()
{
    QFETCH(QStringList, args);
    const QString before = ruleset();
    const Run run = tool("/sbin/pfctl", args);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err.count(u'\n'), 1);
    QCOMPARE(ruleset(), before);
}

// en0 gets an address and the default route, the service map calls it Wi-Fi, and networksetup sets
// two DNS servers for that service. scutil --dns must then show them as one scoped resolver tied
// to en0's kernel index from if_nametoindex.
void RescueStandInsTest::scutilListsResolvers()
{
    QVERIFY(netlab::addLonelyLink(QStringLiteral("en0")));
    QVERIFY(netlab::ip({"addr", "add", "198.51.100.10/24", "dev", "en0"}));
    QVERIFY(netlab::ip({"route", "add", "default", "via", "198.51.100.1", "dev", "en0"}));
    QVERIFY(netlab::writeServiceMap({{QStringLiteral("en0"), QStringLiteral("Wi-Fi"), QStringLiteral("Wi-Fi")}}));
    QCOMPARE(tool("/usr/sbin/networksetup", {"-setdnsservers", "Wi-Fi", "198.51.100.53", "192.0.2.53"}).exitCode, 0);

    const Run run = tool("/usr/sbin/scutil", {"--dns"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.startsWith(QStringLiteral("\nDNS configuration\n\n")), qPrintable(run.out));
    const QString scoped = run.out.section(QStringLiteral("DNS configuration (for scoped queries)\n\n"), 1);
    const QString index = QString::number(if_nametoindex("en0"));
    QCOMPARE(scoped, QStringLiteral("resolver #1\n  nameserver[0] : 198.51.100.53\n  nameserver[1] : 192.0.2.53\n"
                                    "  if_index : %1 (en0)\n  flags    : Scoped, Request A records\n"
                                    "  reach    : 0x00000002 (Reachable)\n\n")
                         .arg(index));
    // The system resolvers are tied to the default route's link and never
    // list a loopback stub.
    const QString system = run.out.section(QStringLiteral("DNS configuration (for scoped queries)"), 0, 0);
    if (system.contains(QStringLiteral("resolver #1")))
        QVERIFY2(system.contains(QStringLiteral("if_index : %1 (en0)").arg(index)), qPrintable(system));
    QVERIFY(!system.contains(QStringLiteral(": 127.")));

    // Any other use, whether --proxy or no arguments at all, exits 1.
    QCOMPARE(tool("/usr/sbin/scutil", {"--proxy"}).exitCode, 1);
    QCOMPARE(tool("/usr/sbin/scutil", {}).exitCode, 1);
}

// Follows the full path from bootpd through dnsmasq to a bound lease. The client named cam-1 must
// get an address from .100 to .120, router .1 and both DNS servers in plist order, and the Mac
// lease file must hold exactly one entry for it.
void RescueStandInsTest::bootpdServesAndStopsOnTerm()
{
    const QString plist = writeConfiguration();
    QProcess bootpd;
    QVERIFY(startBootpd(bootpd, plist));
    // The caller's process check reads this command line.
    QCOMPARE(output(QStringLiteral("ps"), {"-p", QString::number(bootpd.processId()), "-o", "command="}).trimmed(),
             host("/usr/libexec/bootpd") + " -D -d -f " + plist + " -i en5");

    // Taken before the request, so the expiry can be bounded between before + 3600 and now + 3600.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const QString lease = requestLease(QStringLiteral("cam-1"));
    const QRegularExpression leased(QStringLiteral("^192\\.168\\.50\\.(\\d+) 192\\.168\\.50\\.1 198\\.51\\.100\\.53 192\\.0\\.2\\.53$"));
    const QRegularExpressionMatch match = leased.match(lease);
    QVERIFY2(match.hasMatch(), qPrintable(lease));
    QVERIFY(match.captured(1).toInt() >= 100 && match.captured(1).toInt() <= 120);

    // The lease database in the Mac layout, readable by everyone.
    const QString file = netlab::stateFolder() + QStringLiteral("/dhcpd_leases");
    QTRY_VERIFY(readText(file).contains(QStringLiteral("ip_address=")));
    // The Mac layout writes each octet in hex without leading zeros, so 0b becomes b. The peer's
    // address from sysfs is converted the same way to build the expected hw_address and
    // identifier.
    const QStringList octets = output(QStringLiteral("ip"), {"netns", "exec", m_device, "cat", "/sys/class/net/eth0/address"})
                                   .trimmed()
                                   .split(u':');
    QStringList macStyle;
    for (const QString &octet : octets)
        macStyle << QString::number(octet.toUInt(nullptr, 16), 16);
    const QRegularExpression entry(QStringLiteral("^\\{\n\tname=cam-1\n\tip_address=%1\n\thw_address=1,%2\n\tidentifier=1,%2\n"
                                                  "\tlease=0x([0-9a-f]+)\n\\}\n$")
                                       .arg(QRegularExpression::escape(lease.section(u' ', 0, 0)), macStyle.join(u':')));
    const QRegularExpressionMatch entryMatch = entry.match(readText(file));
    QVERIFY2(entryMatch.hasMatch(), qPrintable(readText(file)));
    const qint64 expiry = entryMatch.captured(1).toLongLong(nullptr, 16);
    QVERIFY(expiry >= before + 3600 && expiry <= QDateTime::currentSecsSinceEpoch() + 3600);
    QVERIFY(QFile::permissions(file) & QFile::ReadOther);

    // SIGTERM must make bootpd exit 0, with bootpd: stopped as its last output, and take its
    // dnsmasq down with it.
    QVERIFY(!rescueServers().isEmpty());
    ::kill(pid_t(bootpd.processId()), SIGTERM);
    QVERIFY(bootpd.waitForFinished(5000));
    QCOMPARE(bootpd.exitStatus(), QProcess::NormalExit);
    QCOMPARE(bootpd.exitCode(), 0);
    QVERIFY(bootpd.readAll().endsWith("bootpd: stopped\n"));
    QVERIFY(rescueServers().isEmpty());
}

// SIGKILL gives bootpd no chance to clean up, yet its dnsmasq must still be gone within 3 s. A new
// bootpd on the same link must then start and serve.
void RescueStandInsTest::bootpdLeavesNoServerWhenKilled()
{
    QProcess bootpd;
    QVERIFY(startBootpd(bootpd, writeConfiguration(false)));
    QVERIFY(!rescueServers().isEmpty());
    bootpd.kill();
    QVERIFY(bootpd.waitForFinished(5000));
    QTRY_VERIFY_WITH_TIMEOUT(rescueServers().isEmpty(), 3000);

    // Without sharing the device gets an address and nothing else.
    QProcess again;
    QVERIFY(startBootpd(again, writeConfiguration(false)));
    QVERIFY2(QRegularExpression(QStringLiteral("^192\\.168\\.50\\.\\d+$")).match(requestLease()).hasMatch(),
             qPrintable(readText(m_files.filePath(QStringLiteral("lease")))));
    again.terminate();
    QVERIFY(again.waitForFinished(5000));
}

// Arguments must be exactly -D -d -f FILE -i IF in that order, and any other form gets the message
// containing only. An unknown link or an option in its place is reported as no such interface. The
// file checks refuse a symbolic link, a FIFO, a 100 KiB file and a plist that lacks required keys.
void RescueStandInsTest::bootpdRefuses_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("plist"); // written to the file the arguments name as %plist
    QTest::addColumn<QString>("kind");     // "file", "link", "fifo"
    QTest::addColumn<QString>("expected"); // part of the line on stderr
    const QByteArray good = QByteArray("x");
    const QStringList normal{"-D", "-d", "-f", "%plist", "-i", "en5"};
    QTest::newRow("no arguments") << QStringList{} << good << "file" << "only";
    QTest::newRow("no -D") << QStringList{"-d", "-f", "%plist", "-i", "en5"} << good << "file" << "only";
    QTest::newRow("extra") << (normal + QStringList{"-v"}) << good << "file" << "only";
    QTest::newRow("order") << QStringList{"-d", "-D", "-f", "%plist", "-i", "en5"} << good << "file" << "only";
    QTest::newRow("no such interface") << QStringList{"-D", "-d", "-f", "%plist", "-i", "en9"} << good << "file" << "no such interface";
    QTest::newRow("option as interface") << QStringList{"-D", "-d", "-f", "%plist", "-i", "-all"} << good << "file" << "no such interface";
    QTest::newRow("linked plist") << normal << good << "link" << "cannot read";
    QTest::newRow("fifo plist") << normal << good << "fifo" << "not a regular file";
    QTest::newRow("huge plist") << normal << QByteArray(100 * 1024, ' ') << "file" << "larger than";
    QTest::newRow("invalid plist") << normal << QByteArray("<plist version=\"1.0\"><dict/></plist>") << "file" << "lacks";
}

// The path is removed first so that mkfifo and QFile::link can create it. The refused run must
// leave no dnsmasq behind.
void RescueStandInsTest::bootpdRefuses()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, plist);
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    const QString path = m_files.filePath(QStringLiteral("refused.plist"));
    QFile::remove(path);
    const QByteArray content = plist == "x" ? configuration() : plist;
    if (kind == QStringLiteral("link")) {
        const QString target = m_files.filePath(QStringLiteral("target.plist"));
        writeText(target, content);
        QVERIFY(QFile::link(target, path));
    } else if (kind == QStringLiteral("fifo")) {
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else {
        writeText(path, content);
    }
    args.replaceInStrings(QStringLiteral("%plist"), path);
    const Run run = tool("/usr/libexec/bootpd", args);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err.count(u'\n'), 1);
    QVERIFY2(run.err.contains(expected), qPrintable(run.err));
    QVERIFY(rescueServers().isEmpty());
}

void RescueStandInsTest::bootpdRefusesASecondInstance()
{
    QProcess bootpd;
    QVERIFY(startBootpd(bootpd, writeConfiguration()));
    const QList<qint64> servers = rescueServers();
    const Run second = tool("/usr/libexec/bootpd", {"-D", "-d", "-f", writeConfiguration(), "-i", "en5"});
    QCOMPARE(second.exitCode, 1);
    QCOMPARE(second.err, QStringLiteral("bootpd: another bootpd already serves en5\n"));
    QCOMPARE(rescueServers(), servers);

    // An address outside the subnet the file describes.
    QVERIFY(netlab::ip({"addr", "flush", "dev", "en5"}));
    QVERIFY(netlab::ip({"addr", "add", "10.0.0.1/24", "dev", "en5"}));
    bootpd.kill();
    bootpd.waitForFinished();
    const Run wrongAddress = tool("/usr/libexec/bootpd", {"-D", "-d", "-f", writeConfiguration(), "-i", "en5"});
    QCOMPARE(wrongAddress.exitCode, 1);
    QCOMPARE(wrongAddress.err, QStringLiteral("bootpd: en5 holds no address in 192.168.50.0/24\n"));
}

// Killing the dnsmasq children directly must make bootpd exit 1, with a last line reading bootpd:
// dnsmasq stopped: followed by a reason.
void RescueStandInsTest::bootpdReportsTheServerDying()
{
    QProcess bootpd;
    QVERIFY(startBootpd(bootpd, writeConfiguration()));
    const QList<qint64> servers = rescueServers();
    QVERIFY(!servers.isEmpty());
    for (const qint64 pid : servers)
        ::kill(pid_t(pid), SIGKILL);
    QVERIFY(bootpd.waitForFinished(5000));
    QCOMPARE(bootpd.exitCode(), 1);
    const QString log = QString::fromUtf8(bootpd.readAll());
    QVERIFY2(QRegularExpression(QStringLiteral("(^|\n)bootpd: dnsmasq stopped: [^\n]+\n$")).match(log).hasMatch(), qPrintable(log));
}

void RescueStandInsTest::bootpdStandsDownForAnotherServer_data()
{
    QTest::addColumn<bool>("pingFirst");
    QTest::addColumn<QString>("expected");
    // One that answers at once is found before we serve.
    QTest::newRow("answers at once") << false << "bootpd: another DHCP server (192.168.50.2) answers on en5; not serving\n";
    // One that first pings the address it will offer answers after about
    // 3 s: we are serving by then, and stop.
    QTest::newRow("pings first") << true << "bootpd: another DHCP server (192.168.50.2) answers on en5; stopping\n";
}

void RescueStandInsTest::bootpdStandsDownForAnotherServer()
{
    QFETCH(bool, pingFirst);
    QFETCH(QString, expected);
    QVERIFY(netlab::ipIn(m_device, {"addr", "add", "192.168.50.2/24", "dev", "eth0"}));
    QVERIFY(m_otherServer.start(m_device, QStringLiteral("eth0"), QStringLiteral("192.168.50.150"),
                                QStringLiteral("192.168.50.160"), QStringLiteral("192.168.50.2"), pingFirst));
    QTest::qWait(500);
    QProcess bootpd;
    bootpd.setProcessChannelMode(QProcess::MergedChannels);
    bootpd.start(host(QStringLiteral("/usr/libexec/bootpd")), {"-D", "-d", "-f", writeConfiguration(), "-i", "en5"});
    QVERIFY(bootpd.waitForFinished(10000));
    QCOMPARE(bootpd.exitCode(), 1);
    QVERIFY2(QString::fromUtf8(bootpd.readAll()).endsWith(expected), qPrintable(expected));
    QVERIFY(rescueServers().isEmpty());
}

// The hook is called the way dnsmasq calls a --dhcp-script: an action, the MAC, the address and an
// optional name as arguments, with the expiry and client id in DNSMASQ_ variables. add writes a
// Mac-layout entry in which 1721873091 appears as 0x66a1b2c3.
void RescueStandInsTest::leaseHookKeepsTheMacLeaseFile()
{
    const QString file = netlab::stateFolder() + QStringLiteral("/dhcpd_leases");
    const QString hook = QStringLiteral("/usr/libexec/corvane-dhcp-lease-hook");
    const QStringList expires{"DNSMASQ_LEASE_EXPIRES=1721873091", "DNSMASQ_CLIENT_ID=01:00:1b:02:ab:0c:0d"};
    QCOMPARE(tool(hook, {"add", "00:1b:02:ab:0c:0d", "192.168.50.100", "printer"}, {}, expires).exitCode, 0);
    QCOMPARE(readText(file), QStringLiteral("{\n\tname=printer\n\tip_address=192.168.50.100\n\thw_address=1,0:1b:2:ab:c:d\n"
                                            "\tidentifier=1,0:1b:2:ab:c:d\n\tlease=0x66a1b2c3\n}\n"));
    // A renewal replaces the entry; a name that could break the layout is dropped.
    QCOMPARE(tool(hook, {"old", "00:1b:02:ab:0c:0d", "192.168.50.100", "x}\n{"}, {}, {"DNSMASQ_LEASE_EXPIRES=1721876691"}).exitCode, 0);
    // The renewal's 1721876691 is 3600 more, so lease becomes 0x66a1c0d3. The identifier line is
    // present although no client id was passed this time.
    QCOMPARE(readText(file), QStringLiteral("{\n\tip_address=192.168.50.100\n\thw_address=1,0:1b:2:ab:c:d\n"
                                            "\tidentifier=1,0:1b:2:ab:c:d\n\tlease=0x66a1c0d3\n}\n"));
    QCOMPARE(tool(hook, {"add", "a2:63:cb:68:d8:e5", "192.168.50.101"}, {}, {"DNSMASQ_LEASE_EXPIRES=1721876692"}).exitCode, 0);
    // init prints every stored entry as a dnsmasq lease line; this is how dnsmasq, running with
    // --leasefile-ro, gets its leases back. The name is * because none is stored.
    QCOMPARE(tool(hook, {"init"}).out, QStringLiteral("1721876691 00:1b:02:ab:0c:0d 192.168.50.100 * 01:00:1b:02:ab:0c:0d\n"
                                                      "1721876692 a2:63:cb:68:d8:e5 192.168.50.101 * 01:a2:63:cb:68:d8:e5\n"));
    // del removes only the matching entry, and the rewritten file stays readable by others.
    QCOMPARE(tool(hook, {"del", "00:1b:02:ab:0c:0d", "192.168.50.100"}).exitCode, 0);
    QVERIFY(!readText(file).contains(QStringLiteral("192.168.50.100")));
    QVERIFY(readText(file).contains(QStringLiteral("192.168.50.101")));
    QVERIFY(QFile::permissions(file) & QFile::ReadOther);

    // None of these calls may change the file: a tftp event exits 0, an add without
    // DNSMASQ_LEASE_EXPIRES exits 1, and an add whose MAC carries a 1- prefix exits 0 without
    // writing anything.
    const QString kept = readText(file);
    QCOMPARE(tool(hook, {"tftp", "10", "192.168.50.5", "/x"}).exitCode, 0);
    QCOMPARE(tool(hook, {"add", "00:1b:02:ab:0c:0d", "192.168.50.102"}).exitCode, 1); // no expiry given
    QCOMPARE(tool(hook, {"add", "1-00:1b:02:ab:0c:0d", "192.168.50.103"}, {}, {"DNSMASQ_LEASE_EXPIRES=5"}).exitCode, 0);
    QCOMPARE(readText(file), kept);
}

void RescueStandInsTest::osascriptRunsTheScriptAsRoot()
{
    const QString planted = m_files.filePath(QStringLiteral("planted"));
    const QString target = m_files.filePath(QStringLiteral("target"));
    // planted is a symbolic link to a target that does not exist; the script's redirect onto it
    // must fail and must not create the target.
    QVERIFY(QFile::link(target, planted));
    const QString script = QStringLiteral(
        "echo out; echo \"err \\\\ 'q'\" >&2; umask; env | sort; ls /proc/self/fd | wc -l; "
        "/usr/sbin/sysctl -n net.inet.ip.forwarding; /sbin/pfctl -s nat; "
        "echo gotcha > '%1'; exit 45").arg(planted);
    // Backslashes are escaped before quotes. The reverse order would double the backslashes just
    // added in front of each quote, and the source would no longer decode back to the script.
    QString escaped = script;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    const Run run = tool("/usr/bin/osascript", {"-e", "do shell script \"" + escaped + "\" with administrator privileges"},
                         {}, {"COLUMNS=20", "LINES=5", "FOO=bar"});
    QCOMPARE(run.exitCode, 45);
    QVERIFY2(run.err.startsWith(QStringLiteral("err \\ 'q'\n")), qPrintable(run.err));
    // noclobber: the redirect did not follow the planted link.
    QVERIFY(run.err.contains(QStringLiteral("exists")));
    QVERIFY(!QFile::exists(target));
    const QStringList lines = run.out.split(u'\n');
    QCOMPARE(lines.value(0), QStringLiteral("out"));
    QCOMPARE(lines.value(1), QStringLiteral("0022"));
    // Only NAME=value lines after the first two output lines are kept, so the numbers printed by
    // wc and sysctl are not taken for variables. COLUMNS, LINES and FOO must be absent.
    const QStringList environment = run.out.section(u'\n', 2).split(u'\n').filter(QRegularExpression(QStringLiteral("^[A-Z_]+=")));
    QCOMPARE(environment, (QStringList{"CORVANE_HOST_STATE=" + netlab::stateFolder(), "LANG=C.UTF-8",
                                       "PATH=/usr/sbin:/usr/bin:/sbin:/bin", "PWD=" + QDir::currentPath()}));
    // 0, 1, 2 and the folder ls itself opened: nothing else was inherited.
    QVERIFY2(run.out.contains(QStringLiteral("\n4\n")), qPrintable(run.out));
    // The Mac paths are our stand-ins: Debian's sysctl cannot read this name.
    QVERIFY2(run.out.contains(QStringLiteral("\n4\n0\n")), qPrintable(run.out));
}

// Each source that would run touches a marker file in the temp folder, so a refused source that
// still ran would leave it behind.
void RescueStandInsTest::osascriptRefuses_data()
{
    QTest::addColumn<QStringList>("args");
    const QString touch = QStringLiteral("touch %1/ran").arg(QDir::tempPath());
    QTest::newRow("nothing") << QStringList{};
    QTest::newRow("no -e") << QStringList{"do shell script \"" + touch + "\" with administrator privileges"};
    QTest::newRow("two sources") << QStringList{"-e", "do shell script \"" + touch + "\" with administrator privileges", "-e", "x"};
    QTest::newRow("without privileges") << QStringList{"-e", "do shell script \"" + touch + "\""};
    QTest::newRow("other verb") << QStringList{"-e", "tell application \"Finder\" to quit"};
    QTest::newRow("bare quote") << QStringList{"-e", "do shell script \"" + touch + "\" & \"\" with administrator privileges"};
    QTest::newRow("other escape") << QStringList{"-e", "do shell script \"" + touch + " \\t\" with administrator privileges"};
}

// The marker is removed before each run and must still be absent afterwards, along with exit code
// 1 and a single stderr line.
void RescueStandInsTest::osascriptRefuses()
{
    QFETCH(QStringList, args);
    const QString ran = QDir::tempPath() + QStringLiteral("/ran");
    QFile::remove(ran);
    const Run run = tool("/usr/bin/osascript", args);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err.count(u'\n'), 1);
    QVERIFY(!QFile::exists(ran));
}

SONVALE_NET_TEST_MAIN(RescueStandInsTest)
#include "tst_rescue_standins.moc"
