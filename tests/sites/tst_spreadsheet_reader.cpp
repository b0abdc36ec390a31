// moc does not read raw string literals; the fixtures declare no QObject.
#ifndef Q_MOC_RUN
#include "WorkbookFixtures.h"
#endif

#include "sites/CsvReader.h"
#include "sites/SpreadsheetLimits.h"
#include "sites/SpreadsheetReader.h"
#include "sites/WorkbookReader.h"
#include "sites/WorkbookXml.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using Parts = fixtures::Parts;
using ZipWriter = testzip::ZipWriter;

// Registers the row-list type with Qt's meta-type system so csvRows_data can declare a
// QList<QStringList> column and csvRows can QFETCH it.
Q_DECLARE_METATYPE(QList<QStringList>)

namespace {

// Truncates any existing file, so reused names such as Venue.xlsx or Tall.xlsx hold only the
// latest bytes. A failed open or a short write ends the whole run with qFatal, so a later read
// never reports an error that comes from the fixture instead of the reader.
QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QString writeZip(const QTemporaryDir &dir, const QString &name, const ZipWriter &zip)
{
    // Serializes the zip writer's archive and stores it through write, returning the path the
    // reader is given.
    return write(dir, name, zip.bytes());
}

QString errorText(const SpreadsheetReadResult &result)
{
    // Yields an empty string when the read succeeded, so comparing it with an expected message
    // fails visibly instead of dereferencing a null error.
    return result.error ? result.error->description() : QString();
}

QStringList labels(const SpreadsheetReadResult &result)
{
    // Collects each table's label in the order the reader returned the tables, which the tests
    // rely on to check sheet ordering.
    QStringList list;
    for (const ImportTable &table : result.tables)
        list.append(table.label);
    return list;
}

QStringList fallbacks(const SpreadsheetReadResult &result)
{
    // Same as labels but for fallbackSite, the site name a table offers when its rows name none.
    QStringList list;
    for (const ImportTable &table : result.tables)
        list.append(table.fallbackSite);
    return list;
}

QByteArray utf16(const QString &text, bool littleEndian)
{
    // Starts with the byte-order mark for the chosen order, FF FE little-endian or FE FF
    // big-endian.
    QByteArray out = littleEndian ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
    // Each QChar is one UTF-16 code unit, split into two bytes. 'S' (0x0053) becomes 53 00
    // little-endian and 00 53 big-endian.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (littleEndian)
            out.append(char(u & 0xFF)).append(char(u >> 8));
        else
            out.append(char(u >> 8)).append(char(u & 0xFF));
    }
    return out;
}

// A worksheet of `rows` rows, each with one cell in the given column.
QByteArray tallSheet(int rows, const QByteArray &column)
{
    // The sheet is built in the fixtures' main namespace, as a real worksheet part would be.
    QByteArray xml = "<worksheet xmlns=\"" + fixtures::mainNs + "\"><sheetData>";
    // Row r carries one cell referenced as column plus r and holding the number r. tallSheet(2,
    // "A") gives A1=1 and A2=2, so a table's last value shows which source row it came from.
    for (int r = 1; r <= rows; ++r)
        xml += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"" + column + QByteArray::number(r) + "\"><v>" + QByteArray::number(r)
            + "</v></c></row>";
    return xml + "</sheetData></worksheet>";
}

} // namespace

// The test object. QTest runs its private slots in declaration order, starting with initTestCase.
// Most slots share m_dir and m_reader. A few build their own directory or reader to control the
// working directory, neighbouring files, or the program runner.
class TestSpreadsheetReader : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    // Files and formats
    void extensionDecides_data();
    void extensionDecides();
    void onlyRegularFilesAreRead();
    void csvSizeLimit();

    // CSV
    void csvEncodings_data();
    void csvEncodings();
    void csvDelimiter_data();
    void csvDelimiter();
    void csvRows_data();
    void csvRows();
    void csvTables();
    void csvCaps();

    // Workbooks
    void desktopWorkbook();
    void singleSheetWorkbook();
    void workbookWithoutRelationships();
    void partOrderNotTabOrder();
    void sdkWorkbook();
    void streamingWorkbook();
    void storedEntries();
    void cellPlacement();
    void columnIndex_data();
    void columnIndex();
    void sharedStringIndexes();
    void rowLimit();
    void brokenWorkbooks();
    void listingNotUtf8();
    void firstFailingSheetDecides();
    void emptyWorkbook();
    void duplicateParts();
    void junkPrefix();

    // Mended faults
    void pathIsNeverAPattern();
    void nameStartingWithDash();
    void missingFileIsNotReplaced();
    void encryptedEntryDoesNotWait();
    void unzipEnvironmentIsIgnored();
    void toolRunIsConfined();
    void workbookCellCap();
    void worksheetPartCap();
    void workbookTextCap();

private:
    // Holds the files written by most tests and is removed when the test object is destroyed.
    // Names are reused across tests because write truncates.
    QTemporaryDir m_dir;
    // Default reader shared by most tests. toolRunIsConfined builds readers with their own runner
    // instead.
    SpreadsheetReader m_reader;
};

void TestSpreadsheetReader::initTestCase()
{
    // Checked first because every later write goes into this directory.
    QVERIFY(m_dir.isValid());
    // Workbook reads run the program at UnzipArchive::toolPath, so without it every .xlsx test
    // would fail with a misleading message.
    QVERIFY2(QFile::exists(UnzipArchive::toolPath), "unzip is installed by scripts/install-deps");
}

void TestSpreadsheetReader::extensionDecides_data()
{
    // Each row pairs a file name with whether its extension alone makes it readable. The match
    // ignores case.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("supported");
    QTest::newRow("upper-case CSV") << "Venue.CSV" << true;
    QTest::newRow("mixed-case xlsx") << "Venue.XlSx" << true;
    QTest::newRow("xls") << "Venue.xls" << false;
    QTest::newRow("numbers") << "Venue.numbers" << false;
    QTest::newRow("no extension") << "Venue" << false;
    // ".csv" and "Venue." are refused: a bare dot name or an empty suffix does not count as a
    // supported extension.
    QTest::newRow("only a dot name") << ".csv" << false;
    QTest::newRow("trailing dot") << "Venue." << false;
}

void TestSpreadsheetReader::extensionDecides()
{
    QFETCH(QString, name);
    QFETCH(bool, supported);
    // Only the mixed-case xlsx row gets a real workbook. Every other row gets CSV text, so refused
    // names fail on their extension, not on content the format could not parse.
    const QByteArray bytes = name.endsWith(QLatin1String("XlSx")) ? fixtures::zipOf(fixtures::desktopWorkbookParts()).bytes()
                                                                  : QByteArray("Site,Subnet\nHall,10.0.0.0/24\n");
    const SpreadsheetReadResult result = m_reader.read(write(m_dir, name, bytes));
    if (supported) {
        QVERIFY2(!result.error, qPrintable(errorText(result)));
        QVERIFY(!result.tables.isEmpty());
    } else {
        // Every refused name gets the same message and the unsupportedFile kind, whatever its
        // extension.
        QCOMPARE(errorText(result), QStringLiteral("Choose .csv or .xlsx files. Older .xls files are not supported."));
        QCOMPARE(result.error->kind, SpreadsheetImportError::Kind::unsupportedFile);
    }
}

void TestSpreadsheetReader::onlyRegularFilesAreRead()
{
    // A directory whose name ends in .csv passes the extension check, so only the file-type check
    // can refuse it.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Folder.csv")));
    QCOMPARE(errorText(m_reader.read(m_dir.filePath(QStringLiteral("Folder.csv")))),
             QStringLiteral("Could not open Folder.csv: it is not a regular file."));

    // A pipe would block a reader for ever; it is refused at once.
    const QString fifo = m_dir.filePath(QStringLiteral("Pipe.xlsx"));
    // mkfifo returns 0 on success. Mode 0600 lets this process open the pipe, so only the type
    // check stands between the reader and a blocking open.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QCOMPARE(errorText(m_reader.read(fifo)), QStringLiteral("Could not open Pipe.xlsx: it is not a regular file."));

    // A path that does not exist gets its own "no such file" message, distinct from the
    // not-a-regular-file case.
    QCOMPARE(errorText(m_reader.read(m_dir.filePath(QStringLiteral("Gone.csv")))),
             QStringLiteral("Could not open Gone.csv: no such file."));
}

