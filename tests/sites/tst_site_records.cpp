/*
 * Tests the SiteProfile record on its own: its derived values, name normalization,
 * SiteStore::addressValue, and the JSON form in which the store persists its list. The derived
 * values are the network label and key, Ethernet detection, and whether an IP profile can be
 * applied. base() decodes a minimal object holding only the required keys, and most tests change
 * one field of it. The JSON tests check which keys are written, that one malformed field rejects
 * its record and the whole list, and where variants are accepted. They also check that
 * SiteJson::decode and decodeInParts agree on raw bytes, including a list large enough to be read
 * in parts.
 */
#include "sites/SiteJson.h"
#include "sites/SiteNames.h"
#include "sites/SiteProfile.h"
#include "sites/SiteStore.h"
#include "sites/SiteStoreError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

class TestSiteRecords : public QObject {
    Q_OBJECT

private slots:
    void networkLabel_data();
    void networkLabel();
    void isEthernet_data();
    void isEthernet();
    void canApplyIPProfile_data();
    void canApplyIPProfile();
    void normalizedName_data();
    void normalizedName();
    void addressValue_data();
    void addressValue();
    void minimalRecordWritesOnlyRequiredKeys();
    void fullRecordRoundTrips();
    void strictDecodeRejects_data();
    void strictDecodeRejects();
    void lenientWhereAllowed();
    void storedBytes_data();
    void storedBytes();
    void largeListReadInParts();
    void errorDescriptions();
};

namespace {

// Exactly the nine required keys. The id is in upper case and updatedAt has a fractional part;
// minimalRecordWritesOnlyRequiredKeys expects both back unchanged.
const char *minimalJson = R"({"id":"6F1C2B4A-1D2E-4F50-9A7B-0C1D2E3F4A5B","name":"Hall","serviceName":"Wi-Fi",
"hardwarePort":"Wi-Fi","device":"en0","address":"10.0.0.5","subnetMask":"255.255.255.0","router":"10.0.0.1",
"updatedAt":760000000.5})";

QJsonObject minimalObject()
{
    return QJsonDocument::fromJson(minimalJson).object();
}

SiteProfile base()
{
    // The starting record for most tests; minimalRecordWritesOnlyRequiredKeys checks that this
    // decoding succeeds.
    SiteProfile p;
    fromJson(minimalObject(), p);
    return p;
}

} // namespace

void TestSiteRecords::networkLabel_data()
{
    // An absent, empty or all-whitespace name, a line break included, is labelled "Main network".
    // Other names are trimmed, including the non-breaking space U+00A0 and tabs.
    QTest::addColumn<std::optional<QString>>("networkName");
    QTest::addColumn<QString>("label");
    QTest::newRow("absent") << std::optional<QString>() << "Main network";
    QTest::newRow("empty") << std::optional<QString>(u""_qs) << "Main network";
    QTest::newRow("spaces and a line break") << std::optional<QString>(u"  \n "_qs) << "Main network";
    QTest::newRow("explicit") << std::optional<QString>(u"Main network"_qs) << "Main network";
    QTest::newRow("trimmed") << std::optional<QString>(u"\u00a0Stage VLAN \t"_qs) << "Stage VLAN";
}

void TestSiteRecords::networkLabel()
{
    // Any name labelled "Main network" must also give the same networkKey() as an absent name. An
    // explicit "Main network" and a blank one therefore count as the same network.
    QFETCH(std::optional<QString>, networkName);
    QFETCH(QString, label);
    SiteProfile p = base();
    p.networkName = networkName;
    QCOMPARE(p.networkLabel(), label);
    SiteProfile main = base();
    main.networkName.reset();
    if (label == QLatin1String("Main network"))
        QCOMPARE(p.networkKey(), main.networkKey());
}

