/*
 * Exercises the rescue DHCP feature end to end without touching the machine. Proposals are
 * validated into an id, session records are encoded to compact JSON and decoded strictly, and
 * records are checked against the sessions folder. The start, stop and rollback shell scripts are
 * compared character for character. The command runner is driven through a fake tool runner that
 * answers only the exact program and argument pairs it was given. The lease reader reads files
 * written into temporary folders and probes through a fake TCP connector. The watcher is observed
 * through a signal spy using real timers. Almost every case starts from one canonical session or
 * proposal built by the helpers below, so each row differs from a known-good record by a single
 * change.
 */
#include "FakePlatform.h"
#include "FakeProbes.h"

#include "BootpdConfig.h"
#include "platform/ProgramRunner.h"
#include "rescue/RescueCommandRunner.h"
#include "rescue/RescueConfiguration.h"
#include "rescue/RescueDHCPProposal.h"
#include "rescue/RescueDHCPSession.h"
#include "rescue/RescueFiles.h"
#include "rescue/RescueLeaseReader.h"
#include "rescue/RescueLeaseWatcher.h"
#include "rescue/RescueScripts.h"
#include "rescue/RescueSessionCheck.h"

#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Device Rescue's records, scripts and runners with fakes of the tools, and
// the lease reader and watcher on lease files in the Mac layout.
class RescueTest : public QObject {
    Q_OBJECT

private slots:
    // Each name_data slot fills a table for the slot of the same name, and QtTest runs that slot
    // once per row, fetching the columns with QFETCH.
    void proposal_data();
    void proposal();
    void sessionRoundTrip();
    void sessionJsonForm();
    void sessionDecodeIsStrict_data();
    void sessionDecodeIsStrict();
    void sessionFiles();
    void sessionCheck_data();
    void sessionCheck();
    void startScript();
    void stopScript();
    void rollbackScript();
    void smallScripts();
    void configurationIsWhatBootpdReads();
    void runnerRuns();
    void runPrivilegedEscapesAndMapsStatuses_data();
    void runPrivilegedEscapesAndMapsStatuses();
    void forwarding_data();
    void forwarding();
    void dnsServers_data();
    void dnsServers();
    void natAnchorsAreRecognised();
    void snapshot_data();
    void snapshot();
    void processID_data();
    void processID();
    void expectedProcess();
    void stopRefusesWhatItCannotTrust_data();
    void stopRefusesWhatItCannotTrust();
    void leaseParsing();
    void leaseLines();
    void normalisedMAC_data();
    void normalisedMAC();
    void leaseExpiries();
    void currentLeases();
    void reconnect_data();
    void reconnect();
    void watcherPollsAndPublishes();
    void watcherDiscardsAnotherSessionsPoll();

private:
    // Fixture paths are relative to the compile-time fixture folder. qFatal aborts the whole run
    // rather than failing one case, so a missing fixture cannot be mistaken for a parser refusal.
    static QByteArray fixture(const QString &path)
    {
        QFile file(QStringLiteral(SONVALE_FIXTURES "/") + path);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("missing fixture %s", qPrintable(path));
        return file.readAll();
    }
    // Shorthand so scripted tool answers read as exit code, standard output, standard error.
    static platform::ToolResult result(int exitCode, const QByteArray &out = {}, const QByteArray &err = {})
    {
        return fakes::toolResult(exitCode, out, err);
    }
    static NetworkService ethernet(const QString &device = QStringLiteral("en5"))
    {
        return {QStringLiteral("Ethernet"), QStringLiteral("Ethernet"), device};
    }
    static RescueSharingPlan wifi()
    {
        return {QStringLiteral("en0"), QStringLiteral("Venue Wi-Fi"), QStringLiteral("192.168.1.20"),
                QStringLiteral("255.255.255.0")};
    }
    // A function-local static, so the returned reference stays valid for the whole run. Every
    // RescueFiles value and every session check in these tests is rooted in this folder.
    static const QString &sessions()
    {
        static const QString folder = QStringLiteral("/var/lib/corvane-host/device-rescue");
        return folder;
    }
    // A fixed UUID makes every derived path predictable. The canonical session stores these paths,
    // and sessionCheck refuses any path that names a different UUID.
    static RescueFiles files()
    {
        return RescueFiles::make(sessions(), QUuid(QStringLiteral("5F0C8E4A-9B1D-4C3E-8A2F-1D2E3F4A5B6C")));
    }
    static RescueDHCPSession session(bool sharing = true);
    static RescueDHCPProposal sampleProposal(bool sharing = true);

    fakes::FakeFieldLinks m_links;
};

// The server is typed with a leading zero and the service name contains an apostrophe. Scripts
// built from this proposal therefore have to normalise the address and quote the name. Q_ASSERT
// only checks in debug builds.
RescueDHCPProposal RescueTest::sampleProposal(bool sharing)
{
    fakes::FakeFieldLinks links;
    const auto made = rescueProposal(false, NetworkService{QStringLiteral("Bob's Ethernet"), QStringLiteral("Ethernet"), QStringLiteral("en5")},
                                     QStringLiteral("192.168.050.1"), QStringLiteral("255.255.255.0"),
                                     QStringLiteral("192.168.50.100"), QStringLiteral("192.168.50.200"), 1,
                                     sharing ? std::optional<RescueSharingPlan>(wifi()) : std::nullopt, links);
    Q_ASSERT(made);
    return *made;
}

// The canonical record. It equals the stored fixture rescue/session-sharing.json, uses pid 4321,
// which the stop-script and ps fixtures expect, and takes its paths from files() so sessionCheck
// accepts it.
RescueDHCPSession RescueTest::session(bool sharing)
{
    const RescueFiles f = files();
    RescueDHCPSession s;
    s.service = QStringLiteral("Ethernet");
    s.device = QStringLiteral("en5");
    s.serverAddress = QStringLiteral("192.168.50.1");
    s.subnetMask = QStringLiteral("255.255.255.0");
    s.rangeStart = QStringLiteral("192.168.50.100");
    s.rangeEnd = QStringLiteral("192.168.50.200");
    // The previous setting is manual with an empty router and no name servers; the stop script
    // restores it with router 0.0.0.0.
    s.previous = {QStringLiteral("Ethernet"), NetworkSnapshot::Mode::manual, QStringLiteral("192.0.2.9"),
                  QStringLiteral("255.255.255.0"), QString(), {}};
    s.processID = 4321;
    s.configurationPath = f.configuration;
    s.pidPath = f.pid;
    // 1721873091500 ms is 1721873091.5 s; sessionJsonForm expects this to be stored with its half
    // second intact.
    s.startedAt = QDateTime::fromMSecsSinceEpoch(1721873091500, Qt::UTC);
    // previousForwarding is 0, so stopping a sharing session turns IP forwarding back off.
    if (sharing)
        s.sharing = RescueSharingSession{QStringLiteral("en0"), QStringLiteral("Venue Wi-Fi"),
                                         {QStringLiteral("192.168.1.1"), QStringLiteral("1.1.1.1")}, 0, f.pfToken};
    // 0x66a1b2c3 is 1721873091 s, the same expiry the lease fixture gives 192.168.50.100. The
    // reconnect test relies on this equality to mean "unchanged since the session began".
    s.leaseExpiriesAtStart = QMap<QString, QDateTime>{
        {QStringLiteral("192.168.50.100"), QDateTime::fromSecsSinceEpoch(0x66a1b2c3, Qt::UTC)}};
    return s;
}

