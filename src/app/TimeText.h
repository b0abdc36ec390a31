#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Times of day as the views write them, in the locale's standard style,
// without a date. The time is taken as it is given (convert UTC first).
namespace TimeText {
// With seconds ("9:30:15 AM").
QString timeOfDay(const QDateTime &time, const QLocale &locale = QLocale());
// Hours and minutes only ("9:30 AM").
QString shortTimeOfDay(const QDateTime &time, const QLocale &locale = QLocale());
} // namespace TimeText
