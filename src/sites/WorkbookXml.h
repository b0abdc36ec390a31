#pragma once

#include "sites/SpreadsheetLimits.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Readers of the XML parts of an .xlsx workbook. Each streams its part
// (no document tree) and matches element and attribute names by their
// local name, the text after the last ":", so "x:row" is a row; namespace
// URIs are never consulted. Pure functions of their input, safe to feed
// any bytes.
namespace WorkbookXml {

// Why a part is not well-formed XML.
struct ParseError {
    QString reason;
    qint64 line = 0;
};

// The shared strings: one entry per "si" child of the root, the texts of
// every "t" element below it joined (rich-text and phonetic runs included).
struct SharedStrings {
    QStringList strings;
    std::optional<ParseError> error;
};
SharedStrings sharedStrings(const QByteArray &xml);

// Relationship id -> part name; targets starting with "/" lose it, others
// are taken relative to "xl/". Empty when the part is not well-formed.
QHash<QString, QString> relationships(const QByteArray &xml);

// Part name -> sheet name for each sheet the relationships resolve, from
// the workbook's sheet list. Empty when the part is not well-formed.
QHash<QString, QString> sheetNames(const QByteArray &xml, const QHash<QString, QString> &relationships);

struct WorksheetRows {
    QList<QStringList> rows; // non-empty rows, in document order
    std::optional<ParseError> error;
    bool overBudget = false; // the file's cell or text cap was passed
};
// The rows of one worksheet part: the first 10,001 "row" elements, each as
// its cells placed by their column (A to IV), empty rows dropped.
WorksheetRows worksheetRows(const QByteArray &xml, const QStringList &sharedStrings, CellBudget &budget);

// The column of a cell reference: its leading letters (at most three,
// upper-cased, A = 1 ... IV = 256) less one. noLetters when the reference
// does not begin with a letter, ignored for more than three letters or a
// column past IV.
inline constexpr int noLetters = -1;
inline constexpr int ignored = -2;
int columnIndex(QStringView reference);

// Whether a name is a worksheet part: "xl/worksheets/sheet" + digits + ".xml".
bool isWorksheetPart(const QString &name);
// Worksheet parts in file-name order, so sheet2.xml comes before
// sheet10.xml; equal numbers keep their order.
QStringList sortedWorksheetParts(QStringList names);

} // namespace WorkbookXml
