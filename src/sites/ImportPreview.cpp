/*
 * Turns mapped import tables into the preview list of networks. Each row yields a site, a network
 * name and an address range. Rows whose site and name normalise alike merge into one network that
 * collects their devices, and the merged list is sorted by collation. bounds() reads a range from
 * "first - last", from "address/prefix", or from an address with a mask cell, taking the device IP
 * when the subnet cell holds no address. Rows with no site, no valid range, a range differing from
 * an earlier row of the same network, or an unreadable gateway are counted as skipped.
 */
#include "sites/ImportPreview.h"

#include "platform/Ipv4.h"
#include "platform/Text.h"
#include "sites/SiteNames.h"

#include <QCollatorSortKey>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

namespace ImportPreview {

namespace {

const QString mainNetwork = QStringLiteral("Main network");

// A row's range as numbers; the mask is the mask cell's own text when unset
// (a "first - last" range).
struct Bounds {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::optional<std::uint32_t> mask;
};

// Only spaces and tabs are trimmed, and only around the two pieces of a dashed range.
QStringView trimmedBlanksAndTabs(QStringView text)
{
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (!text.isEmpty() && blank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && blank(text.back()))
        text.chop(1);
    return text;
}

std::optional<Bounds> bounds(QStringView subnet, QStringView mask, QStringView deviceIP)
{
    // "first - last": split once at the first "-", empty pieces dropped.
    if (const qsizetype dash = subnet.indexOf(QLatin1Char('-')); dash >= 0) {
        QStringView first = subnet.first(dash);
        QStringView last = subnet.sliced(dash + 1);
        if (first.isEmpty())
            first = last;
        else if (last.isEmpty())
            last = first;
        const auto from = ipv4(trimmedBlanksAndTabs(first));
        const auto to = ipv4(trimmedBlanksAndTabs(last));
        if (from && to && *to >= *from)
            return Bounds{*from, *to, std::nullopt};
    }

    // "address/prefix": the "/"-separated pieces, empty ones dropped.
    QStringView pieces[2];
    int count = 0;
    qsizetype start = 0;
    // The loop runs to subnet.size() inclusive so the last piece is closed at the end. All
    // non-empty pieces are counted, but only the first two are kept.
    for (qsizetype i = 0; i <= subnet.size(); ++i) {
        if (i < subnet.size() && subnet[i] != QLatin1Char('/'))
            continue;
        if (i > start) {
            if (count < 2)
                pieces[count] = subnet.sliced(start, i - start);
            ++count;
        }
        start = i + 1;
    }
    // A subnet cell with no pieces takes its base from the device IP, so a row with just an
    // address and a mask still yields a range.
    const auto base = ipv4(count == 0 ? deviceIP : pieces[0]);
    if (!base)
        return std::nullopt;
    std::optional<qint64> prefix;
    // Only exactly two pieces take the prefix after the slash. One piece, or three or more, takes
    // the prefix from the mask cell.
    if (count == 2) {
        prefix = platform::text::plainInteger(pieces[1], true);
    } else {
        const auto maskValue = ipv4(mask);
        if (maskValue && *maskValue != 0)
            prefix = platform::ipv4::prefixFromMask(*maskValue);
    }
    // Only prefixes 1 to 30 pass. A /31 or /32 would leave no address between network + 1 and
    // broadcast - 1.
    if (!prefix || *prefix < 1 || *prefix > 30)
        return std::nullopt;
    const std::uint32_t maskBits = platform::ipv4::maskFromPrefix(int(*prefix));
    return Bounds{platform::ipv4::networkAddress(*base, maskBits) + 1,
                  platform::ipv4::broadcastAddress(*base, maskBits) - 1, maskBits};
}

std::optional<QString> present(const QString &text)
{
    // Empty text becomes none, so optional fields stay unset rather than empty.
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The numeric range lets later rows of the same network be compared cheaply. deviceAddresses holds
// the device IP texts already added.
struct Group {
    SpreadsheetNetwork network;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    QSet<QString> deviceAddresses;
};

// Rows repeat their site and network texts: each is normalised once.
class NameCache {
public:
    const QString &normalized(const QString &text)
    {
        auto it = m_names.find(text);
        if (it == m_names.end())
            it = m_names.insert(text, sites::normalizedName(text));
        return *it;
    }

private:
    QHash<QString, QString> m_names;
};

} // namespace

std::optional<std::uint32_t> ipv4(QStringView text)
{
    return platform::ipv4::strictValue(text);
}

QString address(std::uint32_t value)
{
    return platform::ipv4::text(value);
}

std::optional<Range> range(const QString &subnet, const QString &mask, const QString &deviceIP)
{
    const std::optional<Bounds> b = bounds(subnet, mask, deviceIP);
    if (!b)
        return std::nullopt;
    // For a dashed range, the mask cell's text passes through unchanged, even when empty.
    return Range{address(b->start), address(b->end), b->mask ? address(*b->mask) : mask};
}

Result networks(const QList<ImportTable> &tables, const QCollator &collator)
{
    Result result;
    std::vector<Group> groups;
    QHash<std::pair<QString, QString>, std::size_t> byKey;
    NameCache names;

    for (const ImportTable &table : tables) {
        const ImportMapping &m = table.mapping;
        const QString fallback = table.fallbackSite.trimmed();
        for (const QStringList &row : table.rows) {
            QString site = ImportTable::value(row, m.site);
            if (site.isEmpty())
                site = fallback;
            QString name = ImportTable::value(row, m.network);
            if (name.isEmpty())
                name = mainNetwork;
            const QString subnet = ImportTable::value(row, m.subnet);
            const QString mask = ImportTable::value(row, m.mask);
            const QString deviceIP = ImportTable::value(row, m.deviceIP);
            // A row is skipped when both its site cell and the table's fallback are empty. A
            // missing network name never skips a row; it defaults to "Main network".
            if (site.isEmpty()) {
                ++result.skipped;
                continue;
            }
            const std::optional<Bounds> rowBounds = bounds(subnet, mask, deviceIP);
            if (!rowBounds) {
                ++result.skipped;
                continue;
            }
            // Site and network names that differ only in case, spaces or
            // punctuation are one network.
            const std::pair<QString, QString> key{names.normalized(site), names.normalized(name)};
            const auto found = byKey.constFind(key);
            // Texts of canonical addresses are equal exactly when the numbers are.
            if (found != byKey.cend()
                && (groups[*found].start != rowBounds->start || groups[*found].end != rowBounds->end)) {
                ++result.skipped;
                continue;
            }
            const QString gateway = ImportTable::value(row, m.gateway);
            // A non-empty gateway that is not IPv4 skips the row, even for an existing network,
            // whose gateway is otherwise taken only from its first row.
            if (!gateway.isEmpty() && !ipv4(gateway)) {
                ++result.skipped;
                continue;
            }
            const std::optional<QString> location = present(ImportTable::value(row, m.location));
            const std::optional<QString> branch = present(ImportTable::value(row, m.branch));
            const std::optional<QString> area = present(ImportTable::value(row, m.area));

            Group *group = nullptr;
            if (found != byKey.cend()) {
                group = &groups[*found];
                SpreadsheetNetwork &n = group->network;
                // Later rows only fill location, branch and area that are still unset, so the
                // first non-empty value wins.
                if (!n.location)
                    n.location = location;
                if (!n.branch)
                    n.branch = branch;
                if (!n.area)
                    n.area = area;
            } else {
                // An index is stored rather than a pointer, because push_back may move the groups.
                byKey.insert(key, groups.size());
                const QString maskText = rowBounds->mask ? address(*rowBounds->mask) : mask;
                groups.push_back({SpreadsheetNetwork{QUuid(), site, name, location, branch, area,
                                                     address(rowBounds->start), address(rowBounds->end), maskText,
                                                     gateway, {}},
                                  rowBounds->start, rowBounds->end, {}});
                group = &groups.back();
            }
            // Devices are deduplicated per network by their exact device IP text. A repeated or
            // invalid address adds no device, but the row is not counted as skipped either.
            if (!deviceIP.isEmpty() && ipv4(deviceIP) && !group->deviceAddresses.contains(deviceIP)) {
                group->deviceAddresses.insert(deviceIP);
                SiteDevice device;
                device.address = deviceIP;
                device.hostname = present(ImportTable::value(row, m.hostname));
                device.macAddress = present(ImportTable::value(row, m.mac));
                device.manufacturer = present(ImportTable::value(row, m.vendor));
                group->network.devices.append(std::move(device));
            }
        }
    }

    // Sorted once by collation keys; equal keys keep the order of first appearance.
    std::vector<std::pair<QCollatorSortKey, std::size_t>> order;
    order.reserve(groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i)
        order.emplace_back(collator.sortKey(groups[i].network.site + QLatin1Char(' ') + groups[i].network.name), i);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
    result.networks.reserve(qsizetype(groups.size()));
    for (const auto &[sortKey, i] : order) {
        SpreadsheetNetwork network = std::move(groups[i].network);
        // Ids are assigned only after sorting, and are new on every call, so the same tables get
        // different ids each time.
        network.id = QUuid::createUuid();
        result.networks.append(std::move(network));
    }
    return result;
}

} // namespace ImportPreview
