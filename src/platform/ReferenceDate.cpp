#include "ReferenceDate.h"

#include <cmath>

namespace platform::referenceDate {

namespace {
constexpr qint64 referenceEpochMSecs = 978307200000; // 2001-01-01T00:00:00Z
}

double seconds(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch() - referenceEpochMSecs) / 1000.0;
}

std::optional<QDateTime> fromSeconds(double seconds)
{
    // About ±300,000 years: far beyond any real date, well inside QDateTime.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e13)
        return std::nullopt;
    const qint64 msecs = qint64(std::llround(seconds * 1000.0)) + referenceEpochMSecs;
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

} // namespace platform::referenceDate
