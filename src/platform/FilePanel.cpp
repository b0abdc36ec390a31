/*
 * Shows Qt file dialogs for opening and saving files. Both choosers run the dialog modally and
 * return none when it is not accepted. Their name filter is built so that every extension matches
 * whatever the case of its letters.
 */
#include "FilePanel.h"

#include <QFileDialog>

namespace platform {

QString FilePanel::nameFilter(const QString &filterName, const QStringList &extensions)
{
    QStringList patterns;
    for (const QString &extension : extensions) {
        QString pattern = QStringLiteral("*.");
        for (const QChar c : extension) {
            // A letter becomes a bracket pair and anything else stays as it is; e.g. "mp3" gives
            // "*.[mM][pP]3".
            const QChar lower = c.toLower();
            const QChar upper = c.toUpper();
            if (lower == upper)
                pattern += c;
            else
                pattern += QLatin1Char('[') + lower + upper + QLatin1Char(']');
        }
        patterns.append(pattern);
    }
    // All the patterns share one space-separated list in parentheses after the filter name.
    return filterName + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

std::optional<QStringList> DesktopFilePanel::chooseFilesToOpen(QWidget *parent, const OpenPanelRequest &request)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The existing-file modes keep directories and names that do not exist from being chosen.
    dialog.setFileMode(request.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setNameFilter(nameFilter(request));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFiles();
}

std::optional<QString> DesktopFilePanel::chooseFileToSave(QWidget *parent, const SavePanelRequest &request)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(nameFilter(request.filterName, request.extensions));
    // The first extension is appended to a name typed without a suffix.
    if (!request.extensions.isEmpty())
        dialog.setDefaultSuffix(request.extensions.first());
    dialog.selectFile(request.suggestedName);
    // An accepted dialog with no selection is treated like a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

} // namespace platform
