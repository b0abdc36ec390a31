/*
 * Lays out a SymbolLabel glyph beside a plain-text QLabel and sizes the glyph from the text font.
 * setTone colours both parts from one tone name. The tone lookup maps the theme's tone names to
 * colours and falls back to the foreground colour for any other name, including the empty one.
 */
#include "IconLabel.h"

#include "AppTheme.h"
#include "SymbolLabel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

namespace {
QColor toneColour(const QString &tone)
{
    if (tone == QLatin1String("muted"))
        return AppTheme::muted();
    if (tone == QLatin1String("orange"))
        return AppTheme::orange();
    if (tone == QLatin1String("green"))
        return AppTheme::green();
    if (tone == QLatin1String("red"))
        return AppTheme::red();
    if (tone == QLatin1String("blue"))
        return AppTheme::blue();
    // Unknown names such as "purple" end here, just like "".
    return AppTheme::foreground();
}
} // namespace

IconLabel::IconLabel(const QString &symbol, const QString &text, const QFont &font, QWidget *parent)
    : QWidget(parent)
{
    // The glyph is two pixels shorter than the font's line height and never below 10. A 17-pixel
    // line gives 15, and a 9-pixel line gives 10.
    const int glyphSize = qMax(10, QFontMetrics(font).height() - 2);
    m_symbol = new SymbolLabel(symbol, glyphSize, AppTheme::foreground(), this);
    m_text = new QLabel(text, this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(font);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Top alignment keeps the symbol beside the first line when the text wraps onto several lines.
    layout->addWidget(m_symbol, 0, Qt::AlignTop);
    layout->addWidget(m_text, 1);
}

QString IconLabel::symbol() const
{
    return m_symbol->symbol();
}

QString IconLabel::text() const
{
    return m_text->text();
}

void IconLabel::setSymbol(const QString &symbol)
{
    m_symbol->setSymbol(symbol);
}

void IconLabel::setText(const QString &text)
{
    m_text->setText(text);
}

void IconLabel::setTone(const QString &tone)
{
    m_tone = tone;
    // The symbol is coloured directly and the text is toned through the theme, so both follow the
    // same name.
    m_symbol->setColour(toneColour(tone));
    AppTheme::setTone(m_text, tone);
}

void IconLabel::setSymbolColour(const QColor &colour)
{
    // Only the symbol is overridden, and a later setTone recolours it again.
    m_symbol->setColour(colour);
}

void IconLabel::setWordWrap(bool wrap)
{
    m_text->setWordWrap(wrap);
}
