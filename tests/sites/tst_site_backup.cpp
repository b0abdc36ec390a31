/*
 * Exercises the CSV backup of SiteStore: csvBackup() writes each saved SiteProfile as one row
 * under a fixed 21-column header, and importCSV() reads such a file back. Imported rows are merged
 * into the store and persisted through a MemoryUserDefaults fake under SiteStore::storageKey. Each
 * store is built over a fresh or pre-filled fake and a fixed clock, so import times and stored
 * bytes can be compared exactly. Round-trip tests push records out and back in, then compare them
 * with afterRoundTrip(), which states what the text form keeps and what it normalizes. Other tests
 * cover quoting, date parsing, unreadable files that must leave the store untouched, and how rows
 * merge with saved records by id and by network.
 */
#include "MemoryUserDefaults.h"
#include "SiteFixtures.h"

#include "sites/SiteBackup.h"
#include "sites/SiteStore.h"

#include <QJsonDocument>
#include <QTest>

using fixtures::at;
using fixtures::profile;
using fixtures::readFixture;
using Outcome = SiteStore::Outcome;

// One Qt Test slot per case; each slot ending in _data supplies the rows for the slot of the same
// name without the suffix.
class TestSiteBackup : public QObject {
    Q_OBJECT

private slots:
    void emptyStoreExportsHeaderOnly();
    void exportMatchesGoldenFile();
    void everyLineBreakIsQuoted_data();
    void everyLineBreakIsQuoted();
    void loneSurrogateFailsExport();
    void trickyBackupImports();
    void isoDates_data();
    void isoDates();
    void unreadableDateTakesTheImportTime();
    void crlfAndBomReadLikePlainLf();
    void unreadableFilesLeaveStoreUnchanged_data();
    void unreadableFilesLeaveStoreUnchanged();
    void awkwardStoreRoundTrips();
    void reimportKeepsIdsAndOneRecordPerNetwork();
    void mergeByIdAndByNetwork();
    void sameIdForTwoNetworksKeepsBoth();

private:
    // Every store here reads this one instant. Its 250 ms part lets
    // unreadableDateTakesTheImportTime tell the raw import time apart from the whole-second time
    // an export writes.
    static SiteStore::Clock clock() { return [] { return at("2025-06-01T12:00:00.250Z"); }; }
    static QByteArray encoded(const QList<SiteProfile> &list)
    {
        // Compact JSON bytes for a list: the form holding() stores, which
        // unreadableFilesLeaveStoreUnchanged compares byte for byte.
        return QJsonDocument(toJson(list)).toJson(QJsonDocument::Compact);
    }
    static std::shared_ptr<fakes::MemoryUserDefaults> holding(const QList<SiteProfile> &list)
    {
        // A fake that already holds the list under SiteStore::storageKey, so a SiteStore built on
        // it starts with those records.
        auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
        defaults->setValue(SiteStore::storageKey, encoded(list));
        return defaults;
    }
};

namespace {

// The full header: 21 columns and a trailing newline. An empty store exports exactly this, and
// prepending it to rows gives a file in export layout.
const QByteArray header = "site_id,name,network_name,service_name,hardware_port,device,address,subnet_mask,router,"
                          "updated_at,scan_start,scan_end,last_discovered_at,devices_base64_json,"
                          "has_saved_ip_profile,imported_at,connection_kind,dns_servers,location,branch,area\n";

SiteProfile withId(SiteProfile p, const char *uuid)
{
    // Fixed ids let a test match rows or exported output against a known record.
    p.id = QUuid::fromString(QLatin1String(uuid));
    return p;
}

// What a record looks like after a trip through the backup.
SiteProfile afterRoundTrip(SiteProfile p)
{
    // Dates travel as whole seconds in UTC: 2025-02-03T04:05:06.789Z comes back as 04:05:06Z, with
    // the 789 ms dropped.
    const auto seconds = [](const QDateTime &d) {
        return QDateTime::fromSecsSinceEpoch(d.toSecsSinceEpoch(), Qt::UTC);
    };
    p.updatedAt = seconds(p.updatedAt);
    if (p.lastDiscoveredAt)
        p.lastDiscoveredAt = seconds(*p.lastDiscoveredAt);
    if (p.importedAt)
        p.importedAt = seconds(*p.importedAt);
    // The network name comes back as its label, so an absent or blank name returns as "Main
    // network".
    p.networkName = p.networkLabel();
    // The saved-profile flag comes back as the value canApplyIPProfile() gave on export, so an
    // absent flag becomes a definite true or false.
    p.hasSavedIPProfile = p.canApplyIPProfile();
    // An absent device list returns as an empty list, not as absent.
    if (!p.discoveredDevices)
        p.discoveredDevices = QList<SiteDevice>();
    // The reverse holds for an empty DNS list and for the empty optional texts below: an empty
    // cell reads back as absent.
    if (p.dnsServers && p.dnsServers->isEmpty())
        p.dnsServers.reset();
    for (auto *text : {&p.scanStart, &p.scanEnd, &p.location, &p.branch, &p.area}) {
        if (*text && (*text)->isEmpty())
            text->reset();
    }
    return p;
}

} // namespace

