/*
 * Creates a plain-text label and, when tone is non-null, stores it as a "tone" dynamic property
 * for the stylesheet to match.
 */
#include "PlainLabel.h"

#include <QLabel>

QLabel *plainLabel(const QString &text, QWidget *parent, const char *tone)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (tone)
        label->setProperty("tone", QLatin1String(tone));
    return label;
}
