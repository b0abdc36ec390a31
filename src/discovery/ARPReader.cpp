/*
 * Turns the output of the neighbour-table tool (run with -an, optionally on one interface) into a
 * snapshot of devices limited to a scan plan's addresses. snapshot() parses each line into an
 * address and optional normalised MAC, resolves one name per distinct address in parallel, looks
 * up manufacturers, and merges repeated lines per address. It also records addresses seen with
 * several MACs and reports conflicts on the interface's own IPv4 address separately. A tool that
 * fails to start, times out or produces invalid UTF-8 gives an empty snapshot.
 */
#include "discovery/ARPReader.h"

#include "discovery/HexOctet.h"

#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <functional>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace {

// Runs body(0) ... body(count - 1) on up to width threads and returns when
// all have finished.
void parallelFor(int count, int width, const std::function<void(int)> &body)
{
    // Workers pull indices from a shared atomic counter, so each index runs exactly once and
    // faster threads take more. The caller works too, so only min(count, width) - 1 threads start:
    // count 10 and width 4 starts 3; count 0 starts none and runs no body. The body must tolerate
    // running concurrently.
    std::atomic_int next{0};
    const auto worker = [&] {
        for (int i = next++; i < count; i = next++)
            body(i);
    };
    std::vector<std::thread> threads;
    const int extra = std::min(count, width) - 1;
    for (int i = 0; i < extra; ++i)
        threads.emplace_back(worker);
    worker();
    for (std::thread &thread : threads)
        thread.join();
}

// Sorting gives the MAC lists a fixed order, independent of QSet's iteration order.
QStringList sortedList(const QSet<QString> &set)
{
    QStringList list(set.begin(), set.end());
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

ARPReader::ARPReader(std::shared_ptr<platform::ToolRunner> tools,
                     std::shared_ptr<platform::InterfaceAddressSource> addresses, MDNSResolver multicast,
                     std::shared_ptr<platform::ReverseNameResolver> reverseNames,
                     std::shared_ptr<VendorDatabase> vendors)
    : m_tools(std::move(tools)), m_addresses(std::move(addresses)), m_multicast(std::move(multicast)),
      m_reverseNames(std::move(reverseNames)), m_vendors(std::move(vendors))
{
}

// Needs exactly six colon-separated pieces, each accepted by hexOctet (empty pieces are dropped
// before the count); each octet is written as two upper-case hex digits, so a value of 13 becomes
// 0D. Any other shape gives no MAC.
std::optional<QString> ARPReader::normalisedMAC(QStringView text)
{
    const QList<QStringView> pieces = text.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (pieces.size() != 6)
        return std::nullopt;
    QString mac;
    mac.reserve(17);
    for (const QStringView piece : pieces) {
        const std::optional<unsigned> octet = hexOctet(piece);
        if (!octet)
            return std::nullopt;
        if (!mac.isEmpty())
            mac += QLatin1Char(':');
        mac += QStringLiteral("%1").arg(*octet, 2, 16, QLatin1Char('0')).toUpper();
    }
    return mac;
}

std::optional<ARPReader::TableLine> ARPReader::parseLine(QStringView line, const QSet<QString> &planAddresses)
{
    const qsizetype open = line.indexOf(QLatin1Char('('));
    if (open < 0)
        return std::nullopt;
    const qsizetype close = line.indexOf(QLatin1Char(')'), open + 1);
    if (close < 0)
        return std::nullopt;
    const QString address = line.sliced(open + 1, close - open - 1).toString();
    if (!planAddresses.contains(address))
        return std::nullopt; // the table also holds neighbours outside the range
    if (line.contains(QLatin1String("(incomplete)")) || line.contains(QLatin1String("ff:ff:ff:ff:ff:ff")))
        return std::nullopt;
    static const QLatin1String marker(") at ");
    const qsizetype at = line.indexOf(marker);
    if (at < 0)
        return std::nullopt;
    const qsizetype start = at + marker.size();
    const qsizetype space = line.indexOf(QLatin1Char(' '), start);
    if (space < 0)
        return std::nullopt;
    return TableLine{address, normalisedMAC(line.sliced(start, space - start))};
}

std::optional<QList<ARPReader::TableLine>> ARPReader::parseOutput(const QByteArray &output,
                                                                  const QSet<QString> &planAddresses)
{
    // The whole buffer is decoded at once; any invalid UTF-8 sets hasError and rejects the whole
    // output instead of parsing part of it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = utf8(output);
    if (utf8.hasError())
        return std::nullopt;
    QList<TableLine> lines;
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (std::optional<TableLine> parsed = parseLine(line, planAddresses))
            lines.append(std::move(*parsed));
    }
    return lines;
}

std::optional<QString> ARPReader::localIPv4Address(const QString &interfaceName) const
{
    for (const platform::InterfaceAddressEntry &entry : m_addresses->entries()) {
        if (entry.name == interfaceName && entry.family == AF_INET && entry.address)
            return entry.address;
    }
    return std::nullopt;
}

