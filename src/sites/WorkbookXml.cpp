/*
 * Streams the XML parts of an .xlsx workbook into plain Qt containers: shared strings,
 * relationship targets, sheet names and worksheet rows. It also has helpers that recognise and
 * order worksheet part names. Each reader runs a QXmlStreamReader with namespace processing off,
 * counts element depth by hand (the root is depth 1) and matches names through localName, so
 * prefixes never matter. sheetNames takes the map built by relationships, and worksheetRows takes
 * the shared-string list, which its "s" cells index. worksheetRows also charges a caller-owned
 * CellBudget and stops at the first refusal.
 */
#include "sites/WorkbookXml.h"

#include "platform/Text.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace WorkbookXml {

namespace {

// Keeps only the text after the last colon: "x:row" gives "row", and a name without a colon is
// returned whole.
QStringView localName(QStringView qualified)
{
    const qsizetype colon = qualified.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? qualified : qualified.sliced(colon + 1);
}

bool isNamed(const QXmlStreamReader &xml, QLatin1StringView name)
{
    return localName(xml.qualifiedName()) == name;
}

// The first attribute with that local name; namespace declarations are not attributes.
QString attribute(const QXmlStreamAttributes &attributes, QLatin1StringView name)
{
    for (const QXmlStreamAttribute &a : attributes) {
        const QStringView qualified = a.qualifiedName();
        if (qualified == QLatin1String("xmlns") || qualified.startsWith(QLatin1String("xmlns:")))
            continue;
        if (localName(qualified) == name)
            return a.value().toString();
    }
    return {};
}

// With namespace processing off, qualifiedName keeps the prefix exactly as written and no
// namespace URI is resolved, which is what localName matching relies on.
void prepare(QXmlStreamReader &xml)
{
    xml.setNamespaceProcessing(false);
}

// Pairs the reader's message with the line where reading stopped, or gives nothing when the
// document was read to its end.
std::optional<ParseError> errorOf(const QXmlStreamReader &xml)
{
    if (!xml.hasError())
        return std::nullopt;
    return ParseError{xml.errorString(), xml.lineNumber()};
}

// The digits of a worksheet part name without leading zeros.
QStringView sheetNumber(const QString &name)
{
    // Needs a name that passes isWorksheetPart, which guarantees at least one digit between the
    // 19-character prefix and the 4-character suffix. The loop keeps the last digit, so
    // "sheet007.xml" yields "7" and "sheet000.xml" yields "0".
    QStringView digits = QStringView(name).sliced(19); // after "xl/worksheets/sheet"
    digits.chop(4);                                    // ".xml"
    while (digits.size() > 1 && digits.front() == QLatin1Char('0'))
        digits = digits.sliced(1);
    return digits;
}

} // namespace

SharedStrings sharedStrings(const QByteArray &bytes)
{
    SharedStrings result;
    QXmlStreamReader xml(bytes);
    prepare(xml);
    int depth = 0;
    bool inItem = false;
    // Every "t" below an item in document order; text goes to each open one.
    QStringList texts;
    // Characters go to every index listed here, so nested "t" elements each collect the text
    // inside them.
    QList<qsizetype> open;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 2 && isNamed(xml, QLatin1String("si"))) {
                inItem = true;
                texts.clear();
            } else if (inItem && isNamed(xml, QLatin1String("t"))) {
                open.append(texts.size());
                texts.append(QString());
            }
            break;
        case QXmlStreamReader::EndElement:
            if (inItem && depth > 2 && isNamed(xml, QLatin1String("t")) && !open.isEmpty())
                open.removeLast();
            if (depth == 2 && inItem) {
                // For <si><r><t>Hel</t></r><r><t>lo</t></r></si> this collects "Hel" and "lo" and
                // appends "Hello". An "si" with no "t" still appends an empty string, so each
                // entry's index stays equal to its item position.
                result.strings.append(texts.join(QString()));
                inItem = false;
                open.clear();
            }
            --depth;
            break;
        case QXmlStreamReader::Characters:
            for (const qsizetype i : std::as_const(open))
                texts[i] += xml.text();
            break;
        default:
            break;
        }
    }
    // Strings read before a parse error are returned along with the error.
    result.error = errorOf(xml);
    return result;
}

