#pragma once

#include "live-state/NetworkInterface.h"
#include "discovery/ScanPlan.h"
#include "discovery/ScannedDevice.h"
#include "network-config/StaticIPProposal.h"
#include "platform/FieldLinks.h"
#include "platform/UserDefaults.h"
#include "sites/SiteIPSettings.h"
#include "sites/SiteProfile.h"
#include "sites/SiteStoreError.h"
#include "sites/SpreadsheetNetwork.h"

#include <QByteArray>
#include <QCollator>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

// Every saved site network, kept in user defaults under "Corvane.Sites.v1"
// and sorted by site name. Loads once at creation; every change rewrites the
// whole list and says whether that write reached storage.
class SiteStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<SiteProfile> sites READ sites NOTIFY sitesChanged)
    Q_PROPERTY(int siteCount READ siteCount NOTIFY sitesChanged)

public:
    static inline const QString storageKey = QStringLiteral("Corvane.Sites.v1");

    // What a change did: nothing (rejected or nothing to do), changed the
    // list and stored it, or changed the list but the write failed.
    enum class Outcome { unchanged, persisted, persistFailed };

    struct ImportResult {
        int count = 0;
        Outcome outcome = Outcome::unchanged;
        std::optional<SiteStoreError> error; // set only when nothing changed
    };
    struct BackupResult {
        QByteArray data;
        std::optional<SiteStoreError> error;
    };

    using Clock = std::function<QDateTime()>;

    explicit SiteStore(std::shared_ptr<platform::UserDefaults> defaults = platform::standardUserDefaults(),
                       Clock clock = {}, const QLocale &locale = QLocale(),
                       std::shared_ptr<platform::FieldLinks> links = platform::defaultFieldLinks(),
                       QObject *parent = nullptr);

    const QList<SiteProfile> &sites() const { return m_sites; }
    // The case-insensitive order of the user's locale that sorts the sites.
    const QCollator &collator() const { return m_collator; }
    // Distinct normalised site names; all names that normalise to nothing
    // count as one site.
    int siteCount() const;

    // Ordering value of an IPv4 text: the last four readable octets,
    // big-endian; 0 when none reads.
    static quint32 addressValue(const QString &text);
    // What the user is told when a change could not be written.
    static QString persistFailureText();

    // This Mac's validated static address, saved to the named network.
    Outcome save(const QString &name, const QString &networkName, const std::optional<QString> &location,
                 const std::optional<QString> &branch, const std::optional<QString> &area,
                 const StaticIPProposal &proposal);
    // A finished scan (range and devices, optionally this Mac's address),
    // saved to the named network.
    Outcome saveDiscovery(const QString &name, const QString &networkName, const std::optional<QString> &location,
                          const std::optional<QString> &branch, const std::optional<QString> &area,
                          const NetworkInterface &interface, const ScanPlan &plan,
                          const QList<ScannedDevice> &devices, const std::optional<QString> &router,
                          const std::optional<SiteIPSettings> &ipSettings);
    // Replaces the record with the profile's id, or adds it. Unchanged when
    // the name is blank or another record already holds that network.
    Outcome update(const SiteProfile &profile);
    Outcome clearDevices(const SiteProfile &profile);
    // Removes every record with the profile's id; writes even when none matched.
    Outcome deleteProfile(const SiteProfile &profile);
    // Adds the networks whose site and network are not saved yet.
    ImportResult importSpreadsheetNetworks(const QList<SpreadsheetNetwork> &networks);

    BackupResult csvBackup() const;
    // Merges a backup by id or network; on an error the store is untouched.
    ImportResult importCSV(const QByteArray &data);

signals:
    void sitesChanged();

private:
    void load();
    bool persist();
    Outcome commit(bool sort);
    void sortSites();
    QDateTime now() const;
    int indexOfKey(const QString &key) const;
    int indexOfId(const QUuid &id) const;

    std::shared_ptr<platform::UserDefaults> m_defaults;
    Clock m_clock;
    std::shared_ptr<platform::FieldLinks> m_links;
    QCollator m_collator;
    QList<SiteProfile> m_sites;
    // Unreadable stored data whose copy could not be written yet: the main
    // key is not overwritten until it is.
    std::optional<std::pair<QString, QVariant>> m_pendingSetAside;
};
