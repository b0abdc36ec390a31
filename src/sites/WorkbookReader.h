#pragma once

#include "sites/SpreadsheetReadResult.h"
#include "sites/WorkbookArchive.h"

// An .xlsx workbook as import tables: one per worksheet part that holds a
// non-empty row, in part-name order (sheet2.xml before sheet10.xml), named
// from the workbook's sheet list where its relationships resolve. Given a
// MemoryArchive, a pure function of the parts: the entry point for fuzzing.
namespace WorkbookReader {

// fileName is the workbook's last path component.
SpreadsheetReadResult read(const WorkbookArchive &archive, const QString &fileName);

} // namespace WorkbookReader
