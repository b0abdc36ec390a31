#pragma once

#include "sites/SiteDevice.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

// One network the spreadsheet import proposes to save. Never stored itself.
struct SpreadsheetNetwork {
    QUuid id; // fresh for every preview
    QString site;
    QString name; // "Main network" when the row names none
    std::optional<QString> location;
    std::optional<QString> branch;
    std::optional<QString> area;
    QString start;
    QString end;
    QString mask;
    QString gateway; // "" when the cell is empty
    QList<SiteDevice> devices;

    bool operator==(const SpreadsheetNetwork &) const = default;
};

Q_DECLARE_METATYPE(SpreadsheetNetwork)
