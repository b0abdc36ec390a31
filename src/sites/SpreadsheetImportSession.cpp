/*
 * Holds the import sheet's state between file choice and import. readFiles hands at most
 * maximumFiles paths to a pool task that calls the shared reader once per file and reports a
 * FileOutcome for each. finishReading, on the GUI thread, joins the tables and failure lines,
 * resets the selection and rebuilds the preview. Edits to the selected table also rebuild the
 * preview. markExisting checks each previewed network against store keys that are gathered at
 * construction and on every sitesChanged, so exists() and newCount() follow the store without
 * rereading files.
 */
#include "sites/SpreadsheetImportSession.h"

#include "sites/SiteNames.h"

#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Normalized site, a colon, then normalized name; markExisting compares these against
// SiteProfile::networkKey() values, so both must build keys the same way for a match to count.
QString previewKey(const SpreadsheetNetwork &network)
{
    return sites::normalizedName(network.site) + QLatin1Char(':') + sites::normalizedName(network.name);
}

} // namespace

SpreadsheetImportSession::SpreadsheetImportSession(SiteStore *store, std::shared_ptr<const SpreadsheetReader> reader,
                                                   QObject *parent)
    : QObject(parent), m_store(store), m_reader(std::move(reader))
{
    // The worker reports one progress step per finished file, and m_filesRead mirrors that count
    // for the sheet.
    connect(&m_watcher, &QFutureWatcherBase::progressValueChanged, this, [this](int value) {
        m_filesRead = value;
        emit readingChanged();
    });
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &SpreadsheetImportSession::finishReading);
    // A store change alters which previewed networks already exist, so keys are regathered and
    // re-marked while the preview itself stays as it is.
    connect(m_store, &SiteStore::sitesChanged, this, [this] {
        gatherStoreKeys();
        markExisting();
        emit previewChanged();
    });
    // No sitesChanged has fired yet, so the keys are gathered once here. The preview stays empty
    // until a read finishes.
    gatherStoreKeys();
}

SpreadsheetImportSession::~SpreadsheetImportSession()
{
    // A read still running finishes its current file and is dropped.
    m_watcher.disconnect(this);
    // Disconnecting first keeps the watcher's progress and finished signals from reaching this
    // object while it is being destroyed.
    m_watcher.cancel();
}

const ImportTable *SpreadsheetImportSession::selectedTable() const
{
    // Index 0 with no tables, which is the state after a read that gave none, yields null.
    if (m_selectedIndex < 0 || m_selectedIndex >= m_tables.size())
        return nullptr;
    return &m_tables[m_selectedIndex];
}

QList<SpreadsheetNetwork> SpreadsheetImportSession::newNetworks() const
{
    QList<SpreadsheetNetwork> list;
    // m_newCount equals the number of false entries in m_exists, so the reserve is exact.
    list.reserve(m_newCount);
    for (qsizetype i = 0; i < m_preview.networks.size(); ++i) {
        // value() gives false past the end. markExisting keeps m_exists the same size as the
        // preview.
        if (!m_exists.value(i))
            list.append(m_preview.networks[i]);
    }
    return list;
}

void SpreadsheetImportSession::readFiles(const QStringList &paths)
{
    if (m_reading)
        return;
    m_errorMessage.reset();
    m_resultMessage.reset();
    emit messagesChanged();

    // Paths past maximumFiles are dropped without a message, and filesToRead counts only the kept
    // ones.
    const QStringList chosen = paths.mid(0, maximumFiles);
    m_reading = true;
    m_filesRead = 0;
    m_filesToRead = int(chosen.size());
    emit readingChanged();

    // The task holds its own copy of the shared_ptr and the path list, so the reader stays alive
    // while a task outlives the session.
    std::shared_ptr<const SpreadsheetReader> reader = m_reader;
    m_watcher.setFuture(QtConcurrent::run([reader, chosen](QPromise<FileOutcome> &promise) {
        promise.setProgressRange(0, int(chosen.size()));
        for (qsizetype i = 0; i < chosen.size(); ++i) {
            if (promise.isCanceled())
                return;
            // Runs on a pool thread. The reader keeps no state between calls, so one instance
            // serves every file.
            SpreadsheetReadResult read = reader->read(chosen[i]);
            FileOutcome outcome;
            if (read.error)
                outcome.failure = read.error->description();
            else
                outcome.tables = std::move(read.tables);
            // One result per file, in path order, so finishReading's resultAt walk follows the
            // chosen order.
            promise.addResult(std::move(outcome));
            promise.setProgressValue(int(i + 1));
        }
    }));
}

