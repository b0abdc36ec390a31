#include "NetLab.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// The networksetup and ifconfig stand-ins run for real inside the lab's mac
// namespace, against veth links whose far ends sit in peer namespaces.
class StandInsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listsHardwarePortsAndServices();
    void setManualAppliesAndGetInfoReportsIt();
    void setManualRejectsBadArguments_data();
    void setManualRejectsBadArguments();
    void failingStepLeavesLinkAsItWas_data();
    void failingStepLeavesLinkAsItWas();
    void echoedValuesAreEscapedAndCut_data();
    void echoedValuesAreEscapedAndCut();
    void serviceMapRefusesControlCharacters();
    void dnsServersAreRecorded();
    void unknownServiceOrCommandFails_data();
    void unknownServiceOrCommandFails();
    void ifconfigShowsLinksInTheMacLayout();
    void setDhcpTakesALeaseAndLeavesResolvConfAlone();
    void setDhcpWithoutServerAnswersAnyway();
    void setDhcpWithoutServerSelfAssignsUntilALease();

private:
    // Result of one tool run; exitCode stays -1 on a timeout or a crash, so such a run fails every
    // check for exit code 0 or 1.
    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };
    static Run tool(const QString &macPath, const QStringList &args,
                    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(SONVALE_HOST_ROOT) + macPath, args);
        Run run;
        // Guards against a hang only; nothing here depends on timing.
        if (!process.waitForFinished(60000)) {
            // Kill and then wait, so the QProcess is not destroyed while its child is still
            // running.
            process.kill();
            process.waitForFinished();
            run.err = QStringLiteral("did not finish");
            return run;
        }
        // A crash reports -1 rather than whatever exit code Qt holds, because exitCode() means
        // nothing after an abnormal exit.
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }
    static Run networksetup(const QStringList &args,
                            const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        return tool(QStringLiteral("/usr/sbin/networksetup"), args, environment);
    }
    // Reads one sysfs attribute trimmed of its newline, or returns an empty string when the link
    // or file is absent; the tests use it for the random veth MAC and for carrier.
    static QString sysfs(const QString &link, const char *file)
    {
        QFile f(QStringLiteral("/sys/class/net/%1/%2").arg(link, QLatin1String(file)));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().trimmed()) : QString();
    }
    static QString ipOutput(const QStringList &args)
    {
        QProcess process;
        process.start(QStringLiteral("ip"), args);
        process.waitForFinished();
        return QString::fromUtf8(process.readAllStandardOutput());
    }
    // A file that cannot be opened reads as a fixed non-empty marker, so a missing pid file still
    // passes the emptiness check and then fails the /proc lookup that follows it.
    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }

    // Name returned by addPeer; every command aimed at the far side (ipIn, addLink, the DHCP
    // server) takes it.
    QString m_peer;
    netlab::DhcpServer m_dhcpServer;
};

void StandInsTest::init()
{
    m_peer = netlab::addPeer(QStringLiteral("router"));
    QVERIFY(!m_peer.isEmpty());
    QVERIFY(netlab::addLink(QStringLiteral("en5"), m_peer, QStringLiteral("eth0")));
    QVERIFY(netlab::ipIn(m_peer, {"addr", "add", "192.0.2.1/24", "dev", "eth0"}));
}

// Runs after every test, including failed ones, so the next test's init starts from an empty mac
// namespace.
void StandInsTest::cleanup()
{
    m_dhcpServer.stop();
    netlab::resetMac();
}

