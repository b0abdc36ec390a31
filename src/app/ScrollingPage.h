#pragma once

#include <QString>

class QVBoxLayout;
class QWidget;

// Fills owner with a page that scrolls vertically as a whole and returns
// the page's column (padded 28 unless told otherwise, with the given
// spacing) for the caller to fill; the page widget is named contentName.
QVBoxLayout *scrollingPage(QWidget *owner, const QString &contentName, int spacing, int padding = 28);