// An empty store still exports without error, and the output is the header line and nothing else.
void TestSiteBackup::emptyStoreExportsHeaderOnly()
{
    SiteStore store(std::make_shared<fakes::MemoryUserDefaults>(), clock());
    const SiteStore::BackupResult backup = store.csvBackup();
    QVERIFY(!backup.error);
    QCOMPARE(backup.data, header);
}

// Pins the exact bytes of an export. The saved order puts lobby before hall, hall's name holds
// quotes, its location a comma and its date milliseconds, and the two ids differ in letter case.
// One comparison therefore fixes row order, quoting, id case and date form together.
void TestSiteBackup::exportMatchesGoldenFile()
{
    SiteProfile hall = withId(profile("Hall \"A\"", std::nullopt, at("2026-12-05T15:05:51.900Z")),
                              "0c5a1f0e-7d3b-4a55-9e21-6b0d8f3c2a10");
    hall.location = QStringLiteral("Level 2, east");
    hall.dnsServers = QStringList{"192.0.2.53", "198.51.100.53"};
    hall.connectionKind = SiteConnectionKind::ethernet;
    hall.hasSavedIPProfile = true;
    SiteProfile lobby = withId(profile("Lobby", u"Guest Wi-Fi"_qs, at("2026-01-02T03:04:05Z")),
                               "7B2E9D4C-1A3F-4E6B-8C5D-2F1A0B9C8D7E");
    lobby.serviceName = lobby.hardwarePort = "Wi-Fi";
    lobby.device = "en0";
    lobby.scanStart = "10.20.0.1";
    lobby.scanEnd = "10.20.0.254";
    lobby.discoveredDevices = QList<SiteDevice>{
        {"10.20.0.7", "proj-1.local", "00:1B:44:11:3A:B7", "Epson", {80, 443}, {}, {}}};
    lobby.lastDiscoveredAt = at("2026-01-02T03:00:00Z");
    lobby.importedAt = at("2025-12-31T23:59:59Z");
    // A line break in the branch needs a quoted multi-line field, as everyLineBreakIsQuoted checks
    // for each kind of break.
    lobby.branch = QStringLiteral("Line one\nline two");
    SiteStore store(holding({lobby, hall}), clock());
    const SiteStore::BackupResult backup = store.csvBackup();
    QVERIFY(!backup.error);
    QCOMPARE(backup.data, readFixture("golden-export.csv"));
}

void TestSiteBackup::everyLineBreakIsQuoted_data()
{
    // One row per line-break character: the ASCII controls, then U+0085, U+2028 and U+2029.
    QTest::addColumn<QString>("lineBreak");
    QTest::newRow("LF") << "\n";
    QTest::newRow("CR") << "\r";
    QTest::newRow("CR LF") << "\r\n";
    QTest::newRow("VT") << "\v";
    QTest::newRow("FF") << "\f";
    QTest::newRow("NEL") << "\u0085";
    QTest::newRow("LS") << "\u2028";
    QTest::newRow("PS") << "\u2029";
}

