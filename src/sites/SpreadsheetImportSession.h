#pragma once

#include "sites/ImportPreview.h"
#include "sites/ImportTable.h"
#include "sites/SiteStore.h"
#include "sites/SpreadsheetReader.h"

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The state of one spreadsheet import sheet: the tables read by the last
// file choice with the user's edits, the selected table, the messages, and
// the preview of every network the tables give, with which of them the
// store holds already. The preview is kept until the tables, a mapping or
// a default site name change; the store's network keys are gathered once
// per change of the store. Files are read off the GUI thread.
class SpreadsheetImportSession : public QObject {
    Q_OBJECT

public:
    static constexpr int maximumFiles = 30;

    SpreadsheetImportSession(SiteStore *store, std::shared_ptr<const SpreadsheetReader> reader,
                             QObject *parent = nullptr);
    ~SpreadsheetImportSession() override;

    SiteStore *store() const { return m_store; }
    const QList<ImportTable> &tables() const { return m_tables; }
    int selectedIndex() const { return m_selectedIndex; }
    // The selected table, or none when the index is not valid.
    const ImportTable *selectedTable() const;
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    const std::optional<QString> &resultMessage() const { return m_resultMessage; }

    bool isReading() const { return m_reading; }
    // Files read so far and files to read, while reading.
    int filesRead() const { return m_filesRead; }
    int filesToRead() const { return m_filesToRead; }

    const ImportPreview::Result &preview() const { return m_preview; }
    // Whether the store holds the previewed network at that index.
    bool exists(int previewIndex) const { return m_exists.value(previewIndex); }
    int newCount() const { return m_newCount; }
    // The previewed networks the store does not hold, in preview order.
    QList<SpreadsheetNetwork> newNetworks() const;

    // A confirmed file choice: clears both messages and reads the first 30
    // files in the background; the tables then replace the old ones (even
    // when none was read) and each failed file adds a line to the error
    // message. Ignored while a choice is being read.
    void readFiles(const QStringList &paths);
    void select(int index);
    void setFallbackSite(const QString &text);
    void setMapping(int ImportMapping::*field, int column);
    // Adds the new networks to the store and reports how many it added.
    void importNewNetworks();

signals:
    void tablesChanged();
    void selectionChanged();
    void selectedTableEdited();
    void previewChanged();
    void messagesChanged();
    void readingChanged();

private:
    struct FileOutcome {
        QList<ImportTable> tables;
        std::optional<QString> failure;
    };

    void finishReading();
    void recomputePreview();
    void gatherStoreKeys();
    void markExisting();

    SiteStore *m_store;
    std::shared_ptr<const SpreadsheetReader> m_reader;
    QList<ImportTable> m_tables;
    int m_selectedIndex = 0;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_resultMessage;

    bool m_reading = false;
    int m_filesRead = 0;
    int m_filesToRead = 0;
    QFutureWatcher<FileOutcome> m_watcher;

    ImportPreview::Result m_preview;
    QList<bool> m_exists;
    int m_newCount = 0;
    QSet<QString> m_storeKeys;
};
