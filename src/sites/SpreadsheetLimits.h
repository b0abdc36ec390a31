#pragma once

#include <QtGlobal>

#include <atomic>

// The fixed limits of the spreadsheet reader. Each keeps one picked file's
// memory and time bounded, whatever the file holds.
namespace SpreadsheetLimits {

inline constexpr qint64 csvBytes = 20'000'000;      // a .csv file, at most
inline constexpr int csvSampleCharacters = 2'048;   // examined for the delimiter
inline constexpr qint64 listingBytes = 2'000'000;   // the archive listing
inline constexpr qint64 partBytes = 12'000'000;     // one extracted workbook part
inline constexpr int rows = 10'001;                 // rows read from one sheet (header included)
inline constexpr int columns = 256;                 // columns A to IV
inline constexpr int columnLetters = 3;             // letters in a cell reference
inline constexpr int worksheetParts = 64;           // worksheets one workbook may hold
inline constexpr qint64 cells = 1'000'000;          // cells one file may yield, padding included
inline constexpr qint64 cellCharacters = 24'000'000; // cell text one workbook may yield (shared strings count once)
inline constexpr int toolTimeoutMs = 15'000;        // one run of the archive tool

} // namespace SpreadsheetLimits

// What one file's tables may still take; shared by all sheets of a file,
// which may be read on several threads at once.
class CellBudget {
public:
    // Takes a row of this many cells; false once the file is over its cap.
    bool takeCells(qsizetype count) { return (m_cells += count) <= SpreadsheetLimits::cells; }
    // Takes cell text that is held by this file alone.
    bool takeCharacters(qsizetype count) { return (m_characters += count) <= SpreadsheetLimits::cellCharacters; }

private:
    std::atomic<qint64> m_cells = 0;
    std::atomic<qint64> m_characters = 0;
};