QHash<QString, QString> relationships(const QByteArray &bytes)
{
    QHash<QString, QString> map;
    QXmlStreamReader xml(bytes);
    prepare(xml);
    int depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            // "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" both map to
            // "xl/worksheets/sheet1.xml". When an Id repeats, insert keeps the last target.
            if (depth == 2 && isNamed(xml, QLatin1String("Relationship"))) {
                const QXmlStreamAttributes attributes = xml.attributes();
                const QString target = attribute(attributes, QLatin1String("Target"));
                map.insert(attribute(attributes, QLatin1String("Id")),
                           target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target);
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    if (xml.hasError())
        return {};
    return map;
}

QHash<QString, QString> sheetNames(const QByteArray &bytes, const QHash<QString, QString> &relationships)
{
    QHash<QString, QString> names;
    // With no relationships, no sheet could resolve, so the part is not read at all.
    if (relationships.isEmpty())
        return names;
    QXmlStreamReader xml(bytes);
    prepare(xml);
    int depth = 0;
    bool inSheets = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2) {
                inSheets = isNamed(xml, QLatin1String("sheets"));
            } else if (depth == 3 && inSheets && isNamed(xml, QLatin1String("sheet"))) {
                const QXmlStreamAttributes attributes = xml.attributes();
                // Looks up the local name "id", so "r:id" matches. A sheet whose id has no
                // relationship is skipped, and a part named twice keeps the later sheet name.
                const auto part = relationships.constFind(attribute(attributes, QLatin1String("id")));
                if (part != relationships.cend())
                    names.insert(*part, attribute(attributes, QLatin1String("name")));
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 2)
                inSheets = false;
            --depth;
        }
    }
    if (xml.hasError())
        return {};
    return names;
}