void TestSiteBackup::everyLineBreakIsQuoted()
{
    // Any of these breaks inside a field must make the export quote that field and write it as raw
    // UTF-8. An import into a fresh store must then give the same text back.
    QFETCH(QString, lineBreak);
    SiteProfile p = profile("Hall");
    p.location = "Row" + lineBreak + "two";
    SiteStore store(holding({p}), clock());
    const QByteArray data = store.csvBackup().data;
    // The quoted text must sit between two commas, so this matches a whole cell and not part of a
    // longer one.
    QVERIFY(data.contains(",\"" + p.location->toUtf8() + "\","));

    SiteStore other(std::make_shared<fakes::MemoryUserDefaults>(), clock());
    QCOMPARE(other.importCSV(data).count, 1);
    QCOMPARE(other.sites().first().location, p.location);
}

void TestSiteBackup::loneSurrogateFailsExport()
{
    SiteProfile p = profile("Hall");
    // A lone high surrogate has no UTF-8 form.
    p.area = QString(QChar(0xD800));
    SiteStore store(std::make_shared<fakes::MemoryUserDefaults>(), clock());
    store.update(p);
    const SiteStore::BackupResult backup = store.csvBackup();
    // So the whole export fails with invalidCSV and yields no bytes at all, rather than a file
    // missing this record.
    QCOMPARE(backup.error, SiteStoreError::invalidCSV);
    QVERIFY(backup.data.isEmpty());
}

void TestSiteBackup::trickyBackupImports()
{
    // Imports a hand-written fixture over one saved record and checks the lenient CSV rules:
    // quoted commas and quotes, unreadable values that fall back or drop, untrimmed fields, and a
    // short row. The saved record "Old" survives next to the imported ones.
    const SiteProfile saved = profile("Old", u"Net"_qs);
    auto defaults = holding({saved});
    // This is the only test that passes a locale. The name order checked below is the order
    // sites() gives under it.
    SiteStore store(defaults, clock(), QLocale(QLocale::English));
    const SiteStore::ImportResult result = store.importCSV(readFixture("tricky-backup.csv"));
    QVERIFY(!result.error);
    QCOMPARE(result.outcome, Outcome::persisted);
    QCOMPARE(result.count, 5);

    QStringList names;
    for (const SiteProfile &p : store.sites())
        names.append(p.name + " / " + p.networkLabel());
    QCOMPARE(names, QStringList({"Conference \"Centre\", Hall 3 / Main network", "Lobby / Guest",
                                 "Old / Net", "Stage, East / Line one\nline two", "Warehouse / Dock"}));

    // Records are picked by their place in the name order listed above.
    const SiteProfile &conference = store.sites().at(0);
    QCOMPARE(conference.id, QUuid("{3f2a1b0c-9d8e-4f70-a1b2-c3d4e5f60718}")); // read in lower case
    QCOMPARE(conference.networkName, "Main network");
    QCOMPARE(conference.updatedAt, at("2026-12-05T15:05:51Z"));
    QCOMPARE(conference.hasSavedIPProfile, false); // "TRUE" is not "true"
    QCOMPARE(conference.connectionKind, std::nullopt); // "ethernet" in lower case
    QCOMPARE(conference.dnsServers, QStringList({"192.0.2.53", "198.51.100.53"}));
    QCOMPARE(conference.location, "Hall 3, \"North\" wing");
    QCOMPARE(conference.discoveredDevices,
             QList<SiteDevice>({{"10.0.0.7", "proj", {}, {}, {80, 443}, {}, {}}}));

    const SiteProfile &lobby = store.sites().at(1);
    QCOMPARE(lobby.updatedAt, clock()()); // unparseable date: the import's time
    QVERIFY(!lobby.discoveredDevices); // not Base64
    QVERIFY(!lobby.hasSavedIPProfile); // empty
    QCOMPARE(lobby.connectionKind, SiteConnectionKind::wiFi);
    QCOMPARE(lobby.address, " 10.1.0.5 "); // fields are not trimmed
    QCOMPARE(lobby.dnsServers, QStringList());

    const SiteProfile &stage = store.sites().at(3);
    QCOMPARE(stage.hasSavedIPProfile, true);
    QCOMPARE(stage.discoveredDevices, QList<SiteDevice>()); // "[]"
    QCOMPARE(stage.lastDiscoveredAt, at("2026-01-01T09:00:00Z")); // offset read
    QCOMPARE(stage.router, "10.2.0.1");
    QCOMPARE(stage.location, "a,b"); // a quote toggled mid-field

    const SiteProfile &warehouse = store.sites().at(4); // short row
    QCOMPARE(warehouse.address, "10.3.0.9");
    // Columns missing from a short row read as empty text or absent values, and the row still gets
    // a fresh id.
    QVERIFY(warehouse.subnetMask.isEmpty() && !warehouse.scanStart && !warehouse.area);
    QVERIFY(!warehouse.id.isNull());

    // The persisted bytes decode to exactly what sites() returns, so the import wrote the merged
    // list back in full.
    QList<SiteProfile> stored;
    QVERIFY(fromJson(QJsonDocument::fromJson(defaults->value(SiteStore::storageKey).toByteArray()).array(), stored));
    QCOMPARE(stored, store.sites());
}