void StandInsTest::listsHardwarePortsAndServices()
{
    QVERIFY(netlab::addLink(QStringLiteral("en0"), m_peer, QStringLiteral("eth1")));
    // The map gives en0 the name and port Wi-Fi; en5 is not in the map and takes the default name
    // Ethernet.
    QVERIFY(netlab::writeServiceMap({{QStringLiteral("en0"), QStringLiteral("Wi-Fi"), QStringLiteral("Wi-Fi")}}));

    const Run ports = networksetup({QStringLiteral("-listallhardwareports")});
    QCOMPARE(ports.exitCode, 0);
    // MACs come from sysfs because veth links get random addresses; mapped en0 is listed before
    // unmapped en5, and the VLAN heading closes the list.
    QCOMPARE(ports.out, QStringLiteral("\nHardware Port: Wi-Fi\nDevice: en0\nEthernet Address: %1\n"
                                       "\nHardware Port: Ethernet\nDevice: en5\nEthernet Address: %2\n"
                                       "\nVLAN Configurations\n===================\n")
                            .arg(sysfs(QStringLiteral("en0"), "address"), sysfs(QStringLiteral("en5"), "address")));

    const Run order = networksetup({QStringLiteral("-listnetworkserviceorder")});
    QCOMPARE(order.exitCode, 0);
    QCOMPARE(order.out, QStringLiteral("An asterisk (*) denotes that a network service is disabled.\n"
                                       "(1) Wi-Fi\n(Hardware Port: Wi-Fi, Device: en0)\n\n"
                                       "(2) Ethernet\n(Hardware Port: Ethernet, Device: en5)\n\n"));

    // The map's names are what the other verbs accept.
    QCOMPARE(networksetup({QStringLiteral("-getinfo"), QStringLiteral("Wi-Fi")}).exitCode, 0);
}

void StandInsTest::setManualAppliesAndGetInfoReportsIt()
{
    // Never set and without an address, a service counts as DHCP.
    Run info = networksetup({QStringLiteral("-getinfo"), QStringLiteral("Ethernet")});
    QCOMPARE(info.exitCode, 0);
    QVERIFY2(info.out.startsWith(QStringLiteral("DHCP Configuration\n")), qPrintable(info.out));
    QVERIFY2(!info.out.contains(QStringLiteral("\nIP address:")), qPrintable(info.out));

    // Arguments are service, address, mask and router, in that order.
    Run set = networksetup({"-setmanual", "Ethernet", "192.0.2.10", "255.255.255.0", "192.0.2.1"});
    QVERIFY2(set.exitCode == 0, qPrintable(set.err));
    info = networksetup({QStringLiteral("-getinfo"), QStringLiteral("Ethernet")});
    QCOMPARE(info.exitCode, 0);
    QVERIFY2(info.out.startsWith(QStringLiteral("Manual Configuration\nIP address: 192.0.2.10\nSubnet mask: 255.255.255.0\nRouter: 192.0.2.1\n")),
             qPrintable(info.out));
    QVERIFY(info.out.contains(QStringLiteral("Ethernet Address: %1\n").arg(sysfs(QStringLiteral("en5"), "address"))));
    // The router must become the kernel's default route through en5, not only appear in -getinfo.
    QVERIFY(ipOutput({"-4", "route", "show", "default"}).contains(QStringLiteral("default via 192.0.2.1 dev en5")));

    // A second call replaces the address; router 0.0.0.0 means none.
    set = networksetup({"-setmanual", "Ethernet", "192.0.2.20", "255.255.255.128", "0.0.0.0"});
    QVERIFY2(set.exitCode == 0, qPrintable(set.err));
    info = networksetup({QStringLiteral("-getinfo"), QStringLiteral("Ethernet")});
    QVERIFY2(info.out.startsWith(QStringLiteral("Manual Configuration\nIP address: 192.0.2.20\nSubnet mask: 255.255.255.128\nIPv6")),
             qPrintable(info.out));
    const QString addresses = ipOutput({"-4", "-o", "addr", "show", "dev", "en5"});
    QCOMPARE(addresses.count(QStringLiteral(" inet ")), 1);
    QVERIFY(addresses.contains(QStringLiteral("inet 192.0.2.20/25 brd 192.0.2.127")));
    QCOMPARE(ipOutput({"-4", "route", "show", "default"}), QString());
}