int columnIndex(QStringView reference)
{
    // The leading letters, counted as written.
    qsizetype end = 0;
    int letters = 0;
    while (end < reference.size()) {
        char32_t c = reference[end].unicode();
        qsizetype width = 1;
        // A surrogate pair is read as one code point, so a letter outside the Basic Multilingual
        // Plane counts once.
        if (reference[end].isHighSurrogate() && end + 1 < reference.size() && reference[end + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(reference[end], reference[end + 1]);
            width = 2;
        }
        if (!QChar::isLetter(c))
            break;
        // Returning here means a long run of letters is never copied or folded.
        if (++letters > SpreadsheetLimits::columnLetters)
            return ignored;
        end += width;
    }
    if (letters == 0)
        return noLetters;
    // Upper-casing may lengthen a letter ("ﬃ" becomes "FFI"); the fold stops
    // as soon as it passes the last column.
    const QString upper = reference.first(end).toString().toUpper();
    // This is a base-26 fold with A = 1. For "AB": 1, then 1 * 26 + 2 = 28, and 27 is returned.
    // Lower-case "ab12" gives the same result after toUpper.
    int value = 0;
    for (const char32_t c : upper.toUcs4()) {
        value = value * 26 + int(c) - 64;
        // Checking after every letter keeps value bounded. A code point below 'A' on the first
        // letter makes value less than 1, which is rejected.
        if (value > SpreadsheetLimits::columns || value < 1)
            return ignored;
    }
    return value - 1;
}

WorksheetRows worksheetRows(const QByteArray &bytes, const QStringList &shared, CellBudget &budget)
{
    WorksheetRows result;
    QXmlStreamReader xml(bytes);
    prepare(xml);

    int depth = 0;
    bool inSheetData = false;
    // Counts every row element, kept or skipped, so the cap applies in document order and not to
    // non-empty rows only.
    int rowElements = 0;
    bool inRow = false; // a row element that is read
    QStringList row;

    bool inCell = false;
    QString reference;
    QString type;
    bool hasValue = false;  // the cell has a "v" child
    int valueDepth = 0;     // depth of the first "v" while it is open
    int inlineDepth = 0;    // depth of an "is" child while it is open
    int inlineTextDepth = 0; // depth of a "t" child of it while open
    QString value;
    QString inlineText;

    // Returns false only when the budget refuses the cell's characters, which ends the whole read.
    const auto finishCell = [&] {
        int index = columnIndex(reference);
        if (index == ignored)
            return true;
        // A reference without leading letters lands right after the cells already placed: after A
        // and B, it goes to C.
        if (index == noLetters)
            index = int(row.size());
        if (index >= SpreadsheetLimits::columns)
            return true;
        QString text = hasValue ? value : inlineText;
        if (type == QLatin1String("s")) {
            const std::optional<qint64> i = platform::text::plainInteger(text);
            // A valid shared-string index copies the shared text without charging characters. Any
            // other text, including an index out of range, is kept raw and charged.
            if (i && *i < shared.size()) {
                text = shared[*i];
            } else if (!budget.takeCharacters(text.size())) {
                return false;
            }
        } else if (!budget.takeCharacters(text.size())) {
            return false;
        }
        // Pads up to the column, so cells A1 = "x" and C1 = "y" give ["x", "", "y"]. A later cell
        // in the same column overwrites the earlier one.
        while (row.size() <= index)
            row.append(QString());
        row[index] = std::move(text);
        return true;
    };

    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 2) {
                inSheetData = isNamed(xml, QLatin1String("sheetData"));
            } else if (depth == 3 && inSheetData && isNamed(xml, QLatin1String("row"))) {
                // Rows past the cap are still parsed, but inRow stays false for them, so their
                // cells are skipped.
                inRow = ++rowElements <= SpreadsheetLimits::rows;
                row.clear();
            } else if (depth == 4 && inRow && isNamed(xml, QLatin1String("c"))) {
                inCell = true;
                const QXmlStreamAttributes attributes = xml.attributes();
                reference = attribute(attributes, QLatin1String("r"));
                type = attribute(attributes, QLatin1String("t"));
                hasValue = false;
                value.clear();
                inlineText.clear();
            } else if (depth == 5 && inCell) {
                // Only the first "v" sets hasValue and valueDepth; a later "v" is ignored.
                if (!hasValue && isNamed(xml, QLatin1String("v"))) {
                    hasValue = true;
                    valueDepth = depth;
                } else if (isNamed(xml, QLatin1String("is"))) {
                    inlineDepth = depth;
                }
            } else if (depth == 6 && inlineDepth == 5 && isNamed(xml, QLatin1String("t"))) {
                inlineTextDepth = depth;
            }
            break;
        case QXmlStreamReader::EndElement:
            // The child depths are cleared before the cell check, so characters after a closing
            // "v" or "t" are no longer collected.
            if (depth == valueDepth)
                valueDepth = 0;
            if (depth == inlineTextDepth)
                inlineTextDepth = 0;
            if (depth == inlineDepth)
                inlineDepth = 0;
            if (depth == 4 && inCell) {
                inCell = false;
                if (!finishCell()) {
                    result.overBudget = true;
                    // Returns the rows kept so far, with overBudget set and no error.
                    return result;
                }
            } else if (depth == 3 && inRow) {
                inRow = false;
                // An all-empty row is dropped without charging cells. A kept row is charged by its
                // padded length, gaps included.
                const bool empty = std::all_of(row.cbegin(), row.cend(), [](const QString &s) { return s.isEmpty(); });
                if (!empty) {
                    if (!budget.takeCells(row.size())) {
                        result.overBudget = true;
                        return result;
                    }
                    result.rows.append(std::move(row));
                }
                row = QStringList();
            } else if (depth == 2) {
                inSheetData = false;
            }
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (valueDepth)
                value += xml.text();
            else if (inlineTextDepth)
                inlineText += xml.text();
            break;
        default:
            break;
        }
    }
    result.error = errorOf(xml);
    // A parse error discards every row, including those read before it.
    if (result.error)
        result.rows.clear();
    return result;
}

bool isWorksheetPart(const QString &name)
{
    static const QLatin1String prefix("xl/worksheets/sheet");
    static const QLatin1String suffix(".xml");
    // The size check demands at least one character between prefix and suffix, and the all_of
    // check accepts only ASCII digits there.
    if (name.size() <= prefix.size() + suffix.size() || !name.startsWith(prefix) || !name.endsWith(suffix))
        return false;
    const QStringView digits = QStringView(name).sliced(prefix.size(), name.size() - prefix.size() - suffix.size());
    return std::all_of(digits.begin(), digits.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

QStringList sortedWorksheetParts(QStringList names)
{
    // Compares digit strings by length first, then by text, which gives numeric order without
    // converting: "2" sorts before "10". Stripping leading zeros makes "sheet02.xml" equal to
    // "sheet2.xml", and stable_sort keeps such names in their input order.
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const QStringView x = sheetNumber(a);
        const QStringView y = sheetNumber(b);
        if (x.size() != y.size())
            return x.size() < y.size();
        return x < y;
    });
    return names;
}

} // namespace WorkbookXml
