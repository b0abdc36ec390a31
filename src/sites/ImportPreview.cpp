#include "sites/ImportPreview.h"

#include "platform/Ipv4.h"
#include "platform/Text.h"
#include "sites/SiteNames.h"

#include <QCollatorSortKey>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace ImportPreview {

namespace {

const QString mainNetwork = QStringLiteral("Main network");

QStringList nonEmptyPieces(const QString &text, QChar separator)
{
    return text.split(separator, Qt::SkipEmptyParts);
}

std::optional<QString> present(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

struct Group {
    SpreadsheetNetwork network;
    QSet<QString> deviceAddresses;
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
    const qsizetype dash = subnet.indexOf(QLatin1Char('-'));
    if (dash >= 0) {
        QStringList pieces = {subnet.left(dash), subnet.mid(dash + 1)};
        pieces.removeAll(QString());
        if (pieces.isEmpty())
            pieces.append(QString());
        const auto first = ipv4(platform::text::trimBlanksAndTabs(pieces.first()));
        const auto last = ipv4(platform::text::trimBlanksAndTabs(pieces.last()));
        if (first && last && *last >= *first)
            return Range{address(*first), address(*last), mask};
    }

    const QStringList pieces = nonEmptyPieces(subnet, QLatin1Char('/'));
    const auto base = ipv4(pieces.isEmpty() ? QStringView(deviceIP) : QStringView(pieces.first()));
    if (!base)
        return std::nullopt;
    int prefix = 0;
    if (pieces.size() == 2) {
        const auto length = platform::text::plainInteger(pieces[1], true);
        if (!length)
            return std::nullopt;
        prefix = int(std::clamp<qint64>(*length, -1, 33));
    } else {
        const auto maskValue = ipv4(mask);
        if (!maskValue || *maskValue == 0)
            return std::nullopt;
        const auto length = platform::ipv4::prefixFromMask(*maskValue);
        if (!length)
            return std::nullopt;
        prefix = *length;
    }
    if (prefix < 1 || prefix > 30)
        return std::nullopt;
    const std::uint32_t maskBits = platform::ipv4::maskFromPrefix(prefix);
    const std::uint32_t network = platform::ipv4::networkAddress(*base, maskBits);
    const std::uint32_t broadcast = platform::ipv4::broadcastAddress(*base, maskBits);
    return Range{address(network + 1), address(broadcast - 1), address(maskBits)};
}

Result networks(const QList<ImportTable> &tables, const QCollator &collator)
{
    Result result;
    std::vector<Group> groups;
    QHash<QString, std::size_t> byKey;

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
            if (site.isEmpty()) {
                ++result.skipped;
                continue;
            }
            const std::optional<Range> rowRange = range(subnet, mask, deviceIP);
            if (!rowRange) {
                ++result.skipped;
                continue;
            }
            const QString key = sites::normalizedName(site) + QLatin1Char('|') + sites::normalizedName(name);
            const auto found = byKey.constFind(key);
            if (found != byKey.cend()) {
                const SpreadsheetNetwork &existing = groups[*found].network;
                if (existing.start != rowRange->start || existing.end != rowRange->end) {
                    ++result.skipped;
                    continue;
                }
            }
            const QString gateway = ImportTable::value(row, m.gateway);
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
                if (!n.location)
                    n.location = location;
                if (!n.branch)
                    n.branch = branch;
                if (!n.area)
                    n.area = area;
            } else {
                byKey.insert(key, groups.size());
                groups.push_back({SpreadsheetNetwork{QUuid(), site, name, location, branch, area, rowRange->start,
                                                     rowRange->end, rowRange->mask, gateway, {}},
                                  {}});
                group = &groups.back();
            }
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
    for (const auto &[key, i] : order) {
        SpreadsheetNetwork network = std::move(groups[i].network);
        network.id = QUuid::createUuid();
        result.networks.append(std::move(network));
    }
    return result;
}

} // namespace ImportPreview
