// Stand-in for the Mac's /usr/sbin/arp: `arp -an` and `arp -an -i <link>`,
// the neighbour table of this namespace in the Mac's layout.
//
// Unresolved entries print "(incomplete)", and this machine's own addresses
// are listed as "permanent" with the link's own hardware address, as a Mac
// lists them. Linux keeps no neighbour entry for its own address, so a
// device that also uses it would never show; for a named link the own
// addresses are therefore checked by duplicate address detection (arping
// from address 0.0.0.0, about a second), and every other device that
// answers gets a line of its own.

#include "ArpText.h"
#include "Link.h"
#include "StandIn.h"
#include "platform/Ipv4.h"

#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

void print(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

QString arpingProgram()
{
    for (const char *path : {"/usr/bin/arping", "/usr/sbin/arping"}) {
        if (QFile::exists(QLatin1String(path)))
            return QLatin1String(path);
    }
    return QStandardPaths::findExecutable(QStringLiteral("arping"));
}

// Other devices answering for address on link. Without arping, or without
// the right to send raw packets, nothing is found.
QStringList otherClaimants(const QString &link, const QString &address, const QString &ownHardwareAddress)
{
    const QString arping = arpingProgram();
    if (arping.isEmpty())
        return {};
    // Not -D: that stops at the first answer, and a second device would go
    // unseen. -s 0.0.0.0 asks the same way; -c is a reply count with -w.
    platform::RunOptions options;
    options.timeoutMs = 5000;
    const platform::ToolResult result = standin::runProgram(
        arping,
        {QStringLiteral("-I"), link, QStringLiteral("-s"), QStringLiteral("0.0.0.0"), QStringLiteral("-w"),
         QStringLiteral("1"), QStringLiteral("-c"), QStringLiteral("1000"), address},
        options);
    QStringList others = standin::arpingResponders(result.standardOutput);
    others.removeAll(ownHardwareAddress.toUpper());
    return others;
}

quint32 sortKey(const QString &address)
{
    return platform::ipv4::strictValue(address).value_or(0);
}

} // namespace

int main(int argc, char **argv)
{
    const bool all = argc == 2 && std::strcmp(argv[1], "-an") == 0;
    const bool one = argc == 4 && std::strcmp(argv[1], "-an") == 0 && std::strcmp(argv[2], "-i") == 0;
    if (!all && !one) {
        std::fprintf(stderr, "usage: arp -an [-i interface]\n");
        return 1;
    }
    const QList<standin::Link> links = standin::readLinks();
    const QString wanted = one ? QString::fromLocal8Bit(argv[3]) : QString();
    if (one && std::none_of(links.begin(), links.end(), [&](const standin::Link &l) { return l.name == wanted; })) {
        std::fprintf(stderr, "arp: interface %s does not exist\n", argv[3]);
        return 1;
    }

    QFile table(QStringLiteral("/proc/net/arp"));
    if (!table.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "arp: cannot read the neighbour table\n");
        return 1;
    }
    QList<standin::ArpEntry> entries;
    for (const standin::ArpEntry &entry : standin::parseProcNetArp(table.readAll())) {
        if (!one || entry.device == wanted)
            entries.append(entry);
    }

    for (const standin::Link &link : links) {
        if ((one && link.name != wanted) || !link.isEthernet() || link.hardwareAddress.isEmpty())
            continue;
        for (const standin::LinkAddress &address : standin::readAddresses(link.name)) {
            if (address.ipv6)
                continue;
            entries.append({address.address, link.hardwareAddress, link.name, true, false, true});
            if (!one)
                continue;
            for (const QString &other : otherClaimants(link.name, address.address, link.hardwareAddress))
                entries.append({address.address, other.toLower(), link.name, false, false, true});
        }
    }

    // In address order, as the Mac's table reads; this machine's own line
    // comes before other claimants of its address.
    std::stable_sort(entries.begin(), entries.end(), [](const standin::ArpEntry &a, const standin::ArpEntry &b) {
        return sortKey(a.address) < sortKey(b.address);
    });
    QString output;
    for (const standin::ArpEntry &entry : entries)
        output += standin::formatArpLine(entry) + QLatin1Char('\n');
    print(output);
    return 0;
}
