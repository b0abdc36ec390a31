/*
 * Maps each AppSection to its title and icon through one table, and derives the case list, the ids
 * and the reverse lookup from that table.
 */
#include "AppSection.h"

namespace {
struct SectionInfo {
    AppSection section;
    const char *title;
    const char *icon;
};

// Entries follow the enum's order because info indexes the table by the enum value: deviceMonitor
// is 5, so table[5] gives "Ping & Trace".
constexpr SectionInfo table[] = {
    {AppSection::overview, "Overview", "square.grid.2x2"},
    {AppSection::discover, "Discover", "dot.radiowaves.left.and.right"},
    {AppSection::ipConfiguration, "IP Configuration", "network.badge.shield.half.filled"},
    {AppSection::cableAndLink, "Cable & Link", "cable.connector"},
    {AppSection::deviceRescue, "Device Rescue", "lifepreserver"},
    {AppSection::deviceMonitor, "Ping & Trace", "waveform.path.ecg"},
    {AppSection::savedSites, "Sites", "building.2"},
    {AppSection::reports, "Reports", "doc.text"},
    {AppSection::settings, "Settings", "gearshape"},
};

const SectionInfo &info(AppSection section)
{
    return table[static_cast<int>(section)];
}
} // namespace

namespace AppSections {

const QList<AppSection> &allCases()
{
    // Built once on first call and kept in a function-local static, in table order.
    static const QList<AppSection> cases = [] {
        QList<AppSection> list;
        for (const SectionInfo &entry : table)
            list.append(entry.section);
        return list;
    }();
    return cases;
}

QString title(AppSection section)
{
    return QString::fromUtf8(info(section).title);
}

// Because the id is the title, the workspace's section property and fromRawValue both use the
// titles.
QString id(AppSection section)
{
    return title(section);
}

QString icon(AppSection section)
{
    return QString::fromLatin1(info(section).icon);
}

// Linear search on exact, case-sensitive titles: "Ping & Trace" gives deviceMonitor, "ping &
// trace" gives nullopt.
std::optional<AppSection> fromRawValue(const QString &rawValue)
{
    for (const SectionInfo &entry : table) {
        if (rawValue == QString::fromUtf8(entry.title))
            return entry.section;
    }
    return std::nullopt;
}

} // namespace AppSections