void TestSiteRecords::isEthernet_data()
{
    // With no connection kind, the service name or hardware port decides, and "LAN" or "Ethernet"
    // in either counts. A set kind wins over that text in both directions.
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("port");
    QTest::addColumn<std::optional<SiteConnectionKind>>("kind");
    QTest::addColumn<bool>("ethernet");
    const std::optional<SiteConnectionKind> none;
    QTest::newRow("usb lan service") << "USB 10/100/1000 LAN" << "" << none << true;
    QTest::newRow("thunderbolt ethernet port") << "Dock" << "Thunderbolt Ethernet" << none << true;
    QTest::newRow("wi-fi") << "Wi-Fi" << "Wi-Fi" << none << false;
    QTest::newRow("kind wins over text") << "USB LAN" << "Ethernet"
                                         << std::optional(SiteConnectionKind::wiFi) << false;
    QTest::newRow("kind ethernet") << "Wi-Fi" << "Wi-Fi" << std::optional(SiteConnectionKind::ethernet) << true;
}

void TestSiteRecords::isEthernet()
{
    QFETCH(QString, service);
    QFETCH(QString, port);
    QFETCH(std::optional<SiteConnectionKind>, kind);
    QFETCH(bool, ethernet);
    SiteProfile p = base();
    p.serviceName = service;
    p.hardwarePort = port;
    p.connectionKind = kind;
    QCOMPARE(p.isEthernet(), ethernet);
}

void TestSiteRecords::canApplyIPProfile_data()
{
    // With no flag, a profile can be applied unless a full scan range, both start and end, is
    // saved; a set flag decides alone. Example: no flag and only a start gives true, while no flag
    // and both ends gives false.
    QTest::addColumn<std::optional<bool>>("flag");
    QTest::addColumn<bool>("start");
    QTest::addColumn<bool>("end");
    QTest::addColumn<bool>("canApply");
    QTest::newRow("no flag, full range") << std::optional<bool>() << true << true << false;
    QTest::newRow("no flag, start only") << std::optional<bool>() << true << false << true;
    QTest::newRow("no flag, no range") << std::optional<bool>() << false << false << true;
    QTest::newRow("flag true, full range") << std::optional(true) << true << true << true;
    QTest::newRow("flag false, no range") << std::optional(false) << false << false << false;
}

void TestSiteRecords::canApplyIPProfile()
{
    QFETCH(std::optional<bool>, flag);
    QFETCH(bool, start);
    QFETCH(bool, end);
    QFETCH(bool, canApply);
    SiteProfile p = base();
    p.hasSavedIPProfile = flag;
    if (start)
        p.scanStart = QStringLiteral("10.0.0.1");
    if (end)
        p.scanEnd = QStringLiteral("10.0.0.254");
    QCOMPARE(p.canApplyIPProfile(), canApply);
}

void TestSiteRecords::normalizedName_data()
{
    // Normalizing lowercases and keeps letters, combining marks and numbers of any script, ½ and ٣
    // among them. Spaces, punctuation and emoji are dropped. Circled letters count as letters: Ⓐ
    // lowercases to ⓐ, and 🄱 is kept as it is.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalized");
    QTest::newRow("spaces and case") << " Hotel Lobby " << "hotellobby";
    QTest::newRow("hyphen") << "hotel-lobby" << "hotellobby";
    QTest::newRow("shouting") << "HOTEL LOBBY!" << "hotellobby";
    QTest::newRow("accent kept") << "Müller" << "müller";
    QTest::newRow("combining mark kept with its letter") << "Mu\u0308ller Hall" << "mu\u0308llerhall";
    QTest::newRow("punctuation only") << "!!! ---" << "";
    QTest::newRow("emoji dropped") << "Stage 🎤 2" << "stage2";
    QTest::newRow("other scripts and numerals") << "Зал №٣ ½" << "зал٣½";
    QTest::newRow("cjk") << "会議室 A" << "会議室a";
    QTest::newRow("circled letters are alphabetic") << "Ⓐ-Hall 🄱" << "ⓐhall🄱";
}

void TestSiteRecords::normalizedName()
{
    QFETCH(QString, text);
    QFETCH(QString, normalized);
    QCOMPARE(sites::normalizedName(text), normalized);
}

