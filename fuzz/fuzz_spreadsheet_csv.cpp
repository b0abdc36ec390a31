// Spreadsheet .csv files: decoding, splitting into a table, and the preview
// of the networks the table describes, imported into a store.
// Invariants: exactly one table or an error; the table never passes a
// worksheet's size; the preview holds (PreviewCheck.h).

#include "FuzzSupport.h"
#include "PreviewCheck.h"

#include "sites/CsvReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const SpreadsheetReadResult result = CsvReader::read(fuzz::bytes(data, size), QStringLiteral("Venue.csv"));
    FUZZ_CHECK(result.error ? result.tables.isEmpty() : result.tables.size() == 1);
    for (const ImportTable &table : result.tables) {
        FUZZ_CHECK(table.rows.size() <= 10000);
        FUZZ_CHECK(table.headers.size() <= 256);
        for (const QStringList &row : table.rows)
            FUZZ_CHECK(row.size() <= 256);
    }
    checkPreview(result.tables);
    return 0;
}
