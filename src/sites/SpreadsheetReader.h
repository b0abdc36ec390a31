#pragma once

#include "platform/ProgramRunner.h"
#include "sites/SpreadsheetReadResult.h"

#include <QString>

// Turns one picked spreadsheet file into import tables: a .csv file into
// one table, an .xlsx workbook into one per non-empty worksheet (through
// /usr/bin/unzip). The extension alone decides, in any letter case. Only
// reads; keeps nothing between calls and may run on any thread.
class SpreadsheetReader {
public:
    explicit SpreadsheetReader(platform::ProgramRunner run = platform::runProgram);

    SpreadsheetReadResult read(const QString &path) const;

private:
    SpreadsheetReadResult readCsv(const QString &path, const QString &fileName) const;

    platform::ProgramRunner m_run;
};