void RescueTest::proposal_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("port");
    // Each row gives the four pool addresses as typed, so text forms such as leading zeros, spaces
    // and signs can be tested.
    QTest::addColumn<QStringList>("addresses"); // server, mask, start, end
    QTest::addColumn<int>("hours");
    QTest::addColumn<QStringList>("plan");      // device, address, mask; empty: none
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("id");            // empty: no proposal
    const QStringList usual{"192.168.50.1", "255.255.255.0", "192.168.50.100", "192.168.50.200"};
    // The id is service, server as typed, range start and range end, then the sharing device, or
    // "local" when there is no plan.
    const QString usualId = QStringLiteral("Ethernet-192.168.50.1-192.168.50.100-192.168.50.200-");
    QTest::newRow("isolated") << "en5" << "Ethernet" << usual << 1 << QStringList{} << false << usualId + "local";
    // With a plan, the id ends in the upstream device en0 instead of "local", and 24 hours is the
    // largest accepted lease length.
    QTest::newRow("sharing") << "en5" << "Ethernet" << usual << 24 << QStringList{"en0", "192.168.1.5", "255.255.255.0"} << false
                             << usualId + "en0";
    // No proposal is made while a rescue session is already running, even with otherwise valid
    // inputs.
    QTest::newRow("while running") << "en5" << "Ethernet" << usual << 1 << QStringList{} << true << "";
    // A Wi-Fi port is refused even on an en-named device; only Ethernet services qualify.
    QTest::newRow("Wi-Fi service") << "en5" << "Wi-Fi" << usual << 1 << QStringList{} << false << "";
    // eth0 is not en-named. It is accepted only because proposal() registers it as an Ethernet
    // field link in the fake.
    QTest::newRow("physical eth0") << "eth0" << "Ethernet" << usual << 1 << QStringList{} << false
                                   << "Ethernet-192.168.50.1-192.168.50.100-192.168.50.200-local";
    // A bridge and a suffixed name such as en1a are refused as the rescue link.
    QTest::newRow("bridge") << "docker0" << "Ethernet" << usual << 1 << QStringList{} << false << "";
    QTest::newRow("en1a") << "en1a" << "Ethernet" << usual << 1 << QStringList{} << false << "";
    // A pool that includes the server address itself is refused.
    QTest::newRow("server in range") << "en5" << "Ethernet" << QStringList{"192.168.50.1", "255.255.255.0", "192.168.50.1", "192.168.50.254"}
                                     << 1 << QStringList{} << false << "";
    // .2 to .254 is a difference of 252 and is accepted: the pool stays clear of the network
    // address .0 and the broadcast address .255.
    QTest::newRow("252 apart") << "en5" << "Ethernet" << QStringList{"192.168.50.1", "255.255.255.0", "192.168.50.2", "192.168.50.254"}
                               << 1 << QStringList{} << false << "Ethernet-192.168.50.1-192.168.50.2-192.168.50.254-local";
    QTest::newRow("254 apart") << "en5" << "Ethernet" << QStringList{"10.0.0.1", "255.255.254.0", "10.0.0.2", "10.0.1.0"} << 1
                               << QStringList{} << false << "";
    QTest::newRow("253 apart") << "en5" << "Ethernet" << QStringList{"10.0.0.1", "255.255.254.0", "10.0.0.2", "10.0.0.255"} << 1
                               << QStringList{} << false << "Ethernet-10.0.0.1-10.0.0.2-10.0.0.255-local";
    QTest::newRow("starts at network") << "en5" << "Ethernet" << QStringList{"192.168.50.1", "255.255.255.0", "192.168.50.0", "192.168.50.9"}
                                       << 1 << QStringList{} << false << "";
    QTest::newRow("ends at broadcast") << "en5" << "Ethernet" << QStringList{"192.168.50.1", "255.255.255.0", "192.168.50.9", "192.168.50.255"}
                                       << 1 << QStringList{} << false << "";
    // The start must not exceed the end, and both must lie in the server's subnet.
    QTest::newRow("reversed") << "en5" << "Ethernet" << QStringList{"192.168.50.1", "255.255.255.0", "192.168.50.20", "192.168.50.10"}
                              << 1 << QStringList{} << false << "";
    QTest::newRow("outside the subnet") << "en5" << "Ethernet" << QStringList{"192.168.50.1", "255.255.255.0", "192.168.50.20", "192.168.51.10"}
                                        << 1 << QStringList{} << false << "";
    QTest::newRow("mask with holes") << "en5" << "Ethernet" << QStringList{"192.168.50.1", "255.0.255.0", "192.168.50.100", "192.168.50.200"}
                                     << 1 << QStringList{} << false << "";
    QTest::newRow("mask all ones") << "en5" << "Ethernet" << QStringList{"192.168.50.1", "255.255.255.255", "192.168.50.100", "192.168.50.200"}
                                   << 1 << QStringList{} << false << "";
    QTest::newRow("mask zero") << "en5" << "Ethernet" << QStringList{"192.168.50.1", "0.0.0.0", "192.168.50.100", "192.168.50.200"} << 1
                               << QStringList{} << false << "";
    QTest::newRow("server is the network") << "en5" << "Ethernet" << QStringList{"192.168.50.0", "255.255.255.0", "192.168.50.100", "192.168.50.200"}
                                           << 1 << QStringList{} << false << "";
    // Lease hours outside 1 to 24 are refused.
    QTest::newRow("no hours") << "en5" << "Ethernet" << usual << 0 << QStringList{} << false << "";
    QTest::newRow("25 hours") << "en5" << "Ethernet" << usual << 25 << QStringList{} << false << "";
    // A leading zero is accepted and kept in the id exactly as typed. A trailing space, three
    // octets or a plus sign all refuse the proposal.
    QTest::newRow("leading zeros") << "en5" << "Ethernet" << QStringList{"192.168.050.1", "255.255.255.0", "192.168.50.100", "192.168.50.200"}
                                   << 1 << QStringList{} << false << "Ethernet-192.168.050.1-192.168.50.100-192.168.50.200-local";
    QTest::newRow("trailing space") << "en5" << "Ethernet" << QStringList{"192.168.50.1 ", "255.255.255.0", "192.168.50.100", "192.168.50.200"}
                                    << 1 << QStringList{} << false << "";
    QTest::newRow("three pieces") << "en5" << "Ethernet" << QStringList{"192.168.50", "255.255.255.0", "192.168.50.100", "192.168.50.200"}
                                  << 1 << QStringList{} << false << "";
    QTest::newRow("sign") << "en5" << "Ethernet" << QStringList{"192.168.50.+1", "255.255.255.0", "192.168.50.100", "192.168.50.200"}
                          << 1 << QStringList{} << false << "";
    // The upstream link may not be the rescue link itself.
    QTest::newRow("plan on the same link") << "en5" << "Ethernet" << usual << 1 << QStringList{"en5", "192.168.1.5", "255.255.255.0"}
                                           << false << "";
    QTest::newRow("overlapping Wi-Fi") << "en5" << "Ethernet" << usual << 1 << QStringList{"en0", "192.168.1.5", "255.255.0.0"}
                                       << false << "";
    QTest::newRow("plan on a bridge") << "en5" << "Ethernet" << usual << 1 << QStringList{"docker0", "192.168.1.5", "255.255.255.0"}
                                      << false << "";
    // An upstream address with only three octets makes the plan unreadable, and then no proposal
    // is made at all.
    QTest::newRow("unreadable Wi-Fi") << "en5" << "Ethernet" << usual << 1 << QStringList{"en0", "192.168.1", "255.255.255.0"}
                                      << false << "";
}

void RescueTest::proposal()
{
    QFETCH(QString, device);
    QFETCH(QString, port);
    QFETCH(QStringList, addresses);
    QFETCH(int, hours);
    QFETCH(QStringList, plan);
    QFETCH(bool, running);
    QFETCH(QString, id);
    fakes::FakeFieldLinks links;
    // Only eth0 is registered explicitly; the other devices rely on what the fake reports for
    // names it was not given.
    links.kinds.insert(QStringLiteral("eth0"), platform::FieldLinks::Kind::ethernet);
    std::optional<RescueSharingPlan> sharing;
    if (!plan.isEmpty())
        sharing = RescueSharingPlan{plan.at(0), QStringLiteral("Venue"), plan.at(1), plan.at(2)};
    // The service name follows the port: "Wi-Fi" only for the Wi-Fi row, "Ethernet" otherwise.
    const NetworkService service{port == QStringLiteral("Wi-Fi") ? QStringLiteral("Wi-Fi") : QStringLiteral("Ethernet"), port, device};
    const auto made = rescueProposal(running, service, addresses.at(0), addresses.at(1), addresses.at(2), addresses.at(3),
                                     hours, sharing, links);
    // An empty expected id means no proposal may be made; otherwise the id must match exactly.
    QCOMPARE(made ? made->id() : QString(), id);
    if (made) {
        // Hours become seconds, for example 24 × 3600 = 86400.
        QCOMPARE(made->leaseSeconds, hours * 3600);
        QCOMPARE(made->serverAddress, addresses.at(0)); // kept as typed
        QCOMPARE(made->sharing, sharing);
        QCOMPARE(made->service, service);
    }
    // Without a service there is never a proposal, whatever the other inputs are.
    QVERIFY(!rescueProposal(false, std::nullopt, addresses.at(0), addresses.at(1), addresses.at(2), addresses.at(3), hours,
                            sharing, links));
}

void RescueTest::sessionRoundTrip()
{
    // Both record shapes are covered, with and without the optional sharing member.
    for (const bool sharing : {true, false}) {
        const RescueDHCPSession original = session(sharing);
        const auto decoded = decodeSession(encodeSession(original));
        QVERIFY(decoded);
        QCOMPARE(*decoded, original);
        // Re-encoding the decoded record must give the same bytes, so the encoder's output depends
        // only on the record's contents.
        QCOMPARE(encodeSession(*decoded), encodeSession(original));
    }
    // A record as stored.
    QCOMPARE(decodeSession(fixture(QStringLiteral("rescue/session-sharing.json"))), std::optional<RescueDHCPSession>(session(true)));
    // Manual with no router stays that way.
    RescueDHCPSession manual = session(false);
    // An empty router in a manual snapshot must decode back to empty, not be filled in.
    manual.previous.router.clear();
    QCOMPARE(decodeSession(encodeSession(manual))->previous.router, QString());
}

void RescueTest::sessionJsonForm()
{
    const QJsonObject shared = toJson(session(true));
    // The pid must be stored as a JSON integer; it is compared as qint64, not as a double.
    QCOMPARE(shared.value(QStringLiteral("processID")).toVariant(), QVariant(qint64(4321)));
    // Seconds since 2001-01-01 UTC, with fraction.
    QCOMPARE(shared.value(QStringLiteral("startedAt")).toDouble(), 743565891.5);
    // The lease expiry 0x66a1b2c3 = 1721873091 s becomes 743565891.0 by the same offset, with no
    // fraction.
    QCOMPARE(shared.value(QStringLiteral("leaseExpiriesAtStart")).toObject().value(QStringLiteral("192.168.50.100")).toDouble(),
             743565891.0);
    // QJsonObject::keys() returns keys sorted, so this checks that exactly these five members
    // exist.
    QCOMPARE(shared.value(QStringLiteral("sharing")).toObject().keys(),
             (QStringList{"device", "dnsServers", "networkName", "pfTokenPath", "previousForwarding"}));
    // The mode is written as its raw text, "Manual", not as a number.
    QCOMPARE(shared.value(QStringLiteral("previous")).toObject().value(QStringLiteral("mode")).toString(), QStringLiteral("Manual"));
    // Each record encodes as a single compact line.
    QVERIFY(!encodeSession(session(true)).contains('\n'));

    RescueDHCPSession bare = session(false);
    // Without this map and without sharing, both optional members must be left out of the JSON
    // entirely.
    bare.leaseExpiriesAtStart.reset();
    const QJsonObject object = toJson(bare);
    QVERIFY(!object.contains(QStringLiteral("sharing")));
    QVERIFY(!object.contains(QStringLiteral("leaseExpiriesAtStart")));
    // With both optional members absent, the record has eleven members.
    QCOMPARE(object.keys().size(), 11);
    // An absent map must decode to nullopt, not an empty map. The reconnect test treats those two
    // cases differently: an old record versus no leases at start.
    QCOMPARE(decodeSession(encodeSession(bare))->leaseExpiriesAtStart, std::nullopt);

    // Members of other names are ignored; null optionals are absent.
    QJsonObject extra = toJson(session(true));
    // An unknown member is ignored rather than refusing the record.
    extra.insert(QStringLiteral("comment"), QStringLiteral("x"));
    QCOMPARE(*decodeSession(QJsonDocument(extra).toJson()), session(true));
    QJsonObject nulls = toJson(bare);
    // A JSON null for an optional member decodes the same as the member being absent.
    nulls.insert(QStringLiteral("sharing"), QJsonValue::Null);
    nulls.insert(QStringLiteral("leaseExpiriesAtStart"), QJsonValue::Null);
    QCOMPARE(*decodeSession(QJsonDocument(nulls).toJson()), bare);
}

