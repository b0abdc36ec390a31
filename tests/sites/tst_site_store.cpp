/*
 * Checks SiteStore, which keeps SiteProfile records in one defaults key as compact JSON bytes,
 * reads and tidies them when constructed, and writes the whole list back after each change. Each
 * test fills an in-memory defaults fake, or a settings file, and builds a store with a fixed clock
 * so that timestamps and set-aside keys are predictable. It then calls save, saveDiscovery,
 * update, clearDevices, deleteProfile or an import method, and compares both sites() and the
 * decoded stored value. Each call returns unchanged, persisted or persistFailed, and the fake's
 * failWrites flag drives the failure cases. Each data-driven test is paired with its _data
 * function through QFETCH.
 */
#include "MemoryUserDefaults.h"
#include "SiteFixtures.h"

#include "sites/SiteJson.h"
#include "sites/SiteStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using fixtures::at;
using fixtures::profile;
using Outcome = SiteStore::Outcome;

// Holds every case as a private slot, and QTest runs each slot in turn; for a name ending in
// _data, QTest first runs that function to build the rows for the slot of the same name.
class TestSiteStore : public QObject {
    Q_OBJECT

private slots:
    void nothingStored();
    void storedEmptyArrayIsNotRewritten();
    void unreadableDataIsSetAside_data();
    void unreadableDataIsSetAside();
    void handEditedTextIsReadAsUtf8();
    void setAsideIsWrittenBeforeTheMainKey();
    void earlierSetAsideCopyIsKept();
    void storedFixtureLoads();
    void duplicatesAreReduced_data();
    void duplicatesAreReduced();
    void orderIsByNameLocaleAwareAndStable_data();
    void orderIsByNameLocaleAwareAndStable();
    void persistsAcrossRuns();
    void saveProposalUpdatesTheSameNetworkInPlace();
    void saveProposalNewRecordAndOptionalTexts();
    void blankNamesChangeNothing();
    void saveDiscoveryNewNetwork_data();
    void saveDiscoveryNewNetwork();
    void saveDiscoveryKeepsSavedStaticAddress();
    void saveDiscoveryFillsScanOnlyRecord();
    void saveDiscoveryWithIPSettings();
    void saveDiscoveryWithoutDevicesKeepsInventory();
    void update();
    void clearDevicesAndDelete();
    void importSpreadsheetNetworks();
    void failedWritesAreReported();

private:
    // Produces the same compact byte form the store is expected to read, so a test can put records
    // into storage before the store is built.
    static QByteArray encoded(const QList<SiteProfile> &list)
    {
        return QJsonDocument(toJson(list)).toJson(QJsonDocument::Compact);
    }
    // Decodes what is really in the defaults rather than trusting sites(), so a test can prove a
    // write happened; a value that is not bytes or not a readable array only logs a warning, and
    // the comparison that follows then fails.
    static QList<SiteProfile> stored(const platform::UserDefaults &defaults)
    {
        QList<SiteProfile> list;
        const QVariant value = defaults.value(SiteStore::storageKey);
        if (value.typeId() != QMetaType::QByteArray
            || !fromJson(QJsonDocument::fromJson(value.toByteArray()).array(), list))
            qWarning("stored value is not a readable list");
        return list;
    }
    // The instant carries 250 ms, so a comparison with updatedAt also proves the store kept the
    // sub-second part.
    static SiteStore::Clock clock() { return [] { return at("2025-06-01T12:00:00.250Z"); }; }
    // toSecsSinceEpoch drops the 250 ms, so the key suffix is in whole seconds; every unreadable
    // value read within that second aims at this one key.
    static QString setAsideKey() { return SiteStore::storageKey + ".unreadable-" + QString::number(at("2025-06-01T12:00:00.250Z").toSecsSinceEpoch()); }

    static ScanPlan plan() { return *ScanPlan::make("10.0.0.1", "10.0.0.254", {80}, std::nullopt); }
    // A /24 interface named en0 whose port label is Wi-Fi; the discovery tests copy its address
    // and netmask into the record they expect.
    static NetworkInterface wifi()
    {
        return {"en0", "10.0.0.77", "255.255.255.0", 24, QStringLiteral("Wi-Fi"), std::nullopt, std::nullopt};
    }
    static NetworkInterface usbLan()
    {
        return {"en7", "10.0.0.88", "255.255.0.0", 16, QStringLiteral("USB 10/100/1000 LAN"), std::nullopt,
                std::nullopt};
    }
    // Fills the service triple, address, mask and router, with an empty DNS list; a new record
    // saved from it keeps dnsServers present but empty.
    static StaticIPProposal proposal()
    {
        return {{"USB 10/100/1000 LAN", "USB 10/100/1000 LAN", "en7"}, "10.0.0.50", "255.255.255.0", "10.0.0.1",
                {}};
    }
};

