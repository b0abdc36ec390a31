/*
 * Builds a window-modal warning box whose cancel button is both the default and the Escape button.
 * The action button is marked by an object name and a "destructive" dynamic property. The box is
 * returned unopened and deletes itself when closed.
 */
#include "app/ConfirmationDialog.h"

#include <QMessageBox>
#include <QPushButton>

QMessageBox *confirmationDialog(const QString &title, const QString &message, const QString &actionTitle,
                                QWidget *parent)
{
    auto *box = new QMessageBox(parent);
    box->setWindowTitle(title);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    box->setText(title);
    box->setInformativeText(message);
    QPushButton *action = box->addButton(actionTitle, QMessageBox::DestructiveRole);
    action->setObjectName(QStringLiteral("destructiveButton"));
    action->setProperty("destructive", true);
    // Without this the action button could become the default once it has focus, and then Return
    // would trigger the removal.
    action->setAutoDefault(false);
    QPushButton *cancel = box->addButton(QMessageBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}
