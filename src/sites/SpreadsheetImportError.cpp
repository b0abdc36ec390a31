/*
 * Unsupported files get a fixed sentence; the other kinds return the text they were built with.
 */
#include "sites/SpreadsheetImportError.h"

QString SpreadsheetImportError::description() const
{
    if (kind == Kind::unsupportedFile)
        return QStringLiteral("Choose .csv or .xlsx files. Older .xls files are not supported.");
    return text;
}
