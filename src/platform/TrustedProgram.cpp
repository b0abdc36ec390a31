/*
 * Walks a program's resolved path one part at a time from an anchor folder, holding each folder
 * open by descriptor and checking its owner and write bits before opening the next part inside it.
 * The constructor does all the work: when every check passes it keeps the final file's descriptor
 * in m_fd, otherwise it records the first problem in m_problem. run executes only through that
 * kept descriptor.
 */
#include "TrustedProgram.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Owned by root and writable by root only.
QString ownershipProblem(const struct stat &info, const QString &path)
{
    // Only uid 0 passes, and even a root-owned entry fails when group or others may write to it.
    if (info.st_uid != 0)
        return QStringLiteral("%1 does not belong to root").arg(path);
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("%1 is writable by group or others").arg(path);
    return {};
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

TrustedProgram::TrustedProgram(const QString &path, const QString &trustedFrom)
{
    char resolved[PATH_MAX];
    // realpath resolves symbolic links and dot segments, so the prefix test below compares
    // canonical paths.
    if (!::realpath(QFile::encodeName(path).constData(), resolved)) {
        m_problem = QStringLiteral("%1: %2").arg(path, errnoText(errno));
        return;
    }
    char anchorResolved[PATH_MAX];
    if (!::realpath(QFile::encodeName(trustedFrom).constData(), anchorResolved)) {
        m_problem = QStringLiteral("%1: %2").arg(trustedFrom, errnoText(errno));
        return;
    }
    const QString real = QFile::decodeName(resolved);
    QString anchor = QFile::decodeName(anchorResolved);
    // The trailing slash keeps /optx from matching anchor /opt; anchor "/" gets nothing added.
    if (!anchor.endsWith(QLatin1Char('/')))
        anchor += QLatin1Char('/');
    // Equal length means the path is the anchor folder itself.
    if (!real.startsWith(anchor) || real.size() == anchor.size()) {
        m_problem = QStringLiteral("%1 is not inside %2").arg(real, anchor);
        return;
    }

    int folder = ::open(anchorResolved, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        m_problem = QStringLiteral("%1: %2").arg(anchor, errnoText(errno));
        return;
    }
    QString walked = anchor;
    // For anchor / and /usr/bin/tool the parts are usr, bin and tool; each turn checks the folder
    // held open, then opens the next part relative to it.
    const QStringList parts = real.mid(anchor.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        struct stat info {};
        if (::fstat(folder, &info) != 0) {
            m_problem = QStringLiteral("%1: %2").arg(walked, errnoText(errno));
            break;
        }
        m_problem = ownershipProblem(info, walked);
        if (!m_problem.isEmpty())
            break;
        const QByteArray name = QFile::encodeName(parts[i]);
        const bool last = i == parts.size() - 1;
        // O_NOFOLLOW makes a symbolic link fail here; folders open with O_PATH only as bases, the
        // last part opens readable so it can be checked and run.
        const int next = ::openat(folder, name.constData(),
                                  last ? (O_RDONLY | O_NOFOLLOW | O_CLOEXEC)
                                       : (O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        // Extended before the error test so a failed open names the part that failed.
        walked += (walked.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + parts[i];
        if (next < 0) {
            m_problem = QStringLiteral("%1: %2").arg(walked, errnoText(errno));
            break;
        }
        ::close(folder);
        // The old descriptor is closed first, so at most two are ever open.
        folder = next;
        if (!last)
            continue;
        if (::fstat(folder, &info) != 0) {
            m_problem = QStringLiteral("%1: %2").arg(walked, errnoText(errno));
            break;
        }
        if (!S_ISREG(info.st_mode) || !(info.st_mode & S_IXUSR)) {
            m_problem = QStringLiteral("%1 is not an executable file").arg(walked);
            break;
        }
        m_problem = ownershipProblem(info, walked);
        if (m_problem.isEmpty()) {
            m_fd = folder; // the checked file, kept open to run it
            return;
        }
        break;
    }
    ::close(folder);
}

TrustedProgram::~TrustedProgram()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

ToolResult TrustedProgram::run(const QStringList &arguments, const RunOptions &options) const
{
    // A failed check leaves m_fd at -1, so a default ToolResult returns and nothing starts.
    if (m_fd < 0)
        return {};
    // The child inherits the descriptor until its exec, so this path names
    // exactly the file checked above (close-on-exec closes it right after).
    return runProgram(QStringLiteral("/proc/self/fd/%1").arg(m_fd), arguments, options);
}

} // namespace platform
