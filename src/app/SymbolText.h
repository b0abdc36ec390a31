#pragma once

#include <QColor>
#include <QWidget>

class QLabel;
class SymbolLabel;

// A line of text with a symbol at its leading edge: the text wraps, is
// shown as plain text and takes one of the stylesheet's tones.
class SymbolText : public QWidget {
    Q_OBJECT
public:
    SymbolText(const QString &symbolName, const QColor &symbolColour, const char *tone,
               QWidget *parent = nullptr);

    QLabel *label() const { return m_text; }
    SymbolLabel *symbol() const { return m_symbol; }
    QString text() const;
    void setText(const QString &text);

private:
    SymbolLabel *m_symbol;
    QLabel *m_text;
};