// A missing key reads as an empty list and the store does not create the key just by loading.
void TestSiteStore::nothingStored()
{
    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    SiteStore store(defaults, clock());
    QVERIFY(store.sites().isEmpty());
    QCOMPARE(store.siteCount(), 0);
    QVERIFY(!defaults->contains(SiteStore::storageKey));
}

// The array holds a space, so the check that the exact bytes survive shows a readable empty list
// is not normalised and rewritten.
void TestSiteStore::storedEmptyArrayIsNotRewritten()
{
    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    defaults->setValue(SiteStore::storageKey, QByteArray("[ ]"));
    SiteStore store(defaults, clock());
    QVERIFY(store.sites().isEmpty());
    QCOMPARE(defaults->value(SiteStore::storageKey), QVariant(QByteArray("[ ]")));
}

// Each row holds a value that must be set aside whole, including non-byte types and an array in
// which only one of two records lacks updatedAt, so a single bad record makes the entire value
// unreadable.
void TestSiteStore::unreadableDataIsSetAside_data()
{
    QTest::addColumn<QVariant>("value");
    QJsonObject noDate = toJson(profile("Lobby"));
    // Removing updatedAt makes this record invalid while the other record stays valid.
    noDate.remove("updatedAt");
    const QByteArray oneBadRecord
        = QJsonDocument(QJsonArray{toJson(profile("Hall")), noDate}).toJson(QJsonDocument::Compact);
    QTest::newRow("not json") << QVariant(QByteArray("\xff{not json"));
    QTest::newRow("object, not array") << QVariant(QByteArray("{\"name\":\"Hall\"}"));
    QTest::newRow("one record lacks updatedAt") << QVariant(oneBadRecord);
    QTest::newRow("hand-edited text that is not json") << QVariant(QStringLiteral("sites: Hall"));
    QTest::newRow("a number") << QVariant(42);
    QTest::newRow("a list of texts") << QVariant(QStringList{"Hall", "Lobby"});
}

// Loading copies the unreadable value to the set-aside key and leaves the main key alone; only the
// first successful write replaces the main key, and the copy outlives that write.
void TestSiteStore::unreadableDataIsSetAside()
{
    QFETCH(QVariant, value);
    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    defaults->setValue(SiteStore::storageKey, value);
    SiteStore store(defaults, clock());
    QVERIFY(store.sites().isEmpty());
    QCOMPARE(defaults->value(setAsideKey()), value);
    QCOMPARE(defaults->value(SiteStore::storageKey), value);

    // One record is stored afterwards because the unreadable value contributed nothing to the list
    // in memory.
    QCOMPARE(store.update(profile("Hall")), Outcome::persisted);
    QCOMPARE(stored(*defaults).size(), 1);
    QCOMPARE(defaults->value(setAsideKey()), value);
}

// A QString value, as a hand-edited defaults file might give, is read as UTF-8 text, so the
// accented name round-trips and nothing is set aside.
void TestSiteStore::handEditedTextIsReadAsUtf8()
{
    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    const SiteProfile hall = profile("Hallé");
    defaults->setValue(SiteStore::storageKey, QString::fromUtf8(encoded({hall})));
    SiteStore store(defaults, clock());
    QCOMPARE(store.sites(), QList({hall}));
    QVERIFY(!defaults->contains(setAsideKey()));
}

void TestSiteStore::earlierSetAsideCopyIsKept()
{
    // A copy made in the same second (by an earlier start, or by the reading
    // of the defaults file) is never replaced.
    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    defaults->setValue(setAsideKey(), QByteArray("older copy"));
    defaults->setValue(SiteStore::storageKey, QByteArray("not json"));
    SiteStore store(defaults, clock());
    QCOMPARE(defaults->value(setAsideKey()), QVariant(QByteArray("older copy")));
    // The key for this second is taken, so the store adds a -2 suffix rather than overwriting the
    // older copy.
    QCOMPARE(defaults->value(setAsideKey() + "-2"), QVariant(QByteArray("not json")));
}

