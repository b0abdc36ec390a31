#pragma once

#include "live-state/NetworkReaders.h"
#include "network-config/Authorization.h"
#include "platform/Clipboard.h"
#include "platform/FieldLinks.h"
#include "platform/FilePanel.h"
#include "platform/HostPaths.h"
#include "platform/InterfaceAddresses.h"
#include "platform/KeepAwake.h"
#include "platform/LinkCounters.h"
#include "platform/MulticastDns.h"
#include "platform/ReverseNames.h"
#include "platform/StreamingTool.h"
#include "platform/SystemInfo.h"
#include "platform/TcpConnector.h"
#include "platform/ToolRunner.h"
#include "platform/UrlOpener.h"
#include "platform/UserDefaults.h"
#include "rescue/InternetCheck.h"

#include <QString>
#include <QUrl>

#include <memory>

// The host facilities the root view builds its services and views with.
// forThisMachine() gives the real ones; tests fill every member with fakes.
struct AppEnvironment {
    std::shared_ptr<platform::UserDefaults> defaults;
    platform::HostPaths hostPaths{QString()};
    std::shared_ptr<platform::FieldLinks> links;
    NetworkReaders monitorReaders;
    std::shared_ptr<platform::ToolRunner> tools;
    // Ping and trace route: tools whose output arrives while they run.
    platform::StreamingToolFactory streamingTools;
    std::shared_ptr<platform::LinkCounterSource> linkCounters;
    std::shared_ptr<authorization::Authorization> authorization;
    std::shared_ptr<platform::UrlOpener> urlOpener;
    std::shared_ptr<platform::SystemInfo> systemInfo;
    std::shared_ptr<platform::Clipboard> clipboard;
    std::shared_ptr<platform::FilePanel> filePanel;
    // Discovery: connection attempts, multicast and reverse DNS names, and
    // this machine's own addresses on its links.
    std::shared_ptr<platform::TcpConnector> tcpConnector;
    std::shared_ptr<platform::MulticastDnsQuerier> multicastDns;
    std::shared_ptr<platform::ReverseNameResolver> reverseNames;
    std::shared_ptr<platform::InterfaceAddressSource> interfaceAddresses;
    // The folder under which features keep their files ("Corvane/...").
    QString applicationSupport;
    // Where the manufacturer registries are downloaded from.
    QUrl manufacturerRegistry;
    // Device Rescue: keeping the machine awake while it shares internet, and
    // whether the Wi-Fi link reaches the internet.
    std::shared_ptr<platform::KeepAwake> keepAwake;
    std::shared_ptr<InternetCheck> internetCheck;

    static AppEnvironment forThisMachine();
};
