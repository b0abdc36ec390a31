/*
 * Keeps the site records in memory, loaded once by the constructor from user defaults and written
 * back whole after each change through commit and persist. Changes find a record by network key
 * (normalised site name, ":", normalised label) or by id, then edit it or append a new one. commit
 * can re-sort by site name with the collator, and it always emits sitesChanged. Stored data that
 * cannot be read is first copied to a set-aside key. If that copy fails, persist retries it and
 * will not overwrite the main key until the copy succeeds. The injected clock, field links and
 * locale decide timestamps, the connection kind and the order.
 */
#include "sites/SiteStore.h"

#include "platform/Ipv4.h"

#include "sites/SiteBackup.h"
#include "sites/SiteJson.h"
#include "sites/SiteNames.h"

#include <QCollatorSortKey>
#include <QHash>
#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace {

// A present argument, trimmed; blank counts as absent.
std::optional<QString> trimmedText(const std::optional<QString> &value)
{
    // A missing argument gives no text, and so does a whitespace-only one such as "  ".
    if (!value)
        return std::nullopt;
    QString trimmed = value->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(std::move(trimmed));
}

// A stored location, branch or area is replaced only by a non-blank text.
void keepOrReplace(std::optional<QString> &stored, const std::optional<QString> &value)
{
    // A missing or blank argument leaves the stored value, so this path can never clear a
    // location, branch or area.
    if (auto trimmed = trimmedText(value))
        stored = std::move(trimmed);
}

SiteConnectionKind interfaceConnectionKind(const NetworkInterface &interface, const platform::FieldLinks &links)
{
    // Only a field link that is not Wi-Fi is recorded as Ethernet; every other interface is
    // recorded as Wi-Fi.
    return links.isFieldLink(interface.name) && !interface.isWiFi() ? SiteConnectionKind::ethernet
                                                                    : SiteConnectionKind::wiFi;
}

// A new record with a fresh identity for the named site network.
SiteProfile newProfile(const QString &name, const QString &networkName)
{
    SiteProfile p;
    // Each new record gets a random UUID; the other fields start empty or absent and the caller
    // fills them.
    p.id = QUuid::createUuid();
    p.name = name;
    p.networkName = networkName;
    return p;
}

QString targetKey(const QString &name, const QString &networkName)
{
    // Callers pass trimmed, non-blank names, so this equals the networkKey() the stored record
    // will report.
    return sites::networkKey(name, networkName);
}



// Qt orders the C locale (LANG unset) by raw code units, case-sensitively in
// its sort keys, so "Éclair" would follow "zulu" and "LOBBY" precede "alpha".
// There the root Unicode collation is used instead, as ICU does for POSIX.
QLocale collationLocale(const QLocale &locale)
{
    // A C locale is swapped for en_US; any other locale is used as given.
    return locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale;
}

} // namespace

SiteStore::SiteStore(std::shared_ptr<platform::UserDefaults> defaults, Clock clock, const QLocale &locale,
                     std::shared_ptr<platform::FieldLinks> links, QObject *parent)
    : QObject(parent)
    , m_defaults(std::move(defaults))
    , m_clock(std::move(clock))
    , m_links(std::move(links))
    , m_collator(collationLocale(locale))
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setNumericMode(false); // "Site 10" sorts before "Site 2"
    load();
}

QDateTime SiteStore::now() const
{
    // Without an injected clock, the time is the current UTC time.
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}


QString SiteStore::persistFailureText()
{
    return QStringLiteral("The site list could not be stored on this Mac. Check that the disk has free space, then try "
                          "again.");
}

quint32 SiteStore::addressValue(const QString &text)
{
    return platform::ipv4::foldedValue(text);
}

int SiteStore::siteCount() const
{
    QSet<QString> names;
    for (const SiteProfile &profile : m_sites)
        names.insert(sites::normalizedName(profile.name));
    return int(names.size());
}

