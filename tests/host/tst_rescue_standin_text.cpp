/*
 * Unit-checks the pure text and packet helpers of namespace standin without starting any process
 * or touching any network. The helpers covered are interface-name screening, pulling the shell
 * command out of an osascript source, strict parsing of a bootpd plist and turning it into dnsmasq
 * arguments, the Mac lease file in both directions and as dnsmasq lease lines, the single NAT rule
 * and the nftables script built from it, resolv.conf reading and scutil-style output, and building
 * and parsing DHCP packets. Each table-driven slot has a _data method that fills rows and a body
 * that fetches one row at a time. The plist and lease texts come from fixture files on disk, and
 * v() turns dotted quads into the numeric values the parsed structures hold.
 */
#include "AppleScriptSource.h"
#include "BootpdConfig.h"
#include "DhcpPacket.h"
#include "LeaseFile.h"
#include "PfRule.h"
#include "ResolverText.h"
#include "StandIn.h"

#include "platform/Ipv4.h"

#include <QFile>
#include <QtTest>

// The pure parts of the Device Rescue stand-ins: what osascript accepts, the
// DHCP server configuration bootpd reads and the dnsmasq command it makes,
// the Mac lease file, the NAT rule pfctl accepts and the nftables it loads,
// the resolver layout of scutil and the DHCP packets of bootpd's probe.
class RescueStandInTextTest : public QObject {
    Q_OBJECT

private slots:
    void interfaceNames_data();
    void interfaceNames();
    void appleScriptSource_data();
    void appleScriptSource();
    void bootpdConfigFromTheMacLayout();
    void bootpdConfigIsStrict_data();
    void bootpdConfigIsStrict();
    void serverAddress_data();
    void serverAddress();
    void dnsmasqArguments();
    void leaseFileRoundTrip();
    void leaseFileNeverForgesAnEntry();
    void dnsmasqLeaseLines();
    void natRule_data();
    void natRule();
    void anchorRules();
    void resolvConf();
    void dnsConfigurationLayout();
    void dhcpPackets();

private:
    // Opens a file from the host fixtures folder under the build-time SONVALE_FIXTURES path and
    // returns its whole content. A missing fixture stops the whole run through qFatal, because
    // every comparison made against it would be meaningless.
    static QByteArray fixture(const char *name)
    {
        QFile file(QStringLiteral(SONVALE_FIXTURES "/host/") + QLatin1String(name));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("missing fixture %s", name);
        return file.readAll();
    }
    // Dereferences the optional returned by strictValue without checking it, so it may only be
    // given well-formed quads written in the tests. The result is the same uint32 form as the
    // network, mask, range and server fields of the parsed configuration.
    static std::uint32_t v(const char *quad) { return *platform::ipv4::strictValue(QString::fromLatin1(quad)); }
};

// The accepted names cover plain, predictable, MAC-based, VLAN-with-dot and underscore forms;
// enx00e04c680001 has 15 characters and passes, while the 16-character row is refused. The refused
// rows are empty, a leading dash, dots only, a quote, a slash, a space, a trailing newline and the
// colon alias form.
void RescueStandInTextTest::interfaceNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    for (const char *good : {"en5", "eth0", "enp3s0", "enx00e04c680001", "wlp2s0", "veth1a2b.100", "br_0"})
        QTest::newRow(good) << QString::fromLatin1(good) << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("option") << "-all" << false;
    QTest::newRow("dot") << ".." << false;
    QTest::newRow("16 characters") << "abcdefghijklmnop" << false;
    QTest::newRow("quote") << "en\"5" << false;
    QTest::newRow("slash") << "en/5" << false;
    QTest::newRow("space") << "en 5" << false;
    QTest::newRow("line break") << "en5\n" << false;
    QTest::newRow("alias") << "en5:1" << false;
}

// Each row checks only the boolean verdict of isInterfaceName; no reason text is produced or
// checked here.
void RescueStandInTextTest::interfaceNames()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QCOMPARE(standin::isInterfaceName(name), accepted);
}