void TestSiteStore::storedFixtureLoads()
{
    // Every optional field, an unknown key, a lower-case id, a null, a
    // negative date and a name that starts with U+FEFF.
    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    const QByteArray stored = fixtures::readFixture("stored-sites.json");
    defaults->setValue(SiteStore::storageKey, stored);
    // English is passed explicitly so the order of the two records does not depend on the
    // machine's locale.
    SiteStore store(defaults, clock(), QLocale(QLocale::English));
    QCOMPARE(store.sites().size(), 2);
    const SiteProfile &hall = store.sites().at(0);
    QCOMPARE(hall.name, u"Hall, \"East\""_qs);
    QCOMPARE(hall.networkName, u"Stage\nleft"_qs);
    QCOMPARE(hall.discoveredDevices->size(), 2);
    QCOMPARE(hall.discoveredDevices->at(0).openPorts, QList<quint16>({80, 443}));
    QCOMPARE(hall.location, u"Level 2 \u2013 Ballroom"_qs);
    QCOMPARE(hall.connectionKind, SiteConnectionKind::ethernet);
    // Dates are stored as seconds from a reference date, with fractions kept; 760000000.25 must
    // load with its quarter second.
    QCOMPARE(hall.importedAt, SiteJson::dateFromReferenceSeconds(760000000.25));
    const SiteProfile &lobby = store.sites().at(1);
    QCOMPARE(lobby.name, u"\uFEFFLobby"_qs);
    // The fixture holds the id in lower case; uuidText returns upper case, which shows that case
    // is ignored when reading ids.
    QCOMPARE(SiteJson::uuidText(lobby.id), "3F2A1B0C-9D8E-4F70-A1B2-C3D4E5F60718");
    QVERIFY(!lobby.networkName);
    // A negative number of seconds is a date before the reference date and must still load.
    QCOMPARE(lobby.updatedAt, SiteJson::dateFromReferenceSeconds(-1500));
    QCOMPARE(defaults->value(SiteStore::storageKey), QVariant(stored)); // nothing to write back
}

// With writes failing from the start, loading cannot make the set-aside copy, so no copy exists
// yet.
void TestSiteStore::setAsideIsWrittenBeforeTheMainKey()
{
    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    const QVariant garbage(QByteArray("not json"));
    defaults->setValue(SiteStore::storageKey, garbage);
    defaults->failWrites = true;
    SiteStore store(defaults, clock());
    QVERIFY(!defaults->contains(setAsideKey()));

    // While the copy cannot be made, the unreadable value is not replaced.
    QCOMPARE(store.update(profile("Hall")), Outcome::persistFailed);
    // The failed update left the garbage bytes in place because the store writes the copy before
    // the main key.
    QCOMPARE(defaults->value(SiteStore::storageKey), garbage);

    defaults->failWrites = false;
    // Once writes succeed, the copy is written first and then the list; the list holds 2 records,
    // Hall from the failed update that stayed in memory plus Lobby.
    QCOMPARE(store.update(profile("Lobby")), Outcome::persisted);
    QCOMPARE(defaults->value(setAsideKey()), garbage);
    QCOMPARE(stored(*defaults).size(), 2);
}

// winner is the index of the record expected to survive; a difference of 1 ms is enough, and on an
// exact tie the record stored first wins.
void TestSiteStore::duplicatesAreReduced_data()
{
    QTest::addColumn<QDateTime>("firstDate");
    QTest::addColumn<QDateTime>("secondDate");
    QTest::addColumn<int>("winner");
    QTest::newRow("newer second wins") << at("2025-01-01T00:00:00Z") << at("2025-01-01T00:00:00.001Z") << 1;
    QTest::newRow("newer first wins") << at("2025-02-01T00:00:00Z") << at("2025-01-01T00:00:00Z") << 0;
    QTest::newRow("tie: first stored wins") << at("2025-01-01T00:00:00Z") << at("2025-01-01T00:00:00Z") << 0;
}

void TestSiteStore::duplicatesAreReduced()
{
    QFETCH(QDateTime, firstDate);
    QFETCH(QDateTime, secondDate);
    QFETCH(int, winner);
    // Lobby with no network name and lobby on " main-network " are expected to count as the same
    // network, so only one survives loading.
    const QList<SiteProfile> records = {profile("Lobby", std::nullopt, firstDate),
                                        profile("lobby", u" main-network "_qs, secondDate),
                                        profile("Hall", u"Stage"_qs)};
    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    defaults->setValue(SiteStore::storageKey, encoded(records));
    SiteStore store(defaults, clock());
    // Hall sorts before the surviving Lobby, and that result is written back at once, as the
    // stored list shows.
    QCOMPARE(store.sites(), QList({records[2], records[winner]}));
    QCOMPARE(stored(*defaults), store.sites());
    QCOMPARE(store.siteCount(), 2);
}

// All three locales expect one order: case ignored, É placed beside E, equal names kept in stored
// order, and Site 10 before Site 2 because digits compare as text.
void TestSiteStore::orderIsByNameLocaleAwareAndStable_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates)
                           << QStringList({"Alpha", "alpha 2", "beta", "Éclair", "lobby", "LOBBY", "Site 10",
                                           "Site 2", "zulu"});
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany)
                           << QStringList({"Alpha", "alpha 2", "beta", "Éclair", "lobby", "LOBBY", "Site 10",
                                           "Site 2", "zulu"});
    // LANG unset, as in CI: still case-insensitive, accents beside their letters.
    QTest::newRow("C") << QLocale::c()
                       << QStringList({"Alpha", "alpha 2", "beta", "Éclair", "lobby", "LOBBY", "Site 10", "Site 2",
                                       "zulu"});
}

