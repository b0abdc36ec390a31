/*
 * Shows a symbol as its glyph in the symbol font, centred, with the colour set by stylesheet; the
 * name is stored separately, so symbol() returns the name rather than the glyph.
 */
#include "SymbolLabel.h"

#include "AppTheme.h"
#include "Symbols.h"

SymbolLabel::SymbolLabel(const QString &symbolName, int pixelSize, const QColor &colour, QWidget *parent)
    : QLabel(parent)
{
    setFont(Symbols::font(pixelSize));
    setAlignment(Qt::AlignCenter);
    setColour(colour);
    setSymbol(symbolName);
}

void SymbolLabel::setSymbol(const QString &symbolName)
{
    m_symbol = symbolName;
    setText(Symbols::glyph(symbolName));
}

void SymbolLabel::setColour(const QColor &colour)
{
    setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(AppTheme::css(colour)));
}
