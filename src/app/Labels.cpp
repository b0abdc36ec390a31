/*
 * Small helpers that keep outside text from being read as markup. They cover a plain-text label
 * factory, a setter that changes text only when it differs, and a tooltip shown as escaped plain
 * text.
 */
#include "Labels.h"

#include "AppTheme.h"

#include <QLabel>
#include <QToolTip>

QLabel *plainLabel(const QString &text, const QFont &font, const QString &tone, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    // An empty tone leaves the label's default colour untouched.
    if (!tone.isEmpty())
        AppTheme::setTone(label, tone);
    return label;
}

void setLabelText(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

void showPlainToolTip(const QPoint &globalPos, const QString &text, QWidget *widget)
{
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(globalPos, Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal), widget);
}