void StandInsTest::setManualRejectsBadArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("address") << QStringList{"-setmanual", "Ethernet", "192.0.2.300", "255.255.255.0", "192.0.2.1"};
    QTest::newRow("option as address") << QStringList{"-setmanual", "Ethernet", "-6", "255.255.255.0", "192.0.2.1"};
    QTest::newRow("mask with holes") << QStringList{"-setmanual", "Ethernet", "192.0.2.30", "255.0.255.0", "192.0.2.1"};
    QTest::newRow("router") << QStringList{"-setmanual", "Ethernet", "192.0.2.30", "255.255.255.0", "gateway"};
    QTest::newRow("missing router") << QStringList{"-setmanual", "Ethernet", "192.0.2.30", "255.255.255.0"};
    QTest::newRow("mask 0") << QStringList{"-setmanual", "Ethernet", "192.0.2.30", "0.0.0.0", "0.0.0.0"};
    // A leading zero is refused rather than read as decimal or octal, since the two readings
    // differ (010 is 10 or 8).
    QTest::newRow("octal-looking address") << QStringList{"-setmanual", "Ethernet", "192.0.2.010", "255.255.255.0", "192.0.2.1"};
    QTest::newRow("octal-looking mask") << QStringList{"-setmanual", "Ethernet", "192.0.2.30", "255.255.255.00", "192.0.2.1"};
    QTest::newRow("octal-looking router") << QStringList{"-setmanual", "Ethernet", "192.0.2.30", "255.255.255.0", "192.0.2.01"};
    QTest::newRow("router outside subnet") << QStringList{"-setmanual", "Ethernet", "192.0.2.30", "255.255.255.0", "198.51.100.1"};
    QTest::newRow("router is address") << QStringList{"-setmanual", "Ethernet", "192.0.2.30", "255.255.255.0", "192.0.2.30"};
    QTest::newRow("network address") << QStringList{"-setmanual", "Ethernet", "192.0.2.0", "255.255.255.0", "192.0.2.1"};
    QTest::newRow("broadcast address") << QStringList{"-setmanual", "Ethernet", "192.0.2.255", "255.255.255.0", "192.0.2.1"};
    QTest::newRow("loopback") << QStringList{"-setmanual", "Ethernet", "127.0.0.5", "255.0.0.0", "0.0.0.0"};
    QTest::newRow("multicast") << QStringList{"-setmanual", "Ethernet", "224.0.0.5", "255.255.255.0", "0.0.0.0"};
    QTest::newRow("address 0.0.0.0") << QStringList{"-setmanual", "Ethernet", "0.0.0.0", "255.255.255.255", "0.0.0.0"};
}

void StandInsTest::failingStepLeavesLinkAsItWas_data()
{
    QTest::addColumn<QString>("step");
    // The wrapper matches this text inside its joined arguments, so only the step that adds the
    // new /25 address, or only the default-route step, fails.
    QTest::newRow("address") << "addr add 192.0.2.20/25";
    QTest::newRow("route") << "route replace default";
}

