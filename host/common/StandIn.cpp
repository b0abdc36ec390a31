#include "StandIn.h"

#include <QDir>
#include <QFile>
#include <QProcess>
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

ProgramResult runProgram(const QString &program, const QStringList &arguments, int timeoutMs)
{
    ProgramResult result;
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs)) {
        result.standardError = process.errorString().toLocal8Bit();
        return result;
    }
    result.started = true;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        result.standardError = "timed out";
        return result;
    }
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

ProgramResult runIp(const QStringList &arguments)
{
    return runProgram(QStringLiteral("ip"), arguments);
}

} // namespace standin