// head and tail wrap a body in the one accepted sentence form, and the expected script is the body
// with its escapes undone. For example, the plain row expects echo hi back.
void RescueStandInTextTest::appleScriptSource_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("script"); // empty: refused
    const QString head = QStringLiteral("do shell script \"");
    const QString tail = QStringLiteral("\" with administrator privileges");
    QTest::newRow("plain") << head + "echo hi" + tail << "echo hi";
    // Inside the quoted string only backslash-quote and a doubled backslash are escapes. The
    // source form of "a\b" therefore comes back as "a\b", and the shell idiom '\'' keeps its
    // single backslash.
    QTest::newRow("escaped quote and backslash")
        << head + R"(printf '%s' \"a\\b\"; echo 'Bob'\\''s')" + tail << R"(printf '%s' "a\b"; echo 'Bob'\''s')";
    QTest::newRow("line breaks kept") << head + "echo a\necho b" + tail << "echo a\necho b";
    // Any other backslash sequence, such as a literal \n, is refused rather than passed through. A
    // backslash placed just before the closing quote escapes that quote and leaves the string
    // unterminated, so that row is refused as well.
    QTest::newRow("other escape") << head + R"(echo \n)" + tail << "";
    QTest::newRow("trailing backslash") << head + R"(echo \)" + tail << "";
    // An unescaped quote inside the body ends the string early, so the text that follows is not
    // the privileges clause and the source is refused.
    QTest::newRow("bare quote") << head + R"(echo "x")" + tail << "";
    // The whole source must match: a missing privileges clause, any other verb, a body of only
    // spaces and anything appended after the clause are each refused.
    QTest::newRow("no privileges") << head + "echo hi\"" << "";
    QTest::newRow("other verb") << "display dialog \"hi\"" << "";
    QTest::newRow("empty script") << head + "  " + tail << "";
    QTest::newRow("text after") << head + "echo" + tail + " & \"x\"" << "";
}

// A refused source must also fill reason, so every failure carries text the caller can report.
// Rows that are accepted do not check reason.
void RescueStandInTextTest::appleScriptSource()
{
    QFETCH(QString, source);
    QFETCH(QString, script);
    QString reason;
    const auto parsed = standin::shellScriptFromSource(source, &reason);
    QCOMPARE(parsed.value_or(QString()), script);
    if (script.isEmpty())
        QVERIFY(!reason.isEmpty());
}

void RescueStandInTextTest::bootpdConfigFromTheMacLayout()
{
    QString reason;
    const auto config = standin::parseBootpdConfig(fixture("bootpd-sharing.plist"), QStringLiteral("en5"), &reason);
    QVERIFY2(config, qPrintable(reason));
    QCOMPARE(config->device, QStringLiteral("en5"));
    QCOMPARE(config->network, v("192.168.50.0"));
    QCOMPARE(config->mask, v("255.255.255.0"));
    QCOMPARE(config->rangeStart, v("192.168.50.100"));
    QCOMPARE(config->rangeEnd, v("192.168.50.200"));
    QCOMPARE(config->leaseSeconds, 3600);
    // router is optional because an isolated configuration has none; serverAddress and
    // dnsmasqArguments reset it to test that case.
    QCOMPARE(config->router, std::optional<std::uint32_t>(v("192.168.50.1")));
    QCOMPARE(config->dnsServers, (QList<std::uint32_t>{v("192.168.1.1"), v("1.1.1.1"), v("8.8.8.8")}));

    // The same file names another interface than the one bootpd serves.
    QVERIFY(!standin::parseBootpdConfig(fixture("bootpd-sharing.plist"), QStringLiteral("en6"), &reason));
    // The refusal must name the interface that was asked for, so the message tells which device
    // the file does not serve.
    QVERIFY(reason.contains(QStringLiteral("en6")));
}

