#pragma once

#include "sites/ImportTable.h"
#include "sites/SpreadsheetImportError.h"

#include <QList>

#include <optional>

// The tables of one file, or why it gave none (never a partial list).
struct SpreadsheetReadResult {
    QList<ImportTable> tables;
    std::optional<SpreadsheetImportError> error;

    static SpreadsheetReadResult failure(SpreadsheetImportError error) { return {{}, std::move(error)}; }
};

// A file name's extension: the text after its last "." (none for a name
// that only begins with one, like ".csv").
QString spreadsheetExtension(const QString &fileName);
// The file name without that extension and its dot.
QString spreadsheetStem(const QString &fileName);

// The sentence for a file that is over one of the reader's caps (or whose
// archive tool failed).
QString couldNotReadMessage(const QString &fileName);
