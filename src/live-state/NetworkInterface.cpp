/*
 * Derives facts about one interface record: whether it is Wi-Fi, its network base address, a hash
 * that agrees with its defaulted equality, and a short service label that also consults the
 * field-link check.
 */
#include "live-state/NetworkInterface.h"

#include "platform/FieldLinks.h"
#include "platform/Ipv4.h"

#include <QHashFunctions>
#include <QStringList>

// Any port naming Wi-Fi or AirPort, in any case, means Wi-Fi. A known port without those words
// means wired, so en0 counts as Wi-Fi only when no port is known.
bool NetworkInterface::isWiFiPort(const std::optional<QString> &hardwarePort, const QString &name)
{
    const QString port = hardwarePort.value_or(QString()).toLower();
    if (port.contains(QLatin1String("wi-fi")) || port.contains(QLatin1String("wifi"))
        || port.contains(QLatin1String("airport")))
        return true;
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
    const QList<std::uint32_t> a = platform::ipv4::readableOctets(address);
    const QList<std::uint32_t> m = platform::ipv4::readableOctets(netmask);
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
    // Each optional's presence is hashed before its text, so an absent value and an empty string
    // hash apart, just as operator== tells them apart.
    for (const auto *field : {&i.hardwarePort, &i.gateway, &i.ssid}) {
        seed = combine(seed, field->has_value());
        if (field->has_value())
            seed = combine(seed, **field);
    }
    return seed;
}

QString interfaceServiceLabel(const NetworkInterface &interface, const platform::FieldLinks &links)
{
    if (interface.isWiFi())
        return QStringLiteral("Wi-Fi");
    if (links.isFieldLink(interface.name))
        return QStringLiteral("Ethernet");
    return interface.hardwarePort.value_or(interface.name);
}