void TestSpreadsheetReader::csvSizeLimit()
{
    // One long field after the header: exactly the limit is read.
    QByteArray bytes = "Site\n";
    // The 5-byte header plus (csvBytes − 5) letters makes the file exactly csvBytes long. It
    // parses to one table with a single data row, the long field.
    bytes += QByteArray(SpreadsheetLimits::csvBytes - bytes.size(), 'a');
    const SpreadsheetReadResult exact = m_reader.read(write(m_dir, QStringLiteral("Exact.csv"), bytes));
    QVERIFY2(!exact.error, qPrintable(errorText(exact)));
    QCOMPARE(exact.tables.size(), 1);
    QCOMPARE(exact.tables[0].rows.size(), 1);

    // One more byte puts the file over the limit. The message names the file and a 20 MB limit.
    bytes += 'a';
    QCOMPARE(errorText(m_reader.read(write(m_dir, QStringLiteral("Over.csv"), bytes))),
             QStringLiteral("Over.csv is too large (20 MB limit)."));
    // The pure entry point holds the same limit.
    QCOMPARE(errorText(CsvReader::read(bytes, QStringLiteral("Over.csv"))),
             QStringLiteral("Over.csv is too large (20 MB limit)."));
}

void TestSpreadsheetReader::csvEncodings_data()
{
    // Raw file bytes, checked through the file reader so that encoding detection runs.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("header"); // empty: not readable

    const QStringList plain = {QStringLiteral("Site"), QStringLiteral("Subnet")};
    // Each readable case must decode to the same two headers, whatever its encoding, byte-order
    // mark, or line ends.
    QTest::newRow("UTF-8") << QByteArray("Site,Subnet\nHall,10.0.0.0/24\n") << plain;
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBFSite,Subnet\r\nHall,10.0.0.0/24\r\n") << plain;
    QTest::newRow("UTF-16LE with BOM and tabs")
        << utf16(QStringLiteral("Site\tSubnet\r\nHall\t10.0.0.0/24\r\n"), true) << plain;
    // Big-endian with a non-ASCII letter in a data row, so the decode covers more than ASCII.
    QTest::newRow("UTF-16BE with BOM") << utf16(QStringLiteral("Site,Subnet\nCafé,10.0.0.0/24\n"), false) << plain;
    // Bytes that are not valid UTF-8 fall back to Windows-1252 as the row name states, mapping E9
    // to é and 80 to €.
    QTest::newRow("Windows-1252 é and €")
        << QByteArray("Caf\xE9,Co\xFBt \x80\nHall,10\n")
        << QStringList{QStringLiteral("Café"), QStringLiteral("Coût €")};
    QTest::newRow("Windows-1252 quotes and dash")
        << QByteArray("\x93Site\x94,\x96\n") << QStringList{QStringLiteral("“Site”"), QStringLiteral("–")};
    // Any of the five bytes the code page leaves undefined.
    for (const char byte : {'\x81', '\x8D', '\x8F', '\x90', '\x9D'})
        QTest::newRow(qPrintable(QStringLiteral("undefined byte %1").arg(quint8(byte), 2, 16)))
            << (QByteArray("Caf\xE9,") + byte + "\n") << QStringList();
    // An odd byte count cannot be whole UTF-16 code units, so the BOM-marked text is refused.
    QTest::newRow("UTF-16 with an odd trailing byte")
        << (utf16(QStringLiteral("Site,Subnet\n"), true) + 'x') << QStringList();
    // The appended bytes form, little-endian, the code unit 0xD800: a high surrogate with no low
    // surrogate after it.
    QTest::newRow("UTF-16 with a lone surrogate") << (utf16(QStringLiteral("Site"), true) + QByteArray("\x00\xD8", 2))
                                                  << QStringList();
    // Without a byte-order mark UTF-16 is never tried: ASCII in UTF-16 is
    // valid UTF-8 with NULs between the letters.
    QTest::newRow("UTF-16 without BOM")
        << QByteArray("S\0i\0t\0e\0,\0I\0P\0", 14)
        << QStringList{QString::fromUtf8("S\0i\0t\0e\0", 8), QString::fromUtf8("\0I\0P\0", 5)};
}

void TestSpreadsheetReader::csvEncodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, header);
    const SpreadsheetReadResult result = m_reader.read(write(m_dir, QStringLiteral("Plan.csv"), bytes));
    // An empty expected header marks a row that must fail with the unreadable-text message.
    if (header.isEmpty()) {
        QCOMPARE(errorText(result), QStringLiteral("Plan.csv is not readable text."));
        return;
    }
    QVERIFY2(!result.error, qPrintable(errorText(result)));
    QCOMPARE(result.tables.size(), 1);
    // Only the headers are compared; csvRows covers the contents of data rows.
    QCOMPARE(result.tables[0].headers, header);
}

void TestSpreadsheetReader::csvDelimiter_data()
{
    // Text passed straight to CsvReader::delimiter, with the single delimiter character it should
    // pick.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiter");
    QTest::newRow("two semicolons, no comma") << "Site;Subnet;Mask\n" << ";";
    // One comma against one semicolon is a tie, and a tie picks the comma.
    QTest::newRow("comma and semicolon tie") << "Site,Subnet;Mask\n" << ",";
    // A line with no candidate at all also falls back to the comma.
    QTest::newRow("none") << "Site\n" << ",";
    QTest::newRow("tabs") << "Site\tSubnet\tMask\n" << "\t";
    // Leading empty lines, including a CR LF, are skipped. The first line with text has two
    // semicolons and one comma.
    QTest::newRow("blank lines first") << "\n\r\n\nA;B;C,D\n" << ";";
    QTest::newRow("only the first line counts") << "A,B\nC;D;E;F\n" << ",";
    // A lone CR ends the first line, so the three commas after it are not counted.
    QTest::newRow("CR only") << "A;B\rC,D,E\r" << ";";
    // Past the first 2,048 characters nothing is counted.
    QTest::newRow("sample ends at 2,048") << QString(2046, QLatin1Char('x')) + QStringLiteral(",;;;;") << ",";
    // Each semicolon is followed by U+0301, which makes it another character. Only the lone comma
    // counts.
    QTest::newRow("semicolons with combining marks") << QString::fromUtf8("A;\u0301B;\u0301C,D") << ",";
}

void TestSpreadsheetReader::csvDelimiter()
{
    QFETCH(QString, text);
    QFETCH(QString, delimiter);
    // delimiter returns a single character, wrapped in a QString so the comparison prints readably
    // on failure.
    QCOMPARE(QString(CsvReader::delimiter(text)), delimiter);
}

