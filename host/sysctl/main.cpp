// Stand-in for the Mac's /usr/sbin/sysctl: only the IPv4 forwarding switch,
// read and written for the network namespace it runs in.
//
// Writing /proc/sys/net/ipv4/ip_forward sets every link's own forwarding flag
// to the same value, so turning forwarding on first saves each link's flag and
// turning it off puts every saved flag back exactly.

#include "StandIn.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <unistd.h>

using namespace standin;

namespace {

// Only this name is accepted, for both reading and writing.
const QString kName = QStringLiteral("net.inet.ip.forwarding");
const QString kSwitch = QStringLiteral("/proc/sys/net/ipv4/ip_forward");
const QString kConf = QStringLiteral("/proc/sys/net/ipv4/conf");

struct Failure {
    QString message;
};

[[noreturn]] void fail(const QString &message)
{
    throw Failure{message};
}

// Reads at most 16 bytes and trims them. Only "0" or "1" counts as a flag; an unopenable file or
// any other text gives nothing.
std::optional<int> readFlag(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = file.read(16).trimmed();
    if (text == "0")
        return 0;
    if (text == "1")
        return 1;
    return std::nullopt;
}

void writeFlag(const QString &path, int value)
{
    QFile file(path);
    // Exactly two bytes must be written and flushed; otherwise the failure carries the path and
    // QFile's error string.
    if (!file.open(QIODevice::WriteOnly) || file.write(value ? "1\n" : "0\n") != 2 || !file.flush())
        fail(QStringLiteral("sysctl: %1: %2").arg(path, file.errorString()));
}

QString stateFile()
{
    // The saved flags are kept per network namespace, so namespaces cannot overwrite each other's
    // flags. An empty key is refused.
    const QString key = networkNamespaceKey();
    if (key.isEmpty())
        fail(QStringLiteral("sysctl: cannot tell which network namespace this is"));
    return QStringLiteral("forwarding-%1.json").arg(key);
}

// A link's folder under conf: one path segment, never "all" (it mirrors the
// switch itself).
bool isLinkEntry(const QString &name)
{
    // Names read back from the state file are checked here too, so each path stays one folder
    // below conf.
    return !name.isEmpty() && !name.contains(u'/') && name != QStringLiteral(".") && name != QStringLiteral("..")
        && name != QStringLiteral("all");
}

void saveLinkFlags()
{
    QJsonObject flags;
    // "default" is saved along with the links. Links whose forwarding flag cannot be read are left
    // out.
    for (const QString &name : QDir(kConf).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!isLinkEntry(name))
            continue;
        if (const auto value = readFlag(kConf + u'/' + name + QStringLiteral("/forwarding")))
            flags.insert(name, *value);
    }
    if (!writeStateFile(stateFile(), QJsonDocument(flags).toJson(QJsonDocument::Compact)))
        fail(QStringLiteral("sysctl: cannot save the forwarding flags in %1").arg(stateFolder()));
}

// "default" first, so links created from now on take its value; then every
// saved link that still exists.
void restoreLinkFlags()
{
    const QString path = statePath(stateFile());
    const auto bytes = readRegularFile(path, 1 << 20);
    if (!bytes)
        return;
    // Example: the saved keys {"eth0":0,"default":1,"lo":0} are restored in the order default,
    // eth0, lo.
    const QJsonObject flags = QJsonDocument::fromJson(*bytes).object();
    QStringList names = flags.keys();
    names.removeAll(QStringLiteral("default"));
    names.prepend(QStringLiteral("default"));
    for (const QString &name : names) {
        const QJsonValue value = flags.value(name);
        // Values other than the integers 0 or 1 are skipped, as are names that fail the check.
        if (!isLinkEntry(name) || !value.isDouble() || (value.toInt(-1) != 0 && value.toInt(-1) != 1))
            continue;
        const QString flag = kConf + u'/' + name + QStringLiteral("/forwarding");
        // Only links that still exist and whose flag differs from the saved value are written.
        if (QFile::exists(flag) && readFlag(flag) != value.toInt())
            writeFlag(flag, value.toInt());
    }
    // The file is removed after restoring, so a second switch-off restores nothing; with no file,
    // the function returns early.
    QFile::remove(path);
}

int current()
{
    const auto value = readFlag(kSwitch);
    if (!value)
        fail(QStringLiteral("sysctl: cannot read %1").arg(kSwitch));
    return *value;
}

void write(int wanted)
{
    if (geteuid() != 0)
        fail(QStringLiteral("sysctl: %1=%2: Operation not permitted").arg(kName).arg(wanted));
    StateLock lock;
    if (!lock.lock(QStringLiteral("forwarding.lock"), 5000))
        fail(QStringLiteral("sysctl: the forwarding state is locked by another process"));
    const int before = current();
    // Flags are saved only on a real 0 to 1 change. If forwarding is already on, nothing is saved
    // or written, so the flags saved earlier are kept.
    if (wanted == 1 && before == 0) {
        saveLinkFlags();
        writeFlag(kSwitch, 1);
    } else if (wanted == 0) {
        if (before != 0)
            writeFlag(kSwitch, 0);
        restoreLinkFlags();
    }
    // Example output: "net.inet.ip.forwarding: 0 -> 1".
    std::printf("%s: %d -> %d\n", qPrintable(kName), before, wanted);
}

void run(const QStringList &args)
{
    // Reading needs neither root nor the lock.
    if (args == QStringList{QStringLiteral("-n"), kName}) {
        std::printf("%d\n", current());
        return;
    }
    if (args.size() == 2 && args.at(0) == QStringLiteral("-w")) {
        if (args.at(1) == kName + QStringLiteral("=0"))
            return write(0);
        if (args.at(1) == kName + QStringLiteral("=1"))
            return write(1);
    }
    fail(QStringLiteral("sysctl: only \"-n %1\" and \"-w %1=0|1\" are supported, not: %2")
             .arg(kName, printable(args.join(u' '))));
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    try {
        run(args);
    } catch (const Failure &failure) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", failure.message.toUtf8().constData());
        return 1;
    }
    std::fflush(stdout);
    return 0;
}
