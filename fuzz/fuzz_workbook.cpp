// A whole .xlsx workbook, its parts given as name, NUL, content, NUL, ...
// Invariants: a workbook never gives both tables and an error; tables are
// within a worksheet's size; the preview of their networks holds (see
// fuzz_spreadsheet_csv).

#include "FuzzSupport.h"
#include "PreviewCheck.h"

#include "sites/WorkbookArchive.h"
#include "sites/WorkbookReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QList<QByteArray> pieces = fuzz::bytes(data, size).split('\0');
    QList<QPair<QString, QByteArray>> parts;
    for (qsizetype i = 0; i + 1 < pieces.size(); i += 2)
        parts.append({QString::fromUtf8(pieces[i]), pieces[i + 1]});
    MemoryArchive archive(parts);
    const SpreadsheetReadResult result = WorkbookReader::read(archive, QStringLiteral("Venue.xlsx"));
    FUZZ_CHECK(!(result.error && !result.tables.isEmpty())); // a workbook of empty sheets is no error
    for (const ImportTable &table : result.tables) {
        FUZZ_CHECK(table.rows.size() <= 10000);
        for (const QStringList &row : table.rows)
            FUZZ_CHECK(row.size() <= 256);
    }
    checkPreview(result.tables);
    return 0;
}
