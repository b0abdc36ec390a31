#include "Labels.h"

#include "AppTheme.h"

#include <QLabel>

QLabel *plainLabel(const QString &text, const QFont &font, const QString &tone, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    if (!tone.isEmpty())
        AppTheme::setTone(label, tone);
    return label;
}
