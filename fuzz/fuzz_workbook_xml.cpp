// The XML parts of an .xlsx workbook, each reader given the whole input.
// Invariants: a worksheet never passes a worksheet's size and keeps no empty
// row; relationship targets are part names.

#include "FuzzSupport.h"

#include "sites/SpreadsheetLimits.h"
#include "sites/WorkbookXml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray xml = fuzz::bytes(data, size);
    const WorkbookXml::SharedStrings strings = WorkbookXml::sharedStrings(xml);
    const QHash<QString, QString> relationships = WorkbookXml::relationships(xml);
    for (const QString &target : relationships)
        FUZZ_CHECK(!target.startsWith(QLatin1Char('/')));
    WorkbookXml::sheetNames(xml, relationships);
    WorkbookXml::sheetNames(xml, {{QStringLiteral("rId1"), QStringLiteral("xl/worksheets/sheet1.xml")}});
    CellBudget budget;
    const WorkbookXml::WorksheetRows rows = WorkbookXml::worksheetRows(
        xml, strings.strings.isEmpty() ? QStringList{QStringLiteral("Site"), QStringLiteral("Hall")} : strings.strings,
        budget);
    FUZZ_CHECK(rows.rows.size() <= 10001);
    for (const QStringList &row : rows.rows) {
        FUZZ_CHECK(row.size() <= 256);
        bool anyText = false;
        for (const QString &cell : row)
            anyText = anyText || !cell.isEmpty();
        FUZZ_CHECK(anyText);
    }
    return 0;
}
