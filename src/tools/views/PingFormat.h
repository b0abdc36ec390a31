#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

// How the Ping & Trace page writes its figures, in the given locale.
namespace PingFormat {
// "12.3 ms"; the em dash when absent.
QString latency(std::optional<double> milliseconds, const QLocale &locale = QLocale());
// "0%" for exactly 0, else "25.0%"; the em dash when absent.
QString loss(std::optional<double> percent, const QLocale &locale = QLocale());
// Time of day with seconds, in the locale's standard style, without date.
QString timeOfDay(const QDateTime &time, const QLocale &locale = QLocale());

inline const QString absent = QStringLiteral("—");
} // namespace PingFormat
