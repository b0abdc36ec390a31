#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

class QLabel;
class SymbolLabel;

// A symbol before a line of plain text, both in one colour: the platform's
// "label with a title and an icon". The text is never read as markup.
class IconLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString symbol READ symbol)
    Q_PROPERTY(QString text READ text)
public:
    IconLabel(const QString &symbol, const QString &text, const QFont &font, QWidget *parent = nullptr);

    QString symbol() const;
    QString text() const;
    // "" for the default foreground, or one of the theme's tones ("muted",
    // "orange", "green", "red", "blue").
    QString tone() const { return m_tone; }
    QLabel *textLabel() const { return m_text; }

    void setSymbol(const QString &symbol);
    void setText(const QString &text);
    void setTone(const QString &tone);
    // A symbol in a colour of its own, after the tone is set.
    void setSymbolColour(const QColor &colour);
    void setWordWrap(bool wrap);

private:
    SymbolLabel *m_symbol;
    QLabel *m_text;
    QString m_tone;
};
