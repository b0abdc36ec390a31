/*
 * Bundles one shared fake for each source the network-monitor readers take, plus helpers that
 * write common machine facts into them: interface addresses, the primary interface in the dynamic
 * store, and scripted tool output. Copies of a FakeNetworkState share the same fakes through the
 * shared pointers, so setting state through any copy reaches every holder of those fakes.
 */
#pragma once

// A scriptable machine state behind one set of network-monitor readers.

#include "FakePlatform.h"

#include "live-state/NetworkReaders.h"

#include <net/if.h>
#include <sys/socket.h>

namespace fakes {

// The defaults describe an up, running IPv4 entry with a 24-bit mask; pass other flags or a family
// for down or IPv6 entries.
inline platform::InterfaceAddressEntry addressEntry(const QString &name, const QString &address,
                                                    const QString &mask = QStringLiteral("255.255.255.0"),
                                                    unsigned flags = IFF_UP | IFF_RUNNING, int family = AF_INET)
{
    platform::InterfaceAddressEntry e;
    e.name = name;
    e.flags = flags;
    e.family = family;
    e.address = address;
    e.netmask = mask;
    return e;
}

struct FakeNetworkState {
    std::shared_ptr<FakeToolRunner> tools = std::make_shared<FakeToolRunner>();
    std::shared_ptr<FakeInterfaceAddresses> addresses = std::make_shared<FakeInterfaceAddresses>();
    std::shared_ptr<FakeDynamicStore> store = std::make_shared<FakeDynamicStore>();
    std::shared_ptr<FakeWifiInfo> wifi = std::make_shared<FakeWifiInfo>();
    std::shared_ptr<FakeFieldLinks> links = std::make_shared<FakeFieldLinks>();
    // counters is not passed to readers(); it is handed out separately.
    std::shared_ptr<FakeLinkCounters> counters = std::make_shared<FakeLinkCounters>();

    NetworkReaders readers() const { return NetworkReaders(tools, addresses, store, wifi, links); }

    void addInterface(const QString &name, const QString &address)
    {
        addresses->list.append(addressEntry(name, address));
    }
    // Each call replaces the whole global IPv4 value. An empty router leaves the Router key out
    // rather than storing an empty string.
    void setPrimary(const QString &name, const QString &router = {})
    {
        QVariantMap global{{QStringLiteral("PrimaryInterface"), name}};
        if (!router.isEmpty())
            global.insert(QStringLiteral("Router"), router);
        store->values.insert(QStringLiteral("State:/Network/Global/IPv4"), global);
    }
    // What "/sbin/ifconfig <name>" prints for a wired link.
    void setLink(const QString &name, const QString &media, const QString &status)
    {
        // Scripted against exactly {name}, so an ifconfig call with any other arguments stays
        // unscripted.
        tools->scriptOutput(QStringLiteral("/sbin/ifconfig"), {name},
                            (name + QStringLiteral(": flags=8863<UP,BROADCAST,SMART,RUNNING,SIMPLEX,MULTICAST> mtu "
                                                   "1500\n\tmedia: ")
                             + media + QStringLiteral("\n\tstatus: ") + status + QLatin1Char('\n'))
                                .toUtf8());
    }
    void setHardwarePorts(const QByteArray &listing)
    {
        // Answers only the single-argument call, with exit 0.
        tools->scriptOutput(QStringLiteral("/usr/sbin/networksetup"), {QStringLiteral("-listallhardwareports")},
                            listing);
    }
};

} // namespace fakes
