#pragma once

#include "sites/ImportTable.h"
#include "sites/SpreadsheetNetwork.h"

#include <QCollator>
#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// Turns import tables into the networks they describe. Pure functions.
namespace ImportPreview {

struct Result {
    QList<SpreadsheetNetwork> networks; // ordered by site and network name
    int skipped = 0;                    // rows that gave no network

    bool operator==(const Result &) const = default;
};

// All tables' rows grouped into networks by site and network name (as
// normalised), in one pass. A row is skipped without a site, without a
// usable range, with a range its network's first row disagrees with, or
// with a gateway that is not an address. Sorted by site + " " + network
// name under the collator (the store's case-insensitive order), stably.
Result networks(const QList<ImportTable> &tables, const QCollator &collator);

struct Range {
    QString start;
    QString end;
    QString mask;

    bool operator==(const Range &) const = default;
};

// The scan range of one row: "first - last" in the subnet cell, or a
// network from "address/prefix" (or the subnet or device address with the
// mask cell), without its network and broadcast addresses. Prefixes 1 to
// 30 only.
std::optional<Range> range(const QString &subnet, const QString &mask, const QString &deviceIP);

// Dotted decimal: four pieces of digits, each 0-255 (leading zeros allowed).
std::optional<std::uint32_t> ipv4(QStringView text);
QString address(std::uint32_t value);

} // namespace ImportPreview