void TestSiteRecords::addressValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("value");
    QTest::newRow("plain") << "192.168.1.10" << quint32(0xC0A8010A);
    QTest::newRow("leading zeros") << "010.001.000.009" << quint32(0x0A010009);
    QTest::newRow("out of range piece skipped") << "10.0.300.1" << quint32(0x000A0001);
    QTest::newRow("three pieces") << "10.0.0" << quint32(0x000A0000);
    QTest::newRow("last four count") << "1.2.3.4.5" << quint32(0x02030405);
    // Signs are read: +10 is 10 and -0 is 0, but -5 is skipped, leaving 10, 0 and 7.
    QTest::newRow("signs") << "+10.-0.-5.7" << quint32(0x000A0007);
    QTest::newRow("doubled dots") << ".10..1." << quint32(0x0A01);
    QTest::newRow("word") << "printer" << quint32(0);
    QTest::newRow("empty") << "" << quint32(0);
}

void TestSiteRecords::addressValue()
{
    QFETCH(QString, text);
    QFETCH(quint32, value);
    QCOMPARE(SiteStore::addressValue(text), value);
}

void TestSiteRecords::minimalRecordWritesOnlyRequiredKeys()
{
    // Absent optional fields are left out of the object rather than written as null, so a minimal
    // record writes exactly its nine required keys. Decoding that object gives back an equal
    // record.
    const SiteProfile p = base();
    const QJsonObject json = toJson(p);
    QStringList keys = json.keys();
    keys.sort();
    QCOMPARE(keys, QStringList({"address", "device", "hardwarePort", "id", "name", "router", "serviceName",
                                "subnetMask", "updatedAt"}));
    QCOMPARE(json.value("id").toString(), "6F1C2B4A-1D2E-4F50-9A7B-0C1D2E3F4A5B");
    QCOMPARE(json.value("updatedAt").toDouble(), 760000000.5);
    SiteProfile back;
    QVERIFY(fromJson(json, back));
    QCOMPARE(back, p);
}

void TestSiteRecords::fullRecordRoundTrips()
{
    // Sets every optional field, some to empty values. Unlike in the CSV backup, the empty DNS
    // list and the empty branch must come back present and empty. The dates include a negative
    // reference time and fractions of a second.
    SiteProfile p = base();
    p.id = QUuid::createUuid();
    p.networkName = QStringLiteral("Stage \"B\", east\n");
    p.updatedAt = SiteJson::dateFromReferenceSeconds(-12.25).value(); // before 2001
    p.scanStart = QStringLiteral("10.0.0.1");
    p.scanEnd = QStringLiteral("10.0.0.254");
    p.discoveredDevices = QList<SiteDevice>{
        {"10.0.0.3", "cam.local", "00:11:22:AA:BB:CC", "Acme", {80, 443, 65535}, "Gi1/0/3", "802.3at"},
        {"10.0.0.9", std::nullopt, std::nullopt, std::nullopt, {}, std::nullopt, std::nullopt},
    };
    p.lastDiscoveredAt = SiteJson::dateFromReferenceSeconds(800000000.125);
    p.hasSavedIPProfile = false;
    p.importedAt = SiteJson::dateFromReferenceSeconds(0);
    p.connectionKind = SiteConnectionKind::ethernet;
    p.dnsServers = QStringList();
    p.location = QStringLiteral("Level 2 – Ballroom");
    p.branch = QStringLiteral("");
    p.area = QStringLiteral("東");

    // Encoded in the indented layout and next to a minimal record, so layout whitespace and mixed
    // records are decoded together.
    const QByteArray bytes = QJsonDocument(toJson(QList<SiteProfile>{p, base()})).toJson();
    QList<SiteProfile> back;
    QString reason;
    QVERIFY2(fromJson(QJsonDocument::fromJson(bytes).array(), back, &reason), qPrintable(reason));
    QCOMPARE(back.size(), 2);
    QCOMPARE(back[0], p);
    // Equal records must also hash equal.
    QCOMPARE(qHash(back[0]), qHash(p));
    // An empty DNS list is written as an empty array, not left out.
    QVERIFY(QJsonDocument::fromJson(bytes).array().at(0).toObject().value("dnsServers").isArray());
}