void TestSpreadsheetReader::csvRows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QStringList>>("rows");
    // Builds one expected row from UTF-8 literals so non-ASCII marks in the table survive.
    const auto r = [](std::initializer_list<const char *> fields) {
        QStringList row;
        for (const char *f : fields)
            row.append(QString::fromUtf8(f));
        return row;
    };
    QTest::newRow("quotes inside quotes") << "\"a \"\"word\"\" b\",c"
                                          << QList<QStringList>{r({"a \"word\" b", "c"})};
    // Inside quotes each doubled quote is one literal quote. The last three quotes are a doubled
    // quote and then the closing one, giving one"two".
    QTest::newRow("quoted word pair") << "\"one\"\"two\"\"\"" << QList<QStringList>{r({"one\"two\""})};
    // A quote in mid-field opens a quoted stretch, so the comma inside it stays text. The next
    // quote closes it, leaving "abc,de" and then "f".
    QTest::newRow("quote mid-field opens a stretch") << "ab\"c,d\"e,f" << QList<QStringList>{r({"abc,de", "f"})};
    // Outside quotes, a pair opens and closes an empty stretch and contributes no character.
    QTest::newRow("two quotes outside add nothing") << "a\"\"b" << QList<QStringList>{r({"ab"})};
    QTest::newRow("quoted delimiter and line breaks")
        << "Site,Notes\n\"Hall, East\",\"line one\r\nline two\"\n"
        << QList<QStringList>{r({"Site", "Notes"}), r({"Hall, East", "line one\r\nline two"})};
    // CR LF, LF and a lone CR each end exactly one row. The final row needs no line end.
    QTest::newRow("CR LF, LF and CR end rows") << "a\r\nb\nc\rd" << QList<QStringList>{r({"a"}), r({"b"}), r({"c"}), r({"d"})};
    QTest::newRow("CR only line ends") << "Site;Subnet\rHall;10.0.0.0/24\r"
                                       << QList<QStringList>{r({"Site", "Subnet"}), r({"Hall", "10.0.0.0/24"})};
    // Empty lines, lines of spaces, and lines holding only delimiters and whitespace produce no
    // row at all.
    QTest::newRow("blank and delimiter-only lines dropped")
        << "\n\n  \nSite,Subnet\n , ,\t\n\nHall,x\n"
        << QList<QStringList>{r({"Site", "Subnet"}), r({"Hall", "x"})};
    QTest::newRow("space after delimiter kept") << "a, b" << QList<QStringList>{r({"a", " b"})};
    // A delimiter at line end adds an empty last field. Rows are not padded to a common width, as
    // the next row shows.
    QTest::newRow("trailing delimiter adds a field") << "a,b,\nc" << QList<QStringList>{r({"a", "b", ""}), r({"c"})};
    QTest::newRow("rows differ in length") << "a,b,c\nd" << QList<QStringList>{r({"a", "b", "c"}), r({"d"})};
    // U+FEFF is removed wherever it appears, here at the start and in the middle of a field.
    QTest::newRow("BOM anywhere removed") << QString::fromUtf8("\uFEFFSite,Sub\uFEFFnet")
                                          << QList<QStringList>{r({"Site", "Subnet"})};
    // A quote never closed takes the rest of the text, line break included, into its field.
    QTest::newRow("unterminated quote runs to the end") << "a,\"b\nc" << QList<QStringList>{r({"a", "b\nc"})};
    // U+2028, U+0085 and U+000B each end a row just as LF does.
    QTest::newRow("other line breaks") << QString::fromUtf8("a\u2028b\u0085c\u000Bd")
                                       << QList<QStringList>{r({"a"}), r({"b"}), r({"c"}), r({"d"})};
    // A quote or delimiter carrying a combining mark is another character.
    QTest::newRow("marked quote and comma") << QString::fromUtf8("\"\u0301a,\u0301b")
                                            << QList<QStringList>{r({"\"\u0301a,\u0301b"})};
    // Empty input yields no rows, not one empty row.
    QTest::newRow("empty text") << "" << QList<QStringList>{};
}

void TestSpreadsheetReader::csvRows()
{
    QFETCH(QString, text);
    QFETCH(QList<QStringList>, rows);
    // parse runs on already-decoded text, so these rows test splitting alone, separate from
    // encoding and file checks.
    const CsvReader::Rows parsed = CsvReader::parse(text);
    // These inputs are far below any cap, so the overflow flag must stay clear.
    QVERIFY(!parsed.overCellLimit);
    QCOMPARE(parsed.rows, rows);
}

void TestSpreadsheetReader::csvTables()
{
    const SpreadsheetReadResult result
        = m_reader.read(write(m_dir, QStringLiteral("Venue Plan.csv"), "\n\nSite Name,IP Range\r\nHall,10.0.0.0/24\r\n"));
    QVERIFY2(!result.error, qPrintable(errorText(result)));
    QCOMPARE(result.tables.size(), 1);
    const ImportTable &table = result.tables[0];
    QCOMPARE(table.label, QStringLiteral("Venue Plan.csv"));
    // The fallback site is the file name without its extension.
    QCOMPARE(table.fallbackSite, QStringLiteral("Venue Plan"));
    QCOMPARE(table.headers, (QStringList{QStringLiteral("Site Name"), QStringLiteral("IP Range")}));
    QCOMPARE(table.rows, (QList<QStringList>{{QStringLiteral("Hall"), QStringLiteral("10.0.0.0/24")}}));
    // The mapping pairs "Site Name" with the site column and "IP Range" with the subnet column.
    QCOMPARE(table.mapping.site, 0);
    QCOMPARE(table.mapping.subnet, 1);
    // Each table gets a non-null id.
    QVERIFY(!table.id.isNull());

    // A file with headers but no data still produces one table, with an empty row list.
    const SpreadsheetReadResult headerOnly = m_reader.read(write(m_dir, QStringLiteral("Header.csv"), "Site,Subnet\n"));
    QCOMPARE(headerOnly.tables.size(), 1);
    QVERIFY(headerOnly.tables[0].rows.isEmpty());

    // A file of only blank and delimiter-only lines reports "is empty", the same as a zero-byte
    // file.
    QCOMPARE(errorText(m_reader.read(write(m_dir, QStringLiteral("Blank.csv"), "\n \r\n,,\n"))),
             QStringLiteral("Blank.csv is empty."));
    QCOMPARE(errorText(m_reader.read(write(m_dir, QStringLiteral("Nothing.csv"), ""))),
             QStringLiteral("Nothing.csv is empty."));
}

void TestSpreadsheetReader::csvCaps()
{
    // Rows past 10,001 and fields past 256 are not read, as in a worksheet.
    QByteArray tall;
    // 12,000 one-field lines. Only 10,001 are kept, so the last row is "row10000", the line at
    // index 10,000.
    for (int i = 0; i < 12000; ++i)
        tall += "row" + QByteArray::number(i) + "\n";
    const CsvReader::Rows rows = CsvReader::parse(QString::fromLatin1(tall));
    QCOMPARE(rows.rows.size(), 10001);
    QCOMPARE(rows.rows.last(), QStringList{QStringLiteral("row10000")});

    QByteArray wide;
    // 300 fields, each followed by a comma, make 301 fields. Only the first 256 are kept, ending
    // at c255, and the next line still parses as its own row.
    for (int i = 0; i < 300; ++i)
        wide += "c" + QByteArray::number(i) + ",";
    const CsvReader::Rows wideRows = CsvReader::parse(QString::fromLatin1(wide + "\nnext"));
    QCOMPARE(wideRows.rows.size(), 2);
    QCOMPARE(wideRows.rows[0].size(), 256);
    QCOMPARE(wideRows.rows[0].last(), QStringLiteral("c255"));
    QCOMPARE(wideRows.rows[1], QStringList{QStringLiteral("next")});
    // A row whose only text lies past the last column is empty.
    QCOMPARE(CsvReader::parse(QString(300, QLatin1Char(',')) + QStringLiteral("x\ny")).rows,
             QList<QStringList>{{QStringLiteral("y")}});

    // 5,000 rows of 256 fields pass the file's cell cap.
    const QByteArray line = QByteArray(255, ',') + "x\n";
    QByteArray many;
    for (int i = 0; i < 5000; ++i)
        many += line;
    QCOMPARE(errorText(m_reader.read(write(m_dir, QStringLiteral("Wide.csv"), many))),
             QStringLiteral("Could not read Wide.csv or its sheet is too large."));
}

