#pragma once

#include <QString>

class QLabel;
class QWidget;

// A label that shows its text as plain text (never guessed as rich text),
// in one of the stylesheet's tones ("muted", "green", "orange", "red") when
// one is given.
QLabel *plainLabel(const QString &text, QWidget *parent = nullptr, const char *tone = nullptr);