void StandInsTest::failingStepLeavesLinkAsItWas()
{
    QFETCH(QString, step);
    // Before: a manual address, a second one, and default routes through en5 and en0.
    QVERIFY(netlab::addLink(QStringLiteral("en0"), m_peer, QStringLiteral("eth1")));
    QCOMPARE(networksetup({"-setmanual", "Ethernet", "192.0.2.10", "255.255.255.0", "192.0.2.1"}).exitCode, 0);
    QVERIFY(netlab::ip({"addr", "add", "192.0.2.11/24", "dev", "en5"}));
    QVERIFY(netlab::ip({"addr", "add", "198.51.100.10/24", "dev", "en0"}));
    QVERIFY(netlab::ip({"route", "add", "default", "via", "198.51.100.1", "dev", "en0", "metric", "50"}));
    const QString addresses = ipOutput({"-4", "addr", "show"});
    const QString routes = ipOutput({"-4", "route", "show"});
    const QString info = networksetup({"-getinfo", "Ethernet"}).out;

    // An `ip` that fails at one step, as the kernel might.
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    QFile wrapper(bin.filePath("ip"));
    QVERIFY(wrapper.open(QIODevice::WriteOnly));
    // A shell wrapper that exits 2 with a kernel-style error when its arguments contain the step,
    // and otherwise execs the real ip; that path is resolved before PATH changes, so the wrapper
    // never calls itself.
    wrapper.write(QStringLiteral("#!/bin/sh\ncase \"$*\" in *\"%1\"*) echo 'RTNETLINK answers: No buffer space available' >&2; exit 2;; esac\n"
                                 "exec %2 \"$@\"\n")
                      .arg(step, QStandardPaths::findExecutable(QStringLiteral("ip")))
                      .toUtf8());
    wrapper.close();
    // 0x7700 is read, write and execute for owner and user in Qt's flags, enough for the shell to
    // run the script.
    QVERIFY(wrapper.setPermissions(QFile::Permissions(0x7700)));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Prepending the temporary folder puts the wrapper ahead of the real ip for any lookup through
    // PATH.
    environment.insert(QStringLiteral("PATH"), bin.path() + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));

    const Run run = networksetup({"-setmanual", "Ethernet", "192.0.2.20", "255.255.255.128", "192.0.2.1"}, environment);
    // Exit 1 with a single-line message that names the failed step, quotes the kernel text and
    // ends with the rollback sentence.
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err.count(u'\n'), 1);
    QVERIFY2(run.err.contains(step) && run.err.contains(QStringLiteral("No buffer space available"))
                 && run.err.endsWith(QStringLiteral("the previous settings were put back.\n")),
             qPrintable(run.err));
    QCOMPARE(ipOutput({"-4", "addr", "show"}), addresses);
    QCOMPARE(ipOutput({"-4", "route", "show"}), routes);
    QCOMPARE(networksetup({"-getinfo", "Ethernet"}).out, info);
}

void StandInsTest::echoedValuesAreEscapedAndCut_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("shown");
    // The escapes and the 64-character cut with an ellipsis follow the same form as
    // standin::printable: control characters become \xNN.
    QTest::newRow("escape in a name") << QStringList{"-getinfo", "Eth\x1b[2Jernet"} << "Eth\\x1b[2Jernet is not a recognized network service.";
    QTest::newRow("line break in a name") << QStringList{"-setdhcp", "Ethernet\nIP address: 6.6.6.6"}
                                          << "Ethernet\\x0aIP address: 6.6.6.6 is not a recognized network service.";
    QTest::newRow("100 KB argument") << QStringList{"-getdnsservers", QString(100000, u'A')} << QString(64, u'A') + QChar(0x2026);
    QTest::newRow("escape in a DNS server") << QStringList{"-setdnsservers", "Ethernet", "192.0.2.1\r"} << "192.0.2.1\\x0d is not a valid IP address.";
    // A padded octet is refused here as in -setmanual, and the padded text itself is echoed back.
    QTest::newRow("padded DNS server") << QStringList{"-setdnsservers", "Ethernet", "192.0.2.053"} << "192.0.2.053 is not a valid IP address.";
}

void StandInsTest::echoedValuesAreEscapedAndCut()
{
    QFETCH(QStringList, args);
    QFETCH(QString, shown);
    const Run run = networksetup(args);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err.count(u'\n'), 1);
    QVERIFY(run.err.endsWith(u'\n'));
    QVERIFY2(run.err.contains(shown), qPrintable(run.err));
    // The 100 000-character row can only pass this bound if the echo is cut.
    QVERIFY(run.err.size() < 600);
    // chopped(1) drops the final newline; every other character must be at least 0x20 and not DEL,
    // so no escape sequence or line break reaches the terminal.
    for (const QChar c : run.err.chopped(1))
        QVERIFY2(c.unicode() >= 0x20 && c.unicode() != 0x7f, qPrintable(run.err));
}