int SiteStore::indexOfKey(const QString &key) const
{
    // This is a linear scan that normalises each record's names on every call and returns the
    // first match. Load and the change paths keep keys unique, so there is at most one.
    for (int i = 0; i < m_sites.size(); ++i) {
        if (m_sites[i].networkKey() == key)
            return i;
    }
    return -1;
}

int SiteStore::indexOfId(const QUuid &id) const
{
    for (int i = 0; i < m_sites.size(); ++i) {
        if (m_sites[i].id == id)
            return i;
    }
    return -1;
}

void SiteStore::sortSites()
{
    // Stable and by name alone: equal names keep their order.
    struct Entry {
        QCollatorSortKey key;
        qsizetype index;
    };
    std::vector<Entry> entries;
    entries.reserve(m_sites.size());
    // The networks of one site share its name: one sort key per name.
    QHash<QString, QCollatorSortKey> keyOfName;
    for (qsizetype i = 0; i < m_sites.size(); ++i) {
        // The cache is keyed by the raw name, so "Lobby" and "lobby" each get their own sort key
        // even though they normalise alike.
        auto key = keyOfName.constFind(m_sites[i].name);
        if (key == keyOfName.cend())
            key = keyOfName.insert(m_sites[i].name, m_collator.sortKey(m_sites[i].name));
        entries.push_back({*key, i});
    }
    // Sort keys hold the locale's order. Stability keeps the networks of one site in their
    // existing relative order, for example insertion order for a new network.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.key.compare(b.key) < 0; });
    QList<SiteProfile> sorted;
    sorted.reserve(m_sites.size());
    for (const Entry &entry : entries)
        sorted.append(std::move(m_sites[entry.index]));
    m_sites = std::move(sorted);
}

void SiteStore::load()
{
    const QVariant stored = m_defaults->value(storageKey);
    // When nothing is stored, the list stays empty and nothing is written.
    if (!stored.isValid())
        return;

    // Bytes as written; a hand-edited text value is read as its UTF-8 bytes.
    QList<SiteProfile> decoded;
    bool readable = false;
    // Values of any other variant type count as unreadable.
    if (stored.typeId() == QMetaType::QByteArray || stored.typeId() == QMetaType::QString) {
        const QByteArray bytes
            = stored.typeId() == QMetaType::QString ? stored.toString().toUtf8() : stored.toByteArray();
        readable = SiteJson::decode(bytes, decoded);
    }
    if (!readable) {
        // Copied aside unchanged; the main key keeps it until the first change.
        const QString key = platform::setAsideKey(storageKey, now().toSecsSinceEpoch(),
                                                  [&](const QString &name) { return m_defaults->contains(name); });
        if (!m_defaults->setValue(key, stored))
            m_pendingSetAside = std::pair(key, stored);
        return;
    }

    // One record per network: the latest update wins, the first stored on a tie.
    QHash<QString, qsizetype> slotOfKey;
    QList<SiteProfile> kept;
    kept.reserve(decoded.size());
    // Site names and network labels repeat: each is normalised once.
    QHash<QString, QString> normalized;
    const auto normalizedOnce = [&](const QString &text) {
        auto found = normalized.constFind(text);
        if (found == normalized.cend())
            found = normalized.insert(text, sites::normalizedName(text));
        return *found;
    };
    for (SiteProfile &profile : decoded) {
        // Example: two records "Depot"/"Main network" updated at 10:00 and 09:00. The 10:00 record
        // takes the first one's slot; equal times keep the first, because the test below is
        // strictly greater.
        const QString key = normalizedOnce(profile.name) + QLatin1Char(':') + normalizedOnce(profile.networkLabel());
        const auto slot = slotOfKey.constFind(key);
        if (slot == slotOfKey.cend()) {
            slotOfKey.insert(key, kept.size());
            kept.append(std::move(profile));
        } else if (profile.updatedAt > kept[*slot].updatedAt) {
            kept[*slot] = std::move(profile);
        }
    }
    // Dropped duplicates are written out at once so storage matches memory. Nothing is emitted,
    // and a failed write is not reported, because this runs during construction.
    const bool reduced = kept.size() < decoded.size();
    m_sites = std::move(kept);
    sortSites();
    if (reduced)
        persist();
}

