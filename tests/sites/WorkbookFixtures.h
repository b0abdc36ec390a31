/*
 * Builds the XML parts of spreadsheet packages in memory and zips them, so reader tests run
 * against layouts in three writers' styles without binary files. Small generators produce the
 * content types, package relationships, workbook, relationship and sheet parts; the *WorkbookParts
 * functions gather them into ordered name and data lists, and zipOf adds each pair to a ZipWriter
 * in list order. A workbook's sheet list and its relationship list are tied only by relationship
 * ids, so changing one list means changing the other to keep every tab resolvable.
 * desktopWorkbookParts can leave out the workbook relationships, and tabOrderWorkbookParts has no
 * content types or package relationships part.
 */
#pragma once

// Workbooks built at test time, their parts written in the styles of the
// writers engineers' files come from: a desktop suite, an SDK and a
// streaming writer.

#include "ZipWriter.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace fixtures {

using Parts = QList<QPair<QString, QByteArray>>;

// The main spreadsheet namespace, spliced into the parts built by concatenation rather than as raw
// literals.
inline const QByteArray mainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Used only by the SDK workbook, whose r:id attributes need the relationships prefix declared.
inline const QByteArray relNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Only the workbook part gets an override; sheets, shared strings and the other parts fall under
// the generic xml default.
inline QByteArray contentTypes()
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/></Types>)";
}

// One package relationship, relative to the package root, pointing at xl/workbook.xml.
inline QByteArray packageRels()
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
}

// A desktop suite's workbook part: sheet name and relationship id pairs, in tab order.
inline QByteArray desktopWorkbook(const QList<QPair<QString, QString>> &sheets)
{
    // Fixed prologue with the suite's extra elements ahead of the sheets list; only the sheets
    // section varies between calls.
    QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" mc:Ignorable="x15"><fileVersion appName="xl" lastEdited="7" lowestEdited="7" rupBuild="27328"/><workbookPr defaultThemeVersion="166925"/><bookViews><workbookView xWindow="0" yWindow="500" windowWidth="28800" windowHeight="16100"/></bookViews><sheets>)";
    // sheetId counts from 1 in list order, independent of the relationship id: for Ten/rId3,
    // One/rId1, Two/rId2 the tab Ten gets sheetId 1 but r:id rId3.
    int id = 1;
    // Names and ids go in without XML escaping, so callers pass only text that needs none.
    for (const auto &[name, rid] : sheets)
        xml += "<sheet name=\"" + name.toUtf8() + "\" sheetId=\"" + QByteArray::number(id++) + "\" r:id=\"" + rid.toUtf8()
            + "\"/>";
    xml += R"(</sheets><calcPr calcId="191029"/></workbook>)";
    return xml;
}

// Relationship id and target pairs.
inline QByteArray workbookRels(const QList<QPair<QString, QString>> &targets)
{
    QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    for (const auto &[rid, target] : targets)
        xml += "<Relationship Id=\"" + rid.toUtf8()
            + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\""
            + target.toUtf8() + "\"/>";
    // Appended to every list with the fixed id rId9, so callers' ids must avoid rId9; the
    // streaming and tab-order packages contain no sharedStrings.xml part for it to point at.
    xml += R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)";
    return xml;
}

// Shared strings with a rich-text item (two runs and a phonetic run) at index 2.
inline QByteArray desktopSharedStrings()
{
    // Index map used by the sheets: 0 Site, 1 Subnet, 2 the two runs joined as "Main Hall" with
    // its phonetic run beside them, 3 Device IP, 4 two spaces kept by xml:space, 5 "Grand & Co"
    // once unescaped, 6 the subnet.
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="8" uniqueCount="7"><si><t>Site</t></si><si><t>Subnet</t></si><si><r><rPr><b/><sz val="11"/><rFont val="Calibri"/></rPr><t xml:space="preserve">Main </t></r><r><rPr><sz val="11"/></rPr><t>Hall</t></r><rPh sb="0" eb="4"><t>ホール</t></rPh></si><si><t>Device IP</t></si><si><t xml:space="preserve">  </t></si><si><t>Grand &amp; Co</t></si><si><t>10.0.0.0/24</t></si></sst>)";
}