void TestSiteBackup::isoDates_data()
{
    // A date reads only if it lies in years 1 to 9999 once converted to UTC. Example:
    // 0001-01-01T01:00:00+01:00 is midnight of year 1 and reads. One hour earlier,
    // 0001-01-01T00:00:00+01:00 is 23:00 on the last day of year 0, so it does not.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("utc"); // empty: unreadable
    QTest::newRow("plain") << "2026-12-05T15:05:51Z" << "2026-12-05T15:05:51Z";
    QTest::newRow("offset") << "2026-01-01T10:00:00+01:00" << "2026-01-01T09:00:00Z";
    QTest::newRow("first second") << "0001-01-01T00:00:00Z" << "0001-01-01T00:00:00Z";
    QTest::newRow("last second") << "9999-12-31T23:59:59Z" << "9999-12-31T23:59:59Z";
    QTest::newRow("offset within year 1") << "0001-01-01T01:00:00+01:00" << "0001-01-01T00:00:00Z";
    // A non-digit in a run must not read as -1 (year -1 is 1 BC to QDate).
    QTest::newRow("sign in the year") << "20+5-05-05T05:05:05Z" << "";
    QTest::newRow("letter in the year") << "k026-05-05T05:05:05Z" << "";
    QTest::newRow("sign in the month") << "2026-+5-05T05:05:05Z" << "";
    QTest::newRow("sign in the day") << "2026-05-+5T05:05:05Z" << "";
    QTest::newRow("year 0") << "0000-05-05T05:05:05Z" << "";
    QTest::newRow("offset before year 1") << "0001-01-01T00:00:00+01:00" << "";
    // 23:30 at -01:00 is 00:30 on the first day of year 10000 in UTC, which is past the last
    // readable year.
    QTest::newRow("offset past year 9999") << "9999-12-31T23:30:00-01:00" << "";
    QTest::newRow("month 13") << "2026-13-01T00:00:00Z" << "";
    QTest::newRow("sign in the offset") << "2026-01-01T10:00:00+-1:00" << "";
}

void TestSiteBackup::isoDates()
{
    // Each readable text must parse to the expected UTC instant. isoDate() must then print that
    // instant as the expected whole-second text with a Z suffix.
    QFETCH(QString, text);
    QFETCH(QString, utc);
    const std::optional<QDateTime> date = SiteBackup::dateFromIso(text);
    QCOMPARE(date.has_value(), !utc.isEmpty());
    if (date) {
        QCOMPARE(*date, at(utc.toLatin1().constData()));
        QCOMPARE(SiteBackup::isoDate(*date), utc); // the export writes what the import reads
    }
}