bool SiteStore::persist()
{
    if (m_pendingSetAside) {
        // A failed set-aside copy stops the write here, so the main key keeps the only copy of the
        // unread data.
        if (!m_defaults->setValue(m_pendingSetAside->first, m_pendingSetAside->second))
            return false;
        m_pendingSetAside.reset();
    }
    // The whole list is encoded and written each time.
    return m_defaults->setValue(storageKey, SiteJson::encode(m_sites));
}

SiteStore::Outcome SiteStore::commit(bool sort)
{
    if (sort)
        sortSites();
    const bool written = persist();
    // The signal fires even when the write fails, because the list in memory has already changed.
    emit sitesChanged();
    return written ? Outcome::persisted : Outcome::persistFailed;
}

SiteStore::Outcome SiteStore::save(const QString &name, const QString &networkName,
                                   const std::optional<QString> &location, const std::optional<QString> &branch,
                                   const std::optional<QString> &area, const StaticIPProposal &proposal)
{
    const QString siteName = name.trimmed();
    const QString network = networkName.trimmed();
    // A blank site or network name rejects the save with no write and no signal.
    if (siteName.isEmpty() || network.isEmpty())
        return Outcome::unchanged;
    const QDateTime at = now();
    const SiteConnectionKind kind
        = proposal.service.isEthernet(*m_links) ? SiteConnectionKind::ethernet : SiteConnectionKind::wiFi;

    const int index = indexOfKey(targetKey(siteName, network));
    if (index < 0) {
        // Location, branch and area start as given (trimmed) only on a new record; an existing
        // record uses keepOrReplace further down.
        SiteProfile p = newProfile(siteName, network);
        p.location = trimmedText(location);
        p.branch = trimmedText(branch);
        p.area = trimmedText(area);
        m_sites.append(p);
    }
    // A new record is the last element. This reference stays valid until commit re-sorts the list.
    SiteProfile &p = m_sites[index < 0 ? m_sites.size() - 1 : index];
    p.serviceName = proposal.service.name;
    p.hardwarePort = proposal.service.hardwarePort;
    p.device = proposal.service.device;
    p.address = proposal.address;
    p.subnetMask = proposal.subnetMask;
    p.router = proposal.router;
    p.dnsServers = proposal.dnsServers;
    // A saved static address marks the record as applicable from now on.
    p.hasSavedIPProfile = true;
    p.connectionKind = kind;
    p.updatedAt = at;
    if (index >= 0) {
        keepOrReplace(p.location, location);
        keepOrReplace(p.branch, branch);
        keepOrReplace(p.area, area);
    }
    return commit(true);
}