std::optional<QString> ARPReader::localHardwareAddress(const QString &interfaceName) const
{
    for (const platform::InterfaceAddressEntry &entry : m_addresses->entries()) {
        // Only link-layer entries of exactly six bytes qualify, and the formatting matches
        // normalisedMAC's, so the result compares equal to MACs parsed from the table.
        if (entry.name != interfaceName || entry.family != AF_PACKET || !entry.hardwareAddress
            || entry.hardwareAddress->size() != 6)
            continue;
        QStringList octets;
        for (const char byte : *entry.hardwareAddress)
            octets.append(QStringLiteral("%1").arg(quint8(byte), 2, 16, QLatin1Char('0')).toUpper());
        return octets.join(QLatin1Char(':'));
    }
    return std::nullopt;
}

std::optional<QString> ARPReader::reverseName(const QString &address) const
{
    std::optional<QString> name = m_reverseNames->name(address);
    // A name that isPlainName rejects is dropped, as if none were found.
    if (name && !MDNSResolver::isPlainName(*name))
        return std::nullopt;
    return name;
}

std::optional<QString> ARPReader::deviceName(const QString &address,
                                             const std::optional<QString> &interfaceName) const
{
    if (std::optional<QString> name = m_multicast.reverseName(address, interfaceName))
        return name;
    return reverseName(address);
}

ARPSnapshot ARPReader::snapshot(const ScanPlan &plan) const
{
    QStringList arguments{QStringLiteral("-an")};
    if (plan.interfaceName)
        arguments << QStringLiteral("-i") << *plan.interfaceName;
    // Both pipes are drained and the run has a deadline: a hung or chatty
    // tool gives the empty snapshot instead of holding the scan forever.
    const platform::ToolResult result = m_tools->run(arpTool, arguments, toolTimeoutMs);
    if (!result.started || result.timedOut)
        return {};
    const QSet<QString> planAddresses(plan.addresses.begin(), plan.addresses.end());
    const std::optional<QList<TableLine>> lines = parseOutput(result.standardOutput, planAddresses);
    if (!lines)
        return {};

    // One name look-up per address, many at once: each mostly waits.
    QStringList addresses;
    // Distinct addresses in first-seen order, so each is resolved once even when the table lists
    // it on several lines.
    QSet<QString> seen;
    for (const TableLine &line : *lines) {
        if (!seen.contains(line.address)) {
            seen.insert(line.address);
            addresses.append(line.address);
        }
    }
    std::vector<std::optional<QString>> names(size_t(addresses.size()));
    // Each call writes only its own slot of names, so the vector needs no lock, and the names line
    // up with addresses by index.
    parallelFor(int(addresses.size()), lookupWidth,
                [&](int i) { names[size_t(i)] = deviceName(addresses[i], plan.interfaceName); });
    QHash<QString, std::optional<QString>> nameOf;
    for (qsizetype i = 0; i < addresses.size(); ++i)
        nameOf.insert(addresses[i], names[size_t(i)]);

    ARPSnapshot snapshot;
    QHash<QString, QSet<QString>> macsOf;
    QHash<QString, qsizetype> deviceIndex;
    for (const TableLine &line : *lines) {
        ScannedDevice record;
        record.address = line.address;
        record.macAddress = line.macAddress;
        if (line.macAddress)
            record.manufacturer = m_vendors->manufacturer(*line.macAddress);
        record.hostname = nameOf.value(line.address);
        if (line.macAddress)
            macsOf[line.address].insert(*line.macAddress);
        // Lines of one address merge in table order: the first line's values
        // win, later ones only fill gaps.
        const auto known = deviceIndex.constFind(line.address);
        if (known == deviceIndex.constEnd()) {
            deviceIndex.insert(line.address, snapshot.devices.size());
            snapshot.devices.append(record);
        } else {
            ScannedDevice &first = snapshot.devices[*known];
            first = first.merging(record);
        }
    }

    for (auto it = macsOf.constBegin(); it != macsOf.constEnd(); ++it) {
        // Two or more distinct MACs for one address mark it as duplicated, listed sorted.
        if (it->size() >= 2)
            snapshot.duplicateIPAddresses.insert(it.key(), sortedList(*it));
    }

    if (plan.interfaceName) {
        const std::optional<QString> own = localIPv4Address(*plan.interfaceName);
        if (own && macsOf.contains(*own)) {
            QSet<QString> others = macsOf.value(*own);
            if (const std::optional<QString> ownMac = localHardwareAddress(*plan.interfaceName))
                others.remove(*ownMac);
            if (!others.isEmpty()) {
                snapshot.localIPConflicts.insert(*own, sortedList(others));
                snapshot.duplicateIPAddresses.remove(*own);
            }
        }
    }
    return snapshot;
}