// A desktop suite's worksheet: every cell type, a formula with its cached
// value and a date stored as its serial number.
inline QByteArray desktopDevicesSheet()
{
    // Header row mixes shared strings (Site, Subnet, Device IP) with inline ones. Row 2 holds the
    // rich string in A2, a numeric-typed formula cell whose cached value is text in C2, a boolean
    // in D2, an error in E2, the styled serial 45658 in F2 and a string formula in G2. Row 3 holds
    // "Grand & Co", the number 3.5, false, and the blank string in G3. Row 4 has styled cells with
    // no values, outside the A1:G3 dimension.
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" xmlns:x14ac="http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac" mc:Ignorable="x14ac"><dimension ref="A1:G3"/><sheetViews><sheetView tabSelected="1" workbookViewId="0"/></sheetViews><sheetFormatPr baseColWidth="10" defaultRowHeight="16" x14ac:dyDescent="0.2"/><sheetData><row r="1" spans="1:7" x14ac:dyDescent="0.2"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>3</v></c><c r="D1" t="inlineStr"><is><t>Online</t></is></c><c r="E1" t="inlineStr"><is><t>Check</t></is></c><c r="F1" t="inlineStr"><is><t>Installed</t></is></c><c r="G1" t="inlineStr"><is><t>Label</t></is></c></row><row r="2" spans="1:7" x14ac:dyDescent="0.2"><c r="A2" t="s"><v>2</v></c><c r="B2" t="s"><v>6</v></c><c r="C2" s="3"><f>"10.0.0."&amp;20</f><v>10.0.0.20</v></c><c r="D2" t="b"><v>1</v></c><c r="E2" t="e"><f>1/0</f><v>#DIV/0!</v></c><c r="F2" s="2"><v>45658</v></c><c r="G2" t="str"><f>A2&amp;" rack"</f><v>Main Hall rack</v></c></row><row r="3" spans="1:7"><c r="A3" t="s"><v>5</v></c><c r="B3"><v>3.5</v></c><c r="D3" t="b"><v>0</v></c><c r="G3" t="s"><v>4</v></c></row><row r="4" spans="1:7"><c r="A4" s="1"/><c r="B4" s="1"/></row></sheetData><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/></worksheet>)";
}

// Rows are numbered from 1 in list order and every non-empty cell is an inline string.
inline QByteArray plainSheet(const QList<QStringList> &rows)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" + mainNs
        + "\"><sheetData>";
    int r = 1;
    for (const QStringList &row : rows) {
        xml += "<row r=\"" + QByteArray::number(r) + "\">";
        for (int c = 0; c < row.size(); ++c) {
            // Skipping an empty cell keeps the gap, because the next cell's reference still
            // carries its own column letter.
            if (row[c].isEmpty())
                continue;
            // The column letter is 'A' plus the index, so rows beyond 26 cells would get
            // non-letter references; text is escaped, so & and < are stored as entities.
            xml += "<c r=\"" + QByteArray(1, char('A' + c)) + QByteArray::number(r) + "\" t=\"inlineStr\"><is><t>"
                + row[c].toHtmlEscaped().toUtf8() + "</t></is></c>";
        }
        xml += "</row>";
        ++r;
    }
    xml += "</sheetData></worksheet>";
    return xml;
}

inline QByteArray emptySheet()
{
    // A sheet with rows but no text: one row with no cells and one styled cell with no value.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + mainNs
        + "\"><sheetData><row r=\"1\"/><row r=\"2\"><c r=\"A2\" s=\"1\"/></row></sheetData></worksheet>";
}

// Venue.xlsx as a desktop suite writes it: sheets Devices (sheet1.xml) and
// Ranges (sheet2.xml).
inline Parts desktopWorkbookParts(bool withRelationships = true)
{
    // Content types, package relationships and workbook always come first; the remaining parts
    // follow in append order.
    Parts parts = {
        {QStringLiteral("[Content_Types].xml"), contentTypes()},
        {QStringLiteral("_rels/.rels"), packageRels()},
        {QStringLiteral("xl/workbook.xml"),
         desktopWorkbook({{QStringLiteral("Devices"), QStringLiteral("rId1")},
                          {QStringLiteral("Ranges"), QStringLiteral("rId2")}})},
    };
    // Without this part the workbook's rId1 and rId2 have nothing to resolve against, so neither
    // tab can be tied to a sheet file.
    if (withRelationships)
        parts.append({QStringLiteral("xl/_rels/workbook.xml.rels"),
                      workbookRels({{QStringLiteral("rId1"), QStringLiteral("worksheets/sheet1.xml")},
                                    {QStringLiteral("rId2"), QStringLiteral("worksheets/sheet2.xml")}})});
    parts.append({QStringLiteral("xl/worksheets/sheet1.xml"), desktopDevicesSheet()});
    // Ranges holds a header row and one site row, both as inline strings, so this sheet needs no
    // shared strings.
    parts.append({QStringLiteral("xl/worksheets/sheet2.xml"),
                  plainSheet({{QStringLiteral("Site"), QStringLiteral("Subnet")},
                              {QStringLiteral("Annex"), QStringLiteral("192.0.2.0/24")}})});
    parts.append({QStringLiteral("xl/sharedStrings.xml"), desktopSharedStrings()});
    // Styles and app properties are bare root elements; they only make the package look complete.
    parts.append({QStringLiteral("xl/styles.xml"), "<styleSheet xmlns=\"" + mainNs + "\"/>"});
    parts.append({QStringLiteral("docProps/app.xml"), "<Properties/>"});
    return parts;
}

