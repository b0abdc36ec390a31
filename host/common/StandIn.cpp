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

QString printable(const QString &text, qsizetype maxLength)
{
    QString shown;
    const QString cut = text.size() > maxLength ? text.left(maxLength) : text;
    for (const QChar c : cut) {
        const char16_t code = c.unicode();
        if (code < 0x20 || code == 0x7f || (code >= 0x80 && code < 0xa0) || code == 0x2028 || code == 0x2029)
            shown += QStringLiteral("\\x%1").arg(unsigned(code), code > 0xff ? 4 : 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    if (cut.size() < text.size())
        shown += QChar(0x2026);
    return shown;
}

ToolResult runIp(const QStringList &arguments)
{
    platform::RunOptions options;
    options.timeoutMs = 20000;
    return runProgram(QStringLiteral("ip"), arguments, options);
}

} // namespace standin