void StandInsTest::serviceMapRefusesControlCharacters()
{
    // This name would print a forged "(2) Forged" entry in -listnetworkserviceorder; every verb
    // that reads the map must refuse it before printing anything.
    QVERIFY(netlab::writeServiceMap({{QStringLiteral("en5"), QStringLiteral("Ethernet)\n\n(2) Forged"), QString()}}));
    for (const QStringList &args : QList<QStringList>{{"-listnetworkserviceorder"}, {"-listallhardwareports"}, {"-getinfo", "Ethernet"}}) {
        const Run run = networksetup(args);
        QVERIFY(run.exitCode != 0);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err.count(u'\n'), 1);
        QVERIFY2(run.err.contains(QStringLiteral("entry 0: the name holds a control character")), qPrintable(run.err));
    }
}

void StandInsTest::setManualRejectsBadArguments()
{
    QFETCH(QStringList, args);
    // A known manual setting first, so "nothing was touched" can be checked against concrete
    // values.
    QCOMPARE(networksetup({"-setmanual", "Ethernet", "192.0.2.10", "255.255.255.0", "192.0.2.1"}).exitCode, 0);
    const Run run = networksetup(args);
    QVERIFY(run.exitCode != 0);
    QCOMPARE(run.err.count(u'\n'), 1);
    // More than the newline: the one line must carry a message.
    QVERIFY(run.err.size() > 1);
    // Nothing was touched.
    QVERIFY(ipOutput({"-4", "-o", "addr", "show", "dev", "en5"}).contains(QStringLiteral("inet 192.0.2.10/24")));
    QVERIFY(ipOutput({"-4", "route", "show", "default"}).contains(QStringLiteral("via 192.0.2.1")));
}

void StandInsTest::dnsServersAreRecorded()
{
    const Run none = networksetup({QStringLiteral("-getdnsservers"), QStringLiteral("Ethernet")});
    QCOMPARE(none.exitCode, 0);
    QCOMPARE(none.out, QStringLiteral("There aren't any DNS Servers set on Ethernet.\n"));

    QCOMPARE(networksetup({"-setdnsservers", "Ethernet", "192.0.2.53", "198.51.100.53"}).exitCode, 0);
    QCOMPARE(networksetup({"-getdnsservers", "Ethernet"}).out, QStringLiteral("192.0.2.53\n198.51.100.53\n"));
    // The app reads as an ordinary user.
    const QFile::Permissions permissions = QFile::permissions(netlab::stateFolder() + QStringLiteral("/service-state.json"));
    QVERIFY(permissions & QFile::ReadOther);

    const Run bad = networksetup({"-setdnsservers", "Ethernet", "192.0.2.54", "300.1.1.1"});
    QVERIFY(bad.exitCode != 0);
    QVERIFY(!bad.err.trimmed().isEmpty());
    QCOMPARE(networksetup({"-getdnsservers", "Ethernet"}).out, QStringLiteral("192.0.2.53\n198.51.100.53\n"));

    // "Empty" clears the list and brings back the no-servers sentence.
    QCOMPARE(networksetup({"-setdnsservers", "Ethernet", "Empty"}).exitCode, 0);
    QCOMPARE(networksetup({"-getdnsservers", "Ethernet"}).out, QStringLiteral("There aren't any DNS Servers set on Ethernet.\n"));
}

void StandInsTest::unknownServiceOrCommandFails_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("getinfo") << QStringList{"-getinfo", "Thunderbolt Bridge"};
    // Service names match case-sensitively: "ethernet" is not "Ethernet".
    QTest::newRow("getdnsservers") << QStringList{"-getdnsservers", "ethernet"};
    QTest::newRow("setdhcp") << QStringList{"-setdhcp", "Nope"};
    QTest::newRow("setdnsservers") << QStringList{"-setdnsservers", "Nope", "Empty"};
    QTest::newRow("verb") << QStringList{"-setv6off", "Ethernet"};
    QTest::newRow("nothing") << QStringList{};
}

