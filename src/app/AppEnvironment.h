#pragma once

#include "live-state/NetworkReaders.h"
#include "network-config/Authorization.h"
#include "platform/Clipboard.h"
#include "platform/FieldLinks.h"
#include "platform/FilePanel.h"
#include "platform/HostPaths.h"
#include "platform/StreamingTool.h"
#include "platform/SystemInfo.h"
#include "platform/ToolRunner.h"
#include "platform/UrlOpener.h"
#include "platform/UserDefaults.h"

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
    std::shared_ptr<authorization::Authorization> authorization;
    std::shared_ptr<platform::UrlOpener> urlOpener;
    std::shared_ptr<platform::SystemInfo> systemInfo;
    std::shared_ptr<platform::Clipboard> clipboard;
    std::shared_ptr<platform::FilePanel> filePanel;

    static AppEnvironment forThisMachine();
};
