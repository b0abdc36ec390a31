/*
 * Turns Linux neighbour-table text into what the Mac's arp prints. parseProcNetArp reads
 * /proc/net/arp into ArpEntry values, and formatArpLine renders each one as an arp line, using
 * macStyleHardwareAddress for the address. arpingResponders separately collects the distinct
 * hardware addresses that replied in arping output.
 */
#include "ArpText.h"

#include <QRegularExpression>

namespace standin {

namespace {
// Bits of the hex Flags column, as the Linux kernel sets them.
constexpr unsigned completeFlag = 0x02;  // ATF_COM
constexpr unsigned permanentFlag = 0x04; // ATF_PERM
constexpr unsigned publishedFlag = 0x08; // ATF_PUBL
} // namespace

QList<ArpEntry> parseProcNetArp(const QByteArray &text)
{
    // IP address       HW type     Flags       HW address            Mask     Device
    // 192.0.2.20       0x1         0x2         86:05:62:2c:f0:95     *        en5
    QList<ArpEntry> entries;
    const QList<QByteArray> lines = text.split('\n');
    // Starts at 1 to skip the header. The empty line after a final newline has one field and is
    // dropped by the count check.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (fields.size() != 6)
            continue;
        bool typeOk = false;
        bool flagsOk = false;
        const unsigned type = fields[1].toUInt(&typeOk, 16);
        const unsigned flags = fields[2].toUInt(&flagsOk, 16);
        if (!typeOk || !flagsOk)
            continue;
        ArpEntry entry;
        entry.address = QString::fromLatin1(fields[0]);
        entry.device = QString::fromLocal8Bit(fields[5]);
        // HW type 0x1 is Ethernet; any other type leaves out the [ethernet] suffix.
        entry.ethernet = type == 1;
        entry.permanent = flags & permanentFlag;
        entry.published = flags & publishedFlag;
        // Without the complete flag the hardware address stays empty, so formatArpLine prints
        // "(incomplete)".
        if (flags & completeFlag)
            entry.hardwareAddress = QString::fromLatin1(fields[3]).toLower();
        entries.append(entry);
    }
    return entries;
}

QString macStyleHardwareAddress(const QString &address)
{
    QStringList octets;
    for (const QString &octet : address.split(QLatin1Char(':'))) {
        bool ok = false;
        // Reading each octet as hex and printing it again drops leading zeros, e.g. "05" becomes
        // "5". An octet that is not hex is kept as written, lower-cased.
        const uint value = octet.toUInt(&ok, 16);
        octets.append(ok ? QString::number(value, 16) : octet.toLower());
    }
    return octets.join(QLatin1Char(':'));
}

QString formatArpLine(const ArpEntry &entry)
{
    QString line = QStringLiteral("? (%1) at %2 on %3 ifscope")
                       .arg(entry.address,
                            entry.hardwareAddress.isEmpty() ? QStringLiteral("(incomplete)")
                                                            : macStyleHardwareAddress(entry.hardwareAddress),
                            entry.device);
    if (entry.permanent)
        line += QLatin1String(" permanent");
    if (entry.published)
        line += QLatin1String(" published");
    if (entry.ethernet)
        line += QLatin1String(" [ethernet]");
    return line;
}

QStringList arpingResponders(const QByteArray &output)
{
    // "Unicast reply from 192.0.2.10 [9A:9C:7E:A3:11:38]  0.568ms"
    static const QRegularExpression reply(
        QStringLiteral("^(?:Unicast|Broadcast) reply from \\S+ \\[([0-9A-Fa-f]{2}(?::[0-9A-Fa-f]{2}){5})\\]"),
        QRegularExpression::MultilineOption);
    QStringList responders;
    auto matches = reply.globalMatch(QString::fromLatin1(output));
    while (matches.hasNext()) {
        // Upper-casing before the contains check makes the same address in another case count
        // once. First-seen order is kept.
        const QString mac = matches.next().captured(1).toUpper();
        if (!responders.contains(mac))
            responders.append(mac);
    }
    return responders;
}

} // namespace standin
