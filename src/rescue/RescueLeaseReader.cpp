/*
 * Reads the DHCP server's lease file and turns its entries into probed, named leases of a
 * session's range. readFile caps the bytes it reads and parseLeases splits the text into entries.
 * leaseExpiries keeps the first expiry of each address. currentLeases filters the entries by range
 * and expiry, probes every kept address on this reader's own thread pool, and then joins probe,
 * vendor and reconnect state to each entry.
 */
#include "rescue/RescueLeaseReader.h"

#include "discovery/HexOctet.h"
#include "platform/Ipv4.h"
#include "platform/Text.h"

#include <QFile>
#include <QThreadPool>
#include <QtConcurrent>

#include <numeric>

#include <algorithm>
#include <mutex>

namespace {

// Splits at every character that isLineBreak accepts, so a CR LF pair yields an extra empty line,
// which parseLeases skips. Letting i reach size() emits the last line even when there is no final
// break.
QStringList lines(const QString &text)
{
    QStringList out;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || platform::text::isLineBreak(text.at(i))) {
            out << text.mid(start, i - start);
            start = i + 1;
        }
    }
    return out;
}

} // namespace

RescueLeaseReader::RescueLeaseReader(QString leaseFilePath, std::shared_ptr<const SocketProbe> probe,
                                     std::shared_ptr<const VendorDatabase> vendors)
    : m_path(std::move(leaseFilePath)), m_probe(std::move(probe)), m_vendors(std::move(vendors)),
      m_pool(std::make_unique<QThreadPool>())
{
    // The pool belongs to this reader alone, so this limit caps only this reader's probes.
    m_pool->setMaxThreadCount(maxParallelProbes);
}

RescueLeaseReader::~RescueLeaseReader() = default;

std::optional<QString> RescueLeaseReader::readFile() const
{
    QFile file(m_path);
    // The size is checked before reading, and the read asks for one byte more than the cap, so a
    // file that grows past the cap between the two checks is still refused.
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxFileBytes)
        return std::nullopt;
    const QByteArray bytes = file.read(maxFileBytes + 1);
    if (bytes.size() > maxFileBytes)
        return std::nullopt;
    return platform::text::decodeUtf8(bytes);
}

std::optional<QString> RescueLeaseReader::normalisedMAC(const QString &text)
{
    // Example: "0:1b:2:3c:4:5" gives six pieces and "00:1B:02:3C:04:05"; five pieces, or any piece
    // that hexOctet refuses, give none.
    const QStringList pieces = text.split(u':', Qt::SkipEmptyParts);
    if (pieces.size() != 6)
        return std::nullopt;
    QStringList octets;
    for (const QString &piece : pieces) {
        const auto value = hexOctet(piece);
        if (!value)
            return std::nullopt;
        octets << QStringLiteral("%1").arg(*value, 2, 16, QLatin1Char('0')).toUpper();
    }
    return octets.join(u':');
}

QList<RescueLeaseReader::Entry> RescueLeaseReader::parseLeases(const QString &text)
{
    QList<Entry> entries;
    // Each piece up to a "}" is one entry. Its "{" line has no "=", so it is skipped like any
    // other line that lacks a key and a value.
    for (const QString &piece : text.split(u'}')) {
        QHash<QString, QString> fields;
        for (const QString &rawLine : lines(piece)) {
            const QString trimmed = platform::text::trimBlanksAndTabs(rawLine);
            QStringView line(trimmed);
            // Leading "=" signs are dropped first. A line with an empty key or an empty value is
            // then skipped, and a later line with the same key replaces the earlier one.
            while (line.startsWith(u'='))
                line = line.sliced(1);
            const qsizetype equals = line.indexOf(u'=');
            if (equals <= 0 || equals + 1 >= line.size())
                continue;
            fields.insert(line.left(equals).toString(), line.sliced(equals + 1).toString());
        }
        if (!fields.contains(QStringLiteral("ip_address")) || !fields.contains(QStringLiteral("lease")))
            continue;
        QString lease = fields.value(QStringLiteral("lease"));
        // Every "0x" is removed and one leading "+" is allowed, so "0x10" and "+10" both read as
        // 16 seconds after 1970; hexNumber is given 0xffffffff as its limit.
        lease.remove(QStringLiteral("0x"));
        QStringView digits(lease);
        if (digits.startsWith(u'+'))
            digits = digits.sliced(1);
        const auto seconds = hexNumber(digits, 0xffffffffu);
        if (lease.isEmpty() || !seconds)
            continue;
        Entry entry;
        entry.address = fields.value(QStringLiteral("ip_address"));
        entry.expires = QDateTime::fromSecsSinceEpoch(qint64(*seconds), Qt::UTC);
        const QString name = fields.value(QStringLiteral("name"));
        if (!name.isEmpty())
            entry.hostname = name;
        if (fields.contains(QStringLiteral("hw_address"))) {
            const QString value = fields.value(QStringLiteral("hw_address"));
            const QStringList parts = value.split(u',', Qt::SkipEmptyParts);
            // A value such as "1,0:11:22:33:44:55" keeps only the part after the last comma. An
            // unreadable MAC leaves macAddress empty, but the entry is still kept.
            entry.macAddress = normalisedMAC(parts.isEmpty() ? value : parts.last());
        }
        entries << entry;
    }
    return entries;
}

