#pragma once

#include <QUrl>

#include <memory>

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

std::shared_ptr<UrlOpener> defaultUrlOpener();
// Tests replace the process-wide opener so no real browser or mailer opens.
void setDefaultUrlOpener(std::shared_ptr<UrlOpener> opener);

} // namespace platform
