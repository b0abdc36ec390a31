/*
 * Maps tool and system-file paths onto this host. A tool path becomes the executable file at the
 * same path under the root when one exists there; the DHCP lease path moves into the state folder.
 */
#include "HostPaths.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace platform {

QString HostPaths::defaultRoot()
{
    // applicationDirPath needs an application object; without one the build-time root is used.
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/host");
        if (QFileInfo(beside).isDir())
            return beside;
    }
    return QStringLiteral(SONVALE_HOST_ROOT);
}

HostPaths::HostPaths(QString root, QString stateFolder)
    : m_root(std::move(root)), m_stateFolder(std::move(stateFolder))
{
}

QString HostPaths::systemFile(const QString &macPath) const
{
    if (macPath == QLatin1String("/var/db/dhcpd_leases"))
        return m_stateFolder + QStringLiteral("/dhcpd_leases");
    return macPath;
}

QString HostPaths::rescueSessionsFolder() const
{
    return m_stateFolder + QStringLiteral("/device-rescue");
}

QString HostPaths::resolveTool(const QString &macPath) const
{
    // Relative paths, and any path when the root is empty, come back unchanged.
    if (!macPath.startsWith(QLatin1Char('/')) || m_root.isEmpty())
        return macPath;
    const QFileInfo standIn(m_root + macPath);
    if (standIn.isFile() && standIn.isExecutable())
        return standIn.filePath();
    return macPath;
}

} // namespace platform
