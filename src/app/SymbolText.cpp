/*
 * Lays out a 14-pixel SymbolLabel beside a word-wrapping label made by plainLabel in the given
 * tone; text() and setText() pass straight through to that label.
 */
#include "SymbolText.h"

#include "PlainLabel.h"
#include "SymbolLabel.h"

#include <QHBoxLayout>
#include <QLabel>

SymbolText::SymbolText(const QString &symbolName, const QColor &symbolColour, const char *tone, QWidget *parent)
    : QWidget(parent),
      m_symbol(new SymbolLabel(symbolName, 14, symbolColour, this)),
      m_text(plainLabel(QString(), this, tone))
{
    m_text->setWordWrap(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Top alignment keeps the symbol level with the first line when the text wraps.
    layout->addWidget(m_symbol, 0, Qt::AlignTop);
    layout->addWidget(m_text, 1);
}

QString SymbolText::text() const
{
    return m_text->text();
}

void SymbolText::setText(const QString &text)
{
    m_text->setText(text);
}