void RescueTest::sessionDecodeIsStrict_data()
{
    QTest::addColumn<QString>("key");
    // Each row replaces or removes one member of the canonical sharing record; every such change
    // must be refused.
    QTest::addColumn<QJsonValue>("value"); // Undefined: the key is removed
    // 2147483648 is 2^31, one more than the largest 32-bit signed value. Fractional and text pids
    // are refused as well.
    QTest::newRow("processID above 32 bits") << "processID" << QJsonValue(2147483648.0);
    QTest::newRow("processID with fraction") << "processID" << QJsonValue(12.5);
    QTest::newRow("processID as text") << "processID" << QJsonValue(QStringLiteral("4321"));
    QTest::newRow("no service") << "service" << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("device a number") << "device" << QJsonValue(5);
    QTest::newRow("startedAt text") << "startedAt" << QJsonValue(QStringLiteral("2024-07-25"));
    QTest::newRow("no previous") << "previous" << QJsonValue(QJsonValue::Undefined);
    // Unknown is a valid enum value, yet a stored snapshot with that mode is refused. Mode text is
    // also case-sensitive, so "dhcp" fails.
    QTest::newRow("previous Unknown")
        << "previous"
        << QJsonValue(QJsonObject{{"service", "Ethernet"}, {"mode", "Unknown"}, {"address", ""}, {"subnetMask", ""}, {"router", ""},
                                  {"dnsServers", QJsonArray()}});
    QTest::newRow("previous lower-case mode")
        << "previous"
        << QJsonValue(QJsonObject{{"service", "Ethernet"}, {"mode", "dhcp"}, {"address", ""}, {"subnetMask", ""}, {"router", ""},
                                  {"dnsServers", QJsonArray()}});
    // A sharing object must carry all five members with the right types; here three are missing.
    QTest::newRow("sharing not whole") << "sharing" << QJsonValue(QJsonObject{{"device", "en0"}, {"networkName", "x"}});
    QTest::newRow("sharing servers not text")
        << "sharing"
        << QJsonValue(QJsonObject{{"device", "en0"}, {"networkName", "x"}, {"dnsServers", QJsonArray{1}},
                                  {"previousForwarding", 0}, {"pfTokenPath", "/x"}});
    // Expiries must be an object of numeric dates; a text value or an array is refused.
    QTest::newRow("expiries not dates") << "leaseExpiriesAtStart" << QJsonValue(QJsonObject{{"192.168.50.100", "soon"}});
    QTest::newRow("expiries an array") << "leaseExpiriesAtStart" << QJsonValue(QJsonArray());
}

void RescueTest::sessionDecodeIsStrict()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QJsonObject object = toJson(session(true));
    // QJsonValue::Undefined in the table is the marker for removing the key.
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    QString reason;
    // A refusal must also fill the optional reason text.
    QVERIFY(!decodeSession(QJsonDocument(object).toJson(), &reason));
    QVERIFY(!reason.isEmpty());
    // A JSON array and truncated JSON are refused too; this runs in every row.
    QVERIFY(!decodeSession("[1]"));
    QVERIFY(!decodeSession("{"));
}

void RescueTest::sessionFiles()
{
    const RescueFiles f = files();
    // A session's folder is the sessions root joined with its UUID, and each file inside it is
    // named bootpd-UUID plus its own extension.
    const QString folder = sessions() + QStringLiteral("/5F0C8E4A-9B1D-4C3E-8A2F-1D2E3F4A5B6C");
    QCOMPARE(f.folder, folder);
    QCOMPARE(f.configuration, folder + "/bootpd-5F0C8E4A-9B1D-4C3E-8A2F-1D2E3F4A5B6C.plist");
    QCOMPARE(f.pid, folder + "/bootpd-5F0C8E4A-9B1D-4C3E-8A2F-1D2E3F4A5B6C.pid");
    QCOMPARE(f.log, folder + "/bootpd-5F0C8E4A-9B1D-4C3E-8A2F-1D2E3F4A5B6C.log");
    QCOMPARE(f.pfToken, folder + "/bootpd-5F0C8E4A-9B1D-4C3E-8A2F-1D2E3F4A5B6C.pftoken");
    // RescueFiles::of rebuilds the same set of files from a session's stored paths, and a trailing
    // slash on the root makes no difference.
    QCOMPARE(RescueFiles::of(session(true), sessions()), std::optional<RescueFiles>(f));
    QCOMPARE(RescueFiles::of(session(true), sessions() + "/"), std::optional<RescueFiles>(f));
    // make without a UUID draws a new one on each call, so two sessions never share files.
    QVERIFY(RescueFiles::make(sessions()).uuid != RescueFiles::make(sessions()).uuid);
}

void RescueTest::sessionCheck_data()
{
    QTest::addColumn<RescueDHCPSession>("record");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("as started") << session(true) << true;
    QTest::newRow("without sharing") << session(false) << true;
    RescueDHCPSession s = session(true);
    s.previous.mode = NetworkSnapshot::Mode::dhcp;
    s.previous.address.clear();
    s.previous.subnetMask.clear();
    QTest::newRow("previous DHCP") << s << true;

    // A generic lambda that copies the canonical sharing record and applies one change, so each
    // refused row differs from an accepted record in one field only.
    auto changed = [](auto change) {
        RescueDHCPSession record = session(true);
        change(record);
        return record;
    };
    // A pid of 0 marks a provisional record whose server pid is not known yet, and it is accepted.
    // Pid 1 and negative pids are refused.
    QTest::newRow("provisional, no pid yet") << changed([](RescueDHCPSession &r) { r.processID = 0; }) << true;
    QTest::newRow("pid 1") << changed([](RescueDHCPSession &r) { r.processID = 1; }) << false;
    // Pool and server addresses must be dotted quads.
    QTest::newRow("server not a quad") << changed([](RescueDHCPSession &r) { r.serverAddress = "192.168.50"; }) << false;
    QTest::newRow("pool end with a word") << changed([](RescueDHCPSession &r) { r.rangeEnd = "last"; }) << false;
    QTest::newRow("previous DHCP address a word")
        << changed([](RescueDHCPSession &r) {
               r.previous.mode = NetworkSnapshot::Mode::dhcp;
               // In DHCP mode the address may be empty, as "previous DHCP" shows. Non-empty text
               // that is not a quad, here shaped like shell command substitution, is refused.
               r.previous.address = "$(reboot)";
           })
        << false;
    QTest::newRow("negative pid") << changed([](RescueDHCPSession &r) { r.processID = -7; }) << false;
    // Every path must be the exact file this session's UUID folder would hold: not elsewhere, not
    // reached through "..", and not another UUID's file. "5B6D" differs from the canonical UUID
    // only in its last character.
    QTest::newRow("pid file elsewhere") << changed([](RescueDHCPSession &r) { r.pidPath = "/etc/cron.daily/x"; }) << false;
    QTest::newRow("pid file climbs out")
        << changed([](RescueDHCPSession &r) { r.pidPath = r.configurationPath.section(u'/', 0, -2) + "/../../../../etc/passwd"; }) << false;
    QTest::newRow("another session's pid file")
        << changed([](RescueDHCPSession &r) { r.pidPath.replace("5B6C.pid", "5B6D.pid"); }) << false;
    QTest::newRow("configuration elsewhere") << changed([](RescueDHCPSession &r) { r.configurationPath = "/tmp/bootpd.plist"; }) << false;
    // The paths are compared case-sensitively against the upper-case UUID that RescueFiles
    // produces.
    QTest::newRow("lower-case folder")
        << changed([](RescueDHCPSession &r) {
               r.configurationPath = r.configurationPath.toLower();
               r.pidPath = r.pidPath.toLower();
               r.sharing->pfTokenPath = r.sharing->pfTokenPath.toLower();
           })
        << false;
    QTest::newRow("token elsewhere") << changed([](RescueDHCPSession &r) { r.sharing->pfTokenPath = "/root/.profile"; }) << false;
    // The saved forwarding value may only be 0 or 1, because the stop script writes it back to
    // sysctl.
    QTest::newRow("forwarding 2") << changed([](RescueDHCPSession &r) { r.sharing->previousForwarding = 2; }) << false;
    // Device names containing a space or a quote are refused.
    QTest::newRow("device with words") << changed([](RescueDHCPSession &r) { r.device = "en5 -x"; }) << false;
    QTest::newRow("Wi-Fi with quote") << changed([](RescueDHCPSession &r) { r.sharing->device = "en0'"; }) << false;
    // The snapshot must belong to the same service the session changed.
    QTest::newRow("previous of another service") << changed([](RescueDHCPSession &r) { r.previous.service = "Wi-Fi"; }) << false;
    // A manual snapshot needs an address and a contiguous mask. An empty router is fine, as in the
    // canonical record, but a word is not.
    QTest::newRow("manual without address") << changed([](RescueDHCPSession &r) { r.previous.address.clear(); }) << false;
    QTest::newRow("manual with holey mask") << changed([](RescueDHCPSession &r) { r.previous.subnetMask = "255.0.255.0"; }) << false;
    QTest::newRow("manual with word router") << changed([](RescueDHCPSession &r) { r.previous.router = "gateway"; }) << false;
    QTest::newRow("previous unknown") << changed([](RescueDHCPSession &r) { r.previous.mode = NetworkSnapshot::Mode::unknown; }) << false;
    // Every name server entry must be an address.
    QTest::newRow("server not an address") << changed([](RescueDHCPSession &r) { r.sharing->dnsServers << "evil"; }) << false;
}