void TestSiteRecords::strictDecodeRejects_data()
{
    // Each row breaks one field of the minimal object. Ids must be hyphenated and without braces,
    // lower-case "ethernet" is not a kind, flags must be booleans, and ports must be whole numbers
    // up to 65535 in a required openPorts list.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value"); // undefined removes the key
    QTest::newRow("missing updatedAt") << "updatedAt" << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("null name") << "name" << QJsonValue(QJsonValue::Null);
    QTest::newRow("date as text") << "updatedAt" << QJsonValue("2025-01-01T00:00:00Z");
    QTest::newRow("id not a uuid") << "id" << QJsonValue("6F1C2B4A1D2E4F509A7B0C1D2E3F4A5B");
    QTest::newRow("id in braces") << "id" << QJsonValue("{6F1C2B4A-1D2E-4F50-9A7B-0C1D2E3F4A5B}");
    QTest::newRow("kind lower case") << "connectionKind" << QJsonValue("ethernet");
    QTest::newRow("flag as number") << "hasSavedIPProfile" << QJsonValue(1);
    QTest::newRow("location as number") << "location" << QJsonValue(3);
    QTest::newRow("dns entry not text") << "dnsServers" << QJsonValue(QJsonArray{"1.1.1.1", 8});
    QTest::newRow("devices not a list") << "discoveredDevices" << QJsonValue(QJsonObject{});
    QTest::newRow("device without ports")
        << "discoveredDevices" << QJsonValue(QJsonArray{QJsonObject{{"address", "10.0.0.2"}}});
    QTest::newRow("port too large") << "discoveredDevices"
                                    << QJsonValue(QJsonArray{QJsonObject{{"address", "10.0.0.2"},
                                                                         {"openPorts", QJsonArray{65536}}}});
    QTest::newRow("port fraction") << "discoveredDevices"
                                   << QJsonValue(QJsonArray{QJsonObject{{"address", "10.0.0.2"},
                                                                        {"openPorts", QJsonArray{80.5}}}});
}

void TestSiteRecords::strictDecodeRejects()
{
    // A bad field fails the record with a reason. The same object inside an array fails the whole
    // list, even though the first element is valid.
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QJsonObject object = minimalObject();
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    SiteProfile p;
    QString reason;
    QVERIFY(!fromJson(object, p, &reason));
    QVERIFY(!reason.isEmpty());
    QList<SiteProfile> list;
    QVERIFY(!fromJson(QJsonArray{minimalObject(), object}, list));
}

void TestSiteRecords::lenientWhereAllowed()
{
    // Accepted variants: a lower-case id, read in and printed in upper case; an unknown key,
    // dropped and not written again; a null optional, read as absent; and the kind written as
    // "Wi-Fi".
    QJsonObject object = minimalObject();
    object.insert("id", "6f1c2b4a-1d2e-4f50-9a7b-0c1d2e3f4a5b");
    object.insert("notes", "dropped");
    object.insert("location", QJsonValue::Null);
    object.insert("connectionKind", "Wi-Fi");
    SiteProfile p;
    QVERIFY(fromJson(object, p));
    QCOMPARE(SiteJson::uuidText(p.id), "6F1C2B4A-1D2E-4F50-9A7B-0C1D2E3F4A5B");
    QVERIFY(!p.location);
    QCOMPARE(p.connectionKind, SiteConnectionKind::wiFi);
    QVERIFY(!toJson(p).contains("notes"));
    QCOMPARE(allSiteConnectionKinds(), QList({SiteConnectionKind::wiFi, SiteConnectionKind::ethernet}));
}

