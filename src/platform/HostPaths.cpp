#include "HostPaths.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace platform {

QString HostPaths::defaultRoot()
{
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/host");
        if (QFileInfo(beside).isDir())
            return beside;
    }
    return QStringLiteral(SONVALE_HOST_ROOT);
}

HostPaths::HostPaths(QString root)
    : m_root(std::move(root))
{
}

QString HostPaths::resolveTool(const QString &macPath) const
{
    if (!macPath.startsWith(QLatin1Char('/')) || m_root.isEmpty())
        return macPath;
    const QFileInfo standIn(m_root + macPath);
    if (standIn.isFile() && standIn.isExecutable())
        return standIn.filePath();
    return macPath;
}

} // namespace platform