void RescueTest::sessionCheck()
{
    QFETCH(RescueDHCPSession, record);
    QFETCH(bool, accepted);
    const auto problem = rescueSessionProblem(record, sessions());
    // A problem text must exist exactly when the row is not accepted; the text, or "accepted", is
    // shown when the check fails.
    QVERIFY2(problem.has_value() != accepted, qPrintable(problem.value_or(QStringLiteral("accepted"))));
}

void RescueTest::startScript()
{
    const RescueFiles f = files();
    // Wraps a path in single quotes, the form RescueScripts::quoted gives text that contains no
    // quote.
    const QString q = QStringLiteral("'%1'");
    const QString sharing = QStringLiteral(
        "; /usr/sbin/sysctl -w net.inet.ip.forwarding=1 >/dev/null || exit $?; "
        "/sbin/pfctl -s nat 2>/dev/null | /usr/bin/grep -qF 'com.apple/*' || /sbin/pfctl -q -f /etc/pf.conf 2>/dev/null || "
        "{ echo 'The macOS firewall rules could not be loaded for internet sharing.' >&2; exit 1; }; "
        "echo 'nat on en0 inet from 192.168.50.0/24 to any -> (en0)' | /sbin/pfctl -q -a 'com.apple/sonvale' -f - || exit $?; "
        "/sbin/pfctl -E 2>&1 | /usr/bin/awk '/Token/ {print $3}' > %1; "
        "[ -s %1 ] || { echo 'The macOS firewall rules could not be loaded for internet sharing.' >&2; exit 1; }")
                                .arg(q.arg(f.pfToken));
    // The folder is created with mkdir -m 755 and without -p, so an existing folder stops the
    // script. The configuration is written with printf '%s', and the apostrophe is escaped as
    // '\''. The server is set with its leading zero removed and router 0.0.0.0. bootpd runs in the
    // background with its pid taken from $!. After one second, kill -0 checks that it is still
    // alive; if not, the last three log lines go to standard error and the script exits 1.
    const QString isolated = QStringLiteral(
        "umask 022; /bin/mkdir -p %1 && /bin/mkdir -m 755 %2 || exit $?; "
        "printf '%s' '<plist>it'\\''s</plist>' > %3 || exit $?; "
        "'/usr/sbin/networksetup' '-setmanual' 'Bob'\\''s Ethernet' '192.168.50.1' '255.255.255.0' '0.0.0.0' || exit $?; "
        "'/usr/libexec/bootpd' '-D' '-d' '-f' %3 '-i' 'en5' < /dev/null > %4 2>&1 & echo $! > %5; /bin/sleep 1; "
        "if ! /bin/kill -0 $(/bin/cat %5) 2>/dev/null; then printf 'The DHCP server stopped as soon as it started: ' >&2; "
        "/usr/bin/tail -n 3 %4 >&2; exit 1; fi")
                                 .arg(q.arg(sessions()), q.arg(f.folder), q.arg(f.configuration), q.arg(f.log), q.arg(f.pid));
    QCOMPARE(RescueScripts::startCommand(sampleProposal(false), f, sessions(), "<plist>it's</plist>"), isolated);
    // The sharing steps are appended after the isolated script, each chained to it by "; ".
    QCOMPARE(RescueScripts::startCommand(sampleProposal(true), f, sessions(), "<plist>it's</plist>"), isolated + sharing);
}

void RescueTest::stopScript()
{
    const RescueFiles f = files();
    const QString q = QStringLiteral("'%1'");
    // The identity check passes only when the command line of pid 4321 contains the bootpd path,
    // this session's configuration path and "-i en5".
    const QString identity = QStringLiteral("/bin/ps -p 4321 -o command= | /usr/bin/grep -F -- '/usr/libexec/bootpd' | "
                                            "/usr/bin/grep -F -- %1 | /usr/bin/grep -F -- '-i en5' >/dev/null")
                                 .arg(q.arg(f.configuration));
    // The server gets SIGTERM and is polled six times at 0.5 s intervals, about three seconds in
    // all, before SIGKILL. A failure is recorded only if ps still shows the pid in a state other
    // than zombie.
    const QString terminate = QStringLiteral(
        "/bin/kill 4321 2>/dev/null; for i in 1 2 3 4 5 6; do /bin/kill -0 4321 2>/dev/null || break; /bin/sleep 0.5; done; "
        "if /bin/kill -0 4321 2>/dev/null; then /bin/kill -9 4321; /bin/sleep 0.5; fi; "
        "if /bin/ps -p 4321 -o stat= | /usr/bin/grep -qv '^Z'; then echo 'The DHCP server could not be stopped.' >&2; k 1; fi");
    // The unshare step flushes the anchor, releases the pf token if the token file is non-empty,
    // deletes that file and sets forwarding back to the saved 0. Each step records a failure
    // through k and carries on.
    const QString unshare = QStringLiteral(
        "/sbin/pfctl -q -a 'com.apple/sonvale' -F all || k $?; "
        "if [ -s %1 ]; then /sbin/pfctl -q -X \"$(/bin/cat %1)\" || k $?; fi; /bin/rm -f %1 || k $?; "
        "/usr/sbin/sysctl -w net.inet.ip.forwarding=0 >/dev/null || k $?")
                                .arg(q.arg(f.pfToken));
    // The k function keeps the first non-zero status in s, so later steps still run and the script
    // exits with the earliest failure. Termination happens only when the identity check passes;
    // otherwise no process is signalled.
    const QString prefix = QStringLiteral("s=0; k() { [ \"$s\" -ne 0 ] || s=$1; }; if ") + identity + "; then " + terminate + "; fi";
    // The empty router is written as 0.0.0.0. The pid and configuration files are removed last,
    // and exit $s reports the earliest failure.
    const QString suffix = QStringLiteral("'/usr/sbin/networksetup' '-setmanual' 'Ethernet' '192.0.2.9' '255.255.255.0' '0.0.0.0' || k $?; "
                                          "/bin/rm -f %1 %2 || k $?; exit $s")
                               .arg(q.arg(f.pid), q.arg(f.configuration));
    // The order is stop, unshare, restore settings, remove files.
    QCOMPARE(RescueScripts::stopAndRestoreCommand(session(true)), prefix + "; " + unshare + "; " + suffix);
    // Without sharing: no packet filter and no forwarding step.
    const QString isolated = RescueScripts::stopAndRestoreCommand(session(false));
    QCOMPARE(isolated, prefix + "; " + suffix);
    QVERIFY(!isolated.contains(QStringLiteral("pfctl")) && !isolated.contains(QStringLiteral("sysctl")));

    // A provisional record names no process: the one in its pid file is
    // stopped when it is this session's server.
    RescueDHCPSession provisional = session(false);
    // With pid 0, the stop script reads the pid file instead. The same identity check guards the
    // kill, and "ps -p 0" never appears.
    provisional.processID = 0;
    const QString fromPidFile = QStringLiteral(
        "if [ -f %1 ]; then p=$(/bin/cat %1); if /bin/ps -p \"$p\" -o command= | /usr/bin/grep -F -- '/usr/libexec/bootpd' | "
        "/usr/bin/grep -F -- %2 | /usr/bin/grep -F -- '-i en5' >/dev/null; then /bin/kill \"$p\" 2>/dev/null;")
                                    .arg(q.arg(f.pid), q.arg(f.configuration));
    const QString provisionalScript = RescueScripts::stopAndRestoreCommand(provisional);
    QVERIFY2(provisionalScript.startsWith(QStringLiteral("s=0; k() { [ \"$s\" -ne 0 ] || s=$1; }; ") + fromPidFile),
             qPrintable(provisionalScript));
    QVERIFY(provisionalScript.endsWith(suffix));
    QVERIFY(!provisionalScript.contains(QStringLiteral("-p 0")));

    // A snapshot that cannot be restored never leaves an empty command
    // between separators.
    RescueDHCPSession unknown = session(false);
    // An unknown mode makes restoreCommand empty. The script then leaves the restore step out
    // without leaving an empty command between separators.
    unknown.previous.mode = NetworkSnapshot::Mode::unknown;
    const QString script = RescueScripts::stopAndRestoreCommand(unknown);
    QVERIFY(!script.contains(QStringLiteral("; ;")) && !script.contains(QStringLiteral(";;")));
    QVERIFY(!script.contains(QStringLiteral("networksetup")));
}