void TestSiteRecords::storedBytes_data()
{
    // Raw bytes for SiteJson::decode. A null name marks bytes that must be rejected; otherwise the
    // name and the updatedAt seconds are the expected result.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("name"); // null: unreadable
    QTest::addColumn<double>("seconds");
    // One record; `name` and `date` are raw JSON, `extra` an extra member.
    const auto list = [](const QByteArray &name, const QByteArray &date = "1e3", const QByteArray &extra = {}) {
        return R"([{"id":"6F1C2B4A-1D2E-4F50-9A7B-0C1D2E3F4A5B","name":)" + name
            + R"(,"serviceName":"","hardwarePort":"","device":"","address":"","subnetMask":"","router":"",)"
            + (extra.isEmpty() ? QByteArray() : extra + ",") + R"("updatedAt":)" + date + "}]";
    };
    const QString bad;
    // Every JSON escape is decoded, including a surrogate pair that forms one emoji and an escaped
    // slash.
    QTest::newRow("escapes") << list(R"("Caf\u00E9 \"A\"\n\ud83c\udfa4\/\\\b\f\r\t")") << u"Café \"A\"\n🎤/\\\b\f\r\t"_qs
                             << 1000.0;
    // An escaped NUL stays inside the name, giving three characters.
    QTest::newRow("escaped NUL") << list(R"("a\u0000b")") << QString::fromUtf16(u"a\0b", 3) << 1000.0;
    QTest::newRow("raw utf-8, LS and emoji") << list("\"Zo\xc3\xab\xe2\x80\xa8\xf0\x9f\x8e\xa4\"")
                                             << u"Zoë\u2028🎤"_qs << 1000.0;
    // A leading byte-order mark is a character of the name, raw or escaped.
    QTest::newRow("raw leading U+FEFF") << list("\"\xef\xbb\xbfLobby\"") << u"\uFEFFLobby"_qs << 1000.0;
    QTest::newRow("escaped leading U+FEFF") << list(R"("\ufeffLobby")") << u"\uFEFFLobby"_qs << 1000.0;
    QTest::newRow("only U+FEFF") << list("\"\xef\xbb\xbf\"") << u"\uFEFF"_qs << 1000.0;
    QTest::newRow("two raw U+FEFF") << list("\"\xef\xbb\xbf\xef\xbb\xbfx\"") << u"\uFEFF\uFEFFx"_qs << 1000.0;
    // JSON white space is allowed before the array and around each comma. mid(1) drops the list's
    // own opening bracket because the prefix supplies one.
    QTest::newRow("white space") << " \r\n\t[ " + list("\"A\"").mid(1).replace(",", " ,\n ") << u"A"_qs << 1000.0;
    // Rejected from here: bytes that are not well-formed UTF-8, escapes that leave a lone
    // surrogate, unknown or short escapes, a raw control character inside a string, and a string
    // cut off.
    QTest::newRow("invalid utf-8") << list("\"Zo\xc3\x28\"") << bad << 0.0;
    QTest::newRow("overlong utf-8") << list("\"\xc0\xaf\"") << bad << 0.0;
    QTest::newRow("raw surrogate in utf-8") << list("\"\xed\xa0\x80\"") << bad << 0.0;
    QTest::newRow("lone high surrogate") << list(R"("\ud800")") << bad << 0.0;
    QTest::newRow("high then not low") << list(R"("\ud800\u0041")") << bad << 0.0;
    QTest::newRow("lone low surrogate") << list(R"("\udc00x")") << bad << 0.0;
    QTest::newRow("unknown escape") << list(R"("\x41")") << bad << 0.0;
    QTest::newRow("short unicode escape") << list(R"("\u00e")") << bad << 0.0;
    QTest::newRow("raw control character") << list("\"a\tb\"") << bad << 0.0;
    QTest::newRow("backslash at the very end") << QByteArray(R"([{"name":"\)") << bad << 0.0;
    QTest::newRow("name as number") << list("5") << bad << 0.0;

    // updatedAt follows the JSON number grammar, so 10000E-1 reads as 1000 and -0 reads as 0.
    QTest::newRow("integer date") << list("\"A\"", "1000") << u"A"_qs << 1000.0;
    QTest::newRow("exponent date") << list("\"A\"", "10000E-1") << u"A"_qs << 1000.0;
    QTest::newRow("negative fraction date") << list("\"A\"", "-0.5e+0") << u"A"_qs << -0.5;
    QTest::newRow("minus zero date") << list("\"A\"", "-0") << u"A"_qs << 0.0;
    // Rejected numbers: a leading zero, a trailing or leading dot, a plus sign, a bare exponent or
    // minus, NaN, Infinity, hex, a value beyond double range, and a number in quotes.
    for (const char *number : {"01", "1.", ".5", "+1", "1e", "-", "NaN", "Infinity", "0x10", "1e400", "\"1000\""})
        QTest::newRow(qPrintable(QStringLiteral("date %1").arg(QLatin1String(number)))) << list("\"A\"", number)
                                                                                         << bad << 0.0;

    // Unknown members may hold any valid JSON, even 1e400, which a date would refuse.
    QTest::newRow("unknown keys of any shape")
        << list("\"A\"", "1e3",
                R"("notes":{"a":[1e400,-1e-400,true,false,null,"\u00e9",{"b":[[[]]]}],"":{}},"n":null)")
        << u"A"_qs << 1000.0;
    QTest::newRow("deep nesting in an unknown key")
        << list("\"A\"", "1e3", "\"deep\":" + QByteArray(200, '[') + QByteArray(200, ']')) << u"A"_qs << 1000.0;
    // 200 levels of nesting in an unknown member read, but 200000 opening brackets with no end
    // must fail.
    QTest::newRow("nesting without end") << list("\"A\"", "1e3", "\"deep\":" + QByteArray(200000, '[')) << bad
                                         << 0.0;
    QTest::newRow("bad json in an unknown key") << list("\"A\"", "1e3", R"("notes":[1,])") << bad << 0.0;
    // Text after the array, a missing closing bracket and a bare object each fail.
    QTest::newRow("trailing text") << list("\"A\"") + "x" << bad << 0.0;
    QTest::newRow("unclosed") << list("\"A\"").chopped(1) << bad << 0.0;
    QTest::newRow("not an array") << list("\"A\"").mid(1).chopped(1) << bad << 0.0;
}