// Each row starts from the good fixture and swaps one fragment. The with lambda asserts that the
// swap changed something, so if a fixture edit removes the anchor text, Q_ASSERT trips instead of
// a row quietly testing the good file.
void RescueStandInTextTest::bootpdConfigIsStrict_data()
{
    QTest::addColumn<QByteArray>("xml");
    const QByteArray good = fixture("bootpd-sharing.plist");
    auto with = [&good](const char *from, const char *to) {
        QByteArray changed = good;
        changed.replace(from, to);
        Q_ASSERT(changed != good);
        return changed;
    };
    QTest::newRow("not xml") << QByteArray("{\"Subnets\": []}");
    QTest::newRow("truncated") << good.left(good.size() / 2);
    // An internal DTD subset that declares an entity must be refused, even though the rest of the
    // document is unchanged.
    QTest::newRow("entity") << with("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">",
                                    "<!DOCTYPE plist [<!ENTITY a \"aaaa\">]>");
    QTest::newRow("unknown element") << with("<true/>", "<date>2024-01-01T00:00:00Z</date>");
    QTest::newRow("unknown top key") << with("<key>bootp_enabled</key>", "<key>NetBoot</key><true/><key>bootp_enabled</key>");
    QTest::newRow("unknown subnet key") << with("<key>allocate</key>", "<key>dhcp_option_66</key><string>x</string><key>allocate</key>");
    QTest::newRow("repeated key") << with("<key>allocate</key>", "<key>allocate</key><true/><key>allocate</key>");
    QTest::newRow("missing key") << with("<key>lease_min</key>\n\t\t\t<integer>3600</integer>", "");
    QTest::newRow("wrong type") << with("<integer>3600</integer>", "<string>3600</string>");
    QTest::newRow("leading zero") << with("<string>192.168.50.100</string>", "<string>192.168.050.100</string>");
    QTest::newRow("range outside") << with("<string>192.168.50.200</string>", "<string>192.168.51.200</string>");
    QTest::newRow("range reversed") << with("<string>192.168.50.100</string>", "<string>192.168.50.220</string>");
    QTest::newRow("range at network") << with("<string>192.168.50.100</string>", "<string>192.168.50.0</string>");
    QTest::newRow("range at broadcast") << with("<string>192.168.50.200</string>", "<string>192.168.50.255</string>");
    QTest::newRow("not the network address") << with("<string>192.168.50.0</string>", "<string>192.168.50.1</string>");
    QTest::newRow("mask with holes") << with("<string>255.255.255.0</string>", "<string>255.0.255.0</string>");
    // lease_min and lease_max must be equal; here only lease_max is changed, to 7200.
    QTest::newRow("leases differ") << with("<key>lease_max</key>\n\t\t\t<integer>3600</integer>", "<key>lease_max</key><integer>7200</integer>");
    // QByteArray::replace changes every occurrence, so both lease_min and lease_max become 120 (or
    // 90000 below). These two rows therefore test the bounds of the lease length, not a mismatch
    // between the two keys.
    QByteArray shortLease = good;
    shortLease.replace("<integer>3600</integer>", "<integer>120</integer>");
    QTest::newRow("lease under an hour") << shortLease;
    QByteArray longLease = good;
    longLease.replace("<integer>3600</integer>", "<integer>90000</integer>");
    QTest::newRow("lease over a day") << longLease;
    // The fixture already lists three servers, so adding a fourth is refused; an IPv6 server in
    // place of the third is refused too.
    QTest::newRow("four name servers") << with("<string>8.8.8.8</string>", "<string>8.8.8.8</string><string>9.9.9.9</string>");
    QTest::newRow("IPv6 name server") << with("<string>8.8.8.8</string>", "<string>2001:db8::53</string>");
    // The interface lists are checked: bootp_enabled must stay empty, the server options flag must
    // stay false, dhcp_enabled must name one interface, and detection must be on the served
    // interface.
    QTest::newRow("bootp on") << with("<array/>", "<array><string>en5</string></array>");
    QTest::newRow("server options") << with("<false/>", "<true/>");
    QTest::newRow("two interfaces") << with("<key>dhcp_enabled</key>\n\t<array>\n\t\t<string>en5</string>",
                                           "<key>dhcp_enabled</key>\n\t<array>\n\t\t<string>en5</string><string>en0</string>");
    QTest::newRow("detect on another") << with("<key>detect_other_dhcp_server</key>\n\t<array>\n\t\t<string>en5</string>",
                                              "<key>detect_other_dhcp_server</key>\n\t<array>\n\t\t<string>en0</string>");
    QTest::newRow("allocate off") << with("<key>allocate</key>\n\t\t\t<true/>", "<key>allocate</key><false/>");
    // Two concatenated documents must fail, so nothing after the closing plist may be ignored.
    QTest::newRow("two plists") << good + good;
}