void TestSiteStore::orderIsByNameLocaleAwareAndStable()
{
    QFETCH(QLocale, locale);
    QFETCH(QStringList, expected);
    // "lobby" and "Lobby" are one network: loading keeps the first stored.
    const QStringList names = {"beta", "Site 2", "Alpha", "lobby", "Site 10", "alpha 2", "Lobby", "Éclair", "zulu"};
    QList<SiteProfile> records;
    for (const QString &name : names)
        records.append(profile(name));
    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    defaults->setValue(SiteStore::storageKey, encoded(records));
    SiteStore store(defaults, clock(), locale);
    // Appended records land after every equal name: "LOBBY" follows "lobby".
    QCOMPARE(store.update(profile("LOBBY", u"Bar"_qs)), Outcome::persisted);
    QStringList order;
    for (const SiteProfile &p : store.sites())
        order.append(p.name);
    QCOMPARE(order, expected);
    // siteCount counts names rather than records: nine records, but lobby and LOBBY share a name,
    // so the count is 8.
    QCOMPARE(store.siteCount(), 8);
}

// Uses a real settings file in a temporary directory; the inner scope destroys the first store
// before a fresh defaults object reads the file again.
void TestSiteStore::persistsAcrossRuns()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.prefs");
    SiteProfile hall = profile("Hall \"A\", east", u"Stage\nleft"_qs);
    hall.discoveredDevices = QList<SiteDevice>{{"10.0.0.2", "cam", std::nullopt, std::nullopt, {80}, {}, {}}};
    hall.location = QStringLiteral("Level 2 – Ballroom");
    {
        SiteStore store(std::make_shared<platform::SettingsUserDefaults>(path), clock());
        QCOMPARE(store.update(hall), Outcome::persisted);
    }
    auto defaults = std::make_shared<platform::SettingsUserDefaults>(path);
    // The value must come back from the file as bytes, the same type the store writes.
    QCOMPARE(defaults->value(SiteStore::storageKey).typeId(), QMetaType::QByteArray);
    SiteStore again(defaults, clock());
    // update stamps updatedAt with the clock, so the expected record must carry that stamp.
    hall.updatedAt = clock()();
    QCOMPARE(again.sites(), QList({hall}));
}

// The stored record is lobby with no network name; saving " Lobby " on Main network must find it
// and change it in place, so the id, scan range, devices, location and stored name spelling stay
// the same.
void TestSiteStore::saveProposalUpdatesTheSameNetworkInPlace()
{
    SiteProfile lobby = profile("lobby");
    lobby.scanStart = QStringLiteral("10.0.0.1");
    lobby.scanEnd = QStringLiteral("10.0.0.20");
    lobby.discoveredDevices = QList<SiteDevice>{{"10.0.0.2", {}, {}, {}, {22}, {}, {}}};
    lobby.location = QStringLiteral("Ground floor");
    lobby.connectionKind = SiteConnectionKind::wiFi;
    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    defaults->setValue(SiteStore::storageKey, encoded({lobby}));
    SiteStore store(defaults, clock());

    StaticIPProposal p = proposal();
    p.dnsServers = {"1.1.1.1", "9.9.9.9"};
    // A blank location leaves Ground floor as it was, the area is trimmed to East, and the en7
    // service changes connectionKind from wiFi to ethernet.
    QCOMPARE(store.save(" Lobby ", "Main network", u"   "_qs, std::nullopt, u" East "_qs, p), Outcome::persisted);
    QCOMPARE(store.sites().size(), 1);
    SiteProfile expected = lobby;
    expected.serviceName = expected.hardwarePort = "USB 10/100/1000 LAN";
    expected.device = "en7";
    expected.address = "10.0.0.50";
    expected.router = "10.0.0.1";
    expected.dnsServers = QStringList{"1.1.1.1", "9.9.9.9"};
    expected.hasSavedIPProfile = true;
    expected.connectionKind = SiteConnectionKind::ethernet;
    expected.area = "East";
    expected.updatedAt = clock()();
    QCOMPARE(store.sites().first(), expected);
    QCOMPARE(stored(*defaults), store.sites());
}