void TestSpreadsheetReader::desktopWorkbook()
{
    // The desktop fixture has two sheets, so each table is labelled "file · sheet name" and offers
    // its sheet name as the fallback site.
    const QString path = writeZip(m_dir, QStringLiteral("Venue.xlsx"), fixtures::zipOf(fixtures::desktopWorkbookParts()));
    const SpreadsheetReadResult result = m_reader.read(path);
    QVERIFY2(!result.error, qPrintable(errorText(result)));
    QCOMPARE(labels(result), (QStringList{QStringLiteral("Venue.xlsx · Devices"), QStringLiteral("Venue.xlsx · Ranges")}));
    QCOMPARE(fallbacks(result), (QStringList{QStringLiteral("Devices"), QStringLiteral("Ranges")}));

    const ImportTable &devices = result.tables[0];
    QCOMPARE(devices.headers,
             (QStringList{"Site", "Subnet", "Device IP", "Online", "Check", "Installed", "Label"}));
    // Header names map site, subnet and device IP to columns 0, 1 and 2.
    QCOMPARE(devices.mapping.site, 0);
    QCOMPARE(devices.mapping.subnet, 1);
    QCOMPARE(devices.mapping.deviceIP, 2);
    // Rich-text runs joined (the phonetic run too), a formula's cached
    // value, a boolean, an error code, a date as its serial number.
    QCOMPARE(devices.rows.size(), 2);
    QCOMPARE(devices.rows[0], (QStringList{QStringLiteral("Main Hallホール"), "10.0.0.0/24", "10.0.0.20", "1",
                                            "#DIV/0!", "45658", "Main Hall rack"}));
    // Entities decoded, a number as stored, a cell of spaces kept; the row
    // of styled empty cells is dropped.
    QCOMPARE(devices.rows[1], (QStringList{"Grand & Co", "3.5", "", "0", "", "", "  "}));

    // The second sheet is read independently and has one data row under its own headers.
    QCOMPARE(result.tables[1].rows, (QList<QStringList>{{"Annex", "192.0.2.0/24"}}));
}

void TestSpreadsheetReader::singleSheetWorkbook()
{
    // A minimal workbook of three parts: the workbook naming one sheet, relationships pointing
    // rId1 at the sheet, and the sheet itself.
    Parts parts = {
        {QStringLiteral("xl/workbook.xml"), fixtures::desktopWorkbook({{QStringLiteral("Devices"), QStringLiteral("rId1")}})},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         fixtures::workbookRels({{QStringLiteral("rId1"), QStringLiteral("worksheets/sheet1.xml")}})},
        {QStringLiteral("xl/worksheets/sheet1.xml"), fixtures::plainSheet({{"Site"}, {"Hall"}})},
    };
    const SpreadsheetReadResult result = m_reader.read(writeZip(m_dir, QStringLiteral("Venue.xlsx"), fixtures::zipOf(parts)));
    QCOMPARE(labels(result), QStringList{QStringLiteral("Venue.xlsx · Devices")});
    // With a single sheet, the fallback site is the file name "Venue", not the sheet name
    // "Devices" as with two sheets.
    QCOMPARE(fallbacks(result), QStringList{QStringLiteral("Venue")});
}

void TestSpreadsheetReader::workbookWithoutRelationships()
{
    const QString path
        = writeZip(m_dir, QStringLiteral("Venue.xlsx"), fixtures::zipOf(fixtures::desktopWorkbookParts(false)));
    const SpreadsheetReadResult result = m_reader.read(path);
    QCOMPARE(labels(result), (QStringList{QStringLiteral("Venue.xlsx · Sheet 1"), QStringLiteral("Venue.xlsx · Sheet 2")}));
    QCOMPARE(fallbacks(result), (QStringList{QStringLiteral("Venue"), QStringLiteral("Venue")}));

    // A broken relationships part is ignored the same way.
    Parts parts = fixtures::desktopWorkbookParts();
    // The relationships part is swapped for truncated XML. It is ignored rather than failing the
    // file, and the labels come out as they did with no relationships.
    for (auto &[name, data] : parts) {
        if (name == QLatin1String("xl/_rels/workbook.xml.rels"))
            data = "<Relationships><Relationship Id=\"rId1\"";
    }
    QCOMPARE(labels(m_reader.read(writeZip(m_dir, QStringLiteral("Venue.xlsx"), fixtures::zipOf(parts)))),
             (QStringList{QStringLiteral("Venue.xlsx · Sheet 1"), QStringLiteral("Venue.xlsx · Sheet 2")}));
}

void TestSpreadsheetReader::partOrderNotTabOrder()
{
    const SpreadsheetReadResult result
        = m_reader.read(writeZip(m_dir, QStringLiteral("Tabs.xlsx"), fixtures::zipOf(fixtures::tabOrderWorkbookParts())));
    // Tables follow the numeric order of the worksheet parts, so the third table holds the rows of
    // the part labelled "Ten".
    QCOMPARE(labels(result), (QStringList{QStringLiteral("Tabs.xlsx · One"), QStringLiteral("Tabs.xlsx · Two"),
                                          QStringLiteral("Tabs.xlsx · Ten")}));
    QCOMPARE(result.tables[2].rows, (QList<QStringList>{{"ten", "10.0.0.0/24"}}));

    // Without names, an empty sheet2.xml still counts in the numbering.
    Parts parts = fixtures::tabOrderWorkbookParts(true);
    // The fixture puts the workbook part first, so removing it drops the sheet names.
    parts.removeFirst(); // the workbook part
    const SpreadsheetReadResult unnamed
        = m_reader.read(writeZip(m_dir, QStringLiteral("Tabs.xlsx"), fixtures::zipOf(parts)));
    // The empty sheet2 gives no table but keeps its number, so the labels read Sheet 1 and Sheet
    // 3.
    QCOMPARE(labels(unnamed), (QStringList{QStringLiteral("Tabs.xlsx · Sheet 1"), QStringLiteral("Tabs.xlsx · Sheet 3")}));

    // The sort is numeric: sheet10 comes last, where a text sort would place it before sheet2.
    // sheet2 and sheet02 have equal numbers and come out in the order shown.
    QCOMPARE(WorkbookXml::sortedWorksheetParts({"xl/worksheets/sheet10.xml", "xl/worksheets/sheet2.xml",
                                                "xl/worksheets/sheet02.xml", "xl/worksheets/sheet1.xml"}),
             (QStringList{"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml", "xl/worksheets/sheet02.xml",
                          "xl/worksheets/sheet10.xml"}));
    // Only exact lower-case "sheet", ASCII digits and ".xml" qualify. A capital S, a missing
    // number, an extra suffix, or a non-ASCII digit are each rejected.
    QVERIFY(!WorkbookXml::isWorksheetPart(QStringLiteral("xl/worksheets/Sheet1.xml")));
    QVERIFY(!WorkbookXml::isWorksheetPart(QStringLiteral("xl/worksheets/sheet.xml")));
    QVERIFY(!WorkbookXml::isWorksheetPart(QStringLiteral("xl/worksheets/sheet1.xml.bak")));
    QVERIFY(!WorkbookXml::isWorksheetPart(QStringLiteral("xl/worksheets/sheet١.xml"))); // Arabic-Indic one
}

void TestSpreadsheetReader::sdkWorkbook()
{
    const SpreadsheetReadResult result
        = m_reader.read(writeZip(m_dir, QStringLiteral("Arena.xlsx"), fixtures::zipOf(fixtures::sdkWorkbookParts())));
    QVERIFY2(!result.error, qPrintable(errorText(result)));
    QCOMPARE(labels(result), QStringList{QStringLiteral("Arena.xlsx · Plan")});
    // Sheet data comes out the same from this fixture's parts as from the desktop fixture, and
    // "Venue" and "CIDR" still map to site and subnet.
    QCOMPARE(result.tables[0].headers, (QStringList{"Venue", "CIDR"}));
    QCOMPARE(result.tables[0].rows, (QList<QStringList>{{"Arena", "198.51.100.0/24"}}));
    QCOMPARE(result.tables[0].mapping.site, 0);
    QCOMPARE(result.tables[0].mapping.subnet, 1);
}

