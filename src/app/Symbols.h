#pragma once

#include <QColor>
#include <QIcon>
#include <QLabel>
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

// A label showing one symbol. Its "symbol" property holds the symbol name.
class SymbolLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString symbol READ symbol WRITE setSymbol)
public:
    SymbolLabel(const QString &symbolName, int pixelSize, const QColor &colour, QWidget *parent = nullptr);
    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbolName);
    void setColour(const QColor &colour);

private:
    QString m_symbol;
};
