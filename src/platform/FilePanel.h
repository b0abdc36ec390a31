#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace platform {

// What an open panel offers.
struct OpenPanelRequest {
    QString filterName;     // shown beside the patterns, e.g. "Spreadsheets"
    QStringList extensions; // without the dot; matched in any letter case
    bool allowsMultipleSelection = false;

    bool operator==(const OpenPanelRequest &) const = default;
};

// What a save panel offers: one kind of file, a preset name, and folders
// may be created from it.
struct SavePanelRequest {
    QString filterName;     // e.g. "CSV files"
    QStringList extensions; // without the dot; the first is added to a name typed without one
    QString suggestedName;  // the name field's preset

    bool operator==(const SavePanelRequest &) const = default;
};

// Asks the user for files to open or a file to save. Views receive it in their constructor;
// tests hand in a fake so no real dialog ever opens.
class FilePanel {
public:
    virtual ~FilePanel() = default;
    // Runs the panel modally over the parent (directories cannot be chosen).
    // The chosen files' absolute paths in the panel's order, or none when
    // the user cancelled.
    virtual std::optional<QStringList> chooseFilesToOpen(QWidget *parent, const OpenPanelRequest &request) = 0;

    // Runs a save panel modally over the parent. The chosen file's absolute
    // path, or none when the user cancelled.
    virtual std::optional<QString> chooseFileToSave(QWidget *parent, const SavePanelRequest &request) = 0;

    // The panel's name filter: "Spreadsheets (*.[xX][lL][sS][xX] ...)", so
    // "VENUE.XLSX" and "Venue.Csv" are offered as well.
    static QString nameFilter(const QString &filterName, const QStringList &extensions);
    static QString nameFilter(const OpenPanelRequest &request)
    {
        return nameFilter(request.filterName, request.extensions);
    }
};

class DesktopFilePanel final : public FilePanel {
public:
    std::optional<QStringList> chooseFilesToOpen(QWidget *parent, const OpenPanelRequest &request) override;
    std::optional<QString> chooseFileToSave(QWidget *parent, const SavePanelRequest &request) override;
};

} // namespace platform