void TestSpreadsheetReader::streamingWorkbook()
{
    const SpreadsheetReadResult result = m_reader.read(
        writeZip(m_dir, QStringLiteral("Export.xlsx"), fixtures::zipOf(fixtures::streamingWorkbookParts())));
    QVERIFY2(!result.error, qPrintable(errorText(result)));
    QCOMPARE(labels(result), QStringList{QStringLiteral("Export.xlsx · Export")});
    // Same as sdkWorkbook but with the streaming fixture, whose rows include a range written as
    // two addresses and a numeric device cell.
    QCOMPARE(result.tables[0].headers, (QStringList{"Site", "IP Range", "Device"}));
    QCOMPARE(result.tables[0].rows, (QList<QStringList>{{"Dock", "203.0.113.10 - 203.0.113.50", "7"}}));
}

void TestSpreadsheetReader::storedEntries()
{
    const SpreadsheetReadResult result = m_reader.read(writeZip(
        m_dir, QStringLiteral("Stored.xlsx"), fixtures::zipOf(fixtures::desktopWorkbookParts(), ZipWriter::Method::stored)));
    QVERIFY2(!result.error, qPrintable(errorText(result)));
    QCOMPARE(result.tables.size(), 2);
}

void TestSpreadsheetReader::cellPlacement()
{
    // Row 1 leaves gaps between A, C and E. Row 2 mixes a cell without r, columns past IV, and IV
    // itself. Row 3 repeats B3 and uses a digits-only reference. Row 4 combines v, inline strings
    // and nested runs.
    const QByteArray xml = "<worksheet><sheetData><row>"
                           "<c r=\"A1\"><v>a</v></c><c r=\"C1\"><v>c</v></c><c r=\"E1\"><v>e</v></c>"
                           "</row><row><c r=\"A2\"><v>a</v></c><c r=\"C2\"><v>c</v></c><c><v>next</v></c>"
                           "<c r=\"IW2\"><v>past IV</v></c><c r=\"AAAA2\"><v>four letters</v></c>"
                           "<c r=\"IV2\"><v>iv</v></c></row>"
                           "<row><c r=\"B3\"><v>first</v></c><c r=\"B3\"><v>second</v></c><c r=\"7\"><v>digits</v></c></row>"
                           "<row><c r=\"A4\"><v>v</v><is><t>inline</t></is></c><c r=\"B4\" t=\"inlineStr\"><is><t>x</t><t>y</t></is></c>"
                           "<c r=\"C4\"><is><r><t>deep</t></r></is></c><c r=\"D4\"><v>1</v><v>2</v></c></row>"
                           "</sheetData></worksheet>";
    // A fresh budget for this one call. worksheetRows receives it by reference alongside the XML.
    CellBudget budget;
    // An empty shared-string list is passed, since no cell here has t="s".
    const WorkbookXml::WorksheetRows rows = WorkbookXml::worksheetRows(xml, {}, budget);
    QVERIFY(!rows.error);
    QCOMPARE(rows.rows.size(), 4);
    // Gaps are filled with empty strings up to the last filled column, so E1 gives five fields.
    QCOMPARE(rows.rows[0], (QStringList{"a", "", "c", "", "e"}));
    QCOMPARE(rows.rows[1].size(), 256);
    // The cell without a reference takes the column after C2, which is D. IW2 and AAAA2 are past
    // IV and dropped, while IV2 lands at index 255 and pads the row to 256 fields.
    QCOMPARE(rows.rows[1].mid(0, 4), (QStringList{"a", "", "c", "next"}));
    QCOMPARE(rows.rows[1][255], QStringLiteral("iv"));
    // A later cell in the same column wins; a reference of digits only appends.
    QCOMPARE(rows.rows[2], (QStringList{"", "second", "digits"}));
    // "v" wins over an inline string; only direct "t" children of "is"; the first "v".
    QCOMPARE(rows.rows[3], (QStringList{"v", "xy", "", "1"}));
}

void TestSpreadsheetReader::columnIndex_data()
{
    // A cell reference and the 0-based column its letters give. A-to-Z count as 1–26 in base 26,
    // minus one.
    QTest::addColumn<QString>("reference");
    QTest::addColumn<int>("index");
    QTest::newRow("A1") << "A1" << 0;
    QTest::newRow("Z9") << "Z9" << 25;
    // AA = 1 × 26 + 1 − 1 = 26, and IV = 9 × 26 + 22 − 1 = 255, the last column kept.
    QTest::newRow("AA") << "AA10" << 26;
    QTest::newRow("IV") << "IV1" << 255;
    QTest::newRow("lower case") << "iv1" << 255;
    // IW would be 256, the first column past the cap, and is reported as ignored rather than as an
    // index.
    QTest::newRow("IW") << "IW1" << WorkbookXml::ignored;
    QTest::newRow("ZZZ") << "ZZZ1" << WorkbookXml::ignored;
    QTest::newRow("four letters") << "AAAA1" << WorkbookXml::ignored;
    // noLetters is for references that do not start with a letter: empty, digits only, or starting
    // with a dollar sign.
    QTest::newRow("empty") << "" << WorkbookXml::noLetters;
    QTest::newRow("digits") << "12" << WorkbookXml::noLetters;
    QTest::newRow("dollar") << "$A$1" << WorkbookXml::noLetters;
    // One letter that upper-cases to two (ﬀ: FF = 6 × 26 + 6) or three.
    QTest::newRow("ff ligature") << QString::fromUtf8("ﬀ1") << 161;
    QTest::newRow("ffi ligature") << QString::fromUtf8("ﬃ1") << WorkbookXml::ignored;
    QTest::newRow("three ffi ligatures") << QString::fromUtf8("ﬃﬃﬃ1") << WorkbookXml::ignored;
    // ß upper-cases to SS, which is 513, past IV, so it is ignored.
    QTest::newRow("sharp s") << QString::fromUtf8("ß1") << WorkbookXml::ignored; // SS = 19 × 26 + 19
    QTest::newRow("non-Latin letter") << QString::fromUtf8("Ж1") << WorkbookXml::ignored;
}

void TestSpreadsheetReader::columnIndex()
{
    QFETCH(QString, reference);
    QFETCH(int, index);
    QCOMPARE(WorkbookXml::columnIndex(reference), index);
}

void TestSpreadsheetReader::sharedStringIndexes()
{
    QStringList shared;
    // Ten strings s0 through s9, so valid indexes run from 0 to 9.
    for (int i = 0; i < 10; ++i)
        shared.append(QStringLiteral("s%1").arg(i));
    const QByteArray xml = "<worksheet><sheetData><row>"
                           "<c r=\"A1\" t=\"s\"><v>3</v></c><c r=\"B1\" t=\"s\"><v>99</v></c>"
                           "<c r=\"C1\" t=\"s\"><v> 3</v></c><c r=\"D1\" t=\"s\"><v>+3</v></c>"
                           "<c r=\"E1\" t=\"s\"><v>-0</v></c><c r=\"F1\" t=\"s\"><v>99999999999999999999</v></c>"
                           "<c r=\"G1\" t=\"S\"><v>3</v></c><c r=\"H1\" t=\"s\"><v>0</v></c><c r=\"I1\" t=\"s\"><v>9</v></c>"
                           "<c r=\"J1\" t=\"s\"><v>10</v></c></row></sheetData></worksheet>";
    CellBudget budget;
    const WorkbookXml::WorksheetRows rows = WorkbookXml::worksheetRows(xml, shared, budget);
    // Only plain digit strings within range become shared-string lookups. Index 99, a leading
    // space, a plus sign, -0, a number too large for an integer, and the upper-case type S all
    // keep the cell's own text. Indexes 0 and 9 resolve, and 10 is one past the end.
    QCOMPARE(rows.rows.value(0), (QStringList{"s3", "99", " 3", "+3", "-0", "99999999999999999999", "3", "s0", "s9", "10"}));

    const WorkbookXml::SharedStrings parsed = WorkbookXml::sharedStrings(fixtures::desktopSharedStrings());
    QVERIFY(!parsed.error);
    // The desktop fixture's shared-string table has seven entries. Entry 2 joins its rich-text
    // runs and entry 4 keeps a string of two spaces.
    QCOMPARE(parsed.strings.size(), 7);
    QCOMPARE(parsed.strings[2], QStringLiteral("Main Hallホール"));
    QCOMPARE(parsed.strings[4], QStringLiteral("  "));
    // Every "t" at any depth, each with all its text, in document order.
    const WorkbookXml::SharedStrings nested
        = WorkbookXml::sharedStrings("<sst><si><t>a<t>b</t>c</t></si><si/><si><x><y><t>deep</t></y></x></si></sst>");
    // The outer t's full text is "abc", since the inner t adds its b. The inner t then adds "b"
    // again, giving "abcb". The empty si gives "", and a t nested three levels deep still counts.
    QCOMPARE(nested.strings, (QStringList{"abcb", "", "deep"}));
}

