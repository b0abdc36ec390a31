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

void setLabelText(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}
