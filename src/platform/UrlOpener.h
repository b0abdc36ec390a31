#pragma once

#include <QUrl>

namespace platform {

// Hands a URL (for example a mail link) to the desktop.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool open(const QUrl &url) = 0;
};

class DesktopUrlOpener final : public UrlOpener {
public:
    bool open(const QUrl &url) override;
};

} // namespace platform