// Every row is parsed for en5, the interface the good fixture serves, so the edit is the only
// cause of refusal. Each refusal must give a non-empty reason.
void RescueStandInTextTest::bootpdConfigIsStrict()
{
    QFETCH(QByteArray, xml);
    QString reason;
    QVERIFY(!standin::parseBootpdConfig(xml, QStringLiteral("en5"), &reason));
    QVERIFY(!reason.isEmpty());
}

void RescueStandInTextTest::serverAddress_data()
{
    QTest::addColumn<QList<std::uint32_t>>("addresses");
    QTest::addColumn<bool>("withRouter");
    QTest::addColumn<std::uint32_t>("server"); // 0: refused
    QTest::newRow("the server") << QList<std::uint32_t>{v("10.0.0.9"), v("192.168.50.1")} << true << v("192.168.50.1");
    QTest::newRow("isolated, no router") << QList<std::uint32_t>{v("192.168.50.7")} << false << v("192.168.50.7");
    QTest::newRow("router is not the server") << QList<std::uint32_t>{v("192.168.50.7")} << true << std::uint32_t(0);
    QTest::newRow("no address in the subnet") << QList<std::uint32_t>{v("192.168.51.1")} << true << std::uint32_t(0);
    QTest::newRow("inside the range") << QList<std::uint32_t>{v("192.168.50.150")} << false << std::uint32_t(0);
}

// Starts from the real fixture and drops the router only when the row says so, so every row shares
// the same subnet and range.
void RescueStandInTextTest::serverAddress()
{
    QFETCH(QList<std::uint32_t>, addresses);
    QFETCH(bool, withRouter);
    QFETCH(std::uint32_t, server);
    auto config = standin::parseBootpdConfig(fixture("bootpd-sharing.plist"), QStringLiteral("en5"), nullptr);
    QVERIFY(config);
    if (!withRouter)
        config->router.reset();
    QString reason;
    QCOMPARE(standin::serverAddressFor(*config, addresses, &reason).value_or(0), server);
    if (!server)
        QVERIFY(!reason.isEmpty());
}

// The argument list is compared whole and in order: the common flags, then the sharing options,
// then the tail. --conf-file=/dev/null stops dnsmasq from reading any other config, and --port=0
// turns its DNS service off. --dhcp-range carries the start, end, mask and lease seconds from the
// plist.
void RescueStandInTextTest::dnsmasqArguments()
{
    auto config = standin::parseBootpdConfig(fixture("bootpd-sharing.plist"), QStringLiteral("en5"), nullptr);
    QVERIFY(config);
    const QString hook = QStringLiteral("/usr/libexec/corvane-dhcp-lease-hook");
    const QStringList common{"--keep-in-foreground", "--conf-file=/dev/null", "--port=0", "--interface=en5",
                             "--bind-interfaces", "--dhcp-range=192.168.50.100,192.168.50.200,255.255.255.0,3600"};
    // With --leasefile-ro, dnsmasq keeps no lease file of its own. It relies on the --dhcp-script
    // hook, whose init call hands the stored leases back to it.
    const QStringList tail{"--leasefile-ro", "--dhcp-script=" + hook, "--pid-file=", "--log-facility=-"};
    // Option 3 carries the router and option 6 the DNS servers, with the servers in plist order.
    const QStringList sharing{"--dhcp-option=3,192.168.50.1", "--dhcp-option=6,192.168.1.1,1.1.1.1,8.8.8.8"};
    QCOMPARE(standin::dnsmasqArguments(*config, hook), common + sharing + tail);
    // Isolated: an empty router option (dnsmasq would name itself) and no DNS.
    config->router.reset();
    config->dnsServers.clear();
    // With no router and no DNS, the sharing pair shrinks to a bare --dhcp-option=3, and no option
    // 6 is emitted.
    QCOMPARE(standin::dnsmasqArguments(*config, hook), common + QStringList{"--dhcp-option=3"} + tail);
}