void TestSiteRecords::storedBytes()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, name);
    QFETCH(double, seconds);
    QList<SiteProfile> profiles;
    QString reason;
    // decode must succeed exactly for the rows that have a name.
    QCOMPARE(SiteJson::decode(json, profiles, &reason), !name.isNull());
    // Read in parts, as a large store is, the outcome is the same.
    for (const int parts : {1, 3}) {
        const std::optional<QList<SiteProfile>> inParts = SiteJson::decodeInParts(json, parts);
        QCOMPARE(inParts.has_value(), !name.isNull());
        if (inParts)
            QCOMPARE(*inParts, profiles);
    }
    if (name.isNull()) {
        QVERIFY(!reason.isEmpty());
        return;
    }
    QCOMPARE(profiles.size(), 1);
    QCOMPARE(profiles[0].name, name);
    QCOMPARE(profiles[0].updatedAt, SiteJson::dateFromReferenceSeconds(seconds).value());
    QList<SiteProfile> again;
    // A readable record must also survive encode and a second decode unchanged.
    QVERIFY(SiteJson::decode(SiteJson::encode(profiles), again));
    QCOMPARE(again, profiles);
}

void TestSiteRecords::largeListReadInParts()
{
    // Large enough that decode() reads it in parts.
    QList<SiteProfile> list;
    // 6000 records put the encoding over one mebibyte. Every name holds brackets, braces and an
    // escaped quote, so a split into parts must follow string and escape state or it cuts records
    // apart.
    for (int i = 0; i < 6000; ++i) {
        SiteProfile p = base();
        p.id = QUuid::createUuid();
        p.name = QStringLiteral("Site %1 {[\"]}").arg(i);
        list.append(p);
    }
    QByteArray json = SiteJson::encode(list);
    QVERIFY(json.size() > 1024 * 1024);
    QList<SiteProfile> back;
    QVERIFY(SiteJson::decode(json, back));
    QCOMPARE(back, list);

    // One unreadable record fails the whole value, with its reason.
    const QByteArray name = "\"Site 4321 ";
    // The start of record 4321's name, opening quote included, becomes 5,"x":" so the name turns
    // into the number 5 and the old name's tail becomes the string value of a new member x. The
    // bytes stay well-formed JSON, and only the name's type is wrong.
    const qsizetype at = json.indexOf(name);
    QVERIFY(at > 0);
    json.replace(at, name.size(), "5,\"x\":\"");
    QString reason;
    QVERIFY(!SiteJson::decode(json, back, &reason));
    QVERIFY(!reason.isEmpty());
    // Read in four parts, the same bytes fail as well.
    QVERIFY(!SiteJson::decodeInParts(json, 4));
}

void TestSiteRecords::errorDescriptions()
{
    // Pins the user-facing text for both import errors.
    QCOMPARE(description(SiteStoreError::invalidCSV), "The selected file is not a valid Sonvale site backup.");
    QCOMPARE(description(SiteStoreError::noSites), "No sites were found in the selected backup.");
}

QTEST_GUILESS_MAIN(TestSiteRecords)
#include "tst_site_records.moc"