void StandInsTest::unknownServiceOrCommandFails()
{
    QFETCH(QStringList, args);
    const Run run = networksetup(args);
    QVERIFY(run.exitCode != 0);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err.count(u'\n'), 1);
    QVERIFY(run.err.trimmed().size() > 0);
}

void StandInsTest::ifconfigShowsLinksInTheMacLayout()
{
    QVERIFY(netlab::ip({"addr", "add", "192.0.2.10/24", "broadcast", "+", "dev", "en5"}));
    // en7's far end stays down: no carrier.
    QVERIFY(netlab::addLink(QStringLiteral("en7"), m_peer, QStringLiteral("eth7")));
    QVERIFY(netlab::ipIn(m_peer, {"link", "set", "eth7", "down"}));
    // Carrier can come up after the link is created, so this retries until sysfs reports it.
    QTRY_COMPARE(sysfs(QStringLiteral("en5"), "carrier"), QStringLiteral("1"));

    const Run all = tool(QStringLiteral("/sbin/ifconfig"), {QStringLiteral("-a")});
    QCOMPARE(all.exitCode, 0);
    // Takes the text after "en5: " up to the first newline followed by a non-blank, which is where
    // the next interface block starts.
    const QString en5Block = all.out.section(QStringLiteral("en5: "), 1).section(QRegularExpression(QStringLiteral("\n(?=\\S)")), 0, 0);
    // 8863 is UP, BROADCAST, SMART, RUNNING, SIMPLEX and MULTICAST, mapped from the Linux flags as
    // in the unit test.
    QCOMPARE(en5Block.section(u'\n', 0, 0), QStringLiteral("flags=8863<UP,BROADCAST,SMART,RUNNING,SIMPLEX,MULTICAST> mtu 1500"));
    QVERIFY(en5Block.contains(QStringLiteral("\n\tether %1\n").arg(sysfs(QStringLiteral("en5"), "address"))));
    QVERIFY(en5Block.contains(QStringLiteral("\n\tinet 192.0.2.10 netmask 0xffffff00 broadcast 192.0.2.255\n")));
    // veth reports 10 Gb/s full duplex.
    QVERIFY2(en5Block.contains(QStringLiteral("\n\tmedia: autoselect (10Gbase-T <full-duplex>)\n")), qPrintable(en5Block));
    QVERIFY(en5Block.endsWith(QStringLiteral("\n\tstatus: active")));

    const Run en7 = tool(QStringLiteral("/sbin/ifconfig"), {QStringLiteral("en7")});
    QCOMPARE(en7.exitCode, 0);
    // 8823 is 8863 without RUNNING (0x40): en7 is up but has no carrier because its far end is
    // down.
    QVERIFY2(en7.out.startsWith(QStringLiteral("en7: flags=8823<UP,BROADCAST,SMART,SIMPLEX,MULTICAST> mtu 1500\n")), qPrintable(en7.out));
    QVERIFY(en7.out.contains(QStringLiteral("\n\tmedia: autoselect (none)\n")));
    QVERIFY(en7.out.endsWith(QStringLiteral("\n\tstatus: inactive\n")));
    // Naming one interface prints only that block.
    QVERIFY(!en7.out.contains(QStringLiteral("en5")));

    const Run missing = tool(QStringLiteral("/sbin/ifconfig"), {QStringLiteral("en99")});
    QCOMPARE(missing.exitCode, 1);
    QCOMPARE(missing.out, QString());
    QCOMPARE(missing.err, QStringLiteral("ifconfig: interface en99 does not exist\n"));
}