// Checks the first of the two fixture entries field by field and the second one's empty name. It
// then formats the list and expects the fixture back byte for byte, so parsing and formatting
// invert each other on this layout.
void RescueStandInTextTest::leaseFileRoundTrip()
{
    const QList<standin::LeaseEntry> entries = standin::parseLeaseFile(fixture("dhcpd_leases.txt"));
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0).name, QStringLiteral("printer"));
    QCOMPARE(entries.at(0).address, v("192.168.50.100"));
    QCOMPARE(entries.at(0).hardwareAddress, QByteArray::fromHex("001b02ab0c0d"));
    QCOMPARE(entries.at(0).identifier, QByteArray::fromHex("01001b02ab0c0d"));
    QCOMPARE(entries.at(0).expiry, 0x66a1b2c3u);
    QCOMPARE(entries.at(1).name, QString());
    QCOMPARE(standin::formatLeaseFile(entries), fixture("dhcpd_leases.txt"));
}

// The name carries a closing brace, newlines and fake fields. Formatting must drop the name rather
// than let it through, which leaves no name= line, a single closing brace and exactly one entry
// when the text is read back.
void RescueStandInTextTest::leaseFileNeverForgesAnEntry()
{
    standin::LeaseEntry entry;
    entry.name = QStringLiteral("x}\n{\n\tip_address=192.168.50.9\n\thw_address=1,1:2:3:4:5:6\n\tlease=0xffffffff\n");
    entry.address = v("192.168.50.100");
    entry.hardwareAddress = QByteArray::fromHex("001b02ab0c0d");
    entry.expiry = 10;
    const QByteArray text = standin::formatLeaseFile({entry});
    QVERIFY(!text.contains("name="));
    QCOMPARE(text.count('}'), 1);
    QCOMPARE(standin::parseLeaseFile(text).size(), 1);

    // The accepted example shows that letters, digits, dash, underscore and dot pass. Refused are:
    // empty, space, brace, an inner or trailing newline, a leading dash, non-ASCII, and 64
    // characters.
    QVERIFY(standin::isSafeLeaseName(QStringLiteral("Axis-P1455_cam.local")));
    for (const char *bad : {"", "a b", "a}", "a\nb", "a\n", "-x", "é"})
        QVERIFY2(!standin::isSafeLeaseName(QString::fromUtf8(bad)), bad);
    QVERIFY(!standin::isSafeLeaseName(QString(64, u'a')));

    // Entries that are not whole are dropped when the file is read back.
    QCOMPARE(standin::parseLeaseFile("{\n\tip_address=192.168.50.1\n\tlease=0x10\n}\n").size(), 0);
    QCOMPARE(standin::parseLeaseFile("{\n\tip_address=192.168.050.1\n\thw_address=1,1:2:3:4:5:6\n\tlease=0x10\n}\n").size(), 0);
    QCOMPARE(standin::parseLeaseFile("{\n\tip_address=192.168.50.1\n\thw_address=1,1:2:3:4:5:6\n\tlease=0x1ffffffff\n}\n").size(), 0);
}

// A dnsmasq lease line holds the expiry in decimal, the colon-separated hardware address, the
// address, the name or * when there is none, and the client id. The fixture's 0x66a1b2c3 prints as
// 1721873091.
void RescueStandInTextTest::dnsmasqLeaseLines()
{
    const QList<standin::LeaseEntry> entries = standin::parseLeaseFile(fixture("dhcpd_leases.txt"));
    QCOMPARE(standin::dnsmasqLeaseLine(entries.at(0)),
             QByteArray("1721873091 00:1b:02:ab:0c:0d 192.168.50.100 printer 01:00:1b:02:ab:0c:0d\n"));
    QCOMPARE(standin::dnsmasqLeaseLine(entries.at(1)),
             QByteArray("1721873092 a2:63:cb:68:d8:e5 192.168.50.101 * 01:a2:63:cb:68:d8:e5\n"));
}

