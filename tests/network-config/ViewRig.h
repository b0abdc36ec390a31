#pragma once

// The configurator, monitor and site store of the views, built on the fake
// app: a fake machine (links and addresses), the in-memory setup tool with
// the fake configurator host behind the authorisation, memory defaults.

#include "FakeAppEnvironment.h"
#include "MemoryUserDefaults.h"

#include "live-state/NetworkMonitor.h"
#include "network-config/NetworkConfigurator.h"
#include "sites/SiteStore.h"

#include <memory>

struct ViewRig {
    fakes::FakeApp app;
    std::shared_ptr<fakes::MemoryUserDefaults> defaults = std::make_shared<fakes::MemoryUserDefaults>();
    std::unique_ptr<NetworkMonitor> monitor;
    std::unique_ptr<NetworkConfigurator> configurator;
    std::unique_ptr<SiteStore> store;

    ViewRig() { app.defaults = defaults; }

    // A service of the setup tool; with an address, its device is also up
    // on the machine.
    void addService(const QString &name, const QString &device, const QString &modeLine = QStringLiteral("DHCP Configuration"),
                    const QString &address = {}, const QString &router = {}, const QStringList &dns = {},
                    const QString &port = {})
    {
        app.setup->services.append({name, port.isEmpty() ? name : port, device, modeLine, address,
                                    address.isEmpty() ? QString() : QStringLiteral("255.255.255.0"), router, dns});
        if (!address.isEmpty() && !hasInterface(device))
            app.machine.addInterface(device, address);
    }
    bool hasInterface(const QString &device) const
    {
        for (const auto &entry : app.machine.addresses->list) {
            if (entry.name == device)
                return true;
        }
        return false;
    }
    void setWiFi(const QString &device) { app.machine.links->kinds.insert(device, platform::FieldLinks::Kind::wifi); }
    void unplug(const QString &device)
    {
        app.machine.addresses->list.removeIf([&](const auto &entry) { return entry.name == device; });
    }

    void start()
    {
        app.machine.setHardwarePorts("Hardware Port: Ethernet\nDevice: en5\n");
        const AppEnvironment env = app.environment();
        monitor = std::make_unique<NetworkMonitor>(env.monitorReaders);
        configurator = std::make_unique<NetworkConfigurator>(env.tools, env.defaults, env.authorization, env.links);
        store = std::make_unique<SiteStore>(env.defaults, SiteStore::Clock(), QLocale(), env.links);
    }

    // Reads of the setup tool by the configurator so far.
    qsizetype setupReads()
    {
        std::lock_guard lock(app.setup->mutex);
        return app.setup->reads.size() - app.setup->reads.count(QStringList{QStringLiteral("-listallhardwareports")});
    }
};
