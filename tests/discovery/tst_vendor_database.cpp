// The manufacturer table: the registry CSV reader, the lookup rules, and the
// real registries as Debian ships them (ieee-data).

#include "discovery/VendorDatabase.h"

#include <QFile>
#include <QTest>

#include <thread>
#include <vector>

using Table = QHash<QString, QString>;
using Answer = std::optional<QString>;

namespace {

// Expected answer for any MAC whose locally administered bit is set, whatever the table holds.
const QString privateName = QStringLiteral("Private / randomised MAC");

// An unreadable file reads as empty text, which debianRegistries checks to decide whether to skip.
QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QList<VendorDatabase::Registry> registriesIn(const QString &folder)
{
    // Key lengths in hex digits: 6 for oui.csv, 7 for mam.csv, 9 for oui36.csv.
    return {{readFile(folder + "/oui.csv"), 6}, {readFile(folder + "/mam.csv"), 7}, {readFile(folder + "/oui36.csv"), 9}};
}

const QString fixtureFolder = QStringLiteral(SONVALE_FIXTURES "/discovery/registries");
const QString debianFolder = QStringLiteral("/usr/share/ieee-data");

} // namespace

class VendorDatabaseTest : public QObject {
    Q_OBJECT
private slots:
    void csvFields_data();
    void csvFields();
    void values_data();
    void values();
    void prefixLengthsKeepTheirOwn();
    void lookup_data();
    void lookup();
    void replaceSwapsWholeTable();
    void fixtureRegistries();
    void debianRegistries();
    void lookupsDuringReload();
};