// Exactly one rule of the form nat on IF inet from NET/PREFIX to any -> (IF) is accepted, with the
// same interface in both places. The final newline is optional.
void RescueStandInTextTest::natRule_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("rule") << QByteArray("nat on en0 inet from 192.168.50.0/24 to any -> (en0)\n") << true;
    QTest::newRow("without line end") << QByteArray("nat on wlp2s0 inet from 10.1.2.0/25 to any -> (wlp2s0)") << true;
    QTest::newRow("two links") << QByteArray("nat on en0 inet from 192.168.50.0/24 to any -> (en1)\n") << false;
    QTest::newRow("two rules") << QByteArray("nat on en0 inet from 192.168.50.0/24 to any -> (en0)\n"
                                             "nat on en0 inet from 10.0.0.0/8 to any -> (en0)\n")
                               << false;
    // Also refused: host bits in the network, a leading zero, prefixes /32 and /0, a quote in the
    // interface name, any other rule kind, and a destination other than any.
    QTest::newRow("host bits") << QByteArray("nat on en0 inet from 192.168.50.1/24 to any -> (en0)\n") << false;
    QTest::newRow("leading zero") << QByteArray("nat on en0 inet from 192.168.050.0/24 to any -> (en0)\n") << false;
    QTest::newRow("prefix 32") << QByteArray("nat on en0 inet from 192.168.50.1/32 to any -> (en0)\n") << false;
    QTest::newRow("prefix 0") << QByteArray("nat on en0 inet from 0.0.0.0/0 to any -> (en0)\n") << false;
    QTest::newRow("quote in link") << QByteArray("nat on e\"0 inet from 192.168.50.0/24 to any -> (e\"0)\n") << false;
    QTest::newRow("pass rule") << QByteArray("pass all\n") << false;
    QTest::newRow("to a host") << QByteArray("nat on en0 inet from 192.168.50.0/24 to 10.0.0.1 -> (en0)\n") << false;
}

// Acceptance and an empty reason must go together: a parsed rule leaves reason empty, and a
// refusal fills it.
void RescueStandInTextTest::natRule()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, accepted);
    QString reason;
    QCOMPARE(standin::parseNatRule(text, &reason).has_value(), accepted);
    QCOMPARE(reason.isEmpty(), accepted);
}

// The anchor name becomes the table name. The script adds the table and chains before flushing
// them, so loading it again replaces the rules instead of stacking them. The subnet is masqueraded
// out en0, en5 may forward to en0, only established or related replies come back, and any other
// traffic into or out of en5 is dropped.
void RescueStandInTextTest::anchorRules()
{
    const auto rule = standin::parseNatRule("nat on en0 inet from 192.168.50.0/24 to any -> (en0)\n", nullptr);
    QVERIFY(rule);
    QCOMPARE(QString::fromUtf8(standin::anchorScript(QStringLiteral("corvane_pf"), *rule, QStringLiteral("en5"))),
             QStringLiteral(
                 "add table ip corvane_pf\n"
                 "add chain ip corvane_pf nat_out { type nat hook postrouting priority srcnat; policy accept; }\n"
                 "add chain ip corvane_pf guard { type filter hook forward priority filter; policy accept; }\n"
                 "flush chain ip corvane_pf nat_out\n"
                 "flush chain ip corvane_pf guard\n"
                 "add rule ip corvane_pf nat_out oifname \"en0\" ip saddr 192.168.50.0/24 masquerade\n"
                 "add rule ip corvane_pf guard iifname \"en5\" oifname \"en0\" ip saddr 192.168.50.0/24 accept\n"
                 "add rule ip corvane_pf guard iifname \"en0\" oifname \"en5\" ip daddr 192.168.50.0/24 ct state established,related accept\n"
                 "add rule ip corvane_pf guard iifname \"en5\" drop\n"
                 "add rule ip corvane_pf guard oifname \"en5\" drop\n"));
}

