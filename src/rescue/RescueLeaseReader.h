#pragma once

#include "discovery/SocketProbe.h"
#include "discovery/VendorDatabase.h"
#include "rescue/RescueDHCPSession.h"
#include "rescue/RescueLease.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

class QThreadPool;

// Reads the DHCP server's lease database (the Mac's /var/db/dhcpd_leases,
// mapped to this host's file) and probes the devices that hold a lease of a
// rescue session. It only reads the file; every call reads it anew.
class RescueLeaseReader {
public:
    // One entry of the file, as parsed.
    struct Entry {
        QString address;
        std::optional<QString> macAddress;
        std::optional<QString> hostname;
        QDateTime expires;
        bool operator==(const Entry &) const = default;
    };

    // The TCP ports probed on each leased address, in this order.
    static inline const QList<quint16> probePorts{80, 443, 8000, 8008, 8080, 8443, 22};
    // Probes of one poll at a time; a probe mostly waits.
    static constexpr int maxParallelProbes = 32;
    // A larger file is not read (it would not be one bootpd wrote).
    static constexpr qint64 maxFileBytes = 16 * 1024 * 1024;

    RescueLeaseReader(QString leaseFilePath, std::shared_ptr<const SocketProbe> probe,
                      std::shared_ptr<const VendorDatabase> vendors);
    ~RescueLeaseReader();

    // Address to expiry of every entry in the file, whatever its range or
    // expiry; the first entry of an address wins. Empty when unreadable.
    QMap<QString, QDateTime> leaseExpiries() const;

    // The unexpired leases of the session's range, each probed through the
    // session's link and named by manufacturer, in ascending address order.
    // Blocks for up to several seconds; never call it on the GUI thread.
    QList<RescueLease> currentLeases(const RescueDHCPSession &session,
                                     const QDateTime &now = QDateTime::currentDateTimeUtc()) const;

    // Entries are separated by "}"; inside one, each "key=value" line sets a
    // field ("ip_address", "lease" in hex seconds since 1970, "name",
    // "hw_address"). Entries without an address or a readable expiry are
    // skipped. File order.
    static QList<Entry> parseLeases(const QString &text);
    // Six hex octets separated by ":" (empty pieces dropped, one or two
    // digits each) as "0A:1B:..."; none otherwise.
    static std::optional<QString> normalisedMAC(const QString &text);

private:
    std::optional<QString> readFile() const;

    QString m_path;
    std::shared_ptr<const SocketProbe> m_probe;
    std::shared_ptr<const VendorDatabase> m_vendors;
    std::unique_ptr<QThreadPool> m_pool;
};