SiteStore::Outcome SiteStore::saveDiscovery(const QString &name, const QString &networkName,
                                            const std::optional<QString> &location,
                                            const std::optional<QString> &branch, const std::optional<QString> &area,
                                            const NetworkInterface &interface, const ScanPlan &plan,
                                            const QList<ScannedDevice> &devices, const std::optional<QString> &router,
                                            const std::optional<SiteIPSettings> &ipSettings)
{
    const QString siteName = name.trimmed();
    const QString network = networkName.trimmed();
    if (siteName.isEmpty() || network.isEmpty())
        return Outcome::unchanged;
    const QDateTime at = now();

    QList<SiteDevice> saved;
    saved.reserve(devices.size());
    for (const ScannedDevice &d : devices)
        saved.append({d.address, d.hostname, d.macAddress, d.manufacturer, d.openPorts, d.switchPort, d.poeStatus});
    // Addresses that read as nothing have value 0 and come first; stability keeps equal values in
    // scan order.
    std::stable_sort(saved.begin(), saved.end(), [](const SiteDevice &a, const SiteDevice &b) {
        return addressValue(a.address) < addressValue(b.address);
    });

    const QString label = interfaceServiceLabel(interface, *m_links);
    const SiteConnectionKind kind = interfaceConnectionKind(interface, *m_links);
    const auto takeInterface = [&](SiteProfile &p) {
        p.serviceName = label;
        p.hardwarePort = label;
        p.device = interface.name;
        p.connectionKind = kind;
    };

    const int index = indexOfKey(targetKey(siteName, network));
    if (index < 0) {
        SiteProfile p = newProfile(siteName, network);
        takeInterface(p);
        p.address = ipSettings ? ipSettings->address : interface.address;
        p.subnetMask = ipSettings ? ipSettings->subnetMask : interface.netmask;
        p.router = ipSettings ? ipSettings->router : router.value_or(QStringLiteral("0.0.0.0"));
        // A new record may be applied only when this Mac's settings came with the scan.
        p.hasSavedIPProfile = ipSettings.has_value();
        p.scanStart = plan.startAddress;
        p.scanEnd = plan.endAddress;
        p.discoveredDevices = saved;
        p.lastDiscoveredAt = at;
        p.updatedAt = at;
        p.location = trimmedText(location);
        p.branch = trimmedText(branch);
        p.area = trimmedText(area);
        m_sites.append(std::move(p));
        return commit(true);
    }

    SiteProfile &p = m_sites[index];
    // The missing flag is fixed before scanStart and scanEnd are overwritten below. Otherwise the
    // new full range would make an old record without a range read as scan-only.
    if (!p.hasSavedIPProfile)
        p.hasSavedIPProfile = p.canApplyIPProfile();
    const bool canApply = *p.hasSavedIPProfile;
    keepOrReplace(p.location, location);
    keepOrReplace(p.branch, branch);
    keepOrReplace(p.area, area);
    if (ipSettings) {
        takeInterface(p);
        p.address = ipSettings->address;
        p.subnetMask = ipSettings->subnetMask;
        p.router = ipSettings->router;
        p.hasSavedIPProfile = true;
        // The new settings carry no DNS servers, so stale ones are dropped.
        p.dnsServers.reset();
    } else if (!canApply) {
        // Fill a scan-only record from the interface the scan ran on; a saved
        // static address is left alone.
        takeInterface(p);
        p.address = interface.address;
        p.subnetMask = interface.netmask;
        p.router = router.value_or(QStringLiteral("0.0.0.0"));
    }
    p.scanStart = plan.startAddress;
    p.scanEnd = plan.endAddress;
    // An empty scan does not erase an earlier list. For example, 5 stored devices and 0 found keep
    // the 5 and their lastDiscoveredAt; with none stored, the empty result is recorded.
    if (!saved.isEmpty() || p.discoveredDevices.value_or(QList<SiteDevice>()).isEmpty()) {
        p.discoveredDevices = saved;
        p.lastDiscoveredAt = at;
    }
    p.updatedAt = at;
    return commit(true);
}

SiteStore::Outcome SiteStore::update(const SiteProfile &profile)
{
    const QString siteName = profile.name.trimmed();
    // A blank site name is rejected; a blank network name is not, because it becomes the main
    // network.
    if (siteName.isEmpty())
        return Outcome::unchanged;
    const QString label = profile.networkLabel();
    const QString key = targetKey(siteName, label);
    for (const SiteProfile &other : std::as_const(m_sites)) {
        // A clash with any other record's key rejects the update, so keys stay unique across the
        // list.
        if (other.id != profile.id && other.networkKey() == key)
            return Outcome::unchanged;
    }
    SiteProfile copy = profile;
    copy.name = siteName;
    // The label is stored explicitly, so a blank network name is saved as "Main network".
    copy.networkName = label;
    copy.updatedAt = now();
    const int index = indexOfId(profile.id);
    // An id that is not in the list adds the profile as a new record.
    if (index < 0)
        m_sites.append(std::move(copy));
    else
        m_sites[index] = std::move(copy);
    return commit(true);
}

