/*
 * Reads trimmed cells out of rows of any length, and builds a table whose first row becomes the
 * headers that the automatic column mapping is derived from.
 */
#include "sites/ImportTable.h"

QString ImportTable::value(const QStringList &row, int index)
{
    if (index < 0 || index >= row.size())
        return {};
    return row[index].trimmed();
}

ImportTable ImportTable::make(const QString &label, QList<QStringList> rows, const QString &fallbackSite)
{
    ImportTable table;
    table.id = QUuid::createUuid();
    table.label = label;
    if (!rows.isEmpty())
        table.headers = rows.takeFirst();
    table.rows = std::move(rows);
    table.fallbackSite = fallbackSite;
    // Runs after the headers are taken, so the mapping sees them.
    table.mapping = ImportMapping(table.headers);
    return table;
}