void TestSpreadsheetReader::rowLimit()
{
    // 12,000 filled rows: one header and 10,000 data rows.
    Parts parts = {{QStringLiteral("xl/worksheets/sheet1.xml"), tallSheet(12000, "A")}};
    SpreadsheetReadResult result = m_reader.read(writeZip(m_dir, QStringLiteral("Tall.xlsx"), fixtures::zipOf(parts)));
    QVERIFY2(!result.error, qPrintable(errorText(result)));
    QCOMPARE(result.tables.value(0).rows.size(), 10000);
    QCOMPARE(result.tables.value(0).rows.last(), QStringList{QStringLiteral("10001")});

    // Empty row elements among the first 10,001 count against the limit.
    QByteArray xml = tallSheet(12000, "A");
    // An empty row and a row whose only cell is empty take two of the 10,001 row slots and are
    // then dropped. That leaves 9,999 rows: the header and 9,998 data rows.
    xml.replace("<sheetData>", "<sheetData><row/><row r=\"2\"><c r=\"A2\"/></row>");
    parts = {{QStringLiteral("xl/worksheets/sheet1.xml"), xml}};
    result = m_reader.read(writeZip(m_dir, QStringLiteral("Tall.xlsx"), fixtures::zipOf(parts)));
    QCOMPARE(result.tables.value(0).rows.size(), 9998);
}

void TestSpreadsheetReader::brokenWorkbooks()
{
    // Plain text named .xlsx is not a zip archive and gets the generic workbook message, not a CSV
    // parse.
    QCOMPARE(errorText(m_reader.read(write(m_dir, QStringLiteral("Text.xlsx"), "Site,Subnet\n"))),
             QStringLiteral("Could not read Text.xlsx or its sheet is too large."));

    // A part that unpacks to more than 12,000,000 bytes (it packs small).
    QByteArray huge = "<worksheet><sheetData><row><c><v>";
    // The filler alone is partBytes long, so with its markup the part is over the limit. Being one
    // repeated letter, it compresses to under 100 KB.
    huge += QByteArray(SpreadsheetLimits::partBytes, 'x');
    huge += "</v></c></row></sheetData></worksheet>";
    const Parts bomb = {{QStringLiteral("xl/worksheets/sheet1.xml"), huge}};
    const QString bombPath = writeZip(m_dir, QStringLiteral("Bomb.xlsx"), fixtures::zipOf(bomb));
    QVERIFY(QFileInfo(bombPath).size() < 100000);
    QCOMPARE(errorText(m_reader.read(bombPath)), QStringLiteral("Could not read Bomb.xlsx or its sheet is too large."));

    // Shared strings too large fail the file as well.
    const Parts bigShared = {{QStringLiteral("xl/sharedStrings.xml"), huge},
                             {QStringLiteral("xl/worksheets/sheet1.xml"), fixtures::plainSheet({{"Site"}})}};
    QCOMPARE(errorText(m_reader.read(writeZip(m_dir, QStringLiteral("Shared.xlsx"), fixtures::zipOf(bigShared)))),
             QStringLiteral("Could not read Shared.xlsx or its sheet is too large."));

    // Not well-formed XML: the parser's reason, naming the file and part.
    const Parts malformed = {{QStringLiteral("xl/worksheets/sheet1.xml"), "<worksheet><sheetData><row>\n<c>"}};
    const SpreadsheetReadResult broken
        = m_reader.read(writeZip(m_dir, QStringLiteral("Broken.xlsx"), fixtures::zipOf(malformed)));
    QCOMPARE(broken.error->kind, SpreadsheetImportError::Kind::system);
    QVERIFY2(errorText(broken).startsWith(
                 QStringLiteral("Could not read Broken.xlsx: xl/worksheets/sheet1.xml is not well-formed XML (line 2: ")),
             qPrintable(errorText(broken)));
    // A t left open inside si makes sharedStrings.xml malformed, and that part is named in the
    // message.
    const Parts badShared = {{QStringLiteral("xl/sharedStrings.xml"), "<sst><si><t>a</si></sst>"},
                             {QStringLiteral("xl/worksheets/sheet1.xml"), fixtures::plainSheet({{"Site"}})}};
    QVERIFY(errorText(m_reader.read(writeZip(m_dir, QStringLiteral("Bad.xlsx"), fixtures::zipOf(badShared))))
                .startsWith(QStringLiteral("Could not read Bad.xlsx: xl/sharedStrings.xml is not well-formed XML")));
    // Entities are not expanded without bound.
    QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\">";
    for (char c = 'b'; c <= 'j'; ++c)
        laughs += QByteArray("<!ENTITY ") + c + " \"" + QByteArray(10, '&').replace("&", QByteArray("&") + char(c - 1) + ";")
            + "\">";
    laughs += "]><worksheet><sheetData><row><c><v>&j;</v></c></row></sheetData></worksheet>";
    CellBudget budget;
    QVERIFY(WorkbookXml::worksheetRows(laughs, {}, budget).error);

    // No worksheet part.
    const Parts none = {{QStringLiteral("xl/workbook.xml"), fixtures::desktopWorkbook({})},
                        {QStringLiteral("xl/worksheets/Sheet1.xml"), fixtures::plainSheet({{"Site"}})}};
    QCOMPARE(errorText(m_reader.read(writeZip(m_dir, QStringLiteral("None.xlsx"), fixtures::zipOf(none)))),
             QStringLiteral("None.xlsx has no worksheets."));
}

void TestSpreadsheetReader::listingNotUtf8()
{
    // MemoryArchive supplies parts from memory. WorkbookReader::read then runs on it without the
    // unzip tool, and a plain one-sheet archive gives one table.
    MemoryArchive plain({{QStringLiteral("xl/worksheets/sheet1.xml"), fixtures::plainSheet({{"Site"}, {"Hall"}})}});
    QCOMPARE(WorkbookReader::read(plain, QStringLiteral("Venue.xlsx")).tables.size(), 1);

    // An archive whose listing succeeds but contains a name that is not valid UTF-8, and whose
    // every part request fails.
    class BadListing final : public WorkbookArchive {
    public:
        Output listing(qint64) const override { return {Output::Status::ok, "xl/worksheets/sheet1.xml\n\xFF\xFE\n", {}}; }
        Output part(const QString &, qint64) const override { return {Output::Status::failed, {}, {}}; }
    } archive;
    // The undecodable listing makes the whole workbook invalid, even though the first listed name
    // is a proper worksheet part.
    QCOMPARE(errorText(WorkbookReader::read(archive, QStringLiteral("Venue.xlsx"))), QStringLiteral("Invalid Excel workbook."));
}

void TestSpreadsheetReader::firstFailingSheetDecides()
{
    // Sheets are read a few at a time, yet the outcome is that of reading
    // them in order: sheet2's parse error, not sheet3's size or sheet10's.
    const QByteArray good = fixtures::plainSheet({{"Site"}, {"Hall"}});
    // The parts are listed in reverse, so error order cannot come from listing order. sheet3 is
    // one byte over partBytes and sheet10 is unclosed.
    const MemoryArchive archive({{QStringLiteral("xl/worksheets/sheet10.xml"), "<worksheet>"},
                                 {QStringLiteral("xl/worksheets/sheet3.xml"), QByteArray(SpreadsheetLimits::partBytes + 1, ' ')},
                                 {QStringLiteral("xl/worksheets/sheet2.xml"), "<worksheet><sheetData>\n<row></sheetData>"},
                                 {QStringLiteral("xl/worksheets/sheet1.xml"), good}});
    // Repeated twenty times so that a scheduling order among the concurrent sheet reads picking a
    // different error would likely show up.
    for (int i = 0; i < 20; ++i) {
        QVERIFY(errorText(WorkbookReader::read(archive, QStringLiteral("Venue.xlsx")))
                    .startsWith(QStringLiteral("Could not read Venue.xlsx: xl/worksheets/sheet2.xml is not well-formed XML (line 2")));
    }
}

