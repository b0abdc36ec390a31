#pragma once

#include <QString>

// Why a spreadsheet file gave no tables; description() is the sentence the
// import sheet shows.
struct SpreadsheetImportError {
    enum class Kind {
        invalidFile,     // the file's own sentence (too large, empty, unreadable, ...)
        unsupportedFile, // neither .csv nor .xlsx
        system,          // the system's own reason: the file or a part could not be read or parsed
    };
    Kind kind = Kind::invalidFile;
    QString text;

    static SpreadsheetImportError invalidFile(const QString &message) { return {Kind::invalidFile, message}; }
    static SpreadsheetImportError unsupportedFile() { return {Kind::unsupportedFile, {}}; }
    static SpreadsheetImportError system(const QString &message) { return {Kind::system, message}; }

    QString description() const;

    bool operator==(const SpreadsheetImportError &) const = default;
};
