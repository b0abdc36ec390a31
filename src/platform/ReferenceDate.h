#pragma once

#include <QDateTime>

#include <optional>

// Dates in stored JSON: seconds since 2001-01-01T00:00:00Z, with fraction.
namespace platform::referenceDate {

double seconds(const QDateTime &date);
// None for a value that is not finite or lies absurdly far away.
std::optional<QDateTime> fromSeconds(double seconds);

} // namespace platform::referenceDate
