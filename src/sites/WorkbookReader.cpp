/*
 * Reads a workbook in a fixed order: the listing, the shared strings, the optional sheet names,
 * then the worksheet parts. The listing must decode as UTF-8. Listed shared strings must extract
 * and parse or the whole file fails, while the relationship and workbook parts only supply names
 * and are skipped if missing or broken. Worksheets are sorted and read concurrently against one
 * CellBudget, and the earliest failing part in sorted order decides the result. Each non-empty
 * sheet becomes a table titled from the file and sheet names.
 */
#include "sites/WorkbookReader.h"

#include "platform/Text.h"
#include "sites/SpreadsheetLimits.h"
#include "sites/WorkbookXml.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <vector>

namespace WorkbookReader {

namespace {

SpreadsheetReadResult failure(SpreadsheetImportError error)
{
    return SpreadsheetReadResult::failure(std::move(error));
}

SpreadsheetReadResult archiveFailure(const WorkbookArchive::Output &output, const QString &fileName)
{
    // Only a tool that could not start gets a system error naming the tool and its reason. A
    // failed or oversize extraction reads as the file's over-cap sentence.
    if (output.status == WorkbookArchive::Output::Status::notStarted)
        return failure(SpreadsheetImportError::system(QStringLiteral("Could not read ") + fileName + QStringLiteral(": ")
                                                      + UnzipArchive::toolPath
                                                      + QStringLiteral(" could not be started (")
                                                      + output.reason + QStringLiteral(").")));
    return failure(SpreadsheetImportError::invalidFile(couldNotReadMessage(fileName)));
}

SpreadsheetReadResult parseFailure(const WorkbookXml::ParseError &error, const QString &fileName, const QString &part)
{
    return failure(SpreadsheetImportError::system(QStringLiteral("Could not read ") + fileName + QStringLiteral(": ")
                                                  + part + QStringLiteral(" is not well-formed XML (line ")
                                                  + QString::number(error.line) + QStringLiteral(": ")
                                                  + error.reason + QStringLiteral(").")));
}

QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    // The loop runs through text.size() inclusive so a last line without a break is kept, and
    // empty stretches are dropped; for example, "a\n\nb" gives "a" and "b".
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || platform::text::isLineBreak(text[i])) {
            if (i > start)
                lines.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

// A part that may be missing or broken: none then.
std::optional<QByteArray> optionalPart(const WorkbookArchive &archive, const QStringList &entries, const QString &name)
{
    // optionalPart requests no part that is missing from the listing.
    if (!entries.contains(name))
        return std::nullopt;
    WorkbookArchive::Output output = archive.part(name, SpreadsheetLimits::partBytes);
    if (!output.ok())
        return std::nullopt;
    return std::move(output.data);
}

struct SheetOutcome {
    QList<QStringList> rows;
    std::optional<SpreadsheetReadResult> failure;
};

SheetOutcome readSheet(const WorkbookArchive &archive, const QString &part, const QStringList &shared,
                       CellBudget &budget, const QString &fileName)
{
    const WorkbookArchive::Output output = archive.part(part, SpreadsheetLimits::partBytes);
    if (!output.ok())
        return {{}, archiveFailure(output, fileName)};
    // The budget is shared with sheets being read on other threads, so this sheet can go over it
    // because of cells those sheets took.
    WorkbookXml::WorksheetRows sheet = WorkbookXml::worksheetRows(output.data, shared, budget);
    // overBudget is checked before the parse error, so a sheet over the cap reads as too large
    // even if its XML is also broken.
    if (sheet.overBudget)
        return {{}, failure(SpreadsheetImportError::invalidFile(couldNotReadMessage(fileName)))};
    if (sheet.error)
        return {{}, parseFailure(*sheet.error, fileName, part)};
    return {std::move(sheet.rows), std::nullopt};
}

int concurrentSheets()
{
    // At least 1 and at most 4; for example, 8 ideal threads give 4.
    return std::clamp(QThread::idealThreadCount(), 1, 4);
}

} // namespace

SpreadsheetReadResult read(const WorkbookArchive &archive, const QString &fileName)
{
    const WorkbookArchive::Output listing = archive.listing(SpreadsheetLimits::listingBytes);
    if (!listing.ok())
        return archiveFailure(listing, fileName);
    const std::optional<QString> listingText = platform::text::decodeUtf8(listing.data);
    // A listing that is not valid UTF-8 fails the whole file.
    if (!listingText)
        return failure(SpreadsheetImportError::invalidFile(QStringLiteral("Invalid Excel workbook.")));
    const QStringList entries = splitLines(*listingText);

    QStringList shared;
    const QString sharedPart = QStringLiteral("xl/sharedStrings.xml");
    // Unlike the name parts, listed shared strings are required, because cells refer to them by
    // index.
    if (entries.contains(sharedPart)) {
        const WorkbookArchive::Output output = archive.part(sharedPart, SpreadsheetLimits::partBytes);
        if (!output.ok())
            return archiveFailure(output, fileName);
        WorkbookXml::SharedStrings parsed = WorkbookXml::sharedStrings(output.data);
        if (parsed.error)
            return parseFailure(*parsed.error, fileName, sharedPart);
        shared = std::move(parsed.strings);
    }

    QHash<QString, QString> names;
    // Sheet names need both the relationships part and the workbook part. If either is missing or
    // unreadable, names stays empty and the sheets are numbered instead.
    if (const auto rels = optionalPart(archive, entries, QStringLiteral("xl/_rels/workbook.xml.rels"))) {
        const QHash<QString, QString> relationships = WorkbookXml::relationships(*rels);
        if (const auto workbook = optionalPart(archive, entries, QStringLiteral("xl/workbook.xml")))
            names = WorkbookXml::sheetNames(*workbook, relationships);
    }

    QStringList parts;
    for (const QString &entry : entries) {
        if (WorkbookXml::isWorksheetPart(entry))
            parts.append(entry);
    }
    if (parts.isEmpty())
        return failure(SpreadsheetImportError::invalidFile(fileName + QStringLiteral(" has no worksheets.")));
    // More than 64 worksheet parts fail as over the cap before any of them is extracted.
    if (parts.size() > SpreadsheetLimits::worksheetParts)
        return failure(SpreadsheetImportError::invalidFile(couldNotReadMessage(fileName)));
    parts = WorkbookXml::sortedWorksheetParts(std::move(parts));

    // Worksheets are extracted and parsed a few at a time. The outcome is
    // that of reading them in order: the first failing part decides, and
    // parts after a failure are not read.
    CellBudget budget;
    std::vector<SheetOutcome> sheets(std::size_t(parts.size()));
    // parts.size() means no failure yet, and the value only ever decreases.
    std::atomic<qsizetype> firstFailure = parts.size();
    {
        QThreadPool pool;
        // No more threads than parts; for example, 2 parts with 8 ideal threads use 2.
        pool.setMaxThreadCount(int(std::min<qsizetype>(parts.size(), concurrentSheets())));
        for (qsizetype n = 0; n < parts.size(); ++n) {
            pool.start([&, n] {
                // A task that starts after an earlier part has failed skips its work. A task
                // already running still finishes, but its outcome is never used.
                if (n > firstFailure)
                    return;
                SheetOutcome &sheet = sheets[std::size_t(n)];
                sheet = readSheet(archive, parts[n], shared, budget, fileName);
                if (sheet.failure) {
                    qsizetype current = firstFailure;
                    // The loop lowers firstFailure to n only while n is smaller. If sheets 5 and 2
                    // both fail in either order, 2 remains, the first in sorted order.
                    while (n < current && !firstFailure.compare_exchange_weak(current, n)) { }
                }
            });
        }
        // Waiting here keeps the references captured by the tasks valid until every task has
        // returned.
        pool.waitForDone();
    }
    // Only a failing task lowers the index, so sheets[firstFailure] always holds a failure.
    if (firstFailure < parts.size())
        return std::move(*sheets[std::size_t(firstFailure.load())].failure);

    const QString stem = spreadsheetStem(fileName);
    SpreadsheetReadResult result;
    for (qsizetype n = 0; n < parts.size(); ++n) {
        const QString &part = parts[n];
        SheetOutcome &sheet = sheets[std::size_t(n)];
        // An empty sheet gives no table but still counts in the numbering, so the third part is
        // "Sheet 3" even when the second was empty.
        if (sheet.rows.isEmpty())
            continue;
        const auto named = names.constFind(part);
        const bool hasName = named != names.cend();
        const QString sheetName = hasName ? *named : QStringLiteral("Sheet ") + QString::number(n + 1);
        // A named sheet gives the default site its own name only when the workbook has several
        // worksheet parts. A single part, or an unnamed one, uses the file's stem; for example,
        // "sites.xlsx" gives "sites".
        const QString fallback = hasName && parts.size() > 1 ? *named : stem;
        // The title joins file and sheet, for example "sites.xlsx · Sheet 1".
        result.tables.append(
            ImportTable::make(fileName + QStringLiteral(" · ") + sheetName, std::move(sheet.rows), fallback));
    }
    return result;
}

} // namespace WorkbookReader
