#pragma once

#include <QWidget>

// Shows or hides a widget only when that changes its state. Showing a widget
// that is already shown still re-runs the layouts above it at their old
// sizes, after which a table that grows inside them no longer gets room.
inline void setShown(QWidget *widget, bool shown)
{
    if (widget->isHidden() == shown)
        widget->setVisible(shown);
}