// With nothing stored, save creates a record: names are trimmed, a blank location is left absent,
// and scan, device and import fields stay unset.
void TestSiteStore::saveProposalNewRecordAndOptionalTexts()
{
    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    SiteStore store(defaults, clock());
    StaticIPProposal p = proposal();
    p.service = {"Wi-Fi", "Wi-Fi", "en0"};
    // The Wi-Fi service makes the kind wiFi.
    QCOMPARE(store.save(" Hall ", " Stage ", u"  "_qs, u" North "_qs, std::nullopt, p), Outcome::persisted);
    const SiteProfile &saved = store.sites().first();
    QCOMPARE(saved.name, "Hall");
    QCOMPARE(saved.networkName, "Stage");
    QVERIFY(!saved.location);
    QCOMPARE(saved.branch, "North");
    QVERIFY(!saved.area);
    QCOMPARE(saved.dnsServers, QStringList()); // present, empty
    QCOMPARE(saved.connectionKind, SiteConnectionKind::wiFi);
    QCOMPARE(saved.hasSavedIPProfile, true);
    QVERIFY(!saved.scanStart && !saved.discoveredDevices && !saved.importedAt);
    QCOMPARE(saved.updatedAt, clock()());
}

// Whitespace-only or empty names, a blank network name and an empty import all return unchanged;
// the store writes no key and emits no sitesChanged.
void TestSiteStore::blankNamesChangeNothing()
{
    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    SiteStore store(defaults, clock());
    QSignalSpy changed(&store, &SiteStore::sitesChanged);
    QCOMPARE(store.save(" \n", "Main network", {}, {}, {}, proposal()), Outcome::unchanged);
    QCOMPARE(store.save("Hall", "  ", {}, {}, {}, proposal()), Outcome::unchanged);
    QCOMPARE(store.saveDiscovery("", "Main network", {}, {}, {}, wifi(), plan(), {}, {}, {}), Outcome::unchanged);
    QCOMPARE(store.update(profile("  ")), Outcome::unchanged);
    QCOMPARE(store.importSpreadsheetNetworks({}).outcome, Outcome::unchanged);
    QVERIFY(store.sites().isEmpty());
    QVERIFY(!defaults->contains(SiteStore::storageKey));
    QCOMPARE(changed.count(), 0);
}

// Each row pairs an interface with the service label and kind expected from it: en0 gives Wi-Fi,
// en7 gives Ethernet, and a name not starting with en takes its hardware port as the label, with
// kind wiFi.
void TestSiteStore::saveDiscoveryNewNetwork_data()
{
    QTest::addColumn<NetworkInterface>("interface");
    QTest::addColumn<QString>("label");
    QTest::addColumn<SiteConnectionKind>("kind");
    QTest::newRow("wi-fi en0") << wifi() << "Wi-Fi" << SiteConnectionKind::wiFi;
    QTest::newRow("usb lan en7") << usbLan() << "Ethernet" << SiteConnectionKind::ethernet;
    NetworkInterface bridge = usbLan();
    bridge.name = "bridge0";
    bridge.hardwarePort = "Thunderbolt Bridge";
    QTest::newRow("not en: its port") << bridge << "Thunderbolt Bridge" << SiteConnectionKind::wiFi;
}

void TestSiteStore::saveDiscoveryNewNetwork()
{
    QFETCH(NetworkInterface, interface);
    QFETCH(QString, label);
    QFETCH(SiteConnectionKind, kind);
    SiteStore store(std::make_shared<fakes::MemoryUserDefaults>(), clock());
    ScannedDevice a{"10.0.0.20", "a", {}, {}, {80}, {}, {}};
    ScannedDevice b{"10.0.0.3", {}, "00:11:22:33:44:55", "Acme", {}, "Gi1/0/1", "On"};
    ScannedDevice c{"10.0.0.100", {}, {}, {}, {443}, {}, {}};
    QCOMPARE(store.saveDiscovery("Hall", "Main network", u"Roof"_qs, {}, {}, interface, plan(), {a, b, c},
                                 std::nullopt, std::nullopt),
             Outcome::persisted);
    const SiteProfile &p = store.sites().first();
    QCOMPARE(p.serviceName, label);
    QCOMPARE(p.hardwarePort, label);
    QCOMPARE(p.device, interface.name);
    QCOMPARE(p.address, interface.address);
    QCOMPARE(p.subnetMask, interface.netmask);
    QCOMPARE(p.router, "0.0.0.0");
    QCOMPARE(p.connectionKind, kind);
    QCOMPARE(p.hasSavedIPProfile, false);
    QVERIFY(!p.dnsServers);
    QCOMPARE(p.scanStart, "10.0.0.1");
    QCOMPARE(p.scanEnd, "10.0.0.254");
    QCOMPARE(p.location, "Roof");
    QStringList order;
    for (const SiteDevice &d : p.discoveredDevices.value())
        order.append(d.address);
    // Devices are sorted by numeric address: .3, .20, .100, where text order would put .100 first.
    QCOMPARE(order, QStringList({"10.0.0.3", "10.0.0.20", "10.0.0.100"}));
    QCOMPARE(p.discoveredDevices->first(),
             SiteDevice({"10.0.0.3", {}, "00:11:22:33:44:55", "Acme", {}, "Gi1/0/1", "On"}));
    QCOMPARE(p.lastDiscoveredAt, clock()());
}

