#pragma once

#include "sites/SpreadsheetReadResult.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Delimited text (.csv) as import tables. Pure functions of their input:
// read() is the entry point for bytes from anywhere (a file, a fuzzer).
namespace CsvReader {

// The bytes as text: UTF-8; else, only after a UTF-16 byte-order mark,
// UTF-16 in that byte order; else Windows-1252. None when no reading fits.
std::optional<QString> decode(const QByteArray &bytes);

// Windows-1252 as the code page defines it: none when a byte is one of the
// five it leaves undefined.
std::optional<QString> decodeWindows1252(const QByteArray &bytes);

// The delimiter of a text: whichever of ",", ";" and tab occurs most often
// in its first non-empty line (within the first 2,048 characters); ","
// on a tie or when none occurs.
QChar delimiter(const QString &text);

struct Rows {
    QList<QStringList> rows;
    bool overCellLimit = false; // stopped: the rows would pass the file's cell cap
};

// Splits text into rows of fields. Quotes open and close quoted stretches
// anywhere in a field; "" inside quotes is one quote. Rows whose fields are
// all blank are dropped. Reads at most the first 10,001 kept rows and the
// first 256 fields of a row, the limits of a worksheet.
Rows parse(const QString &text);

// One file's bytes as its one table; fileName is the file's last path
// component (label and fallback site come from it).
SpreadsheetReadResult read(const QByteArray &bytes, const QString &fileName);

} // namespace CsvReader