void RescueTest::rollbackScript()
{
    const RescueFiles f = files();
    // A DHCP snapshot needs no address, mask or router; the service name holds an apostrophe to
    // exercise quoting.
    const NetworkSnapshot dhcp{QStringLiteral("Bob's Ethernet"), NetworkSnapshot::Mode::dhcp, {}, {}, {}, {}};
    const QString restore = QStringLiteral("'/usr/sbin/networksetup' '-setdhcp' 'Bob'\\''s Ethernet' || k $?");
    const QString prelude = QStringLiteral("s=0; k() { [ \"$s\" -ne 0 ] || s=$1; }; ");
    // With no files and no sharing, the rollback only restores the snapshot.
    QCOMPARE(RescueScripts::rollbackCommand(dhcp, std::nullopt, QStringLiteral("en5"), std::nullopt),
             prelude + restore + "; exit $s");

    // With files and a saved forwarding of 1, the rollback kills the server named in the pid file
    // if its identity matches, removes the pid file, flushes the anchor, sets forwarding back to 1
    // and then restores the snapshot.
    const QString rollback = RescueScripts::rollbackCommand(dhcp, f, QStringLiteral("en5"), 1);
    const QString q = QStringLiteral("'%1'");
    QVERIFY2(rollback.startsWith(prelude + QStringLiteral("if [ -f %1 ]; then p=$(/bin/cat %1); if /bin/ps -p \"$p\" -o command= | "
                                                          "/usr/bin/grep -F -- '/usr/libexec/bootpd' | /usr/bin/grep -F -- %2 | "
                                                          "/usr/bin/grep -F -- '-i en5' >/dev/null; then /bin/kill \"$p\" 2>/dev/null;")
                                              .arg(q.arg(f.pid), q.arg(f.configuration))),
             qPrintable(rollback));
    QVERIFY(rollback.contains(QStringLiteral("; fi; /bin/rm -f %1 || k $?; fi; /sbin/pfctl -q -a 'com.apple/sonvale' -F all || k $?;")
                                  .arg(q.arg(f.pid))));
    // Forwarding goes back to the value passed in, 1 here. The stop script instead uses the value
    // stored in the session.
    QVERIFY(rollback.contains(QStringLiteral("/usr/sbin/sysctl -w net.inet.ip.forwarding=1 >/dev/null || k $?; ") + restore));
    QVERIFY(rollback.endsWith(restore + QStringLiteral("; exit $s")));
    // Without sharing the rollback never touches forwarding or the filter.
    const QString isolated = RescueScripts::rollbackCommand(dhcp, f, QStringLiteral("en5"), std::nullopt);
    QVERIFY(!isolated.contains(QStringLiteral("pfctl")) && !isolated.contains(QStringLiteral("sysctl")));
}

void RescueTest::smallScripts()
{
    // A quote inside the text closes the quoted string, adds an escaped quote and reopens it.
    QCOMPARE(RescueScripts::quoted(QStringLiteral("Bob's")), QStringLiteral("'Bob'\\''s'"));
    // Each argument is quoted on its own, and an empty argument is kept as ''.
    QCOMPARE(RescueScripts::command({QStringLiteral("/bin/echo"), QStringLiteral("a b"), QString()}), QStringLiteral("'/bin/echo' 'a b' ''"));
    QCOMPARE(RescueScripts::network(QStringLiteral("10.1.2.3"), QStringLiteral("255.255.255.128")), QStringLiteral("10.1.2.0/25"));
    // Leading zeros are removed from each octet (010 becomes 10, 000 becomes 0, 001 becomes 1). A
    // router that is present is passed on instead of 0.0.0.0.
    QCOMPARE(RescueScripts::restoreCommand({QStringLiteral("Ethernet"), NetworkSnapshot::Mode::manual, QStringLiteral("192.0.2.010"),
                                            QStringLiteral("255.255.255.000"), QStringLiteral("192.0.2.001"), {}}),
             QStringLiteral("'/usr/sbin/networksetup' '-setmanual' 'Ethernet' '192.0.2.10' '255.255.255.0' '192.0.2.1'"));
    // An unknown mode has no restore command, so the result is an empty string.
    QCOMPARE(RescueScripts::restoreCommand({QStringLiteral("Ethernet"), NetworkSnapshot::Mode::unknown, {}, {}, {}, {}}), QString());
}

void RescueTest::configurationIsWhatBootpdReads()
{
    const QStringList servers{"192.168.1.1", "1.1.1.1", "8.8.8.8", "9.9.9.9", "2001:db8::1"};
    // Five name servers are given, including one IPv6 address; the bytes must equal the stored
    // plist fixture exactly.
    const QByteArray shared = rescueConfiguration(sampleProposal(true), servers);
    QCOMPARE(shared, fixture(QStringLiteral("host/bootpd-sharing.plist")));

    QString reason;
    // The written plist is read back with the bootpd configuration parser to confirm it parses for
    // en5.
    const auto sharedConfig = standin::parseBootpdConfig(shared, QStringLiteral("en5"), &reason);
    QVERIFY2(sharedConfig, qPrintable(reason));
    // The router is the normalised server as a 32-bit value: 0xc0.0xa8.0x32.0x01 is 192.168.50.1.
    QCOMPARE(sharedConfig->router, std::optional<std::uint32_t>(0xc0a83201));
    // The parsed configuration holds three of the five servers given.
    QCOMPARE(sharedConfig->dnsServers.size(), 3);

    const QByteArray isolated = rescueConfiguration(sampleProposal(false), {});
    const auto isolatedConfig = standin::parseBootpdConfig(isolated, QStringLiteral("en5"), &reason);
    QVERIFY2(isolatedConfig, qPrintable(reason));
    QCOMPARE(isolatedConfig->router, std::nullopt);
    QVERIFY(isolatedConfig->dnsServers.isEmpty());
    // Without sharing, the plist has no router or name-server keys at all.
    QVERIFY(!isolated.contains("dhcp_router") && !isolated.contains("dhcp_domain_name_server"));
    QCOMPARE(isolatedConfig->leaseSeconds, 3600);
    QCOMPARE(isolatedConfig->network, 0xc0a83200u);
}

void RescueTest::runnerRuns()
{
    auto tools = std::make_shared<fakes::FakeToolRunner>();
    const RescueCommandRunner runner(tools, std::make_shared<fakes::FakeFieldLinks>());
    tools->script("/bin/echo", {"hi"}, result(0, "hi\n"));
    tools->script("/bin/false", {}, result(1, {}, "  went wrong \n"));
    tools->script("/bin/silent", {}, result(2));
    // Standard output is returned untrimmed, newline included.
    QCOMPARE(*runner.run("/bin/echo", {"hi"}).value, QStringLiteral("hi\n"));
    // A failed run's message is its standard error with surrounding whitespace trimmed.
    QCOMPARE(runner.run("/bin/false", {}).error.message, QStringLiteral("went wrong"));
    // A non-zero exit with empty standard error gets a generic message.
    QCOMPARE(runner.run("/bin/silent", {}).error.message, QStringLiteral("A macOS network command failed."));
    // A default ToolResult stands for a program that never started; its standard error text
    // becomes the message unchanged.
    platform::ToolResult notStarted;
    notStarted.standardError = "execve failed: No such file or directory";
    tools->script("/bin/missing", {}, notStarted);
    QCOMPARE(runner.run("/bin/missing", {}).error.message, QStringLiteral("execve failed: No such file or directory"));
}

void RescueTest::runPrivilegedEscapesAndMapsStatuses_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("stderr");
    QTest::addColumn<QString>("error"); // empty: success
    QTest::newRow("done") << 0 << QByteArray() << "";
    // Exit status 45 always maps to the fixed "no longer matches" message, whatever standard error
    // says.
    QTest::newRow("45") << 45 << QByteArray("anything")
                        << "The saved DHCP process no longer matches. Ethernet was not changed; restart the Mac or restore it manually.";
    // For exit 1, trimmed standard error becomes the message; with empty standard error it reads
    // as a cancelled prompt.
    QTest::newRow("failed step") << 1 << QByteArray("\nThe DHCP server stopped as soon as it started: x\n")
                                 << "The DHCP server stopped as soon as it started: x";
    QTest::newRow("cancelled prompt") << 1 << QByteArray() << "The network change was cancelled.";
    // Standard error that is not valid text is also reported as cancelled.
    QTest::newRow("undecodable") << 3 << QByteArray("\xff\xfe") << "The network change was cancelled.";
}

void RescueTest::runPrivilegedEscapesAndMapsStatuses()
{
    QFETCH(int, exitCode);
    QFETCH(QByteArray, stderr);
    QFETCH(QString, error);
    auto tools = std::make_shared<fakes::FakeToolRunner>();
    const RescueCommandRunner runner(tools, std::make_shared<fakes::FakeFieldLinks>());
    // The script holds a quote, a shell variable and a backslash, so the AppleScript escaping is
    // visible.
    const QString script = QStringLiteral("echo 'Bob'\\''s' \"$p\" \\x");
    // In the AppleScript source each backslash is doubled and each double quote is escaped, inside
    // "do shell script … with administrator privileges".
    const QString source = QStringLiteral("do shell script \"echo 'Bob'\\\\''s' \\\"$p\\\" \\\\x\" with administrator privileges");
    tools->script("/usr/bin/osascript", {"-e", source}, result(exitCode, {}, stderr));
    const RescueFailure failure = runner.runPrivileged(script);
    QCOMPARE(failure ? failure->message : QString(), error);
    // Exactly one osascript run with no timeout, so an open password prompt is never cut off.
    QCOMPARE(tools->calls().size(), 1);
    QCOMPARE(tools->calls().first().timeoutMs, platform::RunOptions::noTimeout);
}

void RescueTest::forwarding_data()
{
    QTest::addColumn<platform::ToolResult>("answer");
    QTest::addColumn<int>("value"); // -1: an error
    QTest::newRow("off") << result(0, "0\n") << 0;
    // Surrounding whitespace and a leading plus sign are accepted; only 0 and 1 are valid values.
    QTest::newRow("on") << result(0, " 1\n") << 1;
    QTest::newRow("signed") << result(0, "+1\n") << 1;
    // A failed run, a program that never started, a word, 2 or empty output all give an error and
    // no value.
    QTest::newRow("failed run") << result(1, {}, "sysctl: unknown oid") << -1;
    QTest::newRow("not started") << platform::ToolResult() << -1;
    QTest::newRow("words") << result(0, "yes\n") << -1;
    QTest::newRow("two") << result(0, "2\n") << -1;
    QTest::newRow("empty") << result(0, "") << -1;
}

void RescueTest::forwarding()
{
    QFETCH(platform::ToolResult, answer);
    QFETCH(int, value);
    auto tools = std::make_shared<fakes::FakeToolRunner>();
    tools->script("/usr/sbin/sysctl", {"-n", "net.inet.ip.forwarding"}, answer);
    const RescueResult<int> forwarding = RescueCommandRunner(tools, std::make_shared<fakes::FakeFieldLinks>()).currentForwarding();
    // A failed read is never taken for "off".
    QCOMPARE(forwarding.value.value_or(-1), value);
    // Every error's message begins with the same fixed phrase.
    if (value < 0)
        QVERIFY(forwarding.error.message.startsWith(QStringLiteral("Device Rescue could not read whether IP forwarding is on")));
}