void TestSiteBackup::unreadableDateTakesTheImportTime()
{
    // A newer saved record keeps winning over a backup row whose date does
    // not read, and the next export writes a date the import reads back.
    SiteStore store(std::make_shared<fakes::MemoryUserDefaults>(), clock());
    // In this row, updated_at has a sign inside the year, last_discovered_at falls before year 1
    // once its offset is applied, and imported_at has a letter in the year. All three are
    // unreadable.
    const QByteArray csv = header
        + "3F2A1B0C-9D8E-4F70-A1B2-C3D4E5F60718,Hall,Main network,,,,10.0.0.5,,,20+5-05-05T05:05:05Z,,,"
          "0001-01-01T00:00:00+01:00,,,k026-05-05T05:05:05Z,,,,,\n";
    QCOMPARE(store.importCSV(csv).count, 1);
    const SiteProfile &hall = store.sites().at(0);
    // The unreadable update date takes the clock's instant with its milliseconds, while the two
    // optional dates are simply left absent.
    QCOMPARE(hall.updatedAt, clock()());
    QVERIFY(!hall.lastDiscoveredAt);
    QVERIFY(!hall.importedAt);

    // After one more export and import, the update date loses its 250 ms: 12:00:00.250 becomes
    // 12:00:00.
    SiteStore again(std::make_shared<fakes::MemoryUserDefaults>(), clock());
    QCOMPARE(again.importCSV(store.csvBackup().data).count, 1);
    QCOMPARE(again.sites().at(0).updatedAt, QDateTime::fromSecsSinceEpoch(clock()().toSecsSinceEpoch(), Qt::UTC));
}

void TestSiteBackup::crlfAndBomReadLikePlainLf()
{
    // An export rewritten with CRLF line ends, a UTF-8 byte-order mark in front and two blank
    // lines at the end must import to the same records as the plain LF export.
    SiteProfile p = profile("Hall", u"Stage"_qs);
    p.location = "two\nlines";
    SiteStore source(holding({p, profile("Lobby")}), clock());
    const QByteArray lf = source.csvBackup().data;
    QByteArray crlf = lf;
    crlf.replace("\n", "\r\n");
    // The break inside the quoted location goes back to a bare LF. Only the record separators
    // change, and the field value stays the same.
    crlf.replace("two\r\nlines", "two\nlines");
    crlf = "\xEF\xBB\xBF" + crlf + "\r\n\r\n";

    SiteStore a(std::make_shared<fakes::MemoryUserDefaults>(), clock());
    SiteStore b(std::make_shared<fakes::MemoryUserDefaults>(), clock());
    QCOMPARE(a.importCSV(lf).count, 2);
    QCOMPARE(b.importCSV(crlf).count, 2);
    QCOMPARE(a.sites(), b.sites());
    QCOMPARE(b.sites().first().location, "two\nlines");
}

void TestSiteBackup::unreadableFilesLeaveStoreUnchanged_data()
{
    // Files that must be rejected whole. The header needs columns named exactly name and address,
    // with case and spaces counting. A file with such a header but no non-blank name fails with
    // noSites instead of invalidCSV.
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<SiteStoreError>("error");
    const SiteStoreError invalid = SiteStoreError::invalidCSV;
    QTest::newRow("invalid utf-8") << readFixture("invalid-utf8.csv") << invalid;
    QTest::newRow("empty") << QByteArray() << invalid;
    QTest::newRow("blank lines only") << QByteArray("\n\r\n,,\n") << invalid;
    // One leading byte-order mark is accepted, as crlfAndBomReadLikePlainLf shows, but two are
    // not.
    QTest::newRow("two byte-order marks") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFname,address\nHall,1\n") << invalid;
    QTest::newRow("Name with a capital") << QByteArray("Name,address\nHall,10.0.0.1\n") << invalid;
    QTest::newRow("space before name") << QByteArray(" name,address\nHall,10.0.0.1\n") << invalid;
    QTest::newRow("no address column") << QByteArray("name,router\nHall,10.0.0.1\n") << invalid;
    QTest::newRow("header only") << header << SiteStoreError::noSites;
    // Names made only of spaces or a tab count as blank, so these rows give no sites.
    QTest::newRow("blank names only") << QByteArray("name,address\n  ,10.0.0.1\n\t,10.0.0.2\n")
                                      << SiteStoreError::noSites;
}

void TestSiteBackup::unreadableFilesLeaveStoreUnchanged()
{
    // Whatever the failure, the result reports zero rows and an unchanged outcome. sites() still
    // holds the saved record, and the stored bytes are exactly those put there, so a failed import
    // writes nothing.
    QFETCH(QByteArray, data);
    QFETCH(SiteStoreError, error);
    const QList<SiteProfile> before = {profile("Hall")};
    auto defaults = holding(before);
    SiteStore store(defaults, clock());
    const SiteStore::ImportResult result = store.importCSV(data);
    QCOMPARE(result.error, error);
    QCOMPARE(result.count, 0);
    QCOMPARE(result.outcome, Outcome::unchanged);
    QCOMPARE(store.sites(), before);
    QCOMPARE(defaults->value(SiteStore::storageKey).toByteArray(), encoded(before));
}

