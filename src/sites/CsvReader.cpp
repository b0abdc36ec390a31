/*
 * Turns raw file bytes into rows of text fields for the spreadsheet import. read() checks the size
 * cap, decode() picks UTF-8, then UTF-16 after a byte-order mark, then Windows-1252, and parse()
 * splits the text on the delimiter that delimiter() guesses from the first non-empty line. Both
 * the guess and the split step over whole user-perceived characters, so a comma, semicolon, tab or
 * quote followed by a combining mark or joiner is read as plain text. parse() stops early at the
 * row cap or when the CellBudget refuses more cells, and read() reports the second case as a
 * failure.
 */
#include "sites/CsvReader.h"

#include "platform/Text.h"
#include "sites/SpreadsheetLimits.h"

#include <algorithm>
#include <array>

namespace CsvReader {

namespace {

// Windows-1252 at 0x80-0x9F; 0 marks the five bytes the code page leaves undefined.
constexpr std::array<char16_t, 32> windows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// UTF-16 after its byte-order mark; none for an odd trailing byte or a
// surrogate without its partner.
std::optional<QString> decodeUtf16(const QByteArray &bytes)
{
    // Precondition, as decode() checks: at least two bytes, the first two a byte-order mark. A
    // first byte of 0xFF means the FF FE mark, so the units are little-endian.
    const bool littleEndian = static_cast<unsigned char>(bytes[0]) == 0xFF;
    // The two mark bytes are skipped. An odd remainder, such as 5 bytes after the mark, cannot
    // form whole code units.
    const qsizetype length = bytes.size() - 2;
    if (length % 2 != 0)
        return std::nullopt;
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData()) + 2;
    QString text(length / 2, Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < length / 2; ++i) {
        const unsigned char a = data[2 * i];
        const unsigned char b = data[2 * i + 1];
        // For example, the little-endian bytes 0x41 0x00 give b << 8 | a = 0x0041, which is 'A'.
        out[i] = QChar(char16_t(littleEndian ? (b << 8 | a) : (a << 8 | b)));
    }
    // A second pass checks surrogate pairing. A high surrogate at the end or before a non-low
    // unit, or a lone low surrogate, rejects the whole text rather than being replaced.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (out[i].isHighSurrogate()) {
            if (i + 1 >= text.size() || !out[i + 1].isLowSurrogate())
                return std::nullopt;
            ++i;
        } else if (out[i].isLowSurrogate()) {
            return std::nullopt;
        }
    }
    return text;
}

char32_t codePointAt(const QChar *p, qsizetype n, qsizetype i)
{
    // A lone or trailing high surrogate is returned as its own unit value, and callers then step
    // over it as one unit.
    if (p[i].isHighSurrogate() && i + 1 < n && p[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(p[i], p[i + 1]);
    return p[i].unicode();
}

// Whether the code point at i joins the character before it into one
// user-perceived character (combining marks, joiners, emoji modifiers and
// tags). A quote or delimiter so extended is not a quote or delimiter.
bool extendsPrevious(const QChar *p, qsizetype n, qsizetype i)
{
    // Code points below U+0300 are ruled out without a category lookup, so ASCII text stays cheap.
    // i == n also returns false, which callers rely on when they probe i + 1 at the end of the
    // text.
    if (i >= n || p[i].unicode() < 0x300)
        return false;
    const char32_t c = codePointAt(p, n, i);
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return c == 0x200C || c == 0x200D || (c >= 0xFF9E && c <= 0xFF9F) || (c >= 0x1F3FB && c <= 0x1F3FF)
            || (c >= 0xE0020 && c <= 0xE007F);
    }
}

bool isControl(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    case QChar::Other_Format:
        // Format characters count as controls, except the joiners and tag characters that
        // extendsPrevious absorbs into the character before them.
        return c != 0x200C && c != 0x200D && !(c >= 0xE0020 && c <= 0xE007F);
    default:
        return false;
    }
}