void SpreadsheetImportSession::finishReading()
{
    QList<ImportTable> tables;
    QStringList failures;
    const QFuture<FileOutcome> future = m_watcher.future();
    // Tables from all files are appended in file order; for example, a.csv with one table and then
    // b.xlsx with three sheets give indices 0 to 3.
    for (int i = 0; i < future.resultCount(); ++i) {
        const FileOutcome outcome = future.resultAt(i);
        tables.append(outcome.tables);
        if (outcome.failure)
            failures.append(*outcome.failure);
    }
    m_reading = false;
    m_tables = std::move(tables);
    // The selection goes back to the first table even when there are none, and selectedTable()
    // then returns null.
    m_selectedIndex = 0;
    // readFiles already cleared the old error, so a read with no failing file leaves no error
    // message.
    if (!failures.isEmpty())
        m_errorMessage = failures.join(QLatin1Char('\n'));
    // The preview is rebuilt before any signal fires, so every listener reads consistent tables,
    // selection and preview.
    recomputePreview();
    emit readingChanged();
    emit tablesChanged();
    emit selectionChanged();
    emit messagesChanged();
    emit previewChanged();
}

void SpreadsheetImportSession::select(int index)
{
    // An unchanged or out-of-range index is ignored, so selectionChanged fires only on a real
    // change.
    if (index == m_selectedIndex || index < 0 || index >= m_tables.size())
        return;
    m_selectedIndex = index;
    emit selectionChanged();
}

void SpreadsheetImportSession::setFallbackSite(const QString &text)
{
    // With no table or unchanged text, nothing happens. Otherwise the edit is stored in m_tables
    // itself and survives selecting another table and coming back.
    if (!selectedTable() || m_tables[m_selectedIndex].fallbackSite == text)
        return;
    m_tables[m_selectedIndex].fallbackSite = text;
    recomputePreview();
    emit selectedTableEdited();
    emit previewChanged();
}

// field points to one int member of ImportMapping, so this one setter serves every mapped column.
void SpreadsheetImportSession::setMapping(int ImportMapping::*field, int column)
{
    if (!selectedTable() || m_tables[m_selectedIndex].mapping.*field == column)
        return;
    m_tables[m_selectedIndex].mapping.*field = column;
    recomputePreview();
    emit selectedTableEdited();
    emit previewChanged();
}

void SpreadsheetImportSession::importNewNetworks()
{
    const QList<SpreadsheetNetwork> networks = newNetworks();
    if (networks.isEmpty())
        return;
    // The store announces its change, which marks the added networks as existing.
    const SiteStore::ImportResult result = m_store->importSpreadsheetNetworks(networks);
    // The count is the one the store reports, not networks.size().
    m_resultMessage = QStringLiteral("Added ") + QString::number(result.count) + QStringLiteral(" networks to Sites.");
    // A failed write is said, under the lines of files that failed to read.
    if (result.outcome == SiteStore::Outcome::persistFailed) {
        const QString failed = QStringLiteral("The added networks could not be saved on this Mac; they are kept until "
                                              "Sonvale quits.");
        // When a read error is already shown, the save failure is appended on a new line;
        // otherwise it becomes the whole error.
        m_errorMessage = m_errorMessage ? *m_errorMessage + QLatin1Char('\n') + failed : failed;
    }
    emit messagesChanged();
}

void SpreadsheetImportSession::recomputePreview()
{
    // A rebuilt preview has new entries and indices, so existence is marked again against the
    // cached store keys.
    m_preview = ImportPreview::networks(m_tables, m_store->collator());
    markExisting();
}

void SpreadsheetImportSession::gatherStoreKeys()
{
    m_storeKeys.clear();
    for (const SiteProfile &profile : m_store->sites())
        m_storeKeys.insert(profile.networkKey());
}

void SpreadsheetImportSession::markExisting()
{
    // The resize keeps m_exists aligned with the preview by index, and each entry is overwritten
    // below.
    m_exists.resize(m_preview.networks.size());
    m_newCount = 0;
    for (qsizetype i = 0; i < m_preview.networks.size(); ++i) {
        m_exists[i] = m_storeKeys.contains(previewKey(m_preview.networks[i]));
        // Adds one for each network the store lacks; for example, 5 previewed with 2 already held
        // gives 3.
        m_newCount += !m_exists[i];
    }
}