void RescueTest::dnsServers_data()
{
    QTest::addColumn<QString>("fixtureName");
    QTest::addColumn<QStringList>("servers");
    // Each fixture is a recorded scutil --dns output; the result is at most three servers.
    QTest::newRow("Wi-Fi resolver") << "scutil-dns-wifi.txt" << QStringList{"192.168.1.1", "1.1.1.1", "8.8.8.8"};
    QTest::newRow("two servers") << "scutil-dns-two-servers.txt" << QStringList{"192.168.1.1", "1.1.1.1", "8.8.8.8"};
    QTest::newRow("four servers") << "scutil-dns-four-servers.txt" << QStringList{"10.0.0.53", "10.0.1.53", "10.0.2.53"};
    QTest::newRow("only other links and domains") << "scutil-dns-other-links.txt" << QStringList{"1.1.1.1", "8.8.8.8"};
    QTest::newRow("scutil failed") << "" << QStringList{"1.1.1.1", "8.8.8.8"};
}

void RescueTest::dnsServers()
{
    QFETCH(QString, fixtureName);
    QFETCH(QStringList, servers);
    auto tools = std::make_shared<fakes::FakeToolRunner>();
    if (!fixtureName.isEmpty())
        tools->script("/usr/sbin/scutil", {"--dns"}, result(0, fixture("rescue/" + fixtureName)));
    else
        tools->script("/usr/sbin/scutil", {"--dns"}, result(1));
    // The servers are read for the upstream device en0.
    QCOMPARE(RescueCommandRunner(tools, std::make_shared<fakes::FakeFieldLinks>()).dnsServers(QStringLiteral("en0")), servers);
}

void RescueTest::natAnchorsAreRecognised()
{
    // The share script asks grep whether `pfctl -s nat` already names the
    // system's anchors; held against the Mac's own output.
    QVERIFY(RescueScripts::shareCommand("en0", "192.168.50.0/24", "/t")
                .contains(QStringLiteral("/sbin/pfctl -s nat 2>/dev/null | /usr/bin/grep -qF 'com.apple/*' ||")));
    for (const auto &[name, found] : {std::pair{"pfctl-s-nat-anchors.txt", true}, std::pair{"pfctl-s-nat-none.txt", false}}) {
        platform::RunOptions options;
        options.standardInputFile = QStringLiteral(SONVALE_FIXTURES "/rescue/") + QLatin1String(name);
        const platform::ToolResult grep = platform::runProgram(QStringLiteral("/usr/bin/grep"),
                                                               {QStringLiteral("-qF"), QStringLiteral("com.apple/*")}, options);
        // Exit status 0 means grep found the text.
        QCOMPARE(grep.exitCode == 0, found);
    }
}

void RescueTest::snapshot_data()
{
    QTest::addColumn<QByteArray>("info");
    QTest::addColumn<QString>("mode"); // empty: refused
    QTest::addColumn<QStringList>("values");
    QTest::newRow("DHCP") << fixture("network-config/getinfo-dhcp.txt") << "DHCP" << QStringList{};
    QTest::newRow("Manual") << fixture("network-config/getinfo-manual.txt") << "Manual" << QStringList{};
    QTest::newRow("Manual without router") << fixture("network-config/getinfo-manual-norouter.txt") << "Manual" << QStringList{};
    // Values are trimmed of tabs and spaces, and an empty router line gives an empty router.
    QTest::newRow("tabs trimmed") << QByteArray("Manual Configuration\nIP address:\t192.0.2.9 \nSubnet mask: 255.255.255.0\nRouter:\n")
                                  << "Manual" << QStringList{"192.0.2.9", "255.255.255.0", ""};
    // A manual setting with no address, or with a holey mask, is refused, and so is any mode other
    // than DHCP or Manual.
    QTest::newRow("Manual without address") << QByteArray("Manual Configuration\nSubnet mask: 255.255.255.0\n") << "" << QStringList{};
    QTest::newRow("Manual with a holey mask") << QByteArray("Manual Configuration\nIP address: 192.0.2.9\nSubnet mask: 255.0.255.0\n")
                                              << "" << QStringList{};
    QTest::newRow("BOOTP") << QByteArray("BOOTP Configuration\nIP address: 192.0.2.9\n") << "" << QStringList{};
}

void RescueTest::snapshot()
{
    QFETCH(QByteArray, info);
    QFETCH(QString, mode);
    QFETCH(QStringList, values);
    auto tools = std::make_shared<fakes::FakeToolRunner>();
    // The fake answers only networksetup -getinfo for the Ethernet service.
    tools->script("/usr/sbin/networksetup", {"-getinfo", "Ethernet"}, result(0, info));
    const RescueResult<NetworkSnapshot> read =
        RescueCommandRunner(tools, std::make_shared<fakes::FakeFieldLinks>()).readSnapshot(QStringLiteral("Ethernet"));
    if (mode.isEmpty()) {
        // Every refusal gives the same message.
        QCOMPARE(read.error.message, QStringLiteral("The current Ethernet settings could not be saved safely."));
        return;
    }
    QVERIFY(read.ok());
    QCOMPARE(NetworkSnapshot::rawValue(read.value->mode), mode);
    QCOMPARE(read.value->service, QStringLiteral("Ethernet"));
    QVERIFY(read.value->dnsServers.isEmpty());
    if (!values.isEmpty())
        QCOMPARE((QStringList{read.value->address, read.value->subnetMask, read.value->router}), values);
    // Only the one networksetup call is made, which is why the name servers are always empty.
    QCOMPARE(tools->calls().size(), 1); // name servers are not read
}

void RescueTest::processID_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("pid"); // 0: invalid
    QTest::newRow("with line end") << QByteArray("4321\n") << 4321;
    // A plus sign and a trailing newline are accepted.
    QTest::newRow("plus") << QByteArray("+4321") << 4321;
    // 1, 0, negative, non-numeric, empty and 2^31 are all invalid and give the same message.
    QTest::newRow("one") << QByteArray("1\n") << 0;
    QTest::newRow("zero") << QByteArray("0") << 0;
    QTest::newRow("negative") << QByteArray("-4321") << 0;
    QTest::newRow("letters") << QByteArray("abc") << 0;
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("too large") << QByteArray("2147483648") << 0;
}

void RescueTest::processID()
{
    QFETCH(QByteArray, content);
    QFETCH(int, pid);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("bootpd.pid")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    const RescueResult<qint32> read = RescueCommandRunner::readProcessID(file.fileName());
    QCOMPARE(read.value.value_or(0), pid);
    if (!pid)
        QCOMPARE(read.error.message, QStringLiteral("Device Rescue did not return a valid process ID."));
    // A pid file that does not exist gives an error as well.
    QVERIFY(!RescueCommandRunner::readProcessID(dir.filePath(QStringLiteral("missing"))).error.message.isEmpty());
}

void RescueTest::expectedProcess()
{
    auto tools = std::make_shared<fakes::FakeToolRunner>();
    const RescueCommandRunner runner(tools, std::make_shared<fakes::FakeFieldLinks>());
    const QString configuration = files().configuration;
    // ps -p with command= prints only the command line; 4322 answers with another command line and
    // 4323 fails as if the process were gone.
    tools->script("/bin/ps", {"-p", "4321", "-o", "command="}, result(0, fixture("rescue/ps-bootpd.txt")));
    tools->script("/bin/ps", {"-p", "4322", "-o", "command="}, result(0, fixture("rescue/ps-bootpd-other.txt")));
    tools->script("/bin/ps", {"-p", "4323", "-o", "command="}, result(1));
    QVERIFY(runner.isExpectedProcess(4321, configuration, QStringLiteral("en5")));
    // The same process with a different interface is not the expected one.
    QVERIFY(!runner.isExpectedProcess(4321, configuration, QStringLiteral("en6")));
    QVERIFY(!runner.isExpectedProcess(4322, configuration, QStringLiteral("en5")));
    QVERIFY(!runner.isExpectedProcess(4323, configuration, QStringLiteral("en5")));
}

void RescueTest::stopRefusesWhatItCannotTrust_data()
{
    QTest::addColumn<RescueDHCPSession>("record");
    // This device appears in the scripted service order, so "en6" puts the service on another
    // device.
    QTest::addColumn<QString>("device");     // the service's device in the service order
    QTest::addColumn<bool>("fieldLink");
    QTest::addColumn<QString>("error");      // empty: the stop script runs
    QTest::newRow("trusted") << session(true) << "en5" << true << "";
    RescueDHCPSession tampered = session(true);
    tampered.pidPath = QStringLiteral("/etc/passwd");
    QTest::newRow("tampered") << tampered << "en5" << true
                              << "Device Rescue did not stop, and nothing was changed: the saved session cannot be used "
                                 "(its files are not Device Rescue's own).";
    QTest::newRow("not a field link") << session(true) << "en5" << false
                                      << "Device Rescue did not stop, and nothing was changed: en5 is not one of this "
                                         "computer's Ethernet links now.";
    QTest::newRow("service elsewhere") << session(true) << "en6" << true
                                       << "Device Rescue did not stop, and nothing was changed: the service “Ethernet” is not on en5 now.";
}