// A stored record with no flag and no scan range counts as a static address: discovery keeps its
// address, router, DNS and kind, sets the flag, and only replaces the scan range and the devices.
void TestSiteStore::saveDiscoveryKeepsSavedStaticAddress()
{
    SiteProfile hall = profile("Hall"); // no flag, no scan range: a static address
    hall.dnsServers = QStringList{"192.0.2.53"};
    hall.connectionKind = SiteConnectionKind::ethernet;
    hall.discoveredDevices = QList<SiteDevice>{{"10.0.0.9", {}, {}, {}, {}, {}, {}}};
    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    defaults->setValue(SiteStore::storageKey, encoded({hall}));
    SiteStore store(defaults, clock());
    QCOMPARE(store.saveDiscovery("hall", "main network", {}, {}, {}, wifi(), plan(),
                                 {{"10.0.0.4", {}, {}, {}, {}, {}, {}}}, u"10.0.0.1"_qs, std::nullopt),
             Outcome::persisted);
    SiteProfile expected = hall;
    expected.hasSavedIPProfile = true;
    expected.scanStart = "10.0.0.1";
    expected.scanEnd = "10.0.0.254";
    expected.discoveredDevices = QList<SiteDevice>{{"10.0.0.4", {}, {}, {}, {}, {}, {}}};
    expected.lastDiscoveredAt = clock()();
    expected.updatedAt = clock()();
    QCOMPARE(store.sites(), QList({expected}));
}

void TestSiteStore::saveDiscoveryFillsScanOnlyRecord()
{
    SiteStore store(std::make_shared<fakes::MemoryUserDefaults>(), clock());
    store.importSpreadsheetNetworks({{QUuid::createUuid(), "Hall", "Main network", {}, {}, {}, "10.0.0.1",
                                      "10.0.0.50", "255.255.255.0", "10.0.0.254", {}}});
    QCOMPARE(store.saveDiscovery("Hall", "Main network", {}, {}, {}, usbLan(), plan(), {}, u"10.0.0.1"_qs, {}),
             Outcome::persisted);
    const SiteProfile &p = store.sites().first();
    QCOMPARE(p.serviceName, "Ethernet");
    QCOMPARE(p.device, "en7");
    QCOMPARE(p.address, "10.0.0.88");
    QCOMPARE(p.subnetMask, "255.255.0.0");
    QCOMPARE(p.router, "10.0.0.1");
    QCOMPARE(p.hasSavedIPProfile, false);
    QCOMPARE(p.connectionKind, SiteConnectionKind::ethernet);
    // The record had no inventory, so an empty scan leaves an empty list that is present, not
    // absent.
    QCOMPARE(p.discoveredDevices, QList<SiteDevice>()); // present and empty
    QCOMPARE(p.lastDiscoveredAt, clock()());
}

void TestSiteStore::saveDiscoveryWithIPSettings()
{
    SiteProfile hall = profile("Hall");
    hall.dnsServers = QStringList{"192.0.2.53"};
    hall.hasSavedIPProfile = false;
    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    defaults->setValue(SiteStore::storageKey, encoded({hall}));
    SiteStore store(defaults, clock());
    const SiteIPSettings settings{"10.0.0.60", "255.255.254.0", "10.0.0.254"};
    QCOMPARE(store.saveDiscovery("Hall", "Main network", {}, {}, {}, wifi(), plan(), {}, u"10.9.9.9"_qs, settings),
             Outcome::persisted);
    SiteProfile expected = hall;
    expected.serviceName = expected.hardwarePort = "Wi-Fi";
    expected.device = "en0";
    expected.address = "10.0.0.60";
    expected.subnetMask = "255.255.254.0";
    expected.router = "10.0.0.254";
    expected.connectionKind = SiteConnectionKind::wiFi;
    expected.hasSavedIPProfile = true;
    expected.dnsServers.reset();
    expected.scanStart = "10.0.0.1";
    expected.scanEnd = "10.0.0.254";
    expected.discoveredDevices = QList<SiteDevice>();
    expected.lastDiscoveredAt = expected.updatedAt = clock()();
    QCOMPARE(store.sites(), QList({expected}));
}

