#pragma once

// The root window's environment built from fakes only: nothing in it reads
// the host's links or the user's settings, runs a tool or opens anything.

#include "FakeDesktop.h"
#include "FakeNetworkSetup.h"
#include "FakeNetworkState.h"
#include "FakeProbes.h"
#include "FakeRescue.h"
#include "FakeStreamingTool.h"
#include "MemoryUserDefaults.h"

#include "app-root/AppEnvironment.h"

#include <QTemporaryDir>

namespace fakes {

// The fakes behind one environment, for tests that inspect them.
struct FakeApp {
    FakeNetworkState machine;
    std::shared_ptr<platform::UserDefaults> defaults = std::make_shared<MemoryUserDefaults>();
    std::shared_ptr<FakeNetworkSetup> setup = std::make_shared<FakeNetworkSetup>();
    std::shared_ptr<FakeAuthorization> authorization = std::make_shared<FakeAuthorization>(setup);
    std::shared_ptr<FakeUrlOpener> urlOpener = std::make_shared<FakeUrlOpener>();
    std::shared_ptr<FakeSystemInfo> systemInfo = std::make_shared<FakeSystemInfo>();
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::shared_ptr<FakeFilePanel> filePanel = std::make_shared<FakeFilePanel>();
    std::shared_ptr<FakeStreamingTools> streamingTools = std::make_shared<FakeStreamingTools>();
    std::shared_ptr<FakeTcpConnector> tcpConnector = std::make_shared<FakeTcpConnector>();
    std::shared_ptr<FakeMulticastDns> multicastDns = std::make_shared<FakeMulticastDns>();
    std::shared_ptr<FakeReverseNames> reverseNames = std::make_shared<FakeReverseNames>();
    // Files the app keeps go here, never into the user's folders; the
    // folder goes with the last copy of this FakeApp.
    std::shared_ptr<QTemporaryDir> applicationSupport = std::make_shared<QTemporaryDir>();
    // Nothing listens there: a download fails at once unless a test points
    // this at its own server.
    QUrl manufacturerRegistry{QStringLiteral("http://127.0.0.1:9")};
    std::shared_ptr<FakeKeepAwake> keepAwake = std::make_shared<FakeKeepAwake>();
    std::shared_ptr<FakeInternetCheck> internetCheck = std::make_shared<FakeInternetCheck>();
    // The stand-ins' state folder (lease database, rescue sessions): a
    // folder of the test's own, gone with the last copy of this FakeApp.
    std::shared_ptr<QTemporaryDir> hostState = std::make_shared<QTemporaryDir>();

    AppEnvironment environment() const
    {
        // The machine's scripted tools answer first; the configurator's setup
        // tool reads fall through to the in-memory setup tool.
        machine.tools->fallback = setup;
        AppEnvironment env;
        env.defaults = defaults;
        env.links = machine.links;
        env.monitorReaders = machine.readers();
        env.tools = machine.tools;
        env.linkCounters = machine.counters;
        env.authorization = authorization;
        env.urlOpener = urlOpener;
        env.systemInfo = systemInfo;
        env.clipboard = clipboard;
        env.filePanel = filePanel;
        env.applicationSupport = applicationSupport->path();
        env.manufacturerRegistry = manufacturerRegistry;
        env.streamingTools = [tools = streamingTools] { return tools->factory()(); };
        env.tcpConnector = tcpConnector;
        env.multicastDns = multicastDns;
        env.reverseNames = reverseNames;
        env.interfaceAddresses = machine.addresses;
        env.hostPaths = platform::HostPaths(QString(), hostState->path());
        env.keepAwake = keepAwake;
        env.internetCheck = internetCheck;
        return env;
    }
};

inline AppEnvironment appEnvironment(const FakeNetworkState &state,
                                     std::shared_ptr<platform::UserDefaults> defaults
                                     = std::make_shared<MemoryUserDefaults>())
{
    FakeApp app;
    app.machine = state;
    app.defaults = std::move(defaults);
    return app.environment();
}

} // namespace fakes
