/*
 * Tests the import logic beneath the sheet. ImportMapping guesses each field's column from header
 * names, and ImportPreview parses IPv4 text and ranges and merges table rows into sorted networks
 * with a count of skipped rows. SpreadsheetImportSession reads files asynchronously, holds the
 * tables and their edits, caches the preview against a SiteStore, and imports only the networks
 * that do not exist yet. The last test runs the three list models over a session under
 * QAbstractItemModelTester. Session tests each build a store on new in-memory defaults through
 * newStore and write their CSVs to a temporary folder.
 */
#include "FakePlatform.h"
#include "MemoryUserDefaults.h"
#include "SiteFixtures.h"

#include "sites/ImportListModels.h"
#include "sites/ImportPreview.h"
#include "sites/SpreadsheetImportSession.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// ImportTable::make takes the whole grid, so the headers are put in front of the rows as its first
// line. Every table here is labelled "Plan.csv".
ImportTable table(const QStringList &headers, const QList<QStringList> &rows, const QString &fallback = QString())
{
    QList<QStringList> all = {headers};
    all += rows;
    return ImportTable::make(QStringLiteral("Plan.csv"), all, fallback);
}

QStringList names(const ImportPreview::Result &result)
{
    // Produces "site · name" for each network, in result order, so names and order are compared
    // together.
    QStringList list;
    for (const SpreadsheetNetwork &n : result.networks)
        list.append(n.site + QStringLiteral(" · ") + n.name);
    return list;
}