// Index just past the user-perceived character that starts at i.
qsizetype nextCharacter(const QChar *p, qsizetype n, qsizetype i)
{
    // CR LF is one character, so the delimiter sample counts it once.
    if (p[i] == QLatin1Char('\r') && i + 1 < n && p[i + 1] == QLatin1Char('\n'))
        return i + 2;
    const char32_t first = codePointAt(p, n, i);
    qsizetype next = i + (first > 0xFFFF ? 2 : 1);
    // A control, line breaks included, never takes extending characters, so a mark after a newline
    // starts a character of its own.
    if (isControl(first))
        return next;
    while (extendsPrevious(p, n, next))
        next += codePointAt(p, n, next) > 0xFFFF ? 2 : 1;
    return next;
}

bool isPlain(const QChar *p, qsizetype n, qsizetype i, QChar c)
{
    // For example, "," followed by U+0301 is not a plain comma.
    return p[i] == c && !extendsPrevious(p, n, i + 1);
}

bool isBlank(const QString &field)
{
    // An empty field is blank, so a row like ",,," is dropped.
    return std::all_of(field.cbegin(), field.cend(), [](QChar c) { return c.isSpace(); });
}

} // namespace

std::optional<QString> decodeWindows1252(const QByteArray &bytes)
{
    // Each byte becomes exactly one UTF-16 unit, so the text has the byte count as its length.
    // Bytes outside 0x80-0x9F map to the code point of the same value.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x80 && byte <= 0x9F) {
            const char16_t mapped = windows1252High[byte - 0x80];
            if (mapped == 0)
                return std::nullopt;
            out[i] = QChar(mapped);
        } else {
            out[i] = QChar(char16_t(byte));
        }
    }
    return text;
}

std::optional<QString> decode(const QByteArray &bytes)
{
    // UTF-8 comes first. The UTF-16 mark and Windows-1252 are considered only when UTF-8 gives
    // none.
    if (auto text = platform::text::decodeUtf8(bytes))
        return text;
    if (bytes.size() >= 2) {
        const auto first = static_cast<unsigned char>(bytes[0]);
        const auto second = static_cast<unsigned char>(bytes[1]);
        // Text that announces UTF-16 but does not decode as it is not read
        // in another code page either: that would only give mojibake.
        if ((first == 0xFF && second == 0xFE) || (first == 0xFE && second == 0xFF))
            return decodeUtf16(bytes);
    }
    // This is the last resort; it fails only on the code page's undefined bytes.
    return decodeWindows1252(bytes);
}