void VendorDatabaseTest::csvFields_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("plain") << "MA-L,002272,Acme,Street" << QStringList{"MA-L", "002272", "Acme", "Street"};
    QTest::newRow("quoted comma") << R"(MA-L,F4BD9E,"Cisco Systems, Inc",x)"
                                  << QStringList{"MA-L", "F4BD9E", "Cisco Systems, Inc", "x"};
    QTest::newRow("doubled quote") << R"(a,"JSC ""MASSA-K""",b)" << QStringList{"a", R"(JSC "MASSA-K")", "b"};
    // Quotes only switch commas between separator and text and are dropped wherever they appear,
    // so b"c,d"e becomes one field bc,de.
    QTest::newRow("quote mid-field") << R"(a,b"c,d"e,f)" << QStringList{"a", "bc,de", "f"};
    // A trailing comma gives a final empty field, and an empty line gives one empty field.
    QTest::newRow("trailing comma") << "a,b," << QStringList{"a", "b", ""};
    QTest::newRow("empty line") << "" << QStringList{""};
    // Fields keep their spaces; trimming happens later, in values.
    QTest::newRow("not trimmed") << " a , b " << QStringList{" a ", " b "};
    // An unclosed quote runs to the end of the line.
    QTest::newRow("unterminated quote") << R"(a,"b,c)" << QStringList{"a", "b,c"};
    // A quote that carries a combining mark is one character of its own.
    QTest::newRow("quote with mark") << QString("a,\"\u0301b,c") << QStringList{"a", QString("\"\u0301b"), "c"};
}

void VendorDatabaseTest::csvFields()
{
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    QCOMPARE(VendorDatabase::csvFields(line), fields);
}

void VendorDatabaseTest::values_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("prefixLength");
    QTest::addColumn<Table>("table");
    const QString header = "Registry,Assignment,Organization Name,Organization Address\n";
    // The assignment is trimmed and upper-cased and the name trimmed, so " 00a0c9 " becomes the
    // key 00A0C9.
    QTest::newRow("trimmed upper case") << header + "MA-L, 00a0c9 , Intel Corporation ,x\n" << 6
                                        << Table{{"00A0C9", "Intel Corporation"}};
    // The first line is always dropped as a header, even when it looks like a record.
    QTest::newRow("header dropped even as data") << "MA-L,001122,First,x\nMA-L,334455,Second,x" << 6
                                                 << Table{{"334455", "Second"}};
    QTest::newRow("header only") << header << 6 << Table{};
    // For duplicate keys the last record wins.
    QTest::newRow("later wins") << header + "MA-L,001122,Old,x\nMA-L,001122,New,x\n" << 6
                                << Table{{"001122", "New"}};
    // A record needs at least three fields, and a name that trims to empty is skipped.
    QTest::newRow("two fields") << header + "MA-L,001122\n" << 6 << Table{};
    QTest::newRow("empty name") << header + "MA-L,001122,  ,x\n" << 6 << Table{};
    // Keys must have exactly the given length; their characters are not checked for hex.
    QTest::newRow("wrong length") << header + "MA-L,0011223,Seven,x\nMA-L,00112,Five,x\n" << 6 << Table{};
    QTest::newRow("not checked for hex") << header + "MA-L,XYZ123,Odd,x\n" << 6 << Table{{"XYZ123", "Odd"}};
    // CRLF endings leave no carriage return in keys or names.
    QTest::newRow("CRLF") << "h\r\nMA-L,001122,Acme,x\r\nMA-L,334455,Beta,x\r\n" << 6
                          << Table{{"001122", "Acme"}, {"334455", "Beta"}};
    // A quoted address that spans lines is cut at the break: each piece is a
    // record of its own (and a piece with three fields counts).
    QTest::newRow("multi-line address") << header + "MA-L,001122,Acme,\"1 Road,\nBlock, 778899 ,Town\"\n" << 6
                                        << Table{{"001122", "Acme"}, {"778899", "Town"}};
    // Unicode line separator, NEL and vertical tab end records just as newline does.
    QTest::newRow("other line breaks") << QString("h\u2028MA-L,001122,Acme,x\u0085MA-L,334455,Beta,x\vMA-L,667788,Gamma")
                                       << 6 << Table{{"001122", "Acme"}, {"334455", "Beta"}, {"667788", "Gamma"}};
}

void VendorDatabaseTest::values()
{
    QFETCH(QString, text);
    QFETCH(int, prefixLength);
    QFETCH(Table, table);
    QCOMPARE(VendorDatabase::values(text, prefixLength), table);
}

void VendorDatabaseTest::prefixLengthsKeepTheirOwn()
{
    // One text holds keys of three lengths, and each call keeps only those of its own length.
    const QString text = "h\nMA-L,001122,Six,x\nMA-M,0011223,Seven,x\nMA-S,001122334,Nine,x\n";
    QCOMPARE(VendorDatabase::values(text, 6), Table({{"001122", "Six"}}));
    QCOMPARE(VendorDatabase::values(text, 7), Table({{"0011223", "Seven"}}));
    QCOMPARE(VendorDatabase::values(text, 9), Table({{"001122334", "Nine"}}));
}

void VendorDatabaseTest::lookup_data()
{
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("mac");
    QTest::addColumn<Answer>("answer");
    // A first octet of 02 sets the locally administered bit, so the private answer comes even with
    // no registries loaded.
    QTest::newRow("private, empty table") << false << "02:00:5E:10:00:01" << Answer(privateName);
    QTest::newRow("nothing, empty table") << false << "00:00:5E:10:00:01" << Answer();
    // Each of these first octets has bit 0x02 set, lower-case hex included.
    for (const char *octet : {"06", "0A", "0E", "5A", "FE", "ab"})
        QTest::addRow("private %s", octet) << true << QString("%1:00:00:00:00:01").arg(octet) << Answer(privateName);
    // The multicast bit alone (01) is not private, so the lookup goes to the table, where 011A2B
    // is a key.
    QTest::newRow("multicast bit only") << true << "01:1A:2B:00:00:01" << Answer("Multicast Six");
    // The longest key is tried first: 001A2B3C4 matches the 36-bit entry before the 28- and 24-bit
    // ones are tried.
    QTest::newRow("36-bit block first") << true << "00:1A:2B:3C:4D:5E" << Answer("Nine Digits");
    QTest::newRow("24-bit block") << true << "00:1A:2B:99:00:00" << Answer("Six Digits");
    // 001A2B5 matches the 28-bit entry because no 9-digit key starts 001A2B5F.
    QTest::newRow("28-bit block") << true << "00:1A:2B:5F:00:00" << Answer("Seven Digits");
    QTest::newRow("lower case") << true << "00:1a:2b:3c:4d:5e" << Answer("Nine Digits");
    QTest::newRow("private whatever is loaded") << true << "AB:CD:EF:12:34:56" << Answer(privateName);
    QTest::newRow("too short") << true << "00:1A" << Answer();
    QTest::newRow("short but private") << true << "02" << Answer(privateName);
    // Only colons separate pieces; dashes stay in the key, so nothing matches.
    QTest::newRow("dashes stay in the key") << true << "00-1A-2B-3C-4D-5E" << Answer();
    // Each piece must fit one octet.
    QTest::newRow("first piece too big") << true << "1ff:1A:2B:00:00:00" << Answer();
    // Pieces are joined as written, without padding, so 0:1A:2B gives a key that matches no entry.
    QTest::newRow("unpadded octets") << true << "0:1A:2B:99:0:0" << Answer();
    // Empty pieces are skipped, so the first octet is 02 and the private rule applies.
    QTest::newRow("leading empty pieces") << true << "::02:00" << Answer(privateName);
    // Pieces are matched as text, so a key that is not hex still finds its entry.
    QTest::newRow("assignment that is not hex") << true << "xy:z1:23:00:00:00" << Answer("Not Hex");
    QTest::newRow("non-ASCII key") << true << QString("\u00e91:1A:2B:00:00:00") << Answer();
}

void VendorDatabaseTest::lookup()
{
    QFETCH(bool, loaded);
    QFETCH(QString, mac);
    QFETCH(Answer, answer);
    VendorDatabase database;
    if (loaded) {
        database.replace({{"h\nMA-L,001A2B,Six Digits,x\nMA-L,011A2B,Multicast Six,x\nMA-L,XYZ123,Not Hex,x\n", 6},
                          {"h\nMA-M,001A2B5,Seven Digits,x\n", 7},
                          {"h\nMA-S,001A2B3C4,Nine Digits,x\n", 9}});
        // Five entries: three 6-digit keys plus one 7-digit and one 9-digit key.
        QCOMPARE(database.count(), 5);
    }
    QCOMPARE(database.manufacturer(mac), answer);
}

void VendorDatabaseTest::replaceSwapsWholeTable()
{
    VendorDatabase database;
    database.replace({{"h\nMA-L,001122,Old,x\nMA-L,334455,Other,x\n", 6}});
    QCOMPARE(database.count(), 2);
    // A later registry of the same length replaces, not merges.
    database.replace({{"h\nMA-L,001122,First,x\n", 6}, {"h\nMA-L,447788,Second,x\n", 6}});
    // Only the last 6-digit registry is kept, so the entry for 001122 is gone.
    QCOMPARE(database.count(), 1);
    QCOMPARE(database.manufacturer(u"00:11:22:00:00:00"), Answer());
    QCOMPARE(database.manufacturer(u"44:77:88:00:00:00"), Answer("Second"));
    // An empty registry list empties the table.
    database.replace({});
    QCOMPARE(database.count(), 0);
}

void VendorDatabaseTest::fixtureRegistries()
{
    VendorDatabase database;
    database.replace(registriesIn(fixtureFolder));
    // The entries of all three fixture files end up in one table.
    QCOMPARE(database.count(), 7 + 2 + 2);
    QCOMPARE(database.manufacturer(u"F4:BD:9E:00:00:20"), Answer("Cisco Systems, Inc"));
    QCOMPARE(database.manufacturer(u"00:1E:FC:00:00:0A"), Answer(R"(JSC "MASSA-K")"));
    QCOMPARE(database.manufacturer(u"C4:04:D8:00:00:01"), Answer("Aviva Links Inc."));
    QCOMPARE(database.manufacturer(u"00:50:C2:00:00:01"), Answer("IEEE Registration Authority"));
    QCOMPARE(database.manufacturer(u"20:85:93:B0:00:30"), Answer("IOG Products LLC"));
    QCOMPARE(database.manufacturer(u"8C:1F:64:46:00:60"), Answer("Solace Systems Inc."));
    // No 36-bit block covers 8C:1F:64:99, so the lookup falls back to a shorter entry.
    QCOMPARE(database.manufacturer(u"8C:1F:64:99:00:60"), Answer("IEEE Registration Authority"));
}

void VendorDatabaseTest::debianRegistries()
{
    const QList<VendorDatabase::Registry> registries = registriesIn(debianFolder);
    // An empty oui.csv means the registries are not installed, and the test skips instead of
    // failing.
    if (registries[0].text.isEmpty())
        QSKIP("ieee-data is not installed (scripts/install-deps installs it)");
    VendorDatabase database;
    database.replace(registries);
    // An exact total, so it changes whenever the installed registry files change.
    QCOMPARE(database.count(), 41947);
    QCOMPARE(database.manufacturer(u"F4:BD:9E:00:00:20"), Answer("Cisco Systems, Inc"));
    QCOMPARE(database.manufacturer(u"20:85:93:B0:00:30"), Answer("IOG Products LLC"));
    QCOMPARE(database.manufacturer(u"8C:1F:64:46:00:60"), Answer("Solace Systems Inc."));
    QCOMPARE(database.manufacturer(u"00:D0:EF:00:00:40"), Answer("IGT"));
}

void VendorDatabaseTest::lookupsDuringReload()
{
    // Lookups see the whole old table or the whole new one, never a mix.
    VendorDatabase database;
    const QList<VendorDatabase::Registry> a{{"h\nMA-L,001122,A,x\nMA-L,334455,A,x\n", 6}};
    const QList<VendorDatabase::Registry> b{{"h\nMA-L,001122,B,x\nMA-L,334455,B,x\n", 6}};
    database.replace(a);
    std::atomic_bool stop{false};
    std::atomic_int mixed{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        // Each reader looks up a key present in both a and b, so an empty answer would mean a
        // half-built table.
        readers.emplace_back([&] {
            while (!stop) {
                const Answer first = database.manufacturer(u"00:11:22:00:00:00");
                if (!first)
                    ++mixed;
            }
        });
    }
    // 200 swaps alternate between b and a while the readers run.
    for (int i = 0; i < 200; ++i)
        database.replace(i % 2 ? a : b);
    stop = true;
    for (std::thread &reader : readers)
        reader.join();
    // No reader ever found the key missing.
    QCOMPARE(mixed.load(), 0);
}

QTEST_GUILESS_MAIN(VendorDatabaseTest)
#include "tst_vendor_database.moc"
