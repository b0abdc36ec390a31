/*
 * Passes URLs to QDesktopServices, returning whether the desktop accepted them.
 */
#include "UrlOpener.h"

#include <QDesktopServices>

namespace platform {

bool DesktopUrlOpener::open(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace platform