QChar delimiter(const QString &text)
{
    const QChar *p = text.constData();
    const qsizetype n = text.size();
    // The first 2,048 characters, their leading line breaks skipped.
    qsizetype i = 0;
    int characters = 0;
    // Leading breaks use up the sample too. A text that opens with 2,048 line breaks counts
    // nothing and yields ",".
    while (i < n && characters < SpreadsheetLimits::csvSampleCharacters && platform::text::isLineBreak(p[i])) {
        i = nextCharacter(p, n, i);
        ++characters;
    }
    const std::array<QChar, 3> candidates = {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')};
    std::array<int, 3> counts = {0, 0, 0};
    // Quotes are not tracked here, so a delimiter inside a quoted field in the first line is
    // counted as well.
    while (i < n && characters < SpreadsheetLimits::csvSampleCharacters && !platform::text::isLineBreak(p[i])) {
        for (std::size_t k = 0; k < candidates.size(); ++k)
            counts[k] += isPlain(p, n, i, candidates[k]);
        i = nextCharacter(p, n, i);
        ++characters;
    }
    std::size_t best = 0;
    // Strict greater-than keeps the earlier candidate on a tie. For "a;b,c" both counts are 1, so
    // "," wins.
    for (std::size_t k = 1; k < candidates.size(); ++k) {
        if (counts[k] > counts[best])
            best = k;
    }
    return candidates[best];
}

Rows parse(const QString &input)
{
    const QChar delim = delimiter(input);
    QString text = input;
    // Every U+FEFF is removed, not only a leading one, so one inside a field vanishes too. The
    // delimiter was guessed before this removal.
    text.remove(QChar(0xFEFF));
    const QChar *p = text.constData();
    const qsizetype n = text.size();

    Rows out;
    CellBudget budget;
    QStringList row;
    QString field;
    bool inQuotes = false;
    // Plain characters are not copied one at a time. run marks where the uncopied stretch starts,
    // and flush() appends p[run, end) in one call.
    qsizetype run = 0; // start of the pending run of plain characters

    const auto flush = [&](qsizetype end) {
        if (end > run)
            field.append(p + run, end - run);
    };
    const auto endField = [&] {
        // Fields past the column cap are discarded, but the rest of the row is still scanned, so
        // the next row starts in the right place.
        if (row.size() < SpreadsheetLimits::columns)
            row.append(std::move(field));
        field = QString();
    };
    // False once no more rows are to be read.
    const auto endRow = [&] {
        // A row is kept when some field has a non-space character. Dropped rows do not count
        // toward the row cap or the cell budget.
        const bool keep = !std::all_of(row.cbegin(), row.cend(), isBlank);
        inQuotes = false;
        if (!keep) {
            row = QStringList();
            return true;
        }
        // The budget is charged with the kept row's field count. When it refuses, reading stops,
        // and the rows so far are flagged as over the limit.
        if (!budget.takeCells(row.size())) {
            out.overCellLimit = true;
            return false;
        }
        out.rows.append(std::move(row));
        row = QStringList();
        // Reaching the row cap ends reading, so at most that many kept rows are returned.
        return out.rows.size() < SpreadsheetLimits::rows;
    };

    qsizetype i = 0;
    while (i < n) {
        const QChar c = p[i];
        if (c == QLatin1Char('"') && !extendsPrevious(p, n, i + 1)) {
            flush(i);
            // Inside quotes, a doubled quote is one literal quote: "a""b" gives a"b. Outside
            // quotes, "" opens and closes an empty stretch and adds nothing.
            if (inQuotes && i + 1 < n && isPlain(p, n, i + 1, QLatin1Char('"'))) {
                field.append(QLatin1Char('"'));
                i += 2;
            } else {
                // Quotes toggle anywhere in a field. For example, x"y,z"w is one field, xy,zw.
                inQuotes = !inQuotes;
                ++i;
            }
            run = i;
        } else if (inQuotes) {
            ++i;
        } else if (c == delim && !extendsPrevious(p, n, i + 1)) {
            flush(i);
            endField();
            run = ++i;
        } else if (platform::text::isLineBreak(c)) {
            flush(i);
            endField();
            // CR LF is consumed together so it ends one row, not one row and then an empty one.
            i += (c == QLatin1Char('\r') && i + 1 < n && p[i + 1] == QLatin1Char('\n')) ? 2 : 1;
            run = i;
            // Returning here skips the final flush below, so nothing after the cap is read.
            if (!endRow())
                return out;
        } else {
            ++i;
        }
    }
    // Text without a final break still yields its last row. An unclosed quote keeps its text up to
    // the end as field text. Text ending in a break adds one empty row, which endRow drops as
    // blank. Empty input yields no rows.
    if (n > 0) {
        flush(n);
        endField();
        endRow();
    }
    return out;
}

SpreadsheetReadResult read(const QByteArray &bytes, const QString &fileName)
{
    // The size cap is checked first, so oversized bytes are never decoded.
    if (bytes.size() > SpreadsheetLimits::csvBytes)
        return SpreadsheetReadResult::failure(
            SpreadsheetImportError::invalidFile(fileName + QStringLiteral(" is too large (20 MB limit).")));
    const std::optional<QString> text = decode(bytes);
    if (!text)
        return SpreadsheetReadResult::failure(
            SpreadsheetImportError::invalidFile(fileName + QStringLiteral(" is not readable text.")));
    Rows parsed = parse(*text);
    // Hitting the cell cap fails the whole file, even though some rows were read. This check comes
    // before the empty check.
    if (parsed.overCellLimit)
        return SpreadsheetReadResult::failure(SpreadsheetImportError::invalidFile(couldNotReadMessage(fileName)));
    if (parsed.rows.isEmpty())
        return SpreadsheetReadResult::failure(SpreadsheetImportError::invalidFile(fileName + QStringLiteral(" is empty.")));
    return {{ImportTable::make(fileName, std::move(parsed.rows), spreadsheetStem(fileName))}, std::nullopt};
}

} // namespace CsvReader
