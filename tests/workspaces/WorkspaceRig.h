#pragma once

// The root view over fakes, for the Overview, Reports and Settings tests: a
// machine with en5 (Ethernet, primary) and en0 (Wi-Fi), the services the
// root view creates, and a scan of scripted hosts.

#include "FakeAppEnvironment.h"

#include "app-root/ContentView.h"
#include "discovery/NetworkScanner.h"
#include "live-state/NetworkMonitor.h"
#include "sites/SiteStore.h"

#include <QTest>

#include <memory>

namespace workspacerig {

inline SiteProfile site(const QString &name, const QString &network, int devices = -1)
{
    SiteProfile p;
    p.id = QUuid::createUuid();
    p.name = name;
    p.networkName = network;
    if (devices >= 0) {
        QList<SiteDevice> list;
        for (int i = 0; i < devices; ++i) {
            SiteDevice d;
            d.address = QStringLiteral("192.0.2.%1").arg(100 + i);
            list.append(d);
        }
        p.discoveredDevices = list;
    }
    return p;
}

struct Rig {
    fakes::FakeApp app;
    std::unique_ptr<ContentView> root;

    Rig()
    {
        app.machine.setHardwarePorts("Hardware Port: Ethernet\nDevice: en5\n\nHardware Port: Wi-Fi\nDevice: en0\n");
        app.defaults->setValue(QStringLiteral("Corvane.AcceptedTermsVersion"), QStringLiteral("1"));
    }

    // en5 192.0.2.24/24 primary with router 192.0.2.1; en0 198.51.100.7/24
    // joined to "Venue AV".
    void connectBoth()
    {
        app.machine.addInterface("en5", "192.0.2.24");
        app.machine.addInterface("en0", "198.51.100.7");
        app.machine.setPrimary("en5", "192.0.2.1");
        app.machine.wifi->names.insert("en0", "Venue AV");
        app.machine.links->kinds.insert("en0", platform::FieldLinks::Kind::wifi);
        app.setup->services = {
            {"Ethernet", "Ethernet", "en5", "Manual Configuration", "192.0.2.24", "255.255.255.0", "192.0.2.1",
             {"192.0.2.53"}},
            {"Wi-Fi", "Wi-Fi", "en0", "DHCP Configuration", "198.51.100.7", "255.255.255.0", "198.51.100.1", {}},
        };
    }

    void start(AppSection section = AppSection::overview)
    {
        root = std::make_unique<ContentView>(app.environment());
        root->resize(1180, 900);
        root->navigate(section);
        root->show();
        QVERIFY(QTest::qWaitForWindowExposed(root.get()));
    }

    template <typename Page>
    Page *page() const
    {
        return qobject_cast<Page *>(root->workspace());
    }
    NetworkMonitor *monitor() const { return root->monitor(); }
    NetworkScanner *scanner() const { return root->scanner(); }
    SiteStore *store() const { return root->siteStore(); }

    // Scans start...end on en5, where the listed hosts answer (each with a
    // name when one is given), and waits for the scan to end.
    // Each host is in the ARP table with a MAC address of a block the empty
    // manufacturer table does not know.
    void scan(const QString &start, const QString &end, const QList<std::pair<QString, QString>> &hosts)
    {
        QByteArray table;
        for (const auto &[address, name] : hosts) {
            app.tcpConnector->addHost(address, {80});
            if (!name.isEmpty())
                app.reverseNames->setName(address, name);
            table += "? (" + address.toLatin1() + ") at 0:1e:fc:0:0:" + address.section('.', 3).toLatin1()
                + " on en5 ifscope [ethernet]\n";
        }
        app.machine.tools->scriptOutput(QStringLiteral("/usr/sbin/arp"), {"-an", "-i", "en5"}, table);
        scanner()->start(*ScanPlan::make(start, end, {80}, QStringLiteral("en5")));
        QTRY_VERIFY_WITH_TIMEOUT(!scanner()->isScanning(), 20000);
    }
};

} // namespace workspacerig
