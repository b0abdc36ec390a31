#include "HostPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {
QString &overriddenRoot()
{
    static QString root;
    return root;
}
} // namespace

QString HostPaths::hostRoot()
{
    if (!overriddenRoot().isEmpty())
        return overriddenRoot();
    // An installed app keeps its stand-ins beside the executable; a build
    // tree keeps them in build/host.
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/host");
        if (QFileInfo(beside).isDir())
            return beside;
    }
    return QStringLiteral(SONVALE_HOST_ROOT);
}

void HostPaths::setHostRoot(const QString &root)
{
    overriddenRoot() = root;
}

QString HostPaths::resolveTool(const QString &macPath)
{
    if (!macPath.startsWith(QLatin1Char('/')))
        return macPath;
    const QFileInfo standIn(hostRoot() + macPath);
    if (standIn.isFile() && standIn.isExecutable())
        return standIn.filePath();
    return macPath;
}

} // namespace platform
