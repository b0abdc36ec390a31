#pragma once

#include <QStringList>

#include <functional>

class QAbstractItemView;

// Gives a list a "Copy" item in its context menu, also on the copy
// shortcut: the given role's text of each selected row, in row order, goes
// to copy (nothing happens while no row is selected).
void addCopyAction(QAbstractItemView *view, int role, std::function<void(const QStringList &texts)> copy);
