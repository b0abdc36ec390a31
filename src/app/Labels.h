#pragma once

#include <QFont>
#include <QString>

class QLabel;
class QPoint;
class QWidget;

// A label that shows its text exactly as given (never as markup), in a font
// and one of the theme's tones ("" is the default foreground).
QLabel *plainLabel(const QString &text, const QFont &font, const QString &tone = QString(),
                   QWidget *parent = nullptr);

// Sets the text only when it differs, so that a selection in a selectable
// label survives a redraw that brings the same text.
void setLabelText(QLabel *label, const QString &text);

// Shows a tooltip as plain text (outside text is never read as markup); an
// empty text hides the tooltip instead.
void showPlainToolTip(const QPoint &globalPos, const QString &text, QWidget *widget);
