/*
 * Builds an AppEnvironment for the running host by filling each of its fields with a concrete
 * implementation: process-backed tool runners, platform readers for links, addresses and counters,
 * desktop services, name lookup, the manufacturer registry and the keep-awake and internet-check
 * helpers. The tool runner, interface addresses and links are set first because the network
 * readers are built from those same objects.
 */
#include "AppEnvironment.h"

#include "discovery/ManufacturerDatabaseManager.h"

#include <QStandardPaths>
#include "platform/LogindKeepAwake.h"
#include "rescue/WiFiInternetCheck.h"

AppEnvironment AppEnvironment::forThisMachine()
{
    AppEnvironment environment;
    environment.defaults = platform::standardUserDefaults();
    environment.hostPaths = platform::HostPaths();
    environment.links = platform::defaultFieldLinks();
    // A single runner is shared: the network readers and the Wi-Fi info reader both get this same
    // pointer, so every tool they launch goes through one configured runner.
    environment.tools = std::make_shared<platform::ProcessToolRunner>(environment.hostPaths);
    environment.streamingTools = platform::ProcessStreamingTool::factory(environment.hostPaths);
    environment.interfaceAddresses = platform::defaultInterfaceAddresses();
    environment.linkCounters = platform::defaultLinkCounters();
    // This must come after tools, interfaceAddresses and links are set, because it reads those
    // fields.
    environment.monitorReaders
        = NetworkReaders(environment.tools, environment.interfaceAddresses, platform::defaultDynamicStore(),
                         std::make_shared<platform::IwWifiInfo>(environment.tools), environment.links);
    environment.authorization = authorization::defaultAuthorization(environment.hostPaths);
    environment.urlOpener = std::make_shared<platform::DesktopUrlOpener>();
    environment.systemInfo = std::make_shared<platform::HostSystemInfo>();
    environment.clipboard = std::make_shared<platform::SystemClipboard>();
    environment.filePanel = std::make_shared<platform::DesktopFilePanel>();
    environment.tcpConnector = platform::defaultTcpConnector();
    environment.multicastDns = platform::defaultMulticastDns();
    environment.reverseNames = platform::defaultReverseNames();
    // Qt returns an empty string if it cannot determine this location.
    environment.applicationSupport = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    environment.manufacturerRegistry = ManufacturerDatabaseManager::defaultRegistry();
    environment.keepAwake = std::make_shared<platform::LogindKeepAwake>();
    environment.internetCheck = std::make_shared<WiFiInternetCheck>();
    return environment;
}
