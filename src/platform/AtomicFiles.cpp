#include "AtomicFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUuid>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString failure(const QString &path, const QString &reason)
{
    return QStringLiteral("“%1” couldn’t be saved: %2.").arg(QFileInfo(path).fileName(), reason);
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// A name beside path that nothing else uses.
QString besidePath(const QString &path, const QString &what)
{
    const QFileInfo info(path);
    return info.dir().filePath(QStringLiteral(".%1.%2-%3")
                                   .arg(info.fileName(), what, QUuid::createUuid().toString(QUuid::Id128)));
}

struct Step {
    QString destination;
    QString temporary;
    QString backup; // empty when there was no file to keep
    bool replaced = false;
};

// Writes the bytes to a fresh temporary beside the destination (its path
// goes into the step); the reason on failure.
std::optional<QString> writeTemporary(const FileContents &file, Step &step)
{
    QTemporaryFile temporary(QFileInfo(file.path).dir().filePath(
        QStringLiteral(".%1.XXXXXX").arg(QFileInfo(file.path).fileName())));
    temporary.setAutoRemove(false);
    if (!temporary.open())
        return failure(file.path, temporary.errorString());
    step.temporary = temporary.fileName();
    // Straight to the descriptor: a short write is seen at once and the
    // next one says why ("File too large", "No space left on device"),
    // where a buffered flush reports only that it failed.
    const char *data = file.bytes.constData();
    qint64 left = file.bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(temporary.handle(), data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return failure(file.path, systemReason(n < 0 ? errno : EIO));
        data += n;
        left -= n;
    }
    if (::fsync(temporary.handle()) != 0 || ::fchmod(temporary.handle(), 0644) != 0)
        return failure(file.path, systemReason(errno));
    temporary.close();
    if (temporary.error() != QFileDevice::NoError)
        return failure(file.path, temporary.errorString());
    return std::nullopt;
}

void syncFolder(const QString &folder)
{
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

std::optional<QString> replaceFiles(const QList<FileContents> &files)
{
    // Past the file-size limit the kernel sends SIGXFSZ, whose default
    // action ends the process; ignored, the write fails with EFBIG and is
    // reported like any other.
    static std::once_flag ignoreFileSizeSignal;
    std::call_once(ignoreFileSizeSignal, [] { std::signal(SIGXFSZ, SIG_IGN); });

    QList<Step> steps(files.size());
    const auto discard = [&steps] {
        for (const Step &step : steps) {
            if (!step.temporary.isEmpty() && !step.replaced)
                ::unlink(native(step.temporary).constData());
            if (!step.backup.isEmpty())
                ::unlink(native(step.backup).constData());
        }
    };

    // Everything written in full before anything is replaced.
    for (qsizetype i = 0; i < files.size(); ++i) {
        steps[i].destination = files[i].path;
        if (const std::optional<QString> problem = writeTemporary(files[i], steps[i])) {
            discard();
            return problem;
        }
    }

    // The files in place now stay reachable under a second name until the
    // new ones are all in place. One file needs no second name: its rename
    // replaces it at once or not at all, also where hard links cannot be
    // made (a FAT-formatted stick).
    for (Step &step : steps) {
        if (steps.size() == 1)
            break;
        struct stat status {};
        if (::lstat(native(step.destination).constData(), &status) != 0) {
            if (errno == ENOENT)
                continue;
            const int error = errno;
            discard();
            return failure(step.destination, systemReason(error));
        }
        if (S_ISDIR(status.st_mode)) {
            discard();
            return failure(step.destination, systemReason(EISDIR));
        }
        const QString backup = besidePath(step.destination, QStringLiteral("previous"));
        if (::link(native(step.destination).constData(), native(backup).constData()) != 0) {
            const int error = errno;
            discard();
            return failure(step.destination, systemReason(error));
        }
        step.backup = backup;
    }

    for (Step &step : steps) {
        if (::rename(native(step.temporary).constData(), native(step.destination).constData()) == 0) {
            step.replaced = true;
            continue;
        }
        const int error = errno;
        // Back to what was there before.
        for (Step &done : steps) {
            if (!done.replaced)
                continue;
            if (done.backup.isEmpty()) {
                ::unlink(native(done.destination).constData());
            } else {
                // A backup that cannot be put back is left on disk rather
                // than lost.
                ::rename(native(done.backup).constData(), native(done.destination).constData());
                done.backup.clear();
            }
            done.replaced = false;
            done.temporary.clear();
        }
        discard();
        return failure(step.destination, systemReason(error));
    }

    discard(); // only the backups are left
    QStringList folders;
    for (const Step &step : steps) {
        const QString folder = QFileInfo(step.destination).absolutePath();
        if (!folders.contains(folder)) {
            folders << folder;
            syncFolder(folder);
        }
    }
    return std::nullopt;
}

} // namespace platform
