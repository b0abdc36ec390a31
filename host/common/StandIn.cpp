#include "StandIn.h"

#include "platform/AtomicFiles.h"
#include "platform/FieldLinks.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <cstring>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace standin {

QString stateFolder()
{
    // An empty variable counts as unset.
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
    // An existing folder is used as it is, with its permissions untouched; only a newly made one
    // is set to 0755.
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
    const QString path = statePath(fileName);
    if (platform::writeFileAtomically(path, bytes))
        return false;
    // The file is set to 0644 after the write.
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

QString printable(const QString &text, qsizetype maxLength)
{
    QString shown;
    // The text is cut before escaping, so escapes can make the result longer than maxLength.
    // Example: "abcdef" with maxLength 3 gives "abc…", a tab becomes "\x09" and U+2028 becomes
    // "\x2028".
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

bool isInterfaceName(const QString &name)
{
    return platform::FieldLinks::isPlainName(name);
}

ToolResult runIp(const QStringList &arguments)
{
    platform::RunOptions options;
    // The tool gets 20 seconds.
    options.timeoutMs = 20000;
    return runProgram(QStringLiteral("ip"), arguments, options);
}

QString networkNamespaceKey()
{
    struct stat info {};
    // stat follows the namespace link to the namespace itself, so processes in the same namespace
    // get the same inode number.
    if (::stat("/proc/self/ns/net", &info) != 0)
        return {};
    return QString::number(qulonglong(info.st_ino));
}

StateLock::~StateLock()
{
    unlock();
}

bool StateLock::lock(const QString &fileName, int timeoutMs)
{
    // Unlocking first means a second call releases the earlier descriptor and its lock.
    unlock();
    if (!ensureStateFolder())
        return false;
    const QByteArray path = QFile::encodeName(statePath(fileName));
    // O_NOFOLLOW makes the open fail if a symbolic link sits at the lock path.
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (m_fd < 0)
        return false;
    // Tries every 20 ms until waited reaches timeoutMs. With 50 it tries at about 0, 20, 40 and 60
    // ms, four times in all; with 0 it tries once. Any error other than a held lock or an
    // interruption ends the wait at once.
    for (int waited = 0;; waited += 20) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            break;
        if (waited >= timeoutMs)
            break;
        QThread::msleep(20);
    }
    unlock();
    return false;
}

void StateLock::unlock()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxBytes, QString *reason)
{
    auto fail = [reason](const QString &why) -> std::optional<QByteArray> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    // O_NONBLOCK keeps open from waiting on a FIFO, which the fstat check then rejects.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(QStringLiteral("not a regular file"));
    }
    // The size is checked here and again while reading, since the file may grow after fstat.
    if (info.st_size > maxBytes) {
        ::close(fd);
        return fail(QStringLiteral("larger than %1 bytes").arg(maxBytes));
    }
    QByteArray bytes;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return fail(QString::fromLocal8Bit(std::strerror(errno)));
        }
        if (n == 0)
            break;
        bytes.append(buffer, n);
        if (bytes.size() > maxBytes) {
            ::close(fd);
            return fail(QStringLiteral("larger than %1 bytes").arg(maxBytes));
        }
    }
    ::close(fd);
    return bytes;
}


} // namespace standin
