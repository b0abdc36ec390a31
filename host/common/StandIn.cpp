#include "StandIn.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace standin {

QString stateFolder()
{
    const QByteArray fromEnvironment = qgetenv("CORVANE_HOST_STATE");
    if (!fromEnvironment.isEmpty())
        return QString::fromLocal8Bit(fromEnvironment);
    return QStringLiteral("/var/lib/corvane-host");
}

QString statePath(const QString &fileName)
{
    return QDir(stateFolder()).filePath(fileName);
}

bool ensureStateFolder()
{
    const QString folder = stateFolder();
    if (QFileInfo(folder).isDir())
        return true;
    if (!QDir().mkpath(folder))
        return false;
    return QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                             | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

bool writeStateFile(const QString &fileName, const QByteArray &bytes)
{
    if (!ensureStateFolder())
        return false;
    QSaveFile file(statePath(fileName));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    if (!file.commit())
        return false;
    return QFile::setPermissions(file.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

ToolResult runIp(const QStringList &arguments)
{
    platform::RunOptions options;
    options.timeoutMs = 20000;
    return runProgram(QStringLiteral("ip"), arguments, options);
}

} // namespace standin
