#pragma once

// Network-namespace lab for tests that need real links, addresses, routes and
// peers. A lab is a set of namespaces named "sv<pid>-<suffix>": one "mac"
// namespace where the test itself (and the stand-ins it runs) lives, plus peer
// namespaces playing devices on the other end of a veth. No namespace has any
// link to the host's namespace, so nothing a test sends can leave the lab.

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtTest/QTest>

#include <functional>

class QProcess;

namespace netlab {

// Put at the top of a test main, or use SONVALE_NET_TEST_MAIN(TestClass).
//
// Outside a lab (the process CTest starts): when not root, prints a skip line
// and returns skipExitCode without running body (CTest reports it skipped). Otherwise removes stale labs of dead
// processes, creates this lab's "mac" namespace and a fresh state folder
// (exported as CORVANE_HOST_STATE), re-runs this executable with the same
// arguments inside the mac namespace via `ip netns exec`, then always tears
// the whole lab down (kills what still runs in its namespaces, deletes them
// and the state folder) and returns the child's exit status (1 when it
// crashed).
//
// Inside the lab (the re-run child): calls body(argc, argv) and returns its
// result.
inline constexpr int skipExitCode = 77;

int relaunchInsideLab(int argc, char **argv, const std::function<int(int, char **)> &body);

// True in the re-run child, inside the mac namespace.
bool insideLab();

QString labName();       // prefix of this lab's namespaces, e.g. "sv4711-"
QString macNamespace();  // e.g. "sv4711-mac"
QString stateFolder();   // the stand-ins' state folder (CORVANE_HOST_STATE)
// The network namespace a process ("self" or a pid) is in, as
// "net:[4026532440]"; "" when it cannot be read.
QString networkNamespace(const QString &process);

// Creates the peer namespace labName() + name with lo up; returns its full
// name, or "" on failure. Creating an existing peer again returns its name.
QString addPeer(const QString &name);

// A veth pair: macIf in the mac namespace (e.g. "en5"), peerIf inside peerNs
// (e.g. "eth0"). Both ends are up, so macIf has carrier.
bool addLink(const QString &macIf, const QString &peerNs, const QString &peerIf);

// A link in the mac namespace with nothing behind it: up with carrier, but its
// far end sits alone in a namespace of its own ("void-<macIf>").
bool addLonelyLink(const QString &macIf);

// `ip args` in the mac namespace; true on exit status 0 (stderr is logged on
// failure).
bool ip(const QStringList &args);

// `ip -n ns args`.
bool ipIn(const QString &ns, const QStringList &args);

// Runs program (program name then its arguments) inside namespace ns via
// `ip netns exec`. Without keepRunning: waits for it and returns whether it
// exited with 0. With keepRunning: starts it in that QProcess and returns
// whether it started; the caller owns the process (the lab's teardown kills
// whatever is left in the namespace anyway).
bool runIn(const QString &ns, const QStringList &program, QProcess *keepRunning = nullptr);

// A DHCP server (dnsmasq) on peerIf inside peerNs, handing out
// first...last in a /24 with the given router. It keeps its lease file in a
// temporary folder of its own and is stopped when the object goes. By default
// it pings an address before offering it (about 3 s for a first offer); with
// pingFirst false it answers at once, as many routers do.
class DhcpServer {
public:
    DhcpServer() = default;
    ~DhcpServer();
    DhcpServer(const DhcpServer &) = delete;
    DhcpServer &operator=(const DhcpServer &) = delete;

    bool start(const QString &peerNs, const QString &peerIf, const QString &first, const QString &last,
               const QString &router, bool pingFirst = true);
    void stop();

private:
    QProcess *m_process = nullptr;
    QString m_folder;
};

// One entry of the stand-ins' service map (service-map.json in the state
// folder). Empty name or port means "as the stand-in would name it".
struct ServiceMapEntry {
    QString device;
    QString name;
    QString port;
};

// Writes the stand-ins' service map; the listed devices become services in
// this order, before any unlisted link.
bool writeServiceMap(const QList<ServiceMapEntry> &entries);

// A switch: a peer namespace holding one bridge. Everything plugged into it
// shares one Ethernet segment. Returns the switch namespace, or "".
QString addSwitch(const QString &name);
// Plugs the mac namespace's link macIf (created here) into the switch.
bool plugMacInto(const QString &switchNs, const QString &macIf);
// Plugs a peer's link peerIf (created here, inside peerNs) into the switch.
bool plugPeerInto(const QString &switchNs, const QString &peerNs, const QString &peerIf);

// The mac namespace's resolver: the lab gives it a resolv.conf of its own
// (through /etc/netns, before entering the namespace), which points at
// 127.0.0.1 where nothing answers, so no lookup ever leaves the lab. This
// points it at a name server inside the lab instead (timeout 1 s, two
// attempts); resetMac() points it back.
bool setNameServer(const QString &address);

// A DNS server (dnsmasq) inside peerNs listening on address:53, answering
// only from the given host records ("name,address" as dnsmasq's
// --host-record takes them, reverse records included); every other reverse
// name in reverseZone gets "no such name". Stopped when the object goes.
class NameServer {
public:
    NameServer() = default;
    ~NameServer();
    NameServer(const NameServer &) = delete;
    NameServer &operator=(const NameServer &) = delete;

    bool start(const QString &peerNs, const QString &address, const QStringList &hostRecords,
               const QString &reverseZone);
    void stop();

private:
    QProcess *m_process = nullptr;
};

// Back to an empty mac namespace: kills every other process in it (e.g. a
// DHCP client), deletes every link except lo, deletes the peer namespaces and
// empties the state folder.
void resetMac();

} // namespace netlab

// main() for a QtTest class that runs inside a lab. The _WITH form takes the
// application class (e.g. QApplication for widget tests; include it first).
#define SONVALE_NET_TEST_MAIN_WITH(AppClass, TestClass)                           \
    int main(int argc, char **argv)                                               \
    {                                                                             \
        return netlab::relaunchInsideLab(argc, argv, [](int c, char **v) {        \
            AppClass app(c, v);                                                   \
            TestClass test;                                                       \
            QTEST_SET_MAIN_SOURCE_PATH                                            \
            return QTest::qExec(&test, c, v);                                     \
        });                                                                       \
    }
#define SONVALE_NET_TEST_MAIN(TestClass) SONVALE_NET_TEST_MAIN_WITH(QCoreApplication, TestClass)
