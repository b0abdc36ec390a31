/*
 * Adds behaviour to NetworkInterface. It decides whether an interface is Wi-Fi, computes the
 * network address by masking the address with the netmask one octet at a time, and hashes every
 * field so interfaces can serve as keys in hashed containers.
 */
#include "NetworkInterface.h"

#include <QHashFunctions>
#include <QStringList>

namespace {

// Pieces of a dotted text that read as 0...255, empty pieces dropped.
QList<unsigned> readableOctets(const QString &text)
{
    QList<unsigned> octets;
    // Skipping empty pieces makes "10..0.1" yield three octets, which then fails the four-octet
    // check in networkAddress.
    const QStringList pieces = text.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        bool ok = false;
        const unsigned value = piece.toUInt(&ok, 10);
        if (ok && value <= 255)
            octets.append(value);
    }
    return octets;
}

} // namespace

bool NetworkInterface::isWiFiPort(const std::optional<QString> &hardwarePort, const QString &name)
{
    const QString port = hardwarePort.value_or(QString()).toLower();
    if (port.contains(QLatin1String("wi-fi")) || port.contains(QLatin1String("wifi"))
        || port.contains(QLatin1String("airport")))
        return true;
    // A known port that names no Wi-Fi counts as wired. The name fallback applies only when the
    // port is unknown.
    if (hardwarePort)
        return false;
    return name == QLatin1String("en0");
}

bool NetworkInterface::isWiFi() const
{
    return isWiFiPort(hardwarePort, name);
}

QString NetworkInterface::networkAddress() const
{
    const QList<unsigned> a = readableOctets(address);
    const QList<unsigned> m = readableOctets(netmask);
    // Anything that is not four readable octets comes back as the address unchanged, unmasked.
    if (a.size() != 4 || m.size() != 4)
        return address;
    QStringList parts;
    for (int i = 0; i < 4; ++i)
        parts.append(QString::number(a[i] & m[i]));
    return parts.join(QLatin1Char('.'));
}

size_t qHash(const NetworkInterface &i, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, i.name);
    seed = combine(seed, i.address);
    seed = combine(seed, i.netmask);
    seed = combine(seed, i.prefixLength);
    for (const auto *field : {&i.hardwarePort, &i.gateway, &i.ssid}) {
        // Hashing presence as well as value keeps an absent field distinct from one that holds an
        // empty string.
        seed = combine(seed, field->has_value());
        if (field->has_value())
            seed = combine(seed, **field);
    }
    return seed;
}
