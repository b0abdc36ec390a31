#pragma once

#include "sites/ImportMapping.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

// One table read from a spreadsheet file or worksheet, with the column
// mapping and default site name the user may edit.
struct ImportTable {
    QUuid id;
    QString label;
    QStringList headers;
    QList<QStringList> rows; // rows may be shorter or longer than the headers
    QString fallbackSite;    // used for rows whose site cell is empty
    ImportMapping mapping;

    // The cell at index, trimmed of white space and line breaks; "" when
    // the index is negative or past the row's end.
    static QString value(const QStringList &row, int index);

    // A table read from a file: the first row gives the headers, the rest
    // the data rows; a fresh id and the automatic mapping of the headers.
    static ImportTable make(const QString &label, QList<QStringList> rows, const QString &fallbackSite);

    bool operator==(const ImportTable &) const = default;
};