void StandInsTest::setDhcpTakesALeaseAndLeavesResolvConfAlone()
{
    // Taken before the DHCP client runs, so the final comparison shows the lease did not rewrite
    // resolv.conf.
    const QByteArray resolvConf = readAll(QStringLiteral("/etc/resolv.conf"));
    QVERIFY(m_dhcpServer.start(m_peer, QStringLiteral("eth0"), QStringLiteral("192.0.2.50"),
                               QStringLiteral("192.0.2.60"), QStringLiteral("192.0.2.1")));
    // A manual setting first, so the switch to DHCP has something to undo.
    QCOMPARE(networksetup({"-setmanual", "Ethernet", "192.0.2.10", "255.255.255.0", "192.0.2.1"}).exitCode, 0);

    const Run set = networksetup({QStringLiteral("-setdhcp"), QStringLiteral("Ethernet")});
    QVERIFY2(set.exitCode == 0, qPrintable(set.err));
    const Run info = networksetup({QStringLiteral("-getinfo"), QStringLiteral("Ethernet")});
    QCOMPARE(info.exitCode, 0);
    const QRegularExpression leased(QStringLiteral("^DHCP Configuration\nIP address: 192\\.0\\.2\\.(5\\d|60)\n"
                                                   "Subnet mask: 255\\.255\\.255\\.0\nRouter: 192\\.0\\.2\\.1\n"));
    QVERIFY2(leased.match(info.out).hasMatch(), qPrintable(info.out));
    QCOMPARE(ipOutput({"-4", "-o", "addr", "show", "dev", "en5"}).count(QStringLiteral(" inet ")), 1);
    QCOMPARE(readAll(QStringLiteral("/etc/resolv.conf")), resolvConf);

    // Back to manual: the client is stopped and the lease address is gone.
    const QString pidFile = netlab::stateFolder() + QStringLiteral("/udhcpc-en5.pid");
    // The client's pid must point at a live process while the service is on DHCP.
    const QByteArray pid = readAll(pidFile).trimmed();
    QVERIFY(!pid.isEmpty());
    QVERIFY(QFile::exists(QStringLiteral("/proc/") + QString::fromLatin1(pid)));
    QCOMPARE(networksetup({"-setmanual", "Ethernet", "192.0.2.11", "255.255.255.0", "192.0.2.1"}).exitCode, 0);
    QVERIFY(!QFile::exists(pidFile));
    // After -setmanual the pid is either gone (readAll gives its marker) or reused by another
    // program; either way it is no longer udhcpc.
    const QString cmdline = QString::fromLatin1(readAll(QStringLiteral("/proc/") + QString::fromLatin1(pid) + QStringLiteral("/cmdline")));
    QVERIFY2(!cmdline.contains(QStringLiteral("udhcpc")), qPrintable(cmdline));
    QVERIFY(networksetup({"-getinfo", "Ethernet"}).out.startsWith(QStringLiteral("Manual Configuration\nIP address: 192.0.2.11\n")));
    QCOMPARE(ipOutput({"-4", "-o", "addr", "show", "dev", "en5"}).count(QStringLiteral(" inet ")), 1);
}

void StandInsTest::setDhcpWithoutServerAnswersAnyway()
{
    // Without a server, -setdhcp must still succeed and drop the manual address rather than wait
    // for a lease.
    QCOMPARE(networksetup({"-setmanual", "Ethernet", "192.0.2.10", "255.255.255.0", "192.0.2.1"}).exitCode, 0);
    const Run set = networksetup({QStringLiteral("-setdhcp"), QStringLiteral("Ethernet")});
    QVERIFY2(set.exitCode == 0, qPrintable(set.err));
    const Run info = networksetup({QStringLiteral("-getinfo"), QStringLiteral("Ethernet")});
    QVERIFY2(info.out.startsWith(QStringLiteral("DHCP Configuration\n")), qPrintable(info.out));
    QVERIFY2(!info.out.contains(QStringLiteral("192.0.2.10")), qPrintable(info.out));
}

