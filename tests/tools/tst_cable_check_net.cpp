// The link check with its real tool, counters and field links, inside a
// network lab: a veth link, a tap link set to 100 Mb/s half duplex, and a
// vxlan link whose datagrams loop back into it and count as errors.

#include <QApplication>

#include "MemoryUserDefaults.h"
#include "NetLab.h"

#include "app/StatusCard.h"
#include "live-state/NetworkMonitor.h"
#include "platform/LinkCounters.h"
#include "platform/ProgramRunner.h"
#include "tools/CableCheckService.h"
#include "tools/views/CableCheckView.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace {

// A child process that holds a persistent tap link open (so it has carrier)
// until it is killed.
class TapHolder {
public:
    // The child creates the tap through TUNSETIFF and reports '1' or '0' over the pipe. It then
    // sleeps forever holding the descriptor, which gives the link its carrier. The parent returns
    // true only when it reads '1'.
    bool start(const char *name)
    {
        int ready[2];
        if (pipe(ready) != 0)
            return false;
        m_pid = fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            const int fd = ::open("/dev/net/tun", O_RDWR);
            ifreq request{};
            std::strncpy(request.ifr_name, name, IFNAMSIZ - 1);
            request.ifr_flags = IFF_TAP | IFF_NO_PI;
            const char status = fd >= 0 && ::ioctl(fd, TUNSETIFF, &request) == 0 ? '1' : '0';
            // If the parent cannot be told, the child leaves at once instead of holding the link
            // unseen.
            if (::write(ready[1], &status, 1) != 1)
                _exit(1);
            // pause() returns after any handled signal, so the loop keeps the child alive until
            // stop() sends SIGKILL.
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char status = '0';
        // The parent has closed its write end, so if the child dies before reporting, read()
        // returns 0 rather than blocking. A failed fork leaves m_pid at -1, and the read is
        // skipped.
        const bool ok = m_pid > 0 && ::read(ready[0], &status, 1) == 1 && status == '1';
        ::close(ready[0]);
        return ok;
    }
    void stop()
    {
        // Killing the child closes its tap descriptor, which drops the carrier. Reaping it with
        // waitpid and resetting m_pid make stop() and the destructor safe to call again.
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    ~TapHolder() { stop(); }

private:
    pid_t m_pid = -1;
};

// The kernel's counters of a link as `ip -j -s link` prints them.
platform::LinkErrorCounters ipCounters(const QString &link)
{
    // Reads the kernel's view from the first object of the JSON array. A missing field reads as 0
    // through toInteger().
    const platform::ToolResult run = platform::runProgram("ip", {"-j", "-s", "link", "show", "dev", link});
    const QJsonObject stats
        = QJsonDocument::fromJson(run.standardOutput).array().first().toObject()["stats64"].toObject();
    return {quint64(stats["rx"]["errors"].toInteger()), quint64(stats["tx"]["errors"].toInteger()),
            quint64(stats["tx"]["collisions"].toInteger())};
}

// Sends one-byte UDP datagrams to port 9 at the address. The function returns false if any send
// fails.
bool sendDatagrams(const char *address, int count)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9);
    inet_pton(AF_INET, address, &to.sin_addr);
    bool ok = true;
    for (int i = 0; i < count; ++i)
        ok = ::sendto(fd, "x", 1, 0, reinterpret_cast<const sockaddr *>(&to), sizeof to) == 1 && ok;
    ::close(fd);
    return ok;
}

QString tileValue(const QWidget &view, const char *tile)
{
    // Tiles are found by object name, and each tile's value is the label named tileValue.
    return view.findChild<StatusCard *>(tile)->findChild<QLabel *>("tileValue")->text();
}

QString verdict(const QWidget &view)
{
    return view.findChild<StatusCard *>("verdictCard")->title();
}

} // namespace

class CableCheckNetTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test, so each one starts from a reset lab.
    void init() { netlab::resetMac(); }
    void vethLinkLooksHealthy();
    void tapLinkAtHundredHalfDuplex();
    void loopingVxlanCountsErrors();
};

void CableCheckNetTest::vethLinkLooksHealthy()
{
    const QString peer = netlab::addPeer("switch");
    // en5 is one end of a veth pair whose other end is eth0 in the "switch" peer.
    QVERIFY(netlab::addLink("en5", peer, "eth0"));
    QVERIFY(netlab::ip({"addr", "add", "192.0.2.10/24", "dev", "en5"}));

    NetworkMonitor monitor;
    CableCheckService service;
    CableCheckView view(&service, &monitor, std::make_shared<fakes::MemoryUserDefaults>());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Once shown, the view has selected en5 and a result is already there to read.
    QCOMPARE(view.selectedInterfaceName(), QStringLiteral("en5"));

    const CableCheckResult &result = *service.result();
    QVERIFY(result.linkActive);
    QCOMPARE(result.mediaDescription, QStringLiteral("autoselect (10Gbase-T <full-duplex>)"));
    QCOMPARE(tileValue(view, "cableLinkTile"), QStringLiteral("Connected"));
    QCOMPARE(tileValue(view, "linkSpeedTile"), QStringLiteral("10 Gbps"));
    QCOMPARE(tileValue(view, "duplexTile"), QStringLiteral("Full duplex"));
    QCOMPARE(verdict(view), QStringLiteral("Link looks healthy"));
    QVERIFY(CableCheckService::hasActiveLink("en5", *platform::defaultToolRunner(), *platform::defaultFieldLinks()));

    // Carrier follows the peer.
    QVERIFY(netlab::ipIn(peer, {"link", "set", "eth0", "down"}));
    service.check("en5");
    QVERIFY(!service.result()->linkActive);
    QCOMPARE(tileValue(view, "cableLinkTile"), QStringLiteral("No link"));
    QVERIFY(!CableCheckService::hasActiveLink("en5", *platform::defaultToolRunner(), *platform::defaultFieldLinks()));

    // A name that is no link here.
    service.check("en99");
    QCOMPARE(service.errorMessage(),
             std::optional<QString>("The Ethernet adapter en99 is no longer connected to this Mac."));
}

