#pragma once

#include <QColor>
#include <QFont>
#include <QString>

// The one palette every view draws with, and the stylesheet built from it.
namespace AppTheme {
QColor sidebar();
QColor canvas();
QColor panel();
QColor border();
QColor muted();
QColor green();
QColor blue();
QColor orange();
QColor foreground(); // default text colour on the dark canvas

// "rgba(r, g, b, a)" for stylesheets.
QString css(const QColor &colour);

// UI font (Inter) at a point size and weight; monospaced text uses DejaVu Sans Mono.
QFont font(qreal pixelSize, QFont::Weight weight = QFont::Normal);
QFont monospacedFont(qreal pixelSize);

// Application-wide stylesheet derived from the palette.
QString styleSheet();
// Applies palette, font and stylesheet to the running application.
void apply();
} // namespace AppTheme