void RescueTest::stopRefusesWhatItCannotTrust()
{
    QFETCH(RescueDHCPSession, record);
    QFETCH(QString, device);
    QFETCH(bool, fieldLink);
    QFETCH(QString, error);
    auto tools = std::make_shared<fakes::FakeToolRunner>();
    auto links = std::make_shared<fakes::FakeFieldLinks>();
    if (!fieldLink)
        links->kinds.insert(QStringLiteral("en5"), platform::FieldLinks::Kind::none);
    // The service order lists a single Ethernet service on the row's device.
    tools->script("/usr/sbin/networksetup", {"-listnetworkserviceorder"},
                  result(0, QStringLiteral("An asterisk (*) denotes that a network service is disabled.\n(1) Ethernet\n"
                                           "(Hardware Port: Ethernet, Device: %1)\n\n").arg(device).toUtf8()));
    // osascript answers only the exact escaped stop script, so the trusted row passes only if
    // stopAndRestore runs that script unchanged.
    tools->script("/usr/bin/osascript", {"-e", "do shell script \"" + RescueScripts::stopAndRestoreCommand(record)
                                                                          .replace(u'\\', QStringLiteral("\\\\"))
                                                                          .replace(u'"', QStringLiteral("\\\""))
                                                    + "\" with administrator privileges"},
                  result(0));
    const RescueFailure failure = RescueCommandRunner(tools, links).stopAndRestore(record, sessions());
    QCOMPARE(failure ? failure->message : QString(), error);
    // A refusal must come before any privileged run, so nothing is changed; the trusted row runs
    // osascript exactly once.
    QCOMPARE(tools->callCount(QStringLiteral("/usr/bin/osascript")), error.isEmpty() ? 1 : 0);
}

void RescueTest::leaseParsing()
{
    const QList<RescueLeaseReader::Entry> entries = RescueLeaseReader::parseLeases(QString::fromUtf8(fixture("rescue/dhcpd_leases.txt")));
    // The fixture has more blocks, but those with a capital "0X" lease or no lease at all are
    // skipped.
    QCOMPARE(entries.size(), 4); // no capital "0X", no lease: skipped
    QCOMPARE(entries.at(0).address, QStringLiteral("192.168.50.100"));
    QCOMPARE(entries.at(0).hostname, std::optional<QString>(QStringLiteral("axis-cam")));
    QCOMPARE(entries.at(0).macAddress, std::optional<QString>(QStringLiteral("00:1B:02:AB:0C:0D")));
    QCOMPARE(entries.at(0).expires, QDateTime::fromSecsSinceEpoch(0x66a1b2c3, Qt::UTC));
    QCOMPARE(entries.at(1).address, QStringLiteral("192.168.50.99"));
    QCOMPARE(entries.at(1).hostname, std::nullopt); // an empty name counts as none
    QCOMPARE(entries.at(2).address, QStringLiteral("192.168.50.101"));
    // The MAC is dropped when it has five octets or is not hex, while the entry itself is kept.
    QCOMPARE(entries.at(2).macAddress, std::nullopt); // five octets
    QCOMPARE(entries.at(3).address, QStringLiteral("192.168.50.103"));
    QCOMPARE(entries.at(3).macAddress, std::nullopt); // not hex
    // A lease of 0 gives the Unix epoch; the entry is kept even though it has long expired.
    QCOMPARE(entries.at(3).expires, QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
}

void RescueTest::leaseLines()
{
    const auto parse = [](const char *text) { return RescueLeaseReader::parseLeases(QString::fromUtf8(text)); };
    // "=" at the start is skipped, the value keeps later "=", a later key wins.
    auto entries = parse("{\n =ip_address=10.0.0.1\n name==x=y \n lease=0x10\n lease=0x20\n}");
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.at(0).address, QStringLiteral("10.0.0.1"));
    QCOMPARE(entries.at(0).hostname, std::optional<QString>(QStringLiteral("=x=y")));
    QCOMPARE(entries.at(0).expires, QDateTime::fromSecsSinceEpoch(0x20, Qt::UTC));
    // Any line break separates fields; lines without a value are ignored.
    entries = parse("ip_address=10.0.0.2\rlease=0x0x30\u2028name=\nhw_address=1,,0:1:2:3:4:5,");
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.at(0).expires, QDateTime::fromSecsSinceEpoch(0x30, Qt::UTC));
    QCOMPARE(entries.at(0).hostname, std::nullopt);
    QCOMPARE(entries.at(0).macAddress, std::optional<QString>(QStringLiteral("00:01:02:03:04:05")));
    // An entry without a usable lease is dropped: "0x" alone, a value above 32 bits, or a non-hex
    // digit. "+ff" is accepted.
    QCOMPARE(parse("ip_address=10.0.0.3\nlease=0x\n").size(), 0);            // nothing left
    QCOMPARE(parse("ip_address=10.0.0.3\nlease=0x100000000\n").size(), 0);   // above 32 bits
    QCOMPARE(parse("ip_address=10.0.0.3\nlease=+ff\n").size(), 1);
    QCOMPARE(parse("ip_address=10.0.0.3\nlease=0xfg\n").size(), 0);
    // A line with no "=" is ignored, so this block has no address and is dropped.
    QCOMPARE(parse("ip_address\nlease=0x1\n").size(), 0);
    QCOMPARE(parse("").size(), 0);
}

void RescueTest::normalisedMAC_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mac"); // empty: none
    // Each piece is padded to two hex digits and upper-cased.
    QTest::newRow("Mac form") << "0:1b:2:ab:c:d" << "00:1B:02:AB:0C:0D";
    QTest::newRow("upper and lower") << "AA:bb:Cc:00:01:ff" << "AA:BB:CC:00:01:FF";
    // Empty pieces are skipped, so "0:11::22:33:44:55" still has six octets.
    QTest::newRow("empty pieces") << "0:11::22:33:44:55" << "00:11:22:33:44:55";
    // Extra leading zeros are dropped: 000a becomes 0A.
    QTest::newRow("leading zeros") << "000a:1:2:3:4:5" << "0A:01:02:03:04:05";
    QTest::newRow("five") << "0:1b:2:ab:c" << "";
    QTest::newRow("seven") << "0:1b:2:ab:c:d:e" << "";
    // A piece above ff, a non-hex digit, or dashes instead of colons give no MAC.
    QTest::newRow("above ff") << "100:1b:2:ab:c:d" << "";
    QTest::newRow("not hex") << "0:1b:2:ab:c:g" << "";
    QTest::newRow("dashes") << "00-1b-02-ab-0c-0d" << "";
}

void RescueTest::normalisedMAC()
{
    QFETCH(QString, text);
    QFETCH(QString, mac);
    QCOMPARE(RescueLeaseReader::normalisedMAC(text).value_or(QString()), mac);
}