void CableCheckNetTest::tapLinkAtHundredHalfDuplex()
{
    QVERIFY(netlab::ip({"tuntap", "add", "dev", "en6", "mode", "tap"}));
    // Speed and duplex are forced to 100 half with autonegotiation off. The tap has no carrier
    // until TapHolder opens it.
    QVERIFY(netlab::runIn(netlab::macNamespace(),
                          {"ethtool", "-s", "en6", "speed", "100", "duplex", "half", "autoneg", "off"}));
    QVERIFY(netlab::ip({"link", "set", "en6", "up"}));

    CableCheckService service;
    TapHolder holder;
    QVERIFY(holder.start("en6"));
    service.check("en6");
    QVERIFY(service.result()->linkActive);
    QCOMPARE(service.result()->speed, QStringLiteral("100 Mbps"));
    QCOMPARE(service.result()->duplex, QStringLiteral("Half duplex"));
    const QStringList warnings = service.result()->warnings();
    // A slow link and half duplex give two warnings, in that order.
    QCOMPARE(warnings.size(), 2);
    QCOMPARE(warnings[0], QStringLiteral("The link negotiated at 100 Mbps. If both devices support gigabit, a damaged "
                                         "pair or lower-grade cable is possible."));
    QCOMPARE(warnings[1], QStringLiteral("Half-duplex was negotiated. Check switch settings and replace the cable if "
                                         "full-duplex is expected."));

    // Without its holder the tap loses carrier. The view, built only now, still reflects the check
    // that follows.
    holder.stop();
    NetworkMonitor monitor;
    CableCheckView view(&service, &monitor, std::make_shared<fakes::MemoryUserDefaults>());
    service.check("en6");
    QVERIFY(!service.result()->linkActive);
    QCOMPARE(tileValue(view, "cableLinkTile"), QStringLiteral("No link"));
    QCOMPARE(verdict(view), QStringLiteral("Check recommended"));
}

void CableCheckNetTest::loopingVxlanCountsErrors()
{
    // Its remote is reached through itself: every datagram sent through it
    // is dropped as a circular route, counting a transmit error and a
    // collision. IPv6 is off so nothing else is sent through it.
    QVERIFY(netlab::ip(
        {"link", "add", "en7", "type", "vxlan", "id", "42", "remote", "203.0.113.2", "dstport", "4789"}));
    QFile ipv6("/proc/sys/net/ipv6/conf/en7/disable_ipv6");
    QVERIFY(ipv6.open(QIODevice::WriteOnly) && ipv6.write("1\n") == 2);
    ipv6.close();
    // The address and the permanent neighbour entry let datagrams to the remote be sent through
    // en7 without address resolution.
    QVERIFY(netlab::ip({"addr", "add", "203.0.113.1/24", "dev", "en7"}));
    QVERIFY(netlab::ip({"link", "set", "en7", "up"}));
    QVERIFY(netlab::ip(
        {"neigh", "add", "203.0.113.2", "lladdr", "02:00:00:00:00:02", "dev", "en7", "nud", "permanent"}));
    QVERIFY(sendDatagrams("203.0.113.2", 3)); // counts from before the baseline

    CableCheckService service;
    NetworkMonitor monitor;
    CableCheckView view(&service, &monitor, std::make_shared<fakes::MemoryUserDefaults>());
    // This first check takes the baseline, which already includes the 3 earlier errors, so the
    // result shows 0 and the verdict is healthy.
    service.check("en7");
    const platform::LinkErrorCounters before = ipCounters("en7");
    // The service's counter source must agree with what ip reports.
    QCOMPARE(platform::SystemLinkCounters().counters("en7"), std::optional(before));
    QCOMPARE(before.transmitErrors, 3u);
    QCOMPARE(service.result()->transmitErrors, 0u);
    QCOMPARE(verdict(view), QStringLiteral("Link looks healthy"));

    QVERIFY(sendDatagrams("203.0.113.2", 5));
    // Counters are read before the check, so the shown values can be compared with the kernel's
    // differences: 5 datagrams give 5 transmit errors and 5 collisions.
    const platform::LinkErrorCounters after = ipCounters("en7");
    service.check("en7");
    const CableCheckResult &result = *service.result();
    QCOMPARE(result.receiveErrors, after.receiveErrors - before.receiveErrors);
    QCOMPARE(result.transmitErrors, after.transmitErrors - before.transmitErrors);
    QCOMPARE(result.collisions, after.collisions - before.collisions);
    QCOMPARE(result.transmitErrors, 5u);
    QCOMPARE(result.collisions, 5u);
    QCOMPARE(verdict(view), QStringLiteral("Check recommended"));
    QCOMPARE(tileValue(view, "newErrorsTile"), QStringLiteral("5"));

    // The reset button takes the last reading as the baseline, which equals "after", and the
    // new-errors tile returns to 0.
    QTest::mouseClick(view.findChild<QPushButton *>("resetErrorCount"), Qt::LeftButton);
    QCOMPARE(service.result()->receiveErrors, 0u);
    QCOMPARE(service.result()->transmitErrors, 0u);
    QCOMPARE(service.result()->collisions, 0u);
    QCOMPARE(service.baselines().value("en7"), after);
    QCOMPARE(tileValue(view, "newErrorsTile"), QStringLiteral("0"));
}

SONVALE_NET_TEST_MAIN_WITH(QApplication, CableCheckNetTest)
#include "tst_cable_check_net.moc"
