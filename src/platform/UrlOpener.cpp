#include "UrlOpener.h"

#include <QDesktopServices>

namespace platform {

bool DesktopUrlOpener::open(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

namespace {
std::shared_ptr<UrlOpener> &currentOpener()
{
    static std::shared_ptr<UrlOpener> opener = std::make_shared<DesktopUrlOpener>();
    return opener;
}
} // namespace

std::shared_ptr<UrlOpener> defaultUrlOpener()
{
    return currentOpener();
}

void setDefaultUrlOpener(std::shared_ptr<UrlOpener> opener)
{
    currentOpener() = opener ? std::move(opener) : std::make_shared<DesktopUrlOpener>();
}

} // namespace platform
