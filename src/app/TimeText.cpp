#include "TimeText.h"

#include "platform/Text.h"

#include <QRegularExpression>

namespace TimeText {

QString timeOfDay(const QDateTime &time, const QLocale &locale)
{
    // The long format is the one with seconds; its time zone is left out.
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.replace(zone, QStringLiteral(" "));
    return locale.toString(time.time(), format.trimmed());
}

QString shortTimeOfDay(const QDateTime &time, const QLocale &locale)
{
    // Some short formats (the C locale's among them) carry seconds.
    return platform::text::hoursAndMinutes(time.time(), locale);
}

} // namespace TimeText
