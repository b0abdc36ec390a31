#pragma once

// A network scanner on fakes: a segment of hosts that answer as scripted, an
// arp tool whose answer can be held back (to look at a scan while it
// identifies its devices), names by reverse DNS, and a manufacturer table.

#include "FakePlatform.h"
#include "FakeProbes.h"
#include "FakeNetworkState.h"

#include "discovery/ARPReader.h"
#include "discovery/MDNSResolver.h"
#include "discovery/NetworkScanner.h"
#include "discovery/SocketProbe.h"
#include "discovery/VendorDatabase.h"

#include <condition_variable>
#include <mutex>

#include <sys/socket.h>

namespace fakes {

// Answers like a FakeToolRunner, but only while open: a run waits until the
// test opens the gate again.
class GatedToolRunner final : public platform::ToolRunner {
public:
    platform::ToolResult run(const QString &program, const QStringList &arguments, int timeoutMs) override
    {
        {
            std::unique_lock lock(m_mutex);
            ++m_waiting;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_open; });
            --m_waiting;
        }
        return script->run(program, arguments, timeoutMs);
    }
    void close()
    {
        std::lock_guard lock(m_mutex);
        m_open = false;
    }
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    int waiting() const
    {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }

    std::shared_ptr<FakeToolRunner> script = std::make_shared<FakeToolRunner>();

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = true;
    int m_waiting = 0;
};

struct FakeScan {
    std::shared_ptr<FakeTcpConnector> connector = std::make_shared<FakeTcpConnector>();
    std::shared_ptr<GatedToolRunner> arp = std::make_shared<GatedToolRunner>();
    std::shared_ptr<FakeInterfaceAddresses> ownAddresses = std::make_shared<FakeInterfaceAddresses>();
    std::shared_ptr<FakeMulticastDns> multicast = std::make_shared<FakeMulticastDns>();
    std::shared_ptr<FakeReverseNames> reverse = std::make_shared<FakeReverseNames>();
    std::shared_ptr<VendorDatabase> vendors = std::make_shared<VendorDatabase>();

    // This machine on a link: its address and hardware address.
    void ownLink(const QString &name, const QString &address, const QByteArray &mac)
    {
        ownAddresses->list.append(addressEntry(name, address));
        platform::InterfaceAddressEntry link;
        link.name = name;
        link.family = AF_PACKET;
        link.hardwareAddress = mac;
        ownAddresses->list.append(link);
    }
    // What "arp -an -i <link>" prints.
    void table(const QString &link, const QByteArray &output)
    {
        arp->script->scriptOutput(ARPReader::arpTool, {QStringLiteral("-an"), QStringLiteral("-i"), link}, output);
    }

    NetworkScanner *scanner(QObject *parent = nullptr) const
    {
        return new NetworkScanner(SocketProbe(connector),
                                  ARPReader(arp, ownAddresses, MDNSResolver(multicast), reverse, vendors), parent);
    }
};

} // namespace fakes
