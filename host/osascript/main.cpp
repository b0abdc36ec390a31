// Stand-in for the Mac's /usr/bin/osascript: runs the one AppleScript the
// system uses,
//   osascript -e 'do shell script "<script>" with administrator privileges'
// with administrator rights, passing the script's exit status, standard
// output and standard error through.
//
// As root the script runs directly. Otherwise the installed copy of this
// program is started through pkexec under a polkit action of its own that
// asks for an administrator every time; a refused or cancelled prompt exits
// 1 with nothing on standard error. There is no timeout: a killed pkexec could
// not stop the root script it started.
//
// The root side runs the script with `/bin/sh -C -c` (noclobber: a redirect
// never follows a planted link or overwrites a file), a clean environment,
// umask 022 and no inherited descriptors above 2, in a mount namespace of its
// own in which the Mac paths of the tools the scripts use (networksetup,
// bootpd, sysctl, pfctl, scutil) are our stand-ins. Debian's own
// /usr/sbin/sysctl would fail on net.inet.ip.forwarding, and the forwarding
// switch would then read as off.

#include "AppleScriptSource.h"
#include "StandIn.h"

#include "platform/TrustedProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace standin;

namespace {

// The first line the root side writes to standard error under pkexec: the
// prompt was answered and the script is about to run.
const QByteArray kGranted = "osascript: administrator rights granted\n";
const QStringList kMacTools{QStringLiteral("/usr/sbin/networksetup"), QStringLiteral("/usr/libexec/bootpd"),
                            QStringLiteral("/usr/sbin/sysctl"), QStringLiteral("/sbin/pfctl"),
                            QStringLiteral("/usr/sbin/scutil")};
// Run by those stand-ins from their own folders.
const QStringList kHelpers{QStringLiteral("/usr/libexec/corvane-dhcp-lease-hook"),
                           QStringLiteral("/usr/libexec/corvane-udhcpc-script")};
const QString kStaging = QStringLiteral("/run/corvane-osascript");

struct Failure {
    QString message;
};

[[noreturn]] void fail(const QString &message)
{
    throw Failure{message};
}

QString why()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The stand-in tree this program belongs to: it sits at <tree>/usr/bin/osascript.
QString ownTree()
{
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return QDir::cleanPath(QFileInfo(exe).absolutePath() + QStringLiteral("/../.."));
}

// Under pkexec the user started us: everything we run as root must be a
// file only root can have put in place, this program included.
void checkTree(const QString &tree, bool requireRootOwned)
{
    QStringList programs;
    for (const QString &tool : kMacTools + kHelpers)
        programs << tree + tool;
    if (requireRootOwned)
        programs << tree + QStringLiteral("/usr/bin/osascript");
    for (const QString &program : programs) {
        const QFileInfo file(program);
        if (!file.isFile() || !file.isExecutable())
            fail(QStringLiteral("osascript: the stand-in %1 is missing").arg(file.filePath()));
        if (!requireRootOwned)
            continue;
        const platform::TrustedProgram trusted(program);
        if (!trusted.isTrusted())
            fail(QStringLiteral("osascript: refusing to run a program only root should control: %1").arg(trusted.problem()));
    }
}

void mountOrFail(const char *source, const QString &target, const char *type, unsigned long flags, const QString &data)
{
    if (::mount(source, QFile::encodeName(target).constData(), type, flags,
                data.isEmpty() ? nullptr : QFile::encodeName(data).constData())
        != 0)
        fail(QStringLiteral("osascript: cannot mount %1 on %2: %3").arg(QLatin1String(type), target, why()));
}

// In a mount namespace of our own, lays the stand-ins over the Mac paths: a
// read-only overlay on each folder whose upper layer holds links to them.
void mapMacTools(const QString &tree)
{
    if (::unshare(CLONE_NEWNS) != 0)
        fail(QStringLiteral("osascript: cannot make a mount namespace: %1").arg(why()));
    mountOrFail(nullptr, QStringLiteral("/"), "none", MS_REC | MS_PRIVATE, {});
    if (!QDir().mkpath(kStaging))
        fail(QStringLiteral("osascript: cannot create %1").arg(kStaging));
    mountOrFail("tmpfs", kStaging, "tmpfs", MS_NOSUID | MS_NODEV, QStringLiteral("mode=0755,size=64k"));

    // Group the tools by the folder that really holds their Mac path (/sbin
    // is /usr/sbin on a merged-/usr system).
    QMap<QString, QStringList> byFolder;
    for (const QString &tool : kMacTools) {
        const QString folder = QFileInfo(QFileInfo(tool).path()).canonicalFilePath();
        if (folder.isEmpty())
            fail(QStringLiteral("osascript: %1 does not exist on this system").arg(QFileInfo(tool).path()));
        byFolder[folder] << tool;
    }
    int layer = 0;
    for (auto it = byFolder.begin(); it != byFolder.end(); ++it) {
        const QString upper = QStringLiteral("%1/%2").arg(kStaging).arg(layer++);
        if (!QDir().mkpath(upper))
            fail(QStringLiteral("osascript: cannot create %1").arg(upper));
        for (const QString &tool : it.value()) {
            if (!QFile::link(tree + tool, upper + u'/' + QFileInfo(tool).fileName()))
                fail(QStringLiteral("osascript: cannot link %1").arg(tool));
        }
        mountOrFail("overlay", it.key(), "overlay", MS_RDONLY, QStringLiteral("lowerdir=%1:%2").arg(upper, it.key()));
    }
}

[[noreturn]] void runAsRoot(const QString &script, bool underPkexec)
{
    const QString tree = ownTree();
    checkTree(tree, underPkexec);
    mapMacTools(tree);

    QList<QByteArray> environment{"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "LANG=C.UTF-8"};
    // Only a caller that is root already can point the stand-ins elsewhere.
    const QByteArray state = qgetenv("CORVANE_HOST_STATE");
    if (!underPkexec && state.startsWith('/'))
        environment << "CORVANE_HOST_STATE=" + state;
    QList<char *> envp;
    for (QByteArray &entry : environment)
        envp << entry.data();
    envp << nullptr;
    QByteArray scriptBytes = script.toUtf8();
    char sh[] = "sh", noclobber[] = "-C", command[] = "-c";
    char *argv[] = {sh, noclobber, command, scriptBytes.data(), nullptr};

    ::umask(022);
    if (underPkexec) {
        const ssize_t ignored = ::write(STDERR_FILENO, kGranted.constData(), size_t(kGranted.size()));
        (void)ignored;
    }
    ::close_range(3, ~0U, 0);
    ::execve("/bin/sh", argv, envp.data());
    fail(QStringLiteral("osascript: cannot run /bin/sh: %1").arg(why()));
}

int runThroughPkexec(const QStringList &args)
{
    const QString installed = QStringLiteral(SONVALE_INSTALLED_HOST_ROOT "/usr/bin/osascript");
    if (!QFileInfo(installed).isExecutable())
        fail(QStringLiteral("osascript: administrator rights need the installed tools, and %1 is missing; "
                            "install them with scripts/run (sudo cmake --install build)")
                 .arg(installed));
    platform::RunOptions options;
    options.timeoutMs = platform::RunOptions::noTimeout;
    const ToolResult result = runProgram(QStringLiteral("/usr/bin/pkexec"), QStringList{installed} + args, options);
    std::fwrite(result.standardOutput.constData(), 1, size_t(result.standardOutput.size()), stdout);
    std::fflush(stdout);
    if (!result.started || result.crashed || !result.standardError.startsWith(kGranted))
        return 1; // the prompt was refused, cancelled or could not be shown
    const QByteArray rest = result.standardError.mid(kGranted.size());
    std::fwrite(rest.constData(), 1, size_t(rest.size()), stderr);
    return result.exitCode;
}

int run(const QStringList &args)
{
    if (args.size() != 2 || args.at(0) != QStringLiteral("-e"))
        fail(QStringLiteral("osascript: only -e 'do shell script \"…\" with administrator privileges' is supported"));
    QString reason;
    const auto script = shellScriptFromSource(args.at(1), &reason);
    if (!script)
        fail(QStringLiteral("osascript: %1").arg(reason));
    if (::geteuid() != 0)
        return runThroughPkexec(args);
    runAsRoot(*script, !qEnvironmentVariableIsEmpty("PKEXEC_UID"));
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    try {
        return run(args);
    } catch (const Failure &failure) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", failure.message.toUtf8().constData());
        return 1;
    }
}