// An empty scan keeps the five stored devices and the older lastDiscoveredAt, yet the scan range
// and updatedAt are still refreshed.
void TestSiteStore::saveDiscoveryWithoutDevicesKeepsInventory()
{
    SiteProfile hall = profile("Hall");
    hall.discoveredDevices = QList<SiteDevice>(5, SiteDevice{"10.0.0.9", {}, {}, {}, {}, {}, {}});
    hall.lastDiscoveredAt = at("2024-01-01T00:00:00Z");
    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    defaults->setValue(SiteStore::storageKey, encoded({hall}));
    SiteStore store(defaults, clock());
    store.saveDiscovery("Hall", "Main network", {}, {}, {}, wifi(), plan(), {}, {}, {});
    const SiteProfile &p = store.sites().first();
    QCOMPARE(p.discoveredDevices, hall.discoveredDevices);
    QCOMPARE(p.lastDiscoveredAt, hall.lastDiscoveredAt);
    QCOMPARE(p.scanStart, "10.0.0.1");
    QCOMPARE(p.updatedAt, clock()());
}

// update matches by id: a clash with another record's name and network (differing only by case and
// a trailing !) is refused, while a new id is added.
void TestSiteStore::update()
{
    const SiteProfile hall = profile("Hall", u"Stage"_qs);
    const SiteProfile lobby = profile("Lobby");
    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    defaults->setValue(SiteStore::storageKey, encoded({hall, lobby}));
    SiteStore store(defaults, clock());

    SiteProfile clash = lobby;
    clash.name = "hall!";
    clash.networkName = "STAGE";
    QCOMPARE(store.update(clash), Outcome::unchanged);
    QCOMPARE(store.sites(), QList({hall, lobby}));

    // An absent network name becomes Main network and the name is trimmed; Atrium then sorts
    // first.
    SiteProfile renamed = lobby;
    renamed.name = "  Atrium ";
    renamed.networkName.reset();
    QCOMPARE(store.update(renamed), Outcome::persisted);
    QCOMPARE(store.sites().first().name, "Atrium");
    QCOMPARE(store.sites().first().networkName, "Main network");
    QCOMPARE(store.sites().first().id, lobby.id);
    QCOMPARE(store.sites().first().updatedAt, clock()());
    QCOMPARE(store.sites().size(), 2);

    // A second Hall on network Bar gives 3 records, while siteCount counts 2 names.
    QCOMPARE(store.update(profile("Hall", u"Bar"_qs)), Outcome::persisted);
    QCOMPARE(store.sites().size(), 3);
    QCOMPARE(store.siteCount(), 2);
    QCOMPARE(stored(*defaults), store.sites());
}

// clearDevices removes the devices and lastDiscoveredAt, stamps updatedAt and keeps the record's
// place; an unknown profile returns unchanged.
void TestSiteStore::clearDevicesAndDelete()
{
    SiteProfile a = profile("A"), b = profile("B"), c = profile("C");
    b.discoveredDevices = QList<SiteDevice>{{"10.0.0.2", {}, {}, {}, {}, {}, {}}};
    b.lastDiscoveredAt = at("2024-01-01T00:00:00Z");
    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    defaults->setValue(SiteStore::storageKey, encoded({a, b, c}));
    SiteStore store(defaults, clock());

    QCOMPARE(store.clearDevices(b), Outcome::persisted);
    QCOMPARE(store.sites().at(1).id, b.id);
    QVERIFY(!store.sites().at(1).discoveredDevices && !store.sites().at(1).lastDiscoveredAt);
    QCOMPARE(store.sites().at(1).updatedAt, clock()());
    QCOMPARE(store.clearDevices(profile("gone")), Outcome::unchanged);

    QCOMPARE(store.deleteProfile(b), Outcome::persisted);
    QCOMPARE(store.sites(), QList({a, c}));
    // With the key removed, deleting a record that is already gone still writes the list, so the
    // key comes back holding A and C.
    defaults->remove(SiteStore::storageKey);
    QCOMPARE(store.deleteProfile(b), Outcome::persisted); // written even when absent
    QCOMPARE(stored(*defaults), QList({a, c}));
}

