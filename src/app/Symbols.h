#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// The UI names its symbols with the Mac's symbol names ("gearshape",
// "envelope"); one table maps each to a Material Icons glyph.
namespace Symbols {
// Glyph for a symbol name; a question-mark glyph for an unknown name.
QString glyph(const QString &symbolName);
bool isKnown(const QString &symbolName);
QFont font(int pixelSize);
// Icon rendered from the glyph, for list rows and buttons.
QIcon icon(const QString &symbolName, const QColor &colour, int pixelSize = 16);
// Name of the widget property that carries the symbol name, for tests.
inline constexpr char propertyName[] = "symbol";
} // namespace Symbols
