#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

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
QColor red(); // the platform's standard red, as in the dark scheme: errors
QColor foreground(); // default text colour on the dark canvas

// "rgba(r, g, b, a)" for stylesheets.
QString css(const QColor &colour);

// UI font (Inter) at a point size and weight; monospaced text uses DejaVu Sans Mono.
QFont font(qreal pixelSize, QFont::Weight weight = QFont::Normal);
QFont monospacedFont(qreal pixelSize);

// The standard text styles.
QFont captionFont();
QFont calloutFont(QFont::Weight weight = QFont::Normal);
QFont bodyFont();
QFont title2Font();

// Colours a label (and what the stylesheet keys on "tone"): "muted", "blue",
// "orange", "green", "red", or "" for the default foreground.
void setTone(QWidget *widget, const QString &tone);
// Re-applies the stylesheet after a dynamic property it keys on changed.
void repolish(QWidget *widget);

// Application-wide stylesheet derived from the palette.
QString styleSheet();
// Applies palette, font and stylesheet to the running application.
void apply();
} // namespace AppTheme
