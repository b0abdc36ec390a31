#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTime>

#include <optional>

// Small text helpers shared by the readers of tool output and files.
namespace platform::text {

// The bytes as UTF-8, or absent when they are not valid UTF-8.
std::optional<QString> decodeUtf8(const QByteArray &bytes);

// The same, character for character: a leading U+FEFF stays in the text
// (QString::fromUtf8 and a default decoder drop it). For stored data, where
// a name may begin with one.
std::optional<QString> decodeUtf8Exact(QByteArrayView bytes);

// The value of an ASCII hexadecimal digit (either case), or -1.
int hexDigitValue(char16_t c);

// Every character that ends a line: LF, VT, FF, CR, NEL, LS and PS.
bool isLineBreak(QChar c);
bool containsLineBreak(QStringView text);

// The lines of a text, split at every line break (see isLineBreak); they
// keep their blanks, and empty lines are kept.
QStringList splitLines(const QString &text);

// Without blanks and tabs at either end (other white space is kept).
QString trimBlanksAndTabs(const QString &text);

// A decimal integer written with ASCII digits only, after one "+" or "-"
// when signs are allowed: no blanks, no other scripts' digits (Qt's toInt
// accepts surrounding blanks). A value past 2^31 reads as 2^31, sign kept,
// so any range check on it still fails.
std::optional<qint64> plainInteger(QStringView text, bool allowSign = false);

// A time of day in the locale's short style with hours and minutes only:
// some short formats (the C locale's among them) carry seconds too.
QString hoursAndMinutes(const QTime &time, const QLocale &locale);

} // namespace platform::text