// An SDK's workbook: "x:"-prefixed elements, absolute targets, its own ids.
inline Parts sdkWorkbookParts()
{
    // Main elements are bound to the x prefix and no default namespace is declared, so a reader
    // matching unprefixed names finds nothing.
    const QByteArray ns = "xmlns:x=\"" + mainNs + "\"";
    // Targets start with "/" and therefore resolve from the package root, not the xl folder; the
    // shared strings give Venue and CIDR as the header row and Arena with its subnet as the single
    // data row.
    return {
        {QStringLiteral("[Content_Types].xml"), contentTypes()},
        {QStringLiteral("_rels/.rels"), packageRels()},
        {QStringLiteral("xl/workbook.xml"),
         "<?xml version=\"1.0\" encoding=\"utf-8\"?><x:workbook " + ns + " xmlns:r=\"" + relNs
             + "\"><x:sheets><x:sheet name=\"Plan\" sheetId=\"1\" r:id=\"R8f3a1c2b\" /></x:sheets></x:workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         R"(<?xml version="1.0" encoding="utf-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet1.xml" Id="R8f3a1c2b" /><Relationship Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="/xl/sharedStrings.xml" Id="R77d1" /></Relationships>)"},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         "<?xml version=\"1.0\" encoding=\"utf-8\"?><x:worksheet " + ns
             + "><x:sheetData><x:row r=\"1\"><x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c><x:c r=\"B1\" t=\"s\"><x:v>1</x:v></x:c>"
               "</x:row><x:row r=\"2\"><x:c r=\"A2\" t=\"s\"><x:v>2</x:v></x:c><x:c r=\"B2\" t=\"s\"><x:v>3</x:v></x:c>"
               "</x:row></x:sheetData></x:worksheet>"},
        {QStringLiteral("xl/sharedStrings.xml"),
         "<?xml version=\"1.0\" encoding=\"utf-8\"?><x:sst " + ns
             + "><x:si><x:t>Venue</x:t></x:si><x:si><x:t>CIDR</x:t></x:si><x:si><x:t>Arena</x:t></x:si>"
               "<x:si><x:t>198.51.100.0/24</x:t></x:si></x:sst>"},
    };
}

// A streaming writer's workbook: inline strings, no shared strings, cells
// without references.
inline Parts streamingWorkbookParts()
{
    // Rows and cells carry no r attribute, so positions follow from document order alone: the
    // number 7 is the third cell of the second row, C2 under the Device header.
    return {
        {QStringLiteral("[Content_Types].xml"), contentTypes()},
        {QStringLiteral("_rels/.rels"), packageRels()},
        {QStringLiteral("xl/workbook.xml"), desktopWorkbook({{QStringLiteral("Export"), QStringLiteral("rId1")}})},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         workbookRels({{QStringLiteral("rId1"), QStringLiteral("worksheets/sheet1.xml")}})},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet xmlns=\"" + mainNs
             + "\"><sheetData><row><c t=\"inlineStr\"><is><t>Site</t></is></c><c t=\"inlineStr\"><is><t>IP Range</t></is>"
               "</c><c t=\"inlineStr\"><is><t>Device</t></is></c></row><row><c t=\"inlineStr\"><is><t>Dock</t></is></c>"
               "<c t=\"inlineStr\"><is><t>203.0.113.10 - 203.0.113.50</t></is></c><c t=\"n\"><v>7</v></c></row>"
               "</sheetData></worksheet>"},
    };
}

// Tabs Ten, One, Two stored as sheet10.xml, sheet1.xml and sheet2.xml.
inline Parts tabOrderWorkbookParts(bool sheet2Empty = false)
{
    // Each sheet has the same header and subnet, and only the site text differs, so a test can
    // tell which file was read.
    const auto sheet = [](const char *site) {
        return plainSheet({{QStringLiteral("Site"), QStringLiteral("Subnet")},
                           {QString::fromLatin1(site), QStringLiteral("10.0.0.0/24")}});
    };
    // Tabs run Ten, One, Two while the zip holds sheet10, sheet2, sheet1; neither zip order, text
    // order of file names (sheet1, sheet10, sheet2) nor numeric order (1, 2, 10) matches, so only
    // following the workbook's list gives Ten, One, Two.
    return {
        {QStringLiteral("xl/workbook.xml"),
         desktopWorkbook({{QStringLiteral("Ten"), QStringLiteral("rId3")},
                          {QStringLiteral("One"), QStringLiteral("rId1")},
                          {QStringLiteral("Two"), QStringLiteral("rId2")}})},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         workbookRels({{QStringLiteral("rId1"), QStringLiteral("worksheets/sheet1.xml")},
                       {QStringLiteral("rId2"), QStringLiteral("worksheets/sheet2.xml")},
                       {QStringLiteral("rId3"), QStringLiteral("worksheets/sheet10.xml")}})},
        {QStringLiteral("xl/worksheets/sheet10.xml"), sheet("ten")},
        {QStringLiteral("xl/worksheets/sheet2.xml"), sheet2Empty ? emptySheet() : sheet("two")},
        {QStringLiteral("xl/worksheets/sheet1.xml"), sheet("one")},
    };
}

// Every entry uses the same compression method, deflated unless the caller asks otherwise.
inline testzip::ZipWriter zipOf(const Parts &parts,
                                testzip::ZipWriter::Method method = testzip::ZipWriter::Method::deflated)
{
    testzip::ZipWriter zip;
    for (const auto &[name, data] : parts)
        zip.add(name, data, method);
    return zip;
}

} // namespace fixtures