void TestSiteBackup::awkwardStoreRoundTrips()
{
    // Each text is hard for CSV or spreadsheets: separators, quotes, every kind of line break, a
    // leading combining mark, padding, a tab, emoji, an inner byte-order mark and formula-like
    // text. It is written into all text fields of one record.
    const QStringList awkward = {
        "comma, inside",      "\"quoted\"",      "mid\"dle",        "two\nlines",        "cr\ronly",
        "crlf\r\nend",        "vt\vff\f",        "nel\u0085ls\u2028ps\u2029", "\u0301combining first",
        " padded ",           "tab\tinside",     "emoji 🎛️ 👩🏽‍💻",      "\ufeffbom inside",  "a,\"b\",\nc",
        "=SUM(A1)",           "''",              ";",
    };
    QList<SiteProfile> records;
    // The index decides which optional fields are present through i % 2, 3, 4 and 5, so presence
    // varies from row to row. Example for i = 3: network, branch, discovery date and devices are
    // set; scan end, kind and import date are absent; DNS is set and the flag is false.
    for (int i = 0; i < awkward.size(); ++i) {
        const QString text = awkward[i];
        SiteProfile p = profile(QStringLiteral("Site %1 %2").arg(i).arg(text.trimmed()),
                                i % 2 ? std::optional(QStringLiteral("Net ") + text.trimmed()) : std::nullopt,
                                at("2025-02-03T04:05:06.789Z"));
        p.serviceName = text;
        p.hardwarePort = text + text;
        p.device = text;
        p.address = text;
        p.subnetMask = text;
        p.router = text;
        p.scanStart = text;
        p.scanEnd = i % 3 ? std::optional(text) : std::nullopt;
        p.location = text;
        p.branch = i % 2 ? std::optional(text) : std::nullopt;
        p.area = QString();
        // Semicolons are taken out of the first DNS entry. An entry left empty, as with the ";"
        // text, is then dropped, so every DNS list holds only non-empty entries with no
        // semicolons.
        p.dnsServers = i % 4 == 0 ? std::nullopt : std::optional(QStringList{QString(text).remove(u';'), "192.0.2.1"});
        if (p.dnsServers && p.dnsServers->first().isEmpty())
            p.dnsServers->removeFirst();
        // allSiteConnectionKinds() is {wiFi, ethernet}, so when a kind is set, odd rows get
        // ethernet and even rows Wi-Fi.
        p.connectionKind = i % 3 == 0 ? std::nullopt : std::optional(allSiteConnectionKinds().at(i % 2));
        p.hasSavedIPProfile = i % 5 == 0 ? std::nullopt : std::optional(i % 2 == 0);
        p.lastDiscoveredAt = i % 2 ? std::optional(at("2024-11-30T23:59:59.999Z")) : std::nullopt;
        p.importedAt = i % 3 ? std::optional(at("1999-12-31T23:59:59Z")) : std::nullopt;
        // Odd rows carry one device whose ports are the two ends of the valid range, 0 and 65535,
        // and whose text fields reuse the awkward texts.
        if (i % 2)
            p.discoveredDevices = QList<SiteDevice>{{awkward[i], awkward[i], awkward[(i + 1) % awkward.size()],
                                                     "Ünïcode", {0, 65535}, awkward[i], std::nullopt}};
        records.append(p);
    }
    SiteStore source(holding(records), clock());
    const SiteStore::BackupResult backup = source.csvBackup();
    QVERIFY(!backup.error);

    SiteStore target(std::make_shared<fakes::MemoryUserDefaults>(), clock());
    const SiteStore::ImportResult result = target.importCSV(backup.data);
    QCOMPARE(result.count, records.size());
    QCOMPARE(target.sites().size(), source.sites().size());
    // The expected values come from source.sites() rather than records, so they start from what
    // the source store itself loaded.
    for (int i = 0; i < source.sites().size(); ++i)
        QCOMPARE(target.sites().at(i), afterRoundTrip(source.sites().at(i)));
    // A second export of the imported records must be byte-identical to the first.
    QCOMPARE(target.csvBackup().data, backup.data);
}

