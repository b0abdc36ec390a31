/*
 * Checks the extension and then the file type before reading anything. A .csv file's bytes then go
 * to CsvReader, and an .xlsx file goes through UnzipArchive to WorkbookReader. Every failure
 * becomes a result with one error and no tables.
 */
#include "sites/SpreadsheetReader.h"

#include "sites/CsvReader.h"
#include "sites/SpreadsheetLimits.h"
#include "sites/WorkbookArchive.h"
#include "sites/WorkbookReader.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Wraps the system's reason; for example, a missing a.csv gives "Could not open a.csv: no such
// file."
SpreadsheetReadResult cannotOpen(const QString &fileName, const QString &reason)
{
    return SpreadsheetReadResult::failure(SpreadsheetImportError::system(
        QStringLiteral("Could not open ") + fileName + QStringLiteral(": ") + reason + QLatin1Char('.')));
}

// Only a regular file is read: a pipe or device named like a spreadsheet
// could block the reader for ever or never end.
std::optional<SpreadsheetReadResult> checkRegularFile(const QString &path, const QString &fileName)
{
    const QFileInfo info(path);
    if (!info.exists())
        return cannotOpen(fileName, QStringLiteral("no such file"));
    if (!info.isFile())
        return cannotOpen(fileName, QStringLiteral("it is not a regular file"));
    return std::nullopt;
}

} // namespace

SpreadsheetReader::SpreadsheetReader(platform::ProgramRunner run) : m_run(std::move(run)) { }

SpreadsheetReadResult SpreadsheetReader::read(const QString &path) const
{
    // Messages name only the last path component.
    const QString fileName = QFileInfo(path).fileName();
    const QString extension = spreadsheetExtension(fileName).toLower();
    // The extension is checked before existence, so a missing .xls file is reported as unsupported
    // rather than as missing.
    if (extension != QLatin1String("csv") && extension != QLatin1String("xlsx"))
        return SpreadsheetReadResult::failure(SpreadsheetImportError::unsupportedFile());
    if (auto problem = checkRegularFile(path, fileName))
        return *problem;
    if (extension == QLatin1String("csv"))
        return readCsv(path, fileName);
    // m_run is the runner given at construction, platform::runProgram by default.
    UnzipArchive archive(path, m_run);
    return WorkbookReader::read(archive, fileName);
}

SpreadsheetReadResult SpreadsheetReader::readCsv(const QString &path, const QString &fileName) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return cannotOpen(fileName, file.errorString());
    const auto tooLarge = [&] {
        return SpreadsheetReadResult::failure(
            SpreadsheetImportError::invalidFile(fileName + QStringLiteral(" is too large (20 MB limit).")));
    };
    // Checked before reading, and the read stops one byte past the limit
    // should the file have grown since.
    if (file.size() > SpreadsheetLimits::csvBytes)
        return tooLarge();
    // Reads at most 20,000,001 bytes, so any result longer than 20,000,000 shows the file passed
    // the cap.
    const QByteArray bytes = file.read(SpreadsheetLimits::csvBytes + 1);
    // A read error is reported as an open failure with the device's own reason.
    if (file.error() != QFileDevice::NoError)
        return cannotOpen(fileName, file.errorString());
    if (bytes.size() > SpreadsheetLimits::csvBytes)
        return tooLarge();
    return CsvReader::read(bytes, fileName);
}
