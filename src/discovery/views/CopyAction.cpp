/*
 * Adds a "Copy" action to an item view. It collects the given role's text of every selected index,
 * sorts them by row and hands the list to the caller's function. The action is owned by the view
 * and reached through its context menu or the copy shortcut.
 */
#include "CopyAction.h"

#include <QAbstractItemView>
#include <QAction>

#include <algorithm>

void addCopyAction(QAbstractItemView *view, int role, std::function<void(const QStringList &texts)> copy)
{
    // With ActionsContextMenu, the view's own actions make up its context menu, so this action
    // appears there.
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *action = new QAction(QStringLiteral("Copy"), view);
    action->setShortcut(QKeySequence::Copy);
    // The shortcut fires only while this view has focus, so several views with this action do not
    // compete for it.
    action->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(action, &QAction::triggered, view, [view, role, copy = std::move(copy)] {
        QModelIndexList selected = view->selectionModel()->selectedIndexes();
        std::sort(selected.begin(), selected.end(),
                  [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
        QStringList texts;
        for (const QModelIndex &index : selected)
            texts << index.data(role).toString();
        // With no selection the callback is not called.
        if (!texts.isEmpty())
            copy(texts);
    });
    view->addAction(action);
}