void StandInsTest::setDhcpWithoutServerSelfAssignsUntilALease()
{
    // No DHCP server: after the client's first round of tries (3 x 1 s) the
    // link gives itself a 169.254 address, as a Mac does.
    const QRegularExpression selfAssigned(QStringLiteral("^DHCP Configuration\nIP address: (169\\.254\\.\\d+\\.\\d+)\n"
                                                         "Subnet mask: 255\\.255\\.0\\.0\nClient ID: \n"));
    auto selfAssignedAddress = [&] {
        return selfAssigned.match(networksetup({QStringLiteral("-getinfo"), QStringLiteral("Ethernet")}).out).captured(1);
    };
    QCOMPARE(networksetup({QStringLiteral("-setdhcp"), QStringLiteral("Ethernet")}).exitCode, 0);
    // Allows for the first round of client tries before self-assignment.
    QTRY_VERIFY_WITH_TIMEOUT(!selfAssignedAddress().isEmpty(), 15000);
    const QString first = selfAssignedAddress();
    const QStringList octets = first.split(u'.');
    // The third octet stays within 1–254, the same range the unit test checks for
    // linkLocalCandidate.
    QVERIFY(octets[2].toInt() >= 1 && octets[2].toInt() <= 254);
    // The address must really sit on en5 with the link-local broadcast and scope, not only appear
    // in -getinfo.
    QVERIFY2(ipOutput({"-4", "-o", "addr", "show", "dev", "en5"}).contains(first + QStringLiteral("/16 brd 169.254.255.255 scope link")),
             qPrintable(ipOutput({"-4", "-o", "addr", "show", "dev", "en5"})));

    // Derived from the link's MAC: the same address on the next try.
    QCOMPARE(networksetup({"-setmanual", "Ethernet", "192.0.2.10", "255.255.255.0", "192.0.2.1"}).exitCode, 0);
    QCOMPARE(networksetup({QStringLiteral("-setdhcp"), QStringLiteral("Ethernet")}).exitCode, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!selfAssignedAddress().isEmpty(), 15000);
    // The first candidate comes from the MAC with attempt 0, so repeating the switch yields the
    // same address.
    QCOMPARE(selfAssignedAddress(), first);

    // Someone on the link already uses it: duplicate address detection moves on.
    QVERIFY(netlab::ipIn(m_peer, {"addr", "add", first + QStringLiteral("/16"), "dev", "eth0"}));
    QCOMPARE(networksetup({"-setmanual", "Ethernet", "192.0.2.10", "255.255.255.0", "192.0.2.1"}).exitCode, 0);
    QCOMPARE(networksetup({QStringLiteral("-setdhcp"), QStringLiteral("Ethernet")}).exitCode, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!selfAssignedAddress().isEmpty(), 20000);
    QVERIFY(selfAssignedAddress() != first);

    // A server appears: the client, still asking in the background, takes a
    // real lease within its retry time, and the self-assigned address goes.
    QVERIFY(m_dhcpServer.start(m_peer, QStringLiteral("eth0"), QStringLiteral("192.0.2.50"),
                               QStringLiteral("192.0.2.60"), QStringLiteral("192.0.2.1")));
    const QRegularExpression leased(QStringLiteral("^DHCP Configuration\nIP address: 192\\.0\\.2\\.(5\\d|60)\n"
                                                   "Subnet mask: 255\\.255\\.255\\.0\nRouter: 192\\.0\\.2\\.1\n"));
    // Up to 30 s for the client's background retries to reach the new server.
    QTRY_VERIFY_WITH_TIMEOUT(leased.match(networksetup({"-getinfo", "Ethernet"}).out).hasMatch(), 30000);
    const QString addresses = ipOutput({"-4", "-o", "addr", "show", "dev", "en5"});
    QCOMPARE(addresses.count(QStringLiteral(" inet ")), 1);
    // The lease replaces the self-assigned address rather than joining it.
    QVERIFY2(!addresses.contains(QStringLiteral("169.254.")), qPrintable(addresses));
}

SONVALE_NET_TEST_MAIN(StandInsTest)
#include "tst_standins.moc"
