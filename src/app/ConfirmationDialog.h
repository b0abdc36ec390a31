#pragma once

#include <QString>

class QMessageBox;
class QWidget;

// A window-modal confirmation before something is removed: the title, the
// message, the destructive action and "Cancel", which is both the default
// and the Escape button, so neither Return nor Escape removes anything. It
// deletes itself once closed; the caller connects buttonClicked and opens it.
QMessageBox *confirmationDialog(const QString &title, const QString &message, const QString &actionTitle,
                                QWidget *parent);