QCollator englishCollator()
{
    // Case-insensitive US English collation. networks() takes it for sorting, and
    // orderIsCaseInsensitive depends on it.
    QCollator collator{QLocale(QLocale::English, QLocale::UnitedStates)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// Column indices run from Site at 0 to Area at 11. Rows written shorter than this leave the
// trailing fields empty.
const QStringList deviceHeaders = {"Site", "Network", "Subnet", "Mask", "Gateway", "Device IP", "Hostname", "MAC",
                                   "Vendor", "Location", "Branch", "Area"};

} // namespace

// Registers optional<Range> as a metatype so it can serve as a QTest data column.
Q_DECLARE_METATYPE(std::optional<ImportPreview::Range>)

class TestSpreadsheetPreview : public QObject {
    Q_OBJECT

private slots:
    void automaticMapping_data();
    void automaticMapping();
    void mappingFields();
    void ipv4_data();
    void ipv4();
    void ranges_data();
    void ranges();
    void groupsDevicesIntoNetworks();
    void skippedRows();
    void siteFallback();
    void networkNamesNormalise();
    void tablesMerge();
    void laterRowsFillOnlyWhatIsMissing();
    void orderIsCaseInsensitive();

    void sessionReadsFiles();
    void sessionReadsAtMostThirtyFiles();
    void sessionCachesThePreview();
    void sessionMarksExistingNetworks();
    void sessionImport();
    void sessionReportsAFailedSave();
    void models();

private:
    // newStore replaces this object, so a test's failWrites switch reaches the store it has just
    // made.
    std::shared_ptr<fakes::MemoryUserDefaults> m_defaults = std::make_shared<fakes::MemoryUserDefaults>();
    std::unique_ptr<SiteStore> newStore()
    {
        m_defaults = std::make_shared<fakes::MemoryUserDefaults>();
        return std::make_unique<SiteStore>(m_defaults, SiteStore::Clock(), QLocale(QLocale::English),
                                           std::make_shared<fakes::FakeFieldLinks>());
    }
    static QString writeCsv(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
    {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write");
        return file.fileName();
    }
};

void TestSpreadsheetPreview::automaticMapping_data()
{
    QTest::addColumn<QString>("header");
    // Each header is placed in column 1, after an "Unrelated" column. Case and separators do not
    // matter ("VENUE", "Default-Gateway"), but the whole header must match: "Site code" and
    // "Gateways" map nothing.
    QTest::addColumn<QString>("field"); // empty: no field
    QTest::newRow("Site Name") << "Site Name" << "Site";
    QTest::newRow("Venue") << "VENUE" << "Site";
    QTest::newRow("VLAN Name") << "VLAN Name" << "Network / floor";
    QTest::newRow("Zone") << "zone" << "Network / floor";
    QTest::newRow("City") << "City" << "Location";
    QTest::newRow("Branch name") << "Branch name" << "Branch";
    QTest::newRow("Floor is an area") << "Floor" << "Area";
    QTest::newRow("Room") << "Room" << "Area";
    QTest::newRow("IP Range") << "IP Range" << "Subnet / CIDR";
    QTest::newRow("Subnet / CIDR") << "Subnet / CIDR" << "Subnet / CIDR";
    QTest::newRow("Subnet mask") << "Subnet mask" << "Subnet mask";
    QTest::newRow("Gateway IP") << "Gateway IP" << "Gateway";
    QTest::newRow("Default gateway") << "Default-Gateway" << "Gateway";
    QTest::newRow("IP") << "IP" << "Device IP";
    QTest::newRow("IP-Address") << "IP-Address" << "Device IP";
    QTest::newRow("Hostname") << "Hostname" << "Device name";
    QTest::newRow("Equipment") << "Equipment" << "Device name";
    QTest::newRow("MAC Address") << "MAC Address" << "MAC";
    QTest::newRow("Manufacturer") << "Manufacturer" << "Vendor";
    QTest::newRow("Make") << "Make" << "Vendor";
    QTest::newRow("no partial match") << "Site code" << "";
    QTest::newRow("no fuzzy match") << "Gateways" << "";
    QTest::newRow("empty") << "" << "";
}

void TestSpreadsheetPreview::automaticMapping()
{
    QFETCH(QString, header);
    QFETCH(QString, field);
    const ImportMapping mapping({QStringLiteral("Unrelated"), header});
    // fields() pairs each label with a pointer to an int member. The expected field must hold 1
    // and every other field -1, so one header fills at most one field here.
    for (const ImportMapping::Field &f : ImportMapping::fields())
        QCOMPARE(mapping.*f.member, f.label == field ? 1 : -1);
}

void TestSpreadsheetPreview::mappingFields()
{
    // Two headers that normalise alike: the left one.
    QCOMPARE(ImportMapping({"Notes", "Site", "SITE"}).site, 1);
    // Any number of fields may share a column.
    ImportMapping shared({"IP"});
    shared.subnet = 0;
    QCOMPARE(shared.deviceIP, 0);
    QCOMPARE(shared.subnet, 0);

    QStringList grid;
    for (const ImportMapping::Field &f : ImportMapping::gridOrder())
        grid.append(f.label);
    QCOMPARE(grid, (QStringList{"Site", "Network / floor", "Subnet / CIDR", "Location", "Branch", "Area", "Subnet mask",
                                "Gateway", "Device IP", "Device name", "MAC", "Vendor"}));
    // A default mapping leaves fields at -1; the first and last fields in grid order are checked.
    QCOMPARE(ImportMapping().site, -1);
    QCOMPARE(ImportMapping().vendor, -1);
}

void TestSpreadsheetPreview::ipv4_data()
{
    QTest::addColumn<QString>("text");
    // qint64 lets -1 mean no address alongside every 32-bit value. Only four dot-separated runs of
    // ASCII digits from 0 to 255 are accepted: leading zeros are allowed, while spaces, signs and
    // non-ASCII digits are not.
    QTest::addColumn<qint64>("value"); // -1: none
    QTest::newRow("plain") << "192.168.10.57" << qint64(0xC0A80A39);
    QTest::newRow("leading zeros") << "010.000.000.001" << qint64(0x0A000001);
    QTest::newRow("octet above 255") << "10.0.0.256" << qint64(-1);
    QTest::newRow("three pieces") << "10.0.0" << qint64(-1);
    QTest::newRow("five pieces") << "10.0.0.1.2" << qint64(-1);
    QTest::newRow("empty piece") << "10..0.1" << qint64(-1);
    QTest::newRow("space") << "10.0.0. 1" << qint64(-1);
    QTest::newRow("sign") << "10.0.0.+1" << qint64(-1);
    QTest::newRow("Arabic-Indic digit") << QString::fromUtf8("10.0.0.١") << qint64(-1);
}

void TestSpreadsheetPreview::ipv4()
{
    QFETCH(QString, text);
    QFETCH(qint64, value);
    const auto parsed = ImportPreview::ipv4(text);
    QCOMPARE(parsed ? qint64(*parsed) : qint64(-1), value);
    // A parsed value must survive the round trip through address() and ipv4().
    if (parsed)
        QCOMPARE(ImportPreview::ipv4(ImportPreview::address(*parsed)), parsed);
    QCOMPARE(ImportPreview::address(0), QStringLiteral("0.0.0.0"));
    QCOMPARE(ImportPreview::address(0xFFFFFFFF), QStringLiteral("255.255.255.255"));
    QCOMPARE(ImportPreview::address(0x0A006409), QStringLiteral("10.0.100.9"));
}

void TestSpreadsheetPreview::ranges_data()
{
    using Range = ImportPreview::Range;
    QTest::addColumn<QString>("subnet");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("deviceIP");
    // Range holds the first host, the last host and the mask text.
    QTest::addColumn<std::optional<Range>>("range");
    const std::optional<Range> none;
    QTest::newRow("dash range keeps the mask text")
        << "192.168.1.10 - 192.168.1.50" << "255.255.255.0" << "" << std::optional(Range{"192.168.1.10", "192.168.1.50", "255.255.255.0"});
    QTest::newRow("dash range without mask") << "192.168.1.10-192.168.1.50" << "" << ""
                                             << std::optional(Range{"192.168.1.10", "192.168.1.50", ""});
    // The tabs and the trailing space are trimmed, and "010" comes back as "10".
    QTest::newRow("dash range with tabs") << "\t192.168.1.010\t-\t192.168.1.50 " << "" << ""
                                          << std::optional(Range{"192.168.1.10", "192.168.1.50", ""});
    QTest::newRow("dash range backwards") << "192.168.1.50-192.168.1.10" << "" << "" << none;
    QTest::newRow("a lone dash") << "-" << "255.255.255.0" << "10.0.0.5" << none;
    QTest::newRow("/24") << "10.0.0.0/24" << "" << "" << std::optional(Range{"10.0.0.1", "10.0.0.254", "255.255.255.0"});
    QTest::newRow("/24 around a host") << "192.168.10.57/24" << "" << ""
                                       << std::optional(Range{"192.168.10.1", "192.168.10.254", "255.255.255.0"});
    QTest::newRow("/30") << "10.0.0.8/30" << "" << "" << std::optional(Range{"10.0.0.9", "10.0.0.10", "255.255.255.252"});
    QTest::newRow("/1") << "10.0.0.0/1" << "" << "" << std::optional(Range{"0.0.0.1", "127.255.255.254", "128.0.0.0"});
    QTest::newRow("/31") << "10.0.0.0/31" << "" << "" << none;
    QTest::newRow("/32") << "10.0.0.0/32" << "" << "" << none;
    QTest::newRow("/0") << "10.0.0.0/0" << "" << "" << none;
    QTest::newRow("/-8") << "10.0.0.0/-8" << "" << "" << none;
    QTest::newRow("/ 24 spaced") << "10.0.0.0/ 24" << "" << "" << none;
    QTest::newRow("spaces round the slash") << "10.0.0.0 / 24" << "" << "" << none;
    QTest::newRow("huge prefix") << "10.0.0.0/99999999999999999999" << "" << "" << none;
    QTest::newRow("trailing slash uses the mask") << "10.1.2.0/" << "255.255.0.0" << ""
                                                  << std::optional(Range{"10.1.0.1", "10.1.255.254", "255.255.0.0"});
    QTest::newRow("subnet with mask") << "10.1.2.0" << "255.255.255.128" << ""
                                      << std::optional(Range{"10.1.2.1", "10.1.2.126", "255.255.255.128"});
    QTest::newRow("device IP with mask") << "" << "255.255.0.0" << "10.1.2.3"
                                         << std::optional(Range{"10.1.0.1", "10.1.255.254", "255.255.0.0"});
    QTest::newRow("device IP with /30 mask") << "" << "255.255.255.252" << "10.0.0.5"
                                             << std::optional(Range{"10.0.0.5", "10.0.0.6", "255.255.255.252"});
    QTest::newRow("device IP without mask") << "" << "" << "10.1.2.3" << none;
    // A mask is valid only with contiguous leading ones. All zeros and all ones are both refused.
    QTest::newRow("non-contiguous mask") << "" << "255.0.255.0" << "10.1.2.3" << none;
    QTest::newRow("zero mask") << "10.0.0.0" << "0.0.0.0" << "" << none;
    QTest::newRow("/32 mask") << "10.0.0.0" << "255.255.255.255" << "" << none;
    QTest::newRow("not an address") << "Hall" << "255.255.255.0" << "" << none;
}

void TestSpreadsheetPreview::ranges()
{
    QFETCH(QString, subnet);
    QFETCH(QString, mask);
    QFETCH(QString, deviceIP);
    QFETCH(std::optional<ImportPreview::Range>, range);
    QCOMPARE(ImportPreview::range(subnet, mask, deviceIP), range);
}

void TestSpreadsheetPreview::groupsDevicesIntoNetworks()
{
    const ImportTable t = table(deviceHeaders,
                                {{"Hall A", "AV", "10.0.0.0/24", "", "10.0.0.1", "10.0.0.20", "dsp-1", "00:1B:44:11:3A:B7", "Acme"},
                                 {"Hall A", "AV", "10.0.0.0/24", "", "", "10.0.0.21", "", "", ""},
                                 {"Hall A", "AV", "10.0.0.0/24", "", "", "10.0.0.22", "amp", "", ""},
                                 {"Hall A", "AV", "10.0.0.0/24", "", "", "10.0.0.21", "again", "", ""},
                                 {"Hall A", "AV", "10.0.0.0/24", "", "", "not an ip", "x", "", ""},
                                 {"Hall A", "AV", "10.0.0.0/24", "", "", "", "", "", ""},
                                 {"Hall A", "AV", "10.9.0.0/24", "", "", "10.9.0.5", "", "", ""}});
    const ImportPreview::Result result = ImportPreview::networks({t}, englishCollator());
    QCOMPARE(result.skipped, 1); // the row with another subnet
    QCOMPARE(result.networks.size(), 1);
    const SpreadsheetNetwork &n = result.networks[0];
    QVERIFY(!n.id.isNull());
    QCOMPARE(n.site, QStringLiteral("Hall A"));
    QCOMPARE(n.name, QStringLiteral("AV"));
    QCOMPARE(n.start, QStringLiteral("10.0.0.1"));
    QCOMPARE(n.end, QStringLiteral("10.0.0.254"));
    QCOMPARE(n.mask, QStringLiteral("255.255.255.0"));
    QCOMPARE(n.gateway, QStringLiteral("10.0.0.1"));
    QCOMPARE(n.devices.size(), 3);
    QCOMPARE(n.devices[0], (SiteDevice{"10.0.0.20", QStringLiteral("dsp-1"), QStringLiteral("00:1B:44:11:3A:B7"),
                                       QStringLiteral("Acme"), {}, std::nullopt, std::nullopt}));
    QCOMPARE(n.devices[1], (SiteDevice{"10.0.0.21", std::nullopt, std::nullopt, std::nullopt, {}, std::nullopt, std::nullopt}));
    QCOMPARE(n.devices[2].hostname, std::optional<QString>(QStringLiteral("amp")));
}

void TestSpreadsheetPreview::skippedRows()
{
    // Only the fourth row is valid. Every other row is counted as skipped, including the empty
    // last row, which gives 7. A gateway that is present but is not an IPv4 address sinks its row.
    const ImportTable t = table(deviceHeaders, {{"", "AV", "10.0.0.0/24"},                    // no site
                                                {"Hall", "AV", "10.0.0.0/33"},                // no range
                                                {"Hall", "AV", "10.0.0.0/24", "", "10.0.0.999"}, // bad gateway
                                                {"Hall", "AV", "10.0.0.0/24", "", "10.0.0.1"},
                                                {"Hall", "AV", "10.0.1.0/24"},                // disagrees
                                                {"Hall", "AV", "10.0.0.0/24", "", "gateway?"}, // bad gateway
                                                {"Hall", "AV"},                               // short row: no range
                                                {}});
    const ImportPreview::Result result = ImportPreview::networks({t}, englishCollator());
    QCOMPARE(result.skipped, 7);
    QCOMPARE(names(result), QStringList{QStringLiteral("Hall · AV")});
}

void TestSpreadsheetPreview::siteFallback()
{
    // The fallback is trimmed from "  Venue " to "Venue", and a site cell holding only spaces
    // counts as empty. The second row then repeats Venue's Main network with another range.
    ImportTable t = table({"Site", "Subnet"}, {{"", "10.0.0.0/24"}, {"  ", "10.0.1.0/24"}}, QStringLiteral("  Venue "));
    ImportPreview::Result result = ImportPreview::networks({t}, englishCollator());
    QCOMPARE(result.skipped, 1); // same site and network, another range
    QCOMPARE(names(result), QStringList{QStringLiteral("Venue · Main network")});

    // A fallback of only whitespace leaves both rows with no site, so both are skipped.
    t.fallbackSite = QStringLiteral(" \n");
    result = ImportPreview::networks({t}, englishCollator());
    QCOMPARE(result.skipped, 2);
    QVERIFY(result.networks.isEmpty());

    // An unmapped site column reads as empty: every row takes the fallback.
    t.fallbackSite = QStringLiteral("Venue");
    // Mapping the network to column 0 reads the blank Site cells as network names, so they fall
    // back to "Main network".
    t.mapping.site = -1;
    t.mapping.network = 0;
    result = ImportPreview::networks({t}, englishCollator());
    QCOMPARE(names(result), QStringList{QStringLiteral("Venue · Main network")});
}

void TestSpreadsheetPreview::networkNamesNormalise()
{
    const ImportTable t = table({"Site", "Network", "Subnet"}, {{"Arena", "Main Hall", "10.0.0.0/24"},
                                                                {"ARENA", "main-hall", "10.0.0.0/24"},
                                                                {"Arena", " ", "10.1.0.0/24"},
                                                                {"Arena", "Main  Network", "10.1.0.0/24"}});
    const ImportPreview::Result result = ImportPreview::networks({t}, englishCollator());
    QCOMPARE(result.skipped, 0);
    QCOMPARE(names(result), (QStringList{"Arena · Main Hall", "Arena · Main network"}));
}

void TestSpreadsheetPreview::tablesMerge()
{
    const ImportTable one = table({"Site", "Subnet", "IP"}, {{"Dock", "203.0.113.0/24", "203.0.113.5"}});
    const ImportTable two = table({"Venue", "CIDR", "Device IP"}, {{"dock", "203.0.113.0/24", "203.0.113.6"},
                                                                   {"Dock", "203.0.112.0/24", "203.0.112.6"}});
    const ImportPreview::Result result = ImportPreview::networks({one, two}, englishCollator());
    QCOMPARE(result.skipped, 1);
    QCOMPARE(result.networks.size(), 1);
    QCOMPARE(result.networks[0].site, QStringLiteral("Dock"));
    QCOMPARE(result.networks[0].devices.size(), 2);
}

void TestSpreadsheetPreview::laterRowsFillOnlyWhatIsMissing()
{
    // The mask derived from the /24 wins over the mask column. The gateway is fixed by the first
    // row even though it is empty. Location, branch and area each take the first non-empty value
    // in row order: Leeds from row 2, North from row 1 (not South), and Stage from row 2 (not
    // Foyer).
    const ImportTable t = table(deviceHeaders, {{"Hall", "", "10.0.0.0/24", "255.0.0.0", "", "", "", "", "", "", "North"},
                                                {"Hall", "", "10.0.0.0/24", "255.255.0.0", "10.0.0.1", "", "", "", "", "Leeds", "South", "Stage"},
                                                {"Hall", "", "10.0.0.0/24", "", "10.0.0.2", "", "", "", "", "York", "", "Foyer"}});
    const ImportPreview::Result result = ImportPreview::networks({t}, englishCollator());
    QCOMPARE(result.networks.size(), 1);
    const SpreadsheetNetwork &n = result.networks[0];
    QCOMPARE(n.gateway, QString()); // the first row's empty gateway stays
    QCOMPARE(n.mask, QStringLiteral("255.255.255.0"));
    QCOMPARE(n.location, std::optional<QString>(QStringLiteral("Leeds")));
    QCOMPARE(n.branch, std::optional<QString>(QStringLiteral("North")));
    QCOMPARE(n.area, std::optional<QString>(QStringLiteral("Stage")));
}

void TestSpreadsheetPreview::orderIsCaseInsensitive()
{
    // All six site and network pairs are distinct, so nothing is skipped. The collator sorts
    // "alpha" and "Alpha" next to each other by network, and "Éclair" among the E names before
    // "zulu".
    const ImportTable t = table({"Site", "Network", "Subnet"}, {{"zulu", "b", "10.0.0.0/24"},
                                                                {"Alpha", "B", "10.0.1.0/24"},
                                                                {"alpha", "a", "10.0.2.0/24"},
                                                                {"Éclair", "x", "10.0.3.0/24"},
                                                                {"A B", "C", "10.0.4.0/24"},
                                                                {"A", "B C", "10.0.5.0/24"}});
    const ImportPreview::Result result = ImportPreview::networks({t}, englishCollator());
    // "A B C" twice: equal texts keep the order of their first rows.
    QCOMPARE(names(result), (QStringList{"A B · C", "A · B C", "alpha · a", "Alpha · B", "Éclair · x", "zulu · b"}));
}

void TestSpreadsheetPreview::sessionReadsFiles()
{
    QTemporaryDir dir;
    const QString good = writeCsv(dir, QStringLiteral("Plan.csv"), "Site,Subnet\nHall,10.0.0.0/24\n");
    const QString empty = writeCsv(dir, QStringLiteral("Blank.csv"), "\n\n");
    const QString other = writeCsv(dir, QStringLiteral("Other.xls"), "x");
    auto store = newStore();
    SpreadsheetImportSession session(store.get(), std::make_shared<SpreadsheetReader>());
    QSignalSpy reading(&session, &SpreadsheetImportSession::readingChanged);
    QSignalSpy tables(&session, &SpreadsheetImportSession::tablesChanged);

    // The good file appears twice, so two tables are read and merged into a single network.
    // filesToRead counts all four paths, and tablesChanged fires once at the end rather than once
    // per file. The read errors are joined in file order.
    session.readFiles({good, empty, other, good});
    QVERIFY(session.isReading());
    QCOMPARE(session.filesToRead(), 4);
    session.readFiles({good}); // ignored while reading
    QTRY_VERIFY(!session.isReading());
    QCOMPARE(tables.size(), 1);
    QCOMPARE(session.tables().size(), 2);
    QCOMPARE(session.selectedIndex(), 0);
    QCOMPARE(session.errorMessage(),
             std::optional<QString>(QStringLiteral("Blank.csv is empty.\nChoose .csv or .xlsx files. Older .xls files are "
                                                   "not supported.")));
    QCOMPARE(session.preview().networks.size(), 1);
    QCOMPARE(session.newCount(), 1);

    // A new choice clears both messages at once and replaces every table,
    // edits included, even when it reads none.
    session.select(1);
    session.setFallbackSite(QStringLiteral("Edited"));
    // The error message is cleared synchronously, which is why it is checked before waiting for
    // the read.
    session.readFiles({empty});
    QVERIFY(!session.errorMessage());
    QTRY_VERIFY(!session.isReading());
    QVERIFY(session.tables().isEmpty());
    QCOMPARE(session.selectedIndex(), 0);
    QVERIFY(!session.selectedTable());
    QCOMPARE(session.errorMessage(), std::optional<QString>(QStringLiteral("Blank.csv is empty.")));
    QVERIFY(session.preview().networks.isEmpty());
}

void TestSpreadsheetPreview::sessionReadsAtMostThirtyFiles()
{
    QTemporaryDir dir;
    QStringList paths;
    // The names are not padded, yet the last table is "Plan 30.csv", which shows the cap keeps the
    // first 30 paths in the order given. filesToRead is capped at once, before any file is read.
    for (int i = 1; i <= 31; ++i)
        paths.append(writeCsv(dir, QStringLiteral("Plan %1.csv").arg(i), "Site,Subnet\nHall,10.0.0.0/24\n"));
    auto store = newStore();
    SpreadsheetImportSession session(store.get(), std::make_shared<SpreadsheetReader>());
    session.readFiles(paths);
    QCOMPARE(session.filesToRead(), 30);
    QTRY_VERIFY(!session.isReading());
    QCOMPARE(session.filesRead(), 30);
    QCOMPARE(session.tables().size(), 30);
    QCOMPARE(session.tables().last().label, QStringLiteral("Plan 30.csv"));
    QVERIFY(!session.errorMessage());
}

void TestSpreadsheetPreview::sessionCachesThePreview()
{
    QTemporaryDir dir;
    // "Floor name" matches no keyword: the network column starts unmapped.
    const QString path
        = writeCsv(dir, QStringLiteral("Plan.csv"), "Site,Floor name,Subnet\n,A,10.0.0.0/24\nHall,B,10.0.1.0/24\n");
    auto store = newStore();
    SpreadsheetImportSession session(store.get(), std::make_shared<SpreadsheetReader>());
    // The same file is read as two tables, each with the fallback "Plan". Their identical rows
    // merge without skips: the blank-site row becomes "Plan · Main network" and the other becomes
    // "Hall · Main network".
    session.readFiles({path, path});
    QTRY_VERIFY(!session.isReading());
    QCOMPARE(names(session.preview()), (QStringList{"Hall · Main network", "Plan · Main network"}));
    QCOMPARE(session.preview().skipped, 0);
    const QUuid first = session.preview().networks[0].id;

    // Ids are fresh on every computation: an unchanged id is a kept preview.
    QSignalSpy preview(&session, &SpreadsheetImportSession::previewChanged);
    // Setting table 1's fallback and mapping to the values it already has triggers no
    // recomputation, so there is no signal and the id stays the same.
    session.select(1);
    session.setFallbackSite(session.tables()[1].fallbackSite);
    session.setMapping(&ImportMapping::site, session.tables()[1].mapping.site);
    QCOMPARE(preview.size(), 0);
    QCOMPARE(session.preview().networks[0].id, first);

    // Table 1's blank-site row becomes "Annex", while table 0 still gives "Plan", which now stands
    // alone.
    session.setFallbackSite(QStringLiteral("Annex"));
    QCOMPARE(preview.size(), 1);
    QVERIFY(session.preview().networks[0].id != first);
    QCOMPARE(names(session.preview()), (QStringList{"Annex · Main network", "Hall · Main network", "Plan · Main network"}));

    // Mapping the network to column 1 in table 1 splits its rows into A and B. Table 0 still
    // yields the two Main networks.
    session.setMapping(&ImportMapping::network, 1);
    QCOMPARE(preview.size(), 2);
    QCOMPARE(names(session.preview()),
             (QStringList{"Annex · A", "Hall · B", "Hall · Main network", "Plan · Main network"}));
    // Only the selected table was edited.
    QCOMPARE(session.tables()[0].fallbackSite, QStringLiteral("Plan"));
    QCOMPARE(session.tables()[0].mapping.network, -1);
}

void TestSpreadsheetPreview::sessionMarksExistingNetworks()
{
    auto store = newStore();
    SiteProfile saved = fixtures::profile(QStringLiteral("Hall A"));
    QCOMPARE(store->update(saved), SiteStore::Outcome::persisted);
    QTemporaryDir dir;
    const QString path = writeCsv(dir, QStringLiteral("Plan.csv"),
                                  "Site,Network,Subnet\nhall a,,10.0.0.0/24\nHall A,Stage,10.0.1.0/24\n");
    SpreadsheetImportSession session(store.get(), std::make_shared<SpreadsheetReader>());
    session.readFiles({path});
    QTRY_VERIFY(!session.isReading());
    QCOMPARE(names(session.preview()), (QStringList{"hall a · Main network", "Hall A · Stage"}));
    // exists(i) indexes the preview's networks. The saved "Hall A" is expected to match "hall a"
    // with a blank network, which means its Main network.
    QVERIFY(session.exists(0));
    QVERIFY(!session.exists(1));
    QCOMPARE(session.newCount(), 1);
    QCOMPARE(session.newNetworks().size(), 1);
    QCOMPARE(session.newNetworks()[0].name, QStringLiteral("Stage"));

    // A change of the store is seen at once.
    QSignalSpy preview(&session, &SpreadsheetImportSession::previewChanged);
    // The session follows store changes: one previewChanged fires synchronously when the profile
    // is deleted.
    QCOMPARE(store->deleteProfile(saved), SiteStore::Outcome::persisted);
    QCOMPARE(preview.size(), 1);
    QCOMPARE(session.newCount(), 2);
}

void TestSpreadsheetPreview::sessionImport()
{
    auto store = newStore();
    QTemporaryDir dir;
    QByteArray csv = "Site,Network,Subnet\n";
    for (int i = 0; i < 7; ++i)
        csv += "Venue,Net " + QByteArray::number(i) + ",10.0." + QByteArray::number(i) + ".0/24\n";
    const QString path = writeCsv(dir, QStringLiteral("Plan.csv"), csv);
    SiteProfile net5 = fixtures::profile(QStringLiteral("Venue"), QStringLiteral("Net 5"));
    // "venue" and "NET 6" differ only in case, so both saved profiles match, which leaves 5 new
    // networks.
    SiteProfile net6 = fixtures::profile(QStringLiteral("venue"), QStringLiteral("NET 6"));
    store->update(net5);
    store->update(net6);

    SpreadsheetImportSession session(store.get(), std::make_shared<SpreadsheetReader>());
    session.readFiles({path});
    QTRY_VERIFY(!session.isReading());
    QCOMPARE(session.preview().networks.size(), 7);
    QCOMPARE(session.newCount(), 5);
    session.importNewNetworks();
    QCOMPARE(session.resultMessage(), std::optional<QString>(QStringLiteral("Added 5 networks to Sites.")));
    QVERIFY(!session.errorMessage());
    QCOMPARE(store->sites().size(), 7);
    QCOMPARE(session.newCount(), 0);
    QCOMPARE(session.tables().size(), 1);

    // Nothing new: nothing happens.
    session.importNewNetworks();
    QCOMPARE(session.resultMessage(), std::optional<QString>(QStringLiteral("Added 5 networks to Sites.")));

    // One network: the same wording.
    store->deleteProfile(store->sites().first());
    session.importNewNetworks();
    QCOMPARE(session.resultMessage(), std::optional<QString>(QStringLiteral("Added 1 networks to Sites.")));
}

void TestSpreadsheetPreview::sessionReportsAFailedSave()
{
    auto store = newStore();
    QTemporaryDir dir;
    const QString path = writeCsv(dir, QStringLiteral("Plan.csv"), "Site,Subnet\nHall,10.0.0.0/24\n");
    const QString blank = writeCsv(dir, QStringLiteral("Blank.csv"), "\n");
    SpreadsheetImportSession session(store.get(), std::make_shared<SpreadsheetReader>());
    session.readFiles({path, blank});
    QTRY_VERIFY(!session.isReading());
    // failWrites makes the in-memory defaults refuse writes. The network is still added in memory
    // and reported as added, and the save failure is appended to the read error with a newline.
    m_defaults->failWrites = true;
    session.importNewNetworks();
    QCOMPARE(session.resultMessage(), std::optional<QString>(QStringLiteral("Added 1 networks to Sites.")));
    // Added in memory, but said not to be saved; the read failure stays.
    QCOMPARE(store->sites().size(), 1);
    QCOMPARE(session.errorMessage(),
             std::optional<QString>(QStringLiteral("Blank.csv is empty.\nThe added networks could not be saved on this "
                                                   "Mac; they are kept until Sonvale quits.")));
}

void TestSpreadsheetPreview::models()
{
    QTemporaryDir dir;
    const QString one = writeCsv(dir, QStringLiteral("One.csv"), "Site,,IP Range\nHall,x,10.0.0.0/24\n");
    const QString two = writeCsv(dir, QStringLiteral("Two.csv"), "Venue,CIDR\nDock,10.0.1.0/24\n");
    auto store = newStore();
    SpreadsheetImportSession session(store.get(), std::make_shared<SpreadsheetReader>());
    ImportTableListModel tables(&session);
    ImportColumnChoicesModel choices(&session);
    ImportPreviewModel preview(&session);
    // Each tester checks its model's consistency after every change and reports failures through
    // QtTest.
    QAbstractItemModelTester t1(&tables, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester t2(&choices, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester t3(&preview, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(tables.rowCount(), 0);
    QCOMPARE(choices.rowCount(), 0);

    session.readFiles({one, two});
    QTRY_VERIFY(!session.isReading());
    QCOMPARE(tables.rowCount(), 2);
    QCOMPARE(tables.index(0).data().toString(), QStringLiteral("One.csv"));
    QVERIFY(tables.index(0).data(ImportTableListModel::selectedRole).toBool());
    QVERIFY(!tables.index(1).data(ImportTableListModel::selectedRole).toBool());

    QCOMPARE(choices.rowCount(), 4);
    QStringList texts;
    for (int r = 0; r < choices.rowCount(); ++r)
        texts.append(choices.index(r).data().toString());
    // Row 0 is "Not mapped", with columnRole -1, and then there is one row per column, where the
    // blank header is shown as "Column 2". rowOfColumn maps a column back to its row and answers 0
    // for -1 or an out-of-range column such as 9.
    QCOMPARE(texts, (QStringList{"Not mapped", "Site", "Column 2", "IP Range"}));
    QCOMPARE(choices.index(0).data(ImportColumnChoicesModel::columnRole).toInt(), -1);
    QCOMPARE(choices.index(3).data(ImportColumnChoicesModel::columnRole).toInt(), 2);
    QCOMPARE(choices.rowOfColumn(2), 3);
    QCOMPARE(choices.rowOfColumn(-1), 0);
    QCOMPARE(choices.rowOfColumn(9), 0);

    QSignalSpy changed(&tables, &QAbstractItemModel::dataChanged);
    // Changing the selection emits dataChanged twice and rebuilds the choices from Two.csv's two
    // columns, giving 3 rows.
    session.select(1);
    QCOMPARE(changed.size(), 2);
    QVERIFY(tables.index(1).data(ImportTableListModel::selectedRole).toBool());
    QCOMPARE(choices.rowCount(), 3);

    // The preview spans both tables and is sorted, so Dock comes first. After the import, its
    // existsRole turns true.
    QCOMPARE(preview.rowCount(), 2);
    QCOMPARE(preview.index(0).data().toString(), QStringLiteral("Dock · Main network"));
    QCOMPARE(preview.index(0).data(ImportPreviewModel::detailRole).toString(),
             QStringLiteral("10.0.1.1 – 10.0.1.254 · 0 devices"));
    QVERIFY(!preview.index(0).data(ImportPreviewModel::existsRole).toBool());
    session.importNewNetworks();
    QVERIFY(preview.index(0).data(ImportPreviewModel::existsRole).toBool());
}

// No widgets are used here, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestSpreadsheetPreview)
#include "tst_spreadsheet_preview.moc"