void RescueStandInTextTest::resolvConf()
{
    const standin::Resolver resolver = standin::parseResolvConf(
        "# generated\nsearch venue.example lan\nnameserver 127.0.0.53\nnameserver 192.0.2.53\n"
        "nameserver 2001:db8::53\nnameserver ::1\nnameserver 192.0.2.53\nnameserver nonsense\noptions edns0\n");
    QCOMPARE(resolver.nameservers, (QStringList{"192.0.2.53", "2001:db8::53"}));
    QCOMPARE(resolver.searchDomains, (QStringList{"venue.example", "lan"}));
    QVERIFY(standin::onlyLoopbackServers("nameserver 127.0.0.53\noptions edns0 trust-ad\n"));
    QVERIFY(!standin::onlyLoopbackServers("nameserver 127.0.0.53\nnameserver 192.0.2.1\n"));
    QVERIFY(!standin::onlyLoopbackServers("# nothing\n"));
}

// The system list comes first and the scoped list second, with resolvers numbered from 1 in each.
// Search domains come before the indexed nameservers, then if_index with the device name, and
// Scoped appears in the flags only in the second section.
void RescueStandInTextTest::dnsConfigurationLayout()
{
    standin::Resolver system;
    system.searchDomains = {"lan"};
    system.nameservers = {"192.168.1.1", "2001:db8::1"};
    system.device = "en0";
    system.interfaceIndex = 4;
    standin::Resolver scoped;
    scoped.nameservers = {"198.51.100.53"};
    scoped.device = "en0";
    scoped.interfaceIndex = 4;
    QCOMPARE(standin::formatDnsConfiguration({system}, {scoped}),
             QStringLiteral("\nDNS configuration\n\n"
                            "resolver #1\n"
                            "  search domain[0] : lan\n"
                            "  nameserver[0] : 192.168.1.1\n"
                            "  nameserver[1] : 2001:db8::1\n"
                            "  if_index : 4 (en0)\n"
                            "  flags    : Request A records\n"
                            "  reach    : 0x00000002 (Reachable)\n\n"
                            "DNS configuration (for scoped queries)\n\n"
                            "resolver #1\n"
                            "  nameserver[0] : 198.51.100.53\n"
                            "  if_index : 4 (en0)\n"
                            "  flags    : Scoped, Request A records\n"
                            "  reach    : 0x00000002 (Reachable)\n\n"));
}

// dhcpDiscover builds a 300-byte request that carries the given transaction id, with the MAC
// placed in the client hardware field at offset 28. The fixed 236-byte header is followed by the
// options area checked here.
void RescueStandInTextTest::dhcpPackets()
{
    const QByteArray mac = QByteArray::fromHex("a263cb68d8e5");
    const QByteArray discover = standin::dhcpDiscover(0x01020304, mac);
    QCOMPARE(discover.size(), 300);
    QCOMPARE(discover.left(12), QByteArray::fromHex("010106000102030400008000"));
    QCOMPARE(discover.mid(28, 6), mac);
    QCOMPARE(discover.mid(236, 7), QByteArray::fromHex("63825363350101"));

    // Turns the request into a reply by changing the first byte, then replaces everything after
    // byte 240 (the header plus the four-byte cookie) with new options. The assertions show those
    // options yield message type 2 and server identifier 192.0.2.1.
    QByteArray offer = discover;
    offer[0] = 2;
    offer.truncate(240);
    offer.append(QByteArray::fromHex("350102" "3604c0000201" "ff"));
    const auto reply = standin::parseDhcpReply(offer);
    QVERIFY(reply);
    QCOMPARE(reply->transactionId, 0x01020304u);
    QCOMPARE(reply->messageType, 2);
    QCOMPARE(reply->serverIdentifier, v("192.0.2.1"));

    // parseDhcpReply refuses a request, a buffer cut to 100 bytes, and a buffer whose last option
    // runs past the end of the data.
    QVERIFY(!standin::parseDhcpReply(discover)); // a request, not a reply
    QVERIFY(!standin::parseDhcpReply(offer.left(100)));
    QByteArray overrun = offer.left(240);
    overrun.append(QByteArray::fromHex("3604c000"));
    QVERIFY(!standin::parseDhcpReply(overrun));
}

QTEST_GUILESS_MAIN(RescueStandInTextTest)
#include "tst_rescue_standin_text.moc"
