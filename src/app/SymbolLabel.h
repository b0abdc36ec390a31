#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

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