QMap<QString, QDateTime> RescueLeaseReader::leaseExpiries() const
{
    QMap<QString, QDateTime> expiries;
    const std::optional<QString> text = readFile();
    if (!text)
        return expiries;
    for (const Entry &entry : parseLeases(*text)) {
        // The contains check makes the first entry of an address win over later ones.
        if (!expiries.contains(entry.address))
            expiries.insert(entry.address, entry.expires);
    }
    return expiries;
}

QList<RescueLease> RescueLeaseReader::currentLeases(const RescueDHCPSession &session, const QDateTime &now) const
{
    const std::optional<QString> text = readFile();
    const auto start = platform::ipv4::rescueValue(session.rangeStart);
    const auto end = platform::ipv4::rescueValue(session.rangeEnd);
    // If the file, the range start or the range end is unreadable, there are no leases at all.
    if (!text || !start || !end)
        return {};

    QList<Entry> kept;
    for (const Entry &entry : parseLeases(*text)) {
        const auto value = platform::ipv4::rescueValue(entry.address);
        // The range is inclusive, and a lease that expires exactly at now is already dropped.
        if (value && *value >= *start && *value <= *end && entry.expires > now)
            kept << entry;
    }

    QList<std::optional<ScannedDevice>> probes(kept.size());
    std::mutex lock;
    QList<int> indices(kept.size());
    std::iota(indices.begin(), indices.end(), 0);
    // blockingMap returns only when every probe has finished. Each call writes its own index, so
    // probes[i] always belongs to kept[i], and the lock serialises the writes to the shared list.
    QtConcurrent::blockingMap(m_pool.get(), indices, [&](int i) {
        // The probes leave through the rescue link.
        std::optional<ScannedDevice> result = m_probe->inspect(kept.at(i).address, probePorts, session.device);
        std::lock_guard guard(lock);
        probes[i] = std::move(result);
    });

    QList<RescueLease> leases;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const Entry &entry = kept.at(i);
        RescueLease lease;
        lease.address = entry.address;
        lease.macAddress = entry.macAddress;
        lease.hostname = entry.hostname;
        lease.expires = entry.expires;
        lease.probe = probes.at(i);
        if (entry.macAddress)
            lease.manufacturer = m_vendors->manufacturer(*entry.macAddress);
        // An unchanged expiry: the device has not renewed since sharing began.
        lease.needsReconnect = session.sharing && session.leaseExpiriesAtStart
            && session.leaseExpiriesAtStart->value(entry.address) == entry.expires
            && session.leaseExpiriesAtStart->contains(entry.address);
        // The needsReconnect test above also checks contains because value() of a missing address
        // gives a default date. Example: expiry T at the start and T now means no renewal since
        // sharing began, so a reconnect is needed; a renewed T + 3600 s clears it.
        leases << lease;
    }
    // The sort is stable, so equal addresses keep file order; every kept address parsed above, so
    // the fallback 0 is not reached.
    std::stable_sort(leases.begin(), leases.end(), [](const RescueLease &a, const RescueLease &b) {
        return platform::ipv4::rescueValue(a.address).value_or(0) < platform::ipv4::rescueValue(b.address).value_or(0);
    });
    return leases;
}
