/*
 * Converts DHCP leases between the Mac-style brace-delimited lease database, the arguments dnsmasq
 * hands its script, and dnsmasq's own lease lines. parseHexOctets and parseTypedOctets check
 * hardware addresses and client identifiers. isSafeLeaseName gates every name that is read or
 * written.
 */
#include "LeaseFile.h"

#include "platform/Ipv4.h"

#include <QRegularExpression>
#include <QStringList>

namespace standin {

namespace {

// Octets without leading zeros, as the Mac writes them: "0:1b:2".
QString macStyle(const QByteArray &octets)
{
    // QString::number drops leading zeros, so octet 0x0b becomes "b".
    QStringList parts;
    for (const char octet : octets)
        parts << QString::number(quint8(octet), 16);
    return parts.join(u':');
}

QString colonHex(const QByteArray &octets)
{
    QStringList parts;
    // Padded to two digits, so octet 0x02 becomes "02".
    for (const char octet : octets)
        parts << QStringLiteral("%1").arg(quint8(octet), 2, 16, QLatin1Char('0'));
    return parts.join(u':');
}

// "1,0:1b:2:ab:c:d": a decimal type, then hex octets.
std::optional<QByteArray> parseTypedOctets(const QString &text, int maxCount)
{
    // Rejects text with no comma, and text with an empty type before it.
    const int comma = int(text.indexOf(u','));
    if (comma <= 0)
        return std::nullopt;
    bool ok = false;
    const uint type = text.left(comma).toUInt(&ok, 10);
    if (!ok || type > 255)
        return std::nullopt;
    // The result is the type octet followed by 1 to maxCount octets. A hardware address parsed
    // with 6 therefore yields up to 7 octets.
    const auto rest = parseHexOctets(text.mid(comma + 1), 1, maxCount);
    if (!rest)
        return std::nullopt;
    return QByteArray(1, char(type)) + *rest;
}

} // namespace

bool isSafeLeaseName(const QString &name)
{
    // \A and \z anchor the whole string, so a trailing line break cannot match. The first
    // character may not be "." or "-", and the name is at most 63 characters.
    static const QRegularExpression pattern(QStringLiteral("\\A[A-Za-z0-9_][A-Za-z0-9_.-]{0,62}\\z"));
    return pattern.match(name).hasMatch();
}

std::optional<QByteArray> parseHexOctets(const QString &text, int minCount, int maxCount)
{
    // split keeps empty parts, so "aa::bb" or a trailing colon fails the isEmpty check below.
    const QStringList parts = text.split(u':');
    if (parts.size() < minCount || parts.size() > maxCount)
        return std::nullopt;
    QByteArray octets;
    for (const QString &part : parts) {
        if (part.isEmpty() || part.size() > 2)
            return std::nullopt;
        bool ok = false;
        const uint value = part.toUInt(&ok, 16);
        // Signs are rejected explicitly. With at most two hex digits, every value fits in one
        // octet.
        if (!ok || part.startsWith(u'+') || part.startsWith(u'-'))
            return std::nullopt;
        octets.append(char(value));
    }
    return octets;
}

std::optional<LeaseEntry> hookLease(const QStringList &args, const QString &clientId)
{
    if (args.size() < 2 || args.size() > 3)
        return std::nullopt;
    const auto mac = parseHexOctets(args.at(0), 6, 6);
    const auto address = platform::ipv4::strictValue(args.at(1));
    if (!mac || !address)
        return std::nullopt;
    LeaseEntry entry;
    // An unsafe name is dropped, but the lease itself is kept.
    entry.name = args.size() == 3 && isSafeLeaseName(args.at(2)) ? args.at(2) : QString();
    entry.address = *address;
    entry.hardwareAddress = *mac;
    // A client id must have 2 to 64 octets. Otherwise the fallback is type 1 followed by the MAC.
    const auto identifier = parseHexOctets(clientId, 2, 64);
    entry.identifier = identifier ? *identifier : QByteArray(1, '\x01') + *mac;
    return entry;
}

QList<LeaseEntry> parseLeaseFile(const QByteArray &text)
{
    QList<LeaseEntry> entries;
    // Each block runs up to a closing brace. Text after the last "}" forms a block that lacks
    // fields and is dropped.
    const QStringList blocks = QString::fromUtf8(text).split(u'}');
    for (const QString &block : blocks) {
        LeaseEntry entry;
        bool hasAddress = false, hasHardware = false, hasLease = false, broken = false;
        for (const QString &rawLine : block.split(u'\n')) {
            const QString line = rawLine.trimmed();
            if (line.isEmpty() || line == QStringLiteral("{"))
                continue;
            const int equals = int(line.indexOf(u'='));
            // A line without "=", or starting with it, drops the whole block. Unknown keys are
            // ignored, and a repeated key overwrites the earlier value.
            if (equals <= 0) {
                broken = true;
                continue;
            }
            const QString key = line.left(equals);
            const QString value = line.mid(equals + 1);
            if (key == QStringLiteral("name")) {
                if (isSafeLeaseName(value))
                    entry.name = value;
            } else if (key == QStringLiteral("ip_address")) {
                const auto address = platform::ipv4::strictValue(value);
                // The text must also pass isCanonical, not just parse.
                hasAddress = address && platform::ipv4::isCanonical(value);
                entry.address = address.value_or(0);
            } else if (key == QStringLiteral("hw_address")) {
                const auto octets = parseTypedOctets(value, 6);
                // Only type 1 with exactly six octets is accepted.
                hasHardware = octets && octets->size() == 7 && quint8(octets->at(0)) == 1;
                if (hasHardware)
                    entry.hardwareAddress = octets->mid(1);
            } else if (key == QStringLiteral("identifier")) {
                if (const auto octets = parseTypedOctets(value, 64))
                    entry.identifier = *octets;
            } else if (key == QStringLiteral("lease")) {
                bool ok = false;
                // Anything not starting with "0x" leaves ok false. The value must also fit in 32
                // bits, e.g. "0x66a1b2c3".
                const qulonglong expiry = value.startsWith(QStringLiteral("0x")) ? value.mid(2).toULongLong(&ok, 16) : 0;
                hasLease = ok && expiry <= 0xffffffffULL;
                entry.expiry = std::uint32_t(expiry);
            }
        }
        if (!broken && hasAddress && hasHardware && hasLease) {
            // Filled the same way as in hookLease when the block had no identifier.
            if (entry.identifier.isEmpty())
                entry.identifier = QByteArray(1, '\x01') + entry.hardwareAddress;
            entries << entry;
        }
    }
    return entries;
}

QByteArray formatLeaseFile(const QList<LeaseEntry> &entries)
{
    QString out;
    for (const LeaseEntry &entry : entries) {
        out += QStringLiteral("{\n");
        // An empty name fails isSafeLeaseName, so the line is omitted.
        if (isSafeLeaseName(entry.name))
            out += QStringLiteral("\tname=%1\n").arg(entry.name);
        out += QStringLiteral("\tip_address=%1\n").arg(platform::ipv4::text(entry.address));
        out += QStringLiteral("\thw_address=1,%1\n").arg(macStyle(entry.hardwareAddress));
        if (!entry.identifier.isEmpty())
            out += QStringLiteral("\tidentifier=%1,%2\n").arg(quint8(entry.identifier.at(0))).arg(macStyle(entry.identifier.mid(1)));
        out += QStringLiteral("\tlease=0x%1\n").arg(entry.expiry, 0, 16);
        out += QStringLiteral("}\n");
    }
    return out.toUtf8();
}

QByteArray dnsmasqLeaseLine(const LeaseEntry &entry)
{
    // dnsmasq uses "*" for a missing field. An identifier of one octet or less counts as missing.
    const QString name = isSafeLeaseName(entry.name) ? entry.name : QStringLiteral("*");
    const QString clientId = entry.identifier.size() > 1 ? colonHex(entry.identifier) : QStringLiteral("*");
    // The expiry is decimal here, unlike the hex in the Mac file: 0x100 becomes "256".
    return QStringLiteral("%1 %2 %3 %4 %5\n")
        .arg(entry.expiry)
        .arg(colonHex(entry.hardwareAddress), platform::ipv4::text(entry.address), name, clientId)
        .toUtf8();
}

} // namespace standin