SiteStore::Outcome SiteStore::clearDevices(const SiteProfile &profile)
{
    const int index = indexOfId(profile.id);
    if (index < 0)
        return Outcome::unchanged;
    SiteProfile &p = m_sites[index];
    p.discoveredDevices.reset();
    p.lastDiscoveredAt.reset();
    p.updatedAt = now();
    // Names are unchanged, so the order is kept and no re-sort is needed.
    return commit(false);
}

SiteStore::Outcome SiteStore::deleteProfile(const SiteProfile &profile)
{
    // A write and a signal happen even when no record matched.
    m_sites.removeIf([&](const SiteProfile &p) { return p.id == profile.id; });
    return commit(false);
}

SiteStore::ImportResult SiteStore::importSpreadsheetNetworks(const QList<SpreadsheetNetwork> &networks)
{
    const QDateTime at = now();
    QSet<QString> keys;
    for (const SiteProfile &p : std::as_const(m_sites))
        keys.insert(p.networkKey());
    int count = 0;
    for (const SpreadsheetNetwork &network : networks) {
        SiteProfile p = newProfile(network.site, network.name);
        p.subnetMask = network.mask;
        p.router = network.gateway;
        p.updatedAt = at;
        p.importedAt = at;
        p.scanStart = network.start;
        p.scanEnd = network.end;
        if (!network.devices.isEmpty())
            p.discoveredDevices = network.devices;
        p.hasSavedIPProfile = false;
        p.location = network.location;
        p.branch = network.branch;
        p.area = network.area;
        // Matched by the key the record will carry, so a blank network name
        // counts as the main network instead of adding a second record for
        // it (which the next load would silently drop).
        const QString key = p.networkKey();
        if (keys.contains(key))
            continue;
        keys.insert(key);
        m_sites.append(std::move(p));
        ++count;
    }
    if (count == 0)
        return {};
    return {count, commit(true), std::nullopt};
}

SiteStore::BackupResult SiteStore::csvBackup() const
{
    SiteBackup::Written written = SiteBackup::write(m_sites);
    return {std::move(written.data), written.error};
}

SiteStore::ImportResult SiteStore::importCSV(const QByteArray &data)
{
    SiteBackup::Read read = SiteBackup::read(data, now());
    // A read error returns before any change, so the list, storage and signal are all untouched.
    if (read.error)
        return {0, Outcome::unchanged, read.error};

    // Each row removes every saved record with its id or its network, then
    // joins the end; indexes by id and key keep this linear.
    struct Entry {
        SiteProfile profile;
        bool alive = true;
    };
    std::vector<Entry> entries;
    entries.reserve(m_sites.size() + read.records.size());
    QHash<QUuid, QList<qsizetype>> byId;
    QHash<QString, QList<qsizetype>> byKey;
    const auto add = [&](SiteProfile profile, const QString &key) {
        byId[profile.id].append(qsizetype(entries.size()));
        byKey[key].append(qsizetype(entries.size()));
        entries.push_back({std::move(profile), true});
    };
    for (const SiteProfile &p : std::as_const(m_sites))
        add(p, p.networkKey());
    for (SiteProfile &record : read.records) {
        const QString key = record.networkKey();
        // take() empties the id and key lists, so only the record added next is indexed. A later
        // row with the same id or network removes an earlier row's record, and the last row wins.
        for (const qsizetype i : byId.take(record.id))
            entries[i].alive = false;
        for (const qsizetype i : byKey.take(key))
            entries[i].alive = false;
        add(std::move(record), key);
    }
    QList<SiteProfile> merged;
    merged.reserve(qsizetype(entries.size()));
    for (Entry &entry : entries) {
        if (entry.alive)
            merged.append(std::move(entry.profile));
    }
    m_sites = std::move(merged);
    // The count is every row read, including those that replaced saved records.
    return {int(read.records.size()), commit(true), std::nullopt};
}