namespace {

// A one-row registry for the prefix 001B02, the prefix of the fixture's first MAC,
// 00:1B:02:AB:0C:0D.
std::shared_ptr<VendorDatabase> vendors()
{
    auto database = std::make_shared<VendorDatabase>();
    database->replace({{QStringLiteral("Registry,Assignment,Organization Name,Organization Address\n"
                                       "MA-L,001B02,Example Cams Inc,Somewhere\n"),
                        6}});
    return database;
}

// The file is truncated at the same path in the folder each time. A reader that was already built
// therefore sees new content on its next read.
QString leaseFile(QTemporaryDir &dir, const QByteArray &content)
{
    const QString path = dir.filePath(QStringLiteral("dhcpd_leases"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
    return path;
}

} // namespace

void RescueTest::leaseExpiries()
{
    QTemporaryDir dir;
    // A reader on a missing file returns an empty map.
    const RescueLeaseReader missing(dir.filePath(QStringLiteral("none")), std::make_shared<SocketProbe>(), vendors());
    QVERIFY(missing.leaseExpiries().isEmpty());
    const QString path = leaseFile(dir, fixture("rescue/dhcpd_leases.txt")
                                            + "{\nip_address=192.168.50.100\nlease=0x1\n}\n{\nip_address=10.9.9.9\nlease=0x2\n}\n");
    const RescueLeaseReader reader(path, std::make_shared<SocketProbe>(), vendors());
    const QMap<QString, QDateTime> expiries = reader.leaseExpiries();
    // The map is keyed by address text, sorted as strings, with no range filter.
    QCOMPARE(expiries.keys(), (QStringList{"10.9.9.9", "192.168.50.100", "192.168.50.101", "192.168.50.103", "192.168.50.99"}));
    // For a repeated address, the first entry in file order wins.
    QCOMPARE(expiries.value("192.168.50.100"), QDateTime::fromSecsSinceEpoch(0x66a1b2c3, Qt::UTC)); // the first one
    QCOMPARE(expiries.value("192.168.50.103"), QDateTime::fromSecsSinceEpoch(0, Qt::UTC));          // expired, still there
    // The same path is rewritten with bytes that are not UTF-8; the reader reads the file again
    // and now returns nothing.
    leaseFile(dir, "\xff\xfe{ip_address=1.2.3.4\nlease=0x1}");
    QVERIFY(reader.leaseExpiries().isEmpty()); // not UTF-8: unreadable
}

void RescueTest::currentLeases()
{
    QTemporaryDir dir;
    // The appended blocks add a second .99 with a locally administered MAC (first octet 02), a .98
    // outside the range, and .100 written with a leading zero.
    const QString path = leaseFile(dir, fixture("rescue/dhcpd_leases.txt")
                                            + "{\nip_address=192.168.50.99\nhw_address=1,2:0:0:0:0:1\nlease=0x66a1b2d0\n}\n"
                                              "{\nip_address=192.168.50.98\nlease=0x66a1b2d0\n}\n"
                                              "{\nip_address=192.168.050.100\nlease=0x66a1b2d0\n}\n");
    auto connector = std::make_shared<fakes::FakeTcpConnector>();
    // The fake host .100 accepts connections on ports 80 and 22 only.
    connector->addHost(QStringLiteral("192.168.50.100"), {80, 22});
    const RescueLeaseReader reader(path, std::make_shared<SocketProbe>(connector), vendors());
    RescueDHCPSession s = session(false);
    // The range .99 to .101 leaves out .98 and the fixture's .103.
    s.rangeStart = QStringLiteral("192.168.50.99");
    s.rangeEnd = QStringLiteral("192.168.50.101");

    // One second before the first expiry: everything unexpired in range.
    const QList<RescueLease> leases = reader.currentLeases(s, QDateTime::fromSecsSinceEpoch(0x66a1b2c2, Qt::UTC));
    QStringList addresses;
    for (const RescueLease &lease : leases)
        addresses << lease.address;
    // Numeric order, both entries of .99 in file order; .98 is outside; the
    // leading-zero address reads as .100 and sorts beside it.
    QCOMPARE(addresses, (QStringList{"192.168.50.99", "192.168.50.99", "192.168.50.100", "192.168.050.100", "192.168.50.101"}));
    // The first .99 lease is reported with the private-address name instead of a registry lookup.
    QCOMPARE(leases.at(0).manufacturer, std::optional<QString>(VendorDatabase::privateAddressName));
    QCOMPARE(leases.at(1).macAddress, std::optional<QString>(QStringLiteral("02:00:00:00:00:01")));
    // The 001B02 prefix is found in the one-row registry.
    QCOMPARE(leases.at(2).manufacturer, std::optional<QString>(QStringLiteral("Example Cams Inc")));
    QCOMPARE(leases.at(2).hostname, std::optional<QString>(QStringLiteral("axis-cam")));
    QVERIFY(leases.at(2).probe);
    // The open ports are listed in the order they were tried.
    QCOMPARE(leases.at(2).probe->openPorts, (QList<quint16>{80, 22}));
    QCOMPARE(leases.at(4).probe, std::nullopt);
    // The .101 lease has no MAC, so it has no manufacturer, and it has no probe result.
    QCOMPARE(leases.at(4).manufacturer, std::nullopt); // no MAC address
    // Every probe leaves through the rescue link, on the fixed ports.
    QList<quint16> ports;
    for (const auto &attempt : connector->attempts()) {
        // Every connection attempt is bound to the session's device, en5.
        QCOMPARE(attempt.interfaceName, std::optional<QString>(QStringLiteral("en5")));
        if (attempt.address == QStringLiteral("192.168.50.100"))
            ports << attempt.port;
    }
    // .100 is tried on these seven ports, in this order.
    QCOMPARE(ports, (QList<quint16>{80, 443, 8000, 8008, 8080, 8443, 22}));

    // An expiry equal to now is over; one a second later is not.
    const QList<RescueLease> atExpiry = reader.currentLeases(s, QDateTime::fromSecsSinceEpoch(0x66a1b2c3, Qt::UTC));
    QCOMPARE(atExpiry.size(), 4);
    QCOMPARE(atExpiry.at(1).address, QStringLiteral("192.168.50.99"));

    RescueDHCPSession unreadable = s;
    unreadable.rangeEnd = QStringLiteral("192.168.50");
    // A range end that is not a dotted quad gives no leases, and so does a missing lease file.
    QVERIFY(reader.currentLeases(unreadable).isEmpty());
    QVERIFY(RescueLeaseReader(dir.filePath(QStringLiteral("none")), std::make_shared<SocketProbe>(connector), vendors())
                .currentLeases(s)
                .isEmpty());
}

void RescueTest::reconnect_data()
{
    QTest::addColumn<bool>("sharing");
    // Each row sets the session's recorded start expiry for .100, which has the expiry 0x66a1b2c3
    // in the lease file.
    QTest::addColumn<QString>("startExpiry"); // hex seconds, "" for absent, "none" for no map
    QTest::addColumn<bool>("needsReconnect");
    // With sharing, a .100 expiry equal to the recorded one means the lease was not renewed after
    // the session began, so that device needs to reconnect.
    QTest::newRow("sharing, unchanged") << true << "66a1b2c3" << true;
    // 0x66a1b2c3 − 0x66a1a4b3 = 0xe10 = 3600 s. The expiry moved, so the lease was renewed and no
    // reconnect is needed.
    QTest::newRow("sharing, renewed") << true << "66a1a4b3" << false;
    // An empty map (no lease at the start) and an absent map (a record without the member) both
    // mean no reconnect. Without sharing, reconnect is never flagged.
    QTest::newRow("sharing, new lease") << true << "" << false;
    QTest::newRow("sharing, old record") << true << "none" << false;
    QTest::newRow("no sharing") << false << "66a1b2c3" << false;
}

void RescueTest::reconnect()
{
    QFETCH(bool, sharing);
    QFETCH(QString, startExpiry);
    QFETCH(bool, needsReconnect);
    QTemporaryDir dir;
    const RescueLeaseReader reader(leaseFile(dir, fixture("rescue/dhcpd_leases.txt")),
                                   std::make_shared<SocketProbe>(std::make_shared<fakes::FakeTcpConnector>()), vendors());
    RescueDHCPSession s = session(sharing);
    if (startExpiry == QStringLiteral("none"))
        s.leaseExpiriesAtStart.reset();
    else if (startExpiry.isEmpty())
        s.leaseExpiriesAtStart = QMap<QString, QDateTime>{};
    else
        s.leaseExpiriesAtStart = QMap<QString, QDateTime>{
            {QStringLiteral("192.168.50.100"), QDateTime::fromSecsSinceEpoch(startExpiry.toLongLong(nullptr, 16), Qt::UTC)}};
    // 0x66a1b2c0 is before every fixture expiry in range, so .100 and .101 are current while .99
    // is out of range and .103 has expired.
    const QList<RescueLease> leases = reader.currentLeases(s, QDateTime::fromSecsSinceEpoch(0x66a1b2c0, Qt::UTC));
    QCOMPARE(leases.size(), 2);
    QCOMPARE(leases.at(0).address, QStringLiteral("192.168.50.100"));
    QCOMPARE(leases.at(0).needsReconnect, needsReconnect);
    // .101 has no entry in the start map, so it never needs a reconnect.
    QVERIFY(!leases.at(1).needsReconnect); // not on file at the start
}

void RescueTest::watcherPollsAndPublishes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dhcpd_leases"));
    auto connector = std::make_shared<fakes::FakeTcpConnector>();
    auto reader = std::make_shared<RescueLeaseReader>(path, std::make_shared<SocketProbe>(connector), vendors());
    RescueLeaseWatcher watcher(reader);
    QSignalSpy published(&watcher, &RescueLeaseWatcher::leasesChanged);
    // There is no check time until the first poll has run.
    QCOMPARE(watcher.lastChecked(), std::nullopt);

    // No lease file yet: each poll still sets the check time.
    watcher.watch(session(false));
    // QTRY_COMPARE waits, with QtTest's default timeout, for the first poll; it publishes even
    // though no lease file exists yet.
    QTRY_COMPARE(published.size(), 1);
    QVERIFY(watcher.leases().isEmpty());
    const QDateTime first = *watcher.lastChecked();

    const qint64 later = QDateTime::currentSecsSinceEpoch() + 3600;
    // The lease ends an hour from now, written in hex by arg(later, 0, 16), so it stays current
    // during the test.
    leaseFile(dir, QStringLiteral("{\n\tip_address=192.168.50.120\n\thw_address=1,0:1b:2:ab:c:d\n\tlease=0x%1\n}\n")
                       .arg(later, 0, 16)
                       .toUtf8());
    // Waiting up to six seconds lets a later poll find the new file.
    QTRY_COMPARE_WITH_TIMEOUT(published.size(), 2, 6000);
    QVERIFY(*watcher.lastChecked() > first);
    QCOMPARE(watcher.leases().size(), 1);
    // The lease's MAC prefix is looked up in the registry.
    QCOMPARE(watcher.leases().first().manufacturer, std::optional<QString>(QStringLiteral("Example Cams Inc")));

    watcher.stop();
    // After stop, a full poll interval plus half a second passes without a new publication.
    QTest::qWait(RescueLeaseWatcher::pollIntervalMs + 500);
    QCOMPARE(published.size(), 2);
    // reset clears the leases and the check time.
    watcher.reset();
    QVERIFY(watcher.leases().isEmpty());
    QCOMPARE(watcher.lastChecked(), std::nullopt);
}

void RescueTest::watcherDiscardsAnotherSessionsPoll()
{
    QTemporaryDir dir;
    const qint64 later = QDateTime::currentSecsSinceEpoch() + 3600;
    const QString path = leaseFile(
        dir, QStringLiteral("{\nip_address=192.168.50.120\nlease=0x%1\n}\n{\nip_address=10.0.0.20\nlease=0x%1\n}\n").arg(later, 0, 16).toUtf8());
    auto connector = std::make_shared<fakes::FakeTcpConnector>();
    // Each connection attempt waits 400 ms, so probing the first session's lease takes seconds.
    connector->delayMs = 400; // each probe attempt waits
    auto reader = std::make_shared<RescueLeaseReader>(path, std::make_shared<SocketProbe>(connector), vendors());
    RescueLeaseWatcher watcher(reader);
    QSignalSpy published(&watcher, &RescueLeaseWatcher::leasesChanged);

    watcher.watch(session(false)); // 192.168.50.100-200: a slow poll begins
    RescueDHCPSession other = session(false);
    other.rangeStart = QStringLiteral("10.0.0.10");
    other.rangeEnd = QStringLiteral("10.0.0.30");
    // The start time is moved by 60 s, so the second session differs from the first in more than
    // its range.
    other.startedAt = other.startedAt.addSecs(60);
    QTest::qWait(100);
    // The watcher switches sessions while the first session's poll is still probing.
    watcher.watch(other);
    QTRY_VERIFY_WITH_TIMEOUT(published.size() >= 1, 10000);
    // Waiting until the slow first poll has ended lets any late publication from it show up.
    QTest::qWait(3500); // the first session's poll has ended by now
    // Only the second session's lease may be published; the first session's poll result is
    // discarded.
    for (const RescueLease &lease : watcher.leases())
        QCOMPARE(lease.address, QStringLiteral("10.0.0.20"));
    QCOMPARE(watcher.leases().size(), 1);
    watcher.stop();
}

// A QCoreApplication event loop without a GUI; the timers, QTRY macros and qWait all need it.
QTEST_GUILESS_MAIN(RescueTest)
#include "tst_rescue.moc"
