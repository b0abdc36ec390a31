// Spreadsheet import figures: read time and peak memory for a workbook of
// one and of three 10,000-row × 12-column sheets (built at run time, as a
// desktop suite writes them: shared strings, numbers, a formula column) and
// for 20 MB CSV files; and the preview recompute for 10,000 rows against
// 1,000 saved records. Each read runs in a process of its own so its peak
// memory is its own (a bare process reading nothing peaks near 10 MB). Targets: workbook ≤ 0.5 s, CSV ≤ 0.3 s, preview ≤ 50 ms.

#include "FakePlatform.h"
#include "MemoryUserDefaults.h"
#include "ZipWriter.h"

#include "sites/SpreadsheetImportSession.h"
#include "sites/SpreadsheetReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Each generated sheet and the plan CSV have 10,000 data rows under one header row of these 12
// columns.
constexpr int rowCount = 10000;
constexpr int columnCount = 12;

const char *const headers[columnCount] = {"Site",     "Network", "Subnet", "Mask",  "Gateway", "Device IP",
                                          "Hostname", "MAC",     "Vendor", "Floor", "Room",    "Notes"};

// The peak resident memory of this process image. (getrusage's maximum
// carries over from the parent across fork and exec.)
long peakKilobytes()
{
    // VmHWM is this process's peak resident size in kB. For example, "VmHWM:    10240 kB" yields
    // 10240. The function returns -1 if the file cannot be read or has no such line.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

QByteArray columnName(int c)
{
    // A single letter only, which is enough for columns 0 to 11 (A to L).
    return QByteArray(1, char('A' + c));
}

// One row of texts for the plan: 1,000 networks of ten devices.
QStringList planRow(int r)
{
    const int network = r / 10;
    const QString prefix = QStringLiteral("10.%1.%2.").arg(network / 256).arg(network % 256);
    return {QStringLiteral("Venue %1").arg(network / 20),
            QStringLiteral("VLAN %1").arg(100 + network % 20),
            prefix + QLatin1String("0/24"),
            QStringLiteral("255.255.255.0"),
            prefix + QLatin1String("1"),
            prefix + QString::number(10 + r % 10),
            QStringLiteral("device-%1.local").arg(r),
            QStringLiteral("00:1B:44:%1:%2:%3")
                .arg(r % 256, 2, 16, QLatin1Char('0'))
                .arg(r / 256 % 256, 2, 16, QLatin1Char('0'))
                .arg(network % 256, 2, 16, QLatin1Char('0'))
                .toUpper(),
            QStringLiteral("Acme Audio"),
            QStringLiteral("Level %1").arg(network % 7),
            QStringLiteral("Room %1").arg(r % 40),
            QStringLiteral("Rack %1, patch %2").arg(r % 12).arg(r % 48)};
}

// A desktop suite's worksheet and shared strings: texts shared, the room
// number a number, the notes a formula with its cached value.
QByteArray worksheet(QStringList &shared, QHash<QString, int> &index)
{
    // Looks a text up in index. A text seen for the first time is appended to shared, and its
    // position becomes its index, so equal texts across rows and sheets share one entry.
    const auto sharedIndex = [&](const QString &text) {
        auto it = index.constFind(text);
        if (it != index.cend())
            return *it;
        shared.append(text);
        index.insert(text, int(shared.size() - 1));
        return int(shared.size() - 1);
    };
    // The dimension A1:L10001 covers the header row plus the 10,000 data rows.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet "
                     "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><dimension ref=\"A1:L10001\"/>"
                     "<sheetData>";
    xml += "<row r=\"1\" spans=\"1:12\">";
    for (int c = 0; c < columnCount; ++c)
        xml += "<c r=\"" + columnName(c) + "1\" t=\"s\"><v>" + QByteArray::number(sharedIndex(QString::fromLatin1(headers[c])))
            + "</v></c>";
    xml += "</row>";
    for (int r = 0; r < rowCount; ++r) {
        const QStringList cells = planRow(r);
        // Data rows start at row 2 because row 1 holds the headers.
        const QByteArray n = QByteArray::number(r + 2);
        xml += "<row r=\"" + n + "\" spans=\"1:12\">";
        for (int c = 0; c < columnCount; ++c) {
            const QByteArray ref = columnName(c) + n;
            // Column 10 (Room) is a plain number with no type attribute. Column 11 is a string
            // formula with its cached value. Every other column is a shared-string index.
            if (c == 10)
                xml += "<c r=\"" + ref + "\"><v>" + QByteArray::number(r % 40) + "</v></c>";
            else if (c == 11)
                xml += "<c r=\"" + ref + "\" t=\"str\"><f>\"Rack \"&amp;MOD(ROW(),12)</f><v>" + cells[c].toUtf8() + "</v></c>";
            else
                xml += "<c r=\"" + ref + "\" t=\"s\"><v>" + QByteArray::number(sharedIndex(cells[c])) + "</v></c>";
        }
        xml += "</row>";
    }
    xml += "</sheetData></worksheet>";
    return xml;
}

// Every sheet is built from the same planRow texts, so the second and third sheets add no new
// shared strings. uniqueCount is the same for one sheet or three.
QByteArray workbook(int sheets)
{
    QStringList shared;
    QHash<QString, int> index;
    QList<QByteArray> parts;
    for (int s = 0; s < sheets; ++s)
        parts.append(worksheet(shared, index));
    QByteArray sst = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst "
                     "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" uniqueCount=\""
        + QByteArray::number(shared.size()) + "\">";
    for (const QString &text : shared)
        sst += "<si><t>" + text.toHtmlEscaped().toUtf8() + "</t></si>";
    sst += "</sst>";
    QByteArray book = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
    QByteArray rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // Sheet ids and relationship ids start at 1. rIdN points to worksheets/sheetN.xml, matching
    // the names the sheets are zipped under below.
    for (int s = 1; s <= sheets; ++s) {
        book += "<sheet name=\"Floor " + QByteArray::number(s) + "\" sheetId=\"" + QByteArray::number(s) + "\" r:id=\"rId"
            + QByteArray::number(s) + "\"/>";
        rels += "<Relationship Id=\"rId" + QByteArray::number(s)
            + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
              "Target=\"worksheets/sheet"
            + QByteArray::number(s) + ".xml\"/>";
    }
    book += "</sheets></workbook>";
    rels += "</Relationships>";

    testzip::ZipWriter zip;
    zip.add(QStringLiteral("xl/workbook.xml"), book);
    zip.add(QStringLiteral("xl/_rels/workbook.xml.rels"), rels);
    for (int s = 0; s < sheets; ++s)
        zip.add(QStringLiteral("xl/worksheets/sheet%1.xml").arg(s + 1), parts[s]);
    zip.add(QStringLiteral("xl/sharedStrings.xml"), sst);
    return zip.bytes();
}

// A 20 MB CSV file: 10,000 rows of the plan with long notes, or short
// rows, far more than the 10,001 a sheet gives.
QByteArray csv(bool longRows)
{
    // The file is padded to exactly this size at the end.
    constexpr int target = 20'000'000;
    QByteArray out = QByteArray(headers[0]);
    for (int c = 1; c < columnCount; ++c)
        out += QByteArray(",") + headers[c];
    out += "\r\n";
    // For long rows, each note gets (20,000,000 − 215,040) / 10,000 − 180 = 1978 − 180 = 1798 'n'
    // characters of padding. Short rows get none.
    const int notes = longRows ? (target - 21 * 1024 * 10) / rowCount - 180 : 0;
    // Rows are added until the file is within 2,048 bytes of the target. Long rows stop after the
    // 10,000 plan rows. Short rows go on, repeating the plan through r % rowCount.
    for (int r = 0; out.size() < target - 2048; ++r) {
        const QStringList cells = planRow(r % rowCount);
        for (int c = 0; c < columnCount; ++c) {
            if (c)
                out += ',';
            if (c == 11)
                out += "\"" + cells[c].toUtf8() + QByteArray(std::max(notes, 0), 'n') + ", checked\"";
            else
                out += cells[c].toUtf8();
        }
        out += "\r\n";
        if (longRows && r + 1 == rowCount)
            break;
    }
    // Spaces and a CRLF fill the rest, which assumes the rows left at least 2 bytes below the
    // target.
    out += QByteArray(target - out.size() - 2, ' ') + "\r\n"; // exactly 20,000,000 bytes
    return out;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Succeeds only if the file opens, every byte is written and the flush goes through.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

// Child: reads one file and prints "<ms> <peak kB> <tables> <rows>".
int readOne(const QString &path)
{
    // Only reader.read is timed. Building the result summary and reading the peak memory come
    // after the timer.
    const SpreadsheetReader reader;
    QElapsedTimer timer;
    timer.start();
    const SpreadsheetReadResult result = reader.read(path);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (result.error) {
        std::fprintf(stderr, "%s\n", qPrintable(result.error->description()));
        return 1;
    }
    qsizetype rows = 0;
    for (const ImportTable &table : result.tables)
        rows += table.rows.size();
    // The four space-separated fields that report() splits and checks for.
    std::printf("%.1f %ld %lld %lld\n", ms, peakKilobytes(), static_cast<long long>(result.tables.size()),
                static_cast<long long>(rows));
    return 0;
}

void report(const char *label, const QString &path, double targetMs)
{
    const qint64 bytes = QFileInfo(path).size();
    platform::RunOptions options;
    // The child may run for up to two minutes before it is stopped.
    options.timeoutMs = 120000;
    const platform::ToolResult run
        = platform::runProgram(QCoreApplication::applicationFilePath(), {QStringLiteral("--read"), path}, options);
    const QList<QByteArray> fields = run.standardOutput.trimmed().split(' ');
    // A child that failed or printed anything other than four fields is reported with its stderr
    // instead of figures.
    if (!run.succeeded() || fields.size() != 4) {
        std::printf("%-34s failed: %s\n", label, run.standardError.trimmed().constData());
        return;
    }
    std::printf("%-34s %8.1f ms (target %4.0f ms)  peak %6.1f MB  %s tables, %s rows, file %.1f MB\n", label,
                fields[0].toDouble(), targetMs, fields[1].toDouble() / 1024.0, fields[2].constData(), fields[3].constData(),
                double(bytes) / 1e6);
}

void previewFigures(const QString &csvPath)
{
    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    // An English locale and fake links keep the store independent of the machine it runs on.
    SiteStore store(defaults, SiteStore::Clock(), QLocale(QLocale::English), std::make_shared<fakes::FakeFieldLinks>());
    // 1,000 saved records: half of the plan's networks and 500 others.
    QList<SpreadsheetNetwork> saved;
    for (int n = 0; n < 1000; ++n) {
        // The first 500 records take plan row n × 20, which is network 2n: every even-numbered
        // plan network. For example, n = 3 gives row 60, network 6, "Venue 0" and "VLAN 106". The
        // other 500 have sites the plan never names.
        const QStringList cells = planRow(n < 500 ? n * 20 : 0);
        SpreadsheetNetwork network;
        network.site = n < 500 ? cells[0] : QStringLiteral("Other venue %1").arg(n);
        network.name = n < 500 ? cells[1] : QStringLiteral("Main network");
        // All saved records share one address range, unrelated to the plan's 10.x addresses.
        network.start = QStringLiteral("192.0.2.1");
        network.end = QStringLiteral("192.0.2.254");
        network.mask = QStringLiteral("255.255.255.0");
        saved.append(network);
    }
    store.importSpreadsheetNetworks(saved);

    SpreadsheetImportSession session(&store, std::make_shared<SpreadsheetReader>());
    session.readFiles({csvPath});
    // The read runs asynchronously. The loop processes events, waiting up to 50 ms at a time,
    // until the session reports it is done.
    while (session.isReading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // first() requires the plan file to have produced at least one table.
    const ImportTable &table = session.tables().first();

    constexpr int rounds = 20;
    QElapsedTimer timer;
    double total = 0;
    double worst = 0;
    for (int i = 0; i < rounds; ++i) {
        timer.restart();
        // The site name differs in each round: "Venue 0" to "Venue 19".
        session.setFallbackSite(QStringLiteral("Venue %1").arg(i)); // recomputes the preview
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        total += ms;
        worst = std::max(worst, ms);
    }
    // This figure is the mean of the 20 rounds, not a median, printed beside the worst round.
    std::printf("%-34s %8.1f ms (target %4.0f ms)  worst %.1f ms  %lld rows -> %lld networks, %d new, %d saved "
                "records\n",
                "preview recompute", total / rounds, 50.0, worst, static_cast<long long>(table.rows.size()),
                static_cast<long long>(session.preview().networks.size()), session.newCount(),
                int(store.sites().size()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Child mode: "--read <path>" reads one file in this fresh process and prints its figures.
    if (args.size() == 3 && args[1] == QLatin1String("--read"))
        return readOne(args[2]);

    QTemporaryDir dir;
    const QString one = dir.filePath(QStringLiteral("One sheet.xlsx"));
    const QString three = dir.filePath(QStringLiteral("Three sheets.xlsx"));
    const QString longCsv = dir.filePath(QStringLiteral("Long rows.csv"));
    const QString shortCsv = dir.filePath(QStringLiteral("Short rows.csv"));
    const QString plan = dir.filePath(QStringLiteral("Plan.csv"));
    // The four sample files must all be written before any figure is taken. Otherwise the run
    // stops with exit code 1.
    if (!writeFile(one, workbook(1)) || !writeFile(three, workbook(3)) || !writeFile(longCsv, csv(true))
        || !writeFile(shortCsv, csv(false))) {
        std::fprintf(stderr, "cannot write the sample files\n");
        return 1;
    }
    QByteArray planCsv;
    // The plan CSV uses LF line ends and unquoted fields joined with commas.
    for (int c = 0; c < columnCount; ++c)
        planCsv += QByteArray(c ? "," : "") + headers[c];
    planCsv += '\n';
    for (int r = 0; r < rowCount; ++r)
        planCsv += planRow(r).join(QLatin1Char(',')).toUtf8() + '\n';
    writeFile(plan, planCsv);

    std::printf("spreadsheet import, %d rows x %d columns per sheet\n", rowCount, columnCount);
    // Each report starts its own child process, so each peak figure covers only that one read.
    report("workbook, 1 sheet", one, 500);
    report("workbook, 3 sheets", three, 500);
    report("CSV 20 MB, 10,000 long rows", longCsv, 300);
    report("CSV 20 MB, short rows (10,001 read)", shortCsv, 300);
    previewFigures(plan);
    return 0;
}