// Of seven rows only three are new: ATRIUM! on main-network repeats Atrium, hall on STAGE matches
// the stored record, Bar with a blank network repeats Bar on Main network, and roof repeats Roof.
void TestSiteStore::importSpreadsheetNetworks()
{
    const SiteProfile saved = profile("Hall", u"Stage"_qs);
    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    defaults->setValue(SiteStore::storageKey, encoded({saved}));
    SiteStore store(defaults, clock());
    const QList<SiteDevice> devices{{"10.0.0.2", "cam", {}, {}, {}, {}, {}}};
    const QList<SpreadsheetNetwork> networks = {
        {QUuid::createUuid(), "Atrium", "Main network", u"L1"_qs, {}, {}, "10.1.0.1", "10.1.0.254",
         "255.255.255.0", "", devices},
        {QUuid::createUuid(), "ATRIUM!", "main-network", {}, {}, {}, "10.9.0.1", "10.9.0.2", "", "", {}},
        {QUuid::createUuid(), "hall", "STAGE", {}, {}, {}, "10.2.0.1", "10.2.0.2", "", "", {}},
        {QUuid::createUuid(), "Bar", "Main network", {}, u"B"_qs, u"A"_qs, "10.3.0.1", "10.3.0.9",
         "255.255.0.0", "10.3.0.254", {}},
        // A blank network name is the main network: one record per network,
        // or the next load would drop one of them.
        {QUuid::createUuid(), "Bar", " ", {}, {}, {}, "10.4.0.1", "10.4.0.9", "", "", {}},
        {QUuid::createUuid(), "Roof", "", {}, {}, {}, "10.5.0.1", "10.5.0.9", "", "", {}},
        {QUuid::createUuid(), "roof", "Main network", {}, {}, {}, "10.6.0.1", "10.6.0.9", "", "", {}},
    };
    const SiteStore::ImportResult result = store.importSpreadsheetNetworks(networks);
    QCOMPARE(result.count, 3);
    QCOMPARE(result.outcome, Outcome::persisted);
    // Three imports plus the stored Hall give 4 records, in name order Atrium, Bar, Hall, Roof, so
    // Roof is at index 3.
    QCOMPARE(store.sites().size(), 4);
    QCOMPARE(store.sites().at(3).scanStart, "10.5.0.1");
    const SiteProfile &atrium = store.sites().at(0);
    QCOMPARE(atrium.name, "Atrium");
    // The spreadsheet id is not reused; each imported record gets a new one.
    QVERIFY(atrium.id != networks[0].id);
    QCOMPARE(atrium.scanStart, "10.1.0.1");
    QCOMPARE(atrium.subnetMask, "255.255.255.0");
    QCOMPARE(atrium.discoveredDevices, devices);
    QCOMPARE(atrium.location, "L1");
    QCOMPARE(atrium.hasSavedIPProfile, false);
    QCOMPARE(atrium.importedAt, clock()());
    QVERIFY(atrium.address.isEmpty() && !atrium.connectionKind && !atrium.dnsServers);
    const SiteProfile &bar = store.sites().at(1);
    // An empty device list in the row leaves the field absent.
    QVERIFY(!bar.discoveredDevices); // absent, not empty
    QCOMPARE(bar.router, "10.3.0.254");
    QCOMPARE(bar.branch, "B");

    // Importing the same rows again adds nothing, so no write happens and the removed key stays
    // absent.
    defaults->remove(SiteStore::storageKey);
    const SiteStore::ImportResult again = store.importSpreadsheetNetworks(networks);
    QCOMPARE(again.count, 0);
    QCOMPARE(again.outcome, Outcome::unchanged);
    QVERIFY(!defaults->contains(SiteStore::storageKey));
}

// With every write failing, each of the seven calls still changes the list in memory and emits
// sitesChanged once.
void TestSiteStore::failedWritesAreReported()
{
    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    const SiteProfile hall = profile("Hall");
    defaults->setValue(SiteStore::storageKey, encoded({hall}));
    SiteStore store(defaults, clock());
    defaults->failWrites = true;
    QSignalSpy changed(&store, &SiteStore::sitesChanged);

    QCOMPARE(store.save("Lobby", "Main network", {}, {}, {}, proposal()), Outcome::persistFailed);
    QCOMPARE(store.saveDiscovery("Hall", "Main network", {}, {}, {}, wifi(), plan(), {}, {}, {}),
             Outcome::persistFailed);
    QCOMPARE(store.update(profile("Bar")), Outcome::persistFailed);
    QCOMPARE(store.clearDevices(hall), Outcome::persistFailed);
    QCOMPARE(store.deleteProfile(hall), Outcome::persistFailed);
    QCOMPARE(store.importSpreadsheetNetworks({{QUuid::createUuid(), "Roof", "Main network", {}, {}, {}, "", "",
                                               "", "", {}}})
                 .outcome,
             Outcome::persistFailed);
    // importCSV reads a header row and one data row; count 1 with no error shows the parse worked
    // and only the write failed.
    const SiteStore::ImportResult backup = store.importCSV("name,address\nAtrium,10.0.0.9\n");
    QCOMPARE(backup.count, 1);
    QCOMPARE(backup.outcome, Outcome::persistFailed);
    QVERIFY(!backup.error);
    // The in-memory list keeps the changes; the stored one is the old list.
    QCOMPARE(store.sites().size(), 4);
    QCOMPARE(changed.count(), 7);
    QCOMPARE(stored(*defaults), QList({hall}));
}

// Runs the tests without a GUI application object; the moc include is needed because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(TestSiteStore)
#include "tst_site_store.moc"
