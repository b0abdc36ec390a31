#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Small text helpers shared by the readers of tool output and files.
namespace platform::text {

// The bytes as UTF-8, or absent when they are not valid UTF-8.
std::optional<QString> decodeUtf8(const QByteArray &bytes);

// The same, character for character: a leading U+FEFF stays in the text
// (QString::fromUtf8 and a default decoder drop it). For stored data, where
// a name may begin with one.
std::optional<QString> decodeUtf8Exact(QByteArrayView bytes);

// Every character that ends a line: LF, VT, FF, CR, NEL, LS and PS.
bool isLineBreak(QChar c);

// Without blanks and tabs at either end (other white space is kept).
QString trimBlanksAndTabs(const QString &text);

} // namespace platform::text
