#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>

// One scan: the range as typed (trimmed), every address in it, the ports
// probed on each, and the interface to scan from (none lets routing decide).
struct ScanPlan {
    static constexpr int maximumAddressCount = 1024;

    QString startAddress;
    QString endAddress;
    QStringList addresses; // start to end inclusive, ascending
    QList<quint16> ports;
    std::optional<QString> interfaceName;

    // The interface name (or "automatic"), the start and the end text,
    // joined by "-": "en0-192.168.1.1-192.168.1.254".
    QString id() const;

    // A plan for start...end, or none when either end is not a dotted quad,
    // start lies above end, or the range holds more than 1,024 addresses.
    static std::optional<ScanPlan> make(const QString &start, const QString &end, const QList<quint16> &ports,
                                        const std::optional<QString> &interfaceName);

    // The usable hosts of "address/prefix" for prefixes 22...32 (all of a
    // block of one or two addresses).
    static std::optional<std::pair<QString, QString>> suggestedRange(const QString &cidr);
    // x.y.z.1 to x.y.z.254 of a dotted quad.
    static std::optional<std::pair<QString, QString>> suggestedRangeForAddress(const QString &address);

    // The typed-range reading of an address: empty and unreadable pieces are
    // skipped, exactly four numbers must remain ("10..0.1.2" is 10.0.1.2).
    static std::optional<std::uint32_t> ipv4Value(QStringView text);
    // Plain dotted decimal.
    static QString ipv4String(std::uint32_t value);

    bool operator==(const ScanPlan &) const = default;
};

size_t qHash(const ScanPlan &plan, size_t seed = 0);

Q_DECLARE_METATYPE(ScanPlan)