void TestSpreadsheetReader::emptyWorkbook()
{
    // One sheet from the empty fixture and one with an empty sheetData. Sheets without rows give
    // no tables, and no error either.
    const Parts parts = {{QStringLiteral("xl/worksheets/sheet1.xml"), fixtures::emptySheet()},
                         {QStringLiteral("xl/worksheets/sheet2.xml"), "<worksheet><sheetData/></worksheet>"}};
    const SpreadsheetReadResult result = m_reader.read(writeZip(m_dir, QStringLiteral("Empty.xlsx"), fixtures::zipOf(parts)));
    QVERIFY(!result.error);
    QVERIFY(result.tables.isEmpty());
}

void TestSpreadsheetReader::duplicateParts()
{
    // Two entries of one name are extracted together: not one well-formed
    // document, so the file is refused rather than read twice or half.
    ZipWriter zip;
    // Both entries carry the same name, with different contents.
    zip.add(QStringLiteral("xl/worksheets/sheet1.xml"), fixtures::plainSheet({{"Site"}, {"One"}}));
    zip.add(QStringLiteral("xl/worksheets/sheet1.xml"), fixtures::plainSheet({{"Site"}, {"Two"}}));
    const SpreadsheetReadResult result = m_reader.read(writeZip(m_dir, QStringLiteral("Twice.xlsx"), zip));
    QVERIFY(result.tables.isEmpty());
    QVERIFY2(errorText(result).startsWith(QStringLiteral("Could not read Twice.xlsx: xl/worksheets/sheet1.xml is not well-formed")),
             qPrintable(errorText(result)));
}

void TestSpreadsheetReader::junkPrefix()
{
    // A prefix the directory accounts for (a self-extracting archive) reads.
    ZipWriter zip = fixtures::zipOf(fixtures::desktopWorkbookParts());
    // The second argument sets whether the directory's offsets include the 300-byte prefix.
    zip.setPrefix(QByteArray(300, '#'), true);
    QCOMPARE(m_reader.read(writeZip(m_dir, QStringLiteral("Prefixed.xlsx"), zip)).tables.size(), 2);
    // Junk the directory does not know of: the tool reports the damage.
    zip.setPrefix(QByteArray(300, '#'), false);
    QCOMPARE(errorText(m_reader.read(writeZip(m_dir, QStringLiteral("Junk.xlsx"), zip))),
             QStringLiteral("Could not read Junk.xlsx or its sheet is too large."));
}

void TestSpreadsheetReader::pathIsNeverAPattern()
{
    // Beside the picked file lie workbooks its name would match as a pattern.
    QTemporaryDir dir;
    const auto book = [](const char *site) {
        return fixtures::zipOf({{QStringLiteral("xl/worksheets/sheet1.xml"), fixtures::plainSheet({{"Site"}, {QString::fromLatin1(site)}})}});
    };
    // Decoys that, if the name were a glob pattern, would match: Budget2 and Budget0 for [2024]
    // and ?, and all three for *.
    writeZip(dir, QStringLiteral("Budget2.xlsx"), book("two"));
    writeZip(dir, QStringLiteral("Budget0.xlsx"), book("zero"));
    writeZip(dir, QStringLiteral("Budget-x.xlsx"), book("star"));
    // Each picked file must yield its own "picked" row, proving the exact path and no matched
    // neighbour was opened.
    for (const QString &name : {QStringLiteral("Budget[2024].xlsx"), QStringLiteral("Budget*.xlsx"), QStringLiteral("Budget?.xlsx")}) {
        const SpreadsheetReadResult result = m_reader.read(writeZip(dir, name, book("picked")));
        QVERIFY2(!result.error, qPrintable(name + QStringLiteral(": ") + errorText(result)));
        QCOMPARE(result.tables.size(), 1);
        QCOMPARE(result.tables[0].rows, QList<QStringList>{{QStringLiteral("picked")}});
    }
}

void TestSpreadsheetReader::nameStartingWithDash()
{
    QTemporaryDir dir;
    writeZip(dir, QStringLiteral("-Z.xlsx"),
             fixtures::zipOf({{QStringLiteral("xl/worksheets/sheet1.xml"), fixtures::plainSheet({{"Site"}, {"dash"}})}}));
    // The read uses the bare relative name, whose leading dash the unzip tool would take as an
    // option, so the working directory is switched to the file's folder.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const SpreadsheetReadResult result = m_reader.read(QStringLiteral("-Z.xlsx"));
    // Restored before any check, so a failing QVERIFY cannot leave later tests in a directory
    // deleted at scope exit.
    QDir::setCurrent(previous);
    QVERIFY2(!result.error, qPrintable(errorText(result)));
    QCOMPARE(result.tables.value(0).rows, QList<QStringList>{{QStringLiteral("dash")}});
}

void TestSpreadsheetReader::missingFileIsNotReplaced()
{
    QTemporaryDir dir;
    // Only "Venue.xlsx.zip" exists. The unzip tool by itself would try a name with .zip added.
    writeZip(dir, QStringLiteral("Venue.xlsx.zip"), fixtures::zipOf(fixtures::desktopWorkbookParts()));
    const SpreadsheetReadResult result = m_reader.read(dir.filePath(QStringLiteral("Venue.xlsx")));
    QVERIFY(result.tables.isEmpty());
    // The reader must report the requested name missing, not read the neighbouring archive.
    QCOMPARE(errorText(result), QStringLiteral("Could not open Venue.xlsx: no such file."));
}

void TestSpreadsheetReader::encryptedEntryDoesNotWait()
{
    ZipWriter zip = fixtures::zipOf(fixtures::desktopWorkbookParts());
    // An encrypted third sheet is added to an otherwise valid workbook. The unzip tool would ask
    // for a password for it.
    zip.addEncrypted(QStringLiteral("xl/worksheets/sheet3.xml"), fixtures::plainSheet({{"Site"}, {"secret"}}));
    QElapsedTimer clock;
    clock.start();
    const SpreadsheetReadResult result = m_reader.read(writeZip(m_dir, QStringLiteral("Locked.xlsx"), zip));
    QCOMPARE(errorText(result), QStringLiteral("Could not read Locked.xlsx or its sheet is too large."));
    // Refused outright, not stopped by the 15-second limit.
    QVERIFY2(clock.elapsed() < SpreadsheetLimits::toolTimeoutMs / 2, qPrintable(QString::number(clock.elapsed())));
}

void TestSpreadsheetReader::unzipEnvironmentIsIgnored()
{
    const QString path = writeZip(m_dir, QStringLiteral("Venue.xlsx"), fixtures::zipOf(fixtures::desktopWorkbookParts()));
    // Each of these alone breaks or changes the tool's output.
    const QList<QPair<const char *, QByteArray>> settings = {
        {"UNZIP", "-Z"}, {"UNZIPOPT", "-Z"}, {"ZIPINFO", "-2"}, {"ZIPINFOOPT", "-v"}, {"UNZIP", "-aa"}};
    for (const auto &[name, value] : settings) {
        qputenv(name, value);
        const SpreadsheetReadResult result = m_reader.read(path);
        // Unset straight after the read and before any check, so a failure cannot leave the
        // variable set for later tests.
        qunsetenv(name);
        QVERIFY2(!result.error, qPrintable(QString::fromLatin1(name) + QStringLiteral(": ") + errorText(result)));
        QCOMPARE(result.tables.size(), 2);
    }
}

