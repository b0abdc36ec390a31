/*
 * Turns optional latency and loss figures into locale-formatted text with one decimal, using the
 * shared absent dash when a value is missing.
 */
#include "PingFormat.h"

#include "app/TimeText.h"

namespace PingFormat {

QString latency(std::optional<double> milliseconds, const QLocale &locale)
{
    if (!milliseconds)
        return absent;
    return locale.toString(*milliseconds, 'f', 1) + QStringLiteral(" ms");
}

QString loss(std::optional<double> percent, const QLocale &locale)
{
    if (!percent)
        return absent;
    // Exact zero skips the decimal, so 0 reads "0%" while 0.04 still reads "0.0%".
    if (*percent == 0)
        return QStringLiteral("0%");
    return locale.toString(*percent, 'f', 1) + QLatin1Char('%');
}

QString timeOfDay(const QDateTime &time, const QLocale &locale)
{
    return TimeText::timeOfDay(time, locale);
}

} // namespace PingFormat
