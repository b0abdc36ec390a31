#include "SystemInfo.h"

#include <QFile>
#include <QSysInfo>

namespace platform {

std::optional<QString> HostSystemInfo::appShortVersion() const
{
    return QStringLiteral(SONVALE_VERSION);
}

std::optional<QString> HostSystemInfo::appBuild() const
{
    return QStringLiteral(SONVALE_BUILD_NUMBER);
}

QString HostSystemInfo::osVersionString() const
{
    return QSysInfo::prettyProductName() + QStringLiteral(" (kernel ") + QSysInfo::kernelVersion()
        + QLatin1Char(')');
}

QString HostSystemInfo::hardwareModel() const
{
    QFile file(QStringLiteral("/sys/class/dmi/id/product_name"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

} // namespace platform