void TestSiteBackup::reimportKeepsIdsAndOneRecordPerNetwork()
{
    // Importing a store's own backup back into it keeps the three records apart, including the two
    // named Hall on different networks. Each keeps its id and takes its round-trip form, so b's
    // empty DNS list ends up absent.
    SiteProfile a = profile("Hall"), b = profile("Hall", u"Stage"_qs), c = profile("Lobby");
    b.dnsServers = QStringList();
    SiteStore store(holding({a, b, c}), clock());
    const QByteArray data = store.csvBackup().data;
    QCOMPARE(store.importCSV(data).count, 3);
    QCOMPARE(store.sites(), QList({afterRoundTrip(a), afterRoundTrip(b), afterRoundTrip(c)}));
}

void TestSiteBackup::mergeByIdAndByNetwork()
{
    const SiteProfile byId = withId(profile("Hall", u"Stage"_qs), "11111111-1111-4111-8111-111111111111");
    const SiteProfile byKey = profile("Lobby");
    const SiteProfile untouched = profile("Roof");
    auto defaults = holding({byId, byKey, untouched});
    SiteStore store(defaults, clock());
    // One row replaces two saved records: the first by id, the second by
    // network (its own id is not a UUID). Two rows for one network: the later wins.
    const QByteArray data = "site_id,name,address,network_name\n"
                            "11111111-1111-4111-8111-111111111111,lobby,10.0.0.1,\n"
                            "not-a-uuid,Atrium,10.0.0.2,\n"
                            "22222222-2222-4222-8222-222222222222,ATRIUM,10.0.0.3,main network\n";
    const SiteStore::ImportResult result = store.importCSV(data);
    // The count is the number of rows read from the file, three here, although they leave only two
    // imported records.
    QCOMPARE(result.count, 3);
    QStringList seen;
    for (const SiteProfile &p : store.sites())
        seen.append(p.name + "=" + p.address);
    // "lobby" normalizes to the same name as the saved "Lobby". "main network", in any case,
    // matches a blank network, so Atrium and ATRIUM fall together. The saved Lobby and Hall/Stage
    // collapse into the first row's record, and Roof stays as it was. The order ignores letter
    // case.
    QCOMPARE(seen, QStringList({"ATRIUM=10.0.0.3", "lobby=10.0.0.1", "Roof=" + untouched.address}));
    // The merged record keeps the id of the saved record it matched by id, not the saved Lobby's
    // id.
    QCOMPARE(store.sites().at(1).id, byId.id);
}

void TestSiteBackup::sameIdForTwoNetworksKeepsBoth()
{
    // Three rows share one id across two networks. Stage, the first network, keeps the id; the Bar
    // record gets a different one, and the second Bar row replaces the first.
    SiteStore store(std::make_shared<fakes::MemoryUserDefaults>(), clock());
    const QByteArray data = "site_id,name,network_name,address\n"
                            "33333333-3333-4333-8333-333333333333,Hall,Stage,10.0.0.1\n"
                            "33333333-3333-4333-8333-333333333333,Hall,Bar,10.0.0.2\n"
                            "33333333-3333-4333-8333-333333333333,Hall,Bar,10.0.0.3\n";
    const SiteStore::ImportResult result = store.importCSV(data);
    QCOMPARE(result.count, 3);
    // Three rows read, two records left.
    QCOMPARE(store.sites().size(), 2);
    const SiteProfile &stage = store.sites().at(0);
    const SiteProfile &bar = store.sites().at(1);
    QCOMPARE(stage.networkLabel(), "Stage");
    QCOMPARE(stage.id, QUuid("{33333333-3333-4333-8333-333333333333}"));
    QCOMPARE(bar.networkLabel(), "Bar");
    QCOMPARE(bar.address, "10.0.0.3");
    QVERIFY(bar.id != stage.id);
}

QTEST_GUILESS_MAIN(TestSiteBackup)
#include "tst_site_backup.moc"
