/*
 * Builds the over-cap sentence and splits a file name at its last dot.
 */
#include "sites/SpreadsheetReadResult.h"

QString couldNotReadMessage(const QString &fileName)
{
    return QStringLiteral("Could not read ") + fileName + QStringLiteral(" or its sheet is too large.");
}

namespace {
qsizetype extensionDot(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A missing dot, or a dot only at index 0, gives -1. So ".csv" has no extension and keeps its
    // whole name as the stem, while "a.b.xlsx" splits into "a.b" and "xlsx".
    return dot > 0 ? dot : -1;
}
} // namespace

QString spreadsheetExtension(const QString &fileName)
{
    const qsizetype dot = extensionDot(fileName);
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}

QString spreadsheetStem(const QString &fileName)
{
    const qsizetype dot = extensionDot(fileName);
    return dot < 0 ? fileName : fileName.left(dot);
}
