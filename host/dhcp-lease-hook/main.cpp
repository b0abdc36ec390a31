// Run by dnsmasq (--dhcp-script) under our bootpd: keeps the DHCP server's
// lease database in the Mac layout in the state folder (dhcpd_leases), which
// the app reads as /var/db/dhcpd_leases.
//
//   init                     prints the recorded leases in dnsmasq's own form
//   add|old <mac> <ip> [name] records the lease (expiry from DNSMASQ_LEASE_EXPIRES)
//   del <mac> <ip> [name]     removes it
// Other events (tftp, arp-add, ...) are ignored. Every rewrite is atomic and
// done under a lock. The name comes only from dnsmasq's own argument, which it
// has already cut down to a valid host name; the raw name the client supplied
// is never used.

#include "LeaseFile.h"
#include "StandIn.h"

#include <QDateTime>

#include <cstdio>

using namespace standin;

namespace {

const QString kFile = QStringLiteral("dhcpd_leases");
constexpr qint64 kMaxFileBytes = 4 << 20;

struct Failure {
    QString message;
};

[[noreturn]] void fail(const QString &message)
{
    throw Failure{message};
}

QList<LeaseEntry> readEntries()
{
    const auto bytes = readRegularFile(statePath(kFile), kMaxFileBytes);
    return bytes ? parseLeaseFile(*bytes) : QList<LeaseEntry>();
}

std::optional<std::uint32_t> expiryFromEnvironment()
{
    bool ok = false;
    const qulonglong expires = qEnvironmentVariable("DNSMASQ_LEASE_EXPIRES").toULongLong(&ok);
    if (ok)
        return std::uint32_t(std::min<qulonglong>(expires, 0xffffffffULL));
    const qulonglong length = qEnvironmentVariable("DNSMASQ_LEASE_LENGTH").toULongLong(&ok);
    if (ok)
        return std::uint32_t(std::min<qulonglong>(QDateTime::currentSecsSinceEpoch() + length, 0xffffffffULL));
    return std::nullopt;
}

void change(const QString &event, const QStringList &args)
{
    if (args.size() < 2 || args.size() > 3)
        fail(QStringLiteral("corvane-dhcp-lease-hook: %1 needs <mac> <ip> [name]").arg(event));
    std::optional<LeaseEntry> lease = hookLease(args, qEnvironmentVariable("DNSMASQ_CLIENT_ID"));
    // Leases of other hardware types are not kept.
    if (!lease)
        return;

    StateLock lock;
    if (!lock.lock(kFile + QStringLiteral(".lock"), 10000))
        fail(QStringLiteral("corvane-dhcp-lease-hook: the lease file is locked by another process"));
    QList<LeaseEntry> entries = readEntries();
    entries.removeIf([&](const LeaseEntry &entry) {
        return entry.address == lease->address
            || (event != QStringLiteral("del") && entry.hardwareAddress == lease->hardwareAddress);
    });
    if (event != QStringLiteral("del")) {
        const auto expiry = expiryFromEnvironment();
        if (!expiry)
            fail(QStringLiteral("corvane-dhcp-lease-hook: no lease expiry given"));
        lease->expiry = *expiry;
        entries << *lease;
    }
    if (!writeStateFile(kFile, formatLeaseFile(entries)))
        fail(QStringLiteral("corvane-dhcp-lease-hook: cannot write %1").arg(statePath(kFile)));
}

void run(const QStringList &args)
{
    if (args.isEmpty())
        fail(QStringLiteral("corvane-dhcp-lease-hook: no event given"));
    const QString &event = args.first();
    if (event == QStringLiteral("init")) {
        if (args.size() != 1)
            fail(QStringLiteral("corvane-dhcp-lease-hook: init takes no arguments"));
        for (const LeaseEntry &entry : readEntries()) {
            const QByteArray line = dnsmasqLeaseLine(entry);
            std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        }
    } else if (event == QStringLiteral("add") || event == QStringLiteral("old") || event == QStringLiteral("del")) {
        change(event, args.mid(1));
    }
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