void TestSpreadsheetReader::toolRunIsConfined()
{
    const QString path = writeZip(m_dir, QStringLiteral("Venue.xlsx"), fixtures::zipOf(fixtures::desktopWorkbookParts()));
    // One recorded runner call: the program, its arguments, and the run options the reader chose.
    struct Call {
        QString program;
        QStringList arguments;
        platform::RunOptions options;
    };
    QList<Call> calls;
    QMutex mutex; // worksheets are read on several threads
    // The reader takes the runner as a callable. This one records each call under the mutex, then
    // delegates to the platform runner so the read still works.
    const SpreadsheetReader reader([&](const QString &program, const QStringList &arguments, const platform::RunOptions &options) {
        {
            QMutexLocker locker(&mutex);
            calls.append({program, arguments, options});
        }
        return platform::runProgram(program, arguments, options);
    });
    QCOMPARE(reader.read(path).tables.size(), 2);
    // Listing, shared strings, relationships, workbook, then both worksheets in any order.
    QCOMPARE(calls.size(), 6);
    // The archive is given as standard input and named /dev/stdin, so the picked path never
    // appears among the arguments. The listing's output is capped at listingBytes.
    QCOMPARE(calls[0].arguments, (QStringList{"-Z1", "/dev/stdin"}));
    QCOMPARE(calls[0].options.outputLimit, SpreadsheetLimits::listingBytes);
    QCOMPARE(calls[1].arguments, (QStringList{"-p", "/dev/stdin", "xl/sharedStrings.xml"}));
    // The last two calls are the worksheets. They may finish in either order, so their part names
    // are sorted before comparing.
    QStringList sheets = {calls[4].arguments.value(2), calls[5].arguments.value(2)};
    sheets.sort();
    QCOMPARE(sheets, (QStringList{"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"}));
    for (const Call &call : calls) {
        // Every call uses the fixed unzip path, the file as standard input, a new session, a
        // 15,000 ms timeout, and the four option variables removed from its environment.
        QCOMPARE(call.program, QStringLiteral("/usr/bin/unzip"));
        QCOMPARE(call.options.standardInputFile, path);
        QVERIFY(call.options.newSession);
        QCOMPARE(call.options.timeoutMs, 15000);
        QCOMPARE(call.options.unsetEnvironment, (QStringList{"UNZIP", "UNZIPOPT", "ZIPINFO", "ZIPINFOOPT"}));
        // Part extractions, run with -p, have their output capped at partBytes.
        if (call.arguments[0] == QLatin1String("-p"))
            QCOMPARE(call.options.outputLimit, SpreadsheetLimits::partBytes);
    }

    // A tool that cannot be started is reported with the system's reason.
    const SpreadsheetReader missing([](const QString &, const QStringList &arguments, const platform::RunOptions &options) {
        return platform::runProgram(QStringLiteral("/nonexistent/unzip"), arguments, options);
    });
    const SpreadsheetReadResult result = missing.read(path);
    QCOMPARE(result.error->kind, SpreadsheetImportError::Kind::system);
    // The message names the program the reader asked for, followed by the system's reason in
    // parentheses. The error kind is system.
    QVERIFY2(errorText(result).startsWith(QStringLiteral("Could not read Venue.xlsx: /usr/bin/unzip could not be started (")),
             qPrintable(errorText(result)));
}

void TestSpreadsheetReader::workbookCellCap()
{
    // 20 sheets of 10,001 rows with one cell in column IV: 25 KB packed,
    // 51 million cells once padded. Refused once the file passes its cap.
    ZipWriter zip;
    QByteArray sheet = "<worksheet><sheetData>";
    for (int r = 0; r < 10001; ++r)
        sheet += "<row><c r=\"IV1\"><v>1</v></c></row>";
    sheet += "</sheetData></worksheet>";
    for (int i = 1; i <= 20; ++i)
        zip.add(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i), sheet);
    const QString path = writeZip(m_dir, QStringLiteral("Wide.xlsx"), zip);
    // All twenty identical sheets must compress to under 30,000 bytes.
    QVERIFY(QFileInfo(path).size() < 30000);
    QCOMPARE(errorText(m_reader.read(path)), QStringLiteral("Could not read Wide.xlsx or its sheet is too large."));

    // Within the cap the same sheet reads.
    ZipWriter one;
    // One sheet of 3,000 rows at IV: the header and 2,999 data rows, each padded to 256 fields,
    // stay within the cell cap.
    one.add(QStringLiteral("xl/worksheets/sheet1.xml"), tallSheet(3000, "IV"));
    const SpreadsheetReadResult result = m_reader.read(writeZip(m_dir, QStringLiteral("One.xlsx"), one));
    QVERIFY2(!result.error, qPrintable(errorText(result)));
    QCOMPARE(result.tables.value(0).rows.size(), 2999);
    QCOMPARE(result.tables.value(0).headers.size(), 256);
}

void TestSpreadsheetReader::worksheetPartCap()
{
    ZipWriter zip;
    // One worksheet part more than worksheetParts, each a small valid sheet. The count alone fails
    // the file.
    for (int i = 1; i <= SpreadsheetLimits::worksheetParts + 1; ++i)
        zip.add(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i), fixtures::plainSheet({{"Site"}, {"Hall"}}));
    QCOMPARE(errorText(m_reader.read(writeZip(m_dir, QStringLiteral("Many.xlsx"), zip))),
             QStringLiteral("Could not read Many.xlsx or its sheet is too large."));

    ZipWriter atCap;
    // Exactly worksheetParts parts are accepted, giving one table each.
    for (int i = 1; i <= SpreadsheetLimits::worksheetParts; ++i)
        atCap.add(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i), fixtures::plainSheet({{"Site"}, {"Hall"}}));
    QCOMPARE(m_reader.read(writeZip(m_dir, QStringLiteral("AtCap.xlsx"), atCap)).tables.size(),
             SpreadsheetLimits::worksheetParts);
}

void TestSpreadsheetReader::workbookTextCap()
{
    // Cell text held by the file alone is capped across its sheets; the
    // same shared string in every cell costs nothing more.
    const QByteArray big(3'000'000, 'x');
    const QByteArray sheet = "<worksheet><sheetData><row><c><v>" + big + "</v></c></row></sheetData></worksheet>";
    Parts parts;
    for (int i = 1; i <= 9; ++i)
        parts.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(i), sheet});
    MemoryArchive heavy(parts);
    QCOMPARE(errorText(WorkbookReader::read(heavy, QStringLiteral("Heavy.xlsx"))),
             QStringLiteral("Could not read Heavy.xlsx or its sheet is too large."));
    // With eight sheets, 24,000,000 characters are read, giving eight tables.
    parts.removeLast();
    MemoryArchive fits(parts);
    QCOMPARE(WorkbookReader::read(fits, QStringLiteral("Heavy.xlsx")).tables.size(), 8);

    QByteArray shared = "<sst><si><t>" + big + "</t></si></sst>";
    QByteArray refs = "<worksheet><sheetData>";
    // A hundred cells all refer to shared string 0. Counted per cell they would be 300,000,000
    // characters, yet the file reads.
    for (int r = 0; r < 100; ++r)
        refs += "<row><c t=\"s\"><v>0</v></c></row>";
    refs += "</sheetData></worksheet>";
    MemoryArchive sharedBook({{QStringLiteral("xl/sharedStrings.xml"), shared},
                              {QStringLiteral("xl/worksheets/sheet1.xml"), refs}});
    const SpreadsheetReadResult result = WorkbookReader::read(sharedBook, QStringLiteral("Shared.xlsx"));
    QVERIFY2(!result.error, qPrintable(errorText(result)));
    // The first row is the header, so 100 rows leave 99 data rows.
    QCOMPARE(result.tables.value(0).rows.size(), 99);
}

// Supplies main with a QCoreApplication, with no GUI. The generated moc file is included because
// the test class is declared in this source file.
QTEST_GUILESS_MAIN(TestSpreadsheetReader)
#include "tst_spreadsheet_reader.moc"
