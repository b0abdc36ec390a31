// Runs under a pseudo-terminal (see TERMINAL in tests/CMakeLists.txt), as
// the app does when started from a shell: there the archive tool asks for
// the password of an encrypted part on the terminal and would wait for ever.

#ifndef Q_MOC_RUN
#include "WorkbookFixtures.h"
#endif

#include "sites/SpreadsheetLimits.h"
#include "sites/SpreadsheetReader.h"
#include "sites/WorkbookArchive.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

class TestSpreadsheetTerminal : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void encryptedWorkbookUnderATerminal();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

void TestSpreadsheetTerminal::initTestCase()
{
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY);
    if (tty < 0) {
        if (qEnvironmentVariableIsSet("SONVALE_REQUIRE_TERMINAL"))
            QFAIL("no controlling terminal: the test must run under script(1)");
        QSKIP("needs a controlling terminal; CTest runs it under script(1)");
    }
    ::close(tty);

    testzip::ZipWriter zip = fixtures::zipOf(fixtures::desktopWorkbookParts());
    zip.addEncrypted(QStringLiteral("xl/worksheets/sheet3.xml"), fixtures::plainSheet({{"Site"}, {"secret"}}));
    m_path = m_dir.filePath(QStringLiteral("Locked.xlsx"));
    QVERIFY(zip.write(m_path));

    // Here the tool run as any program would be does wait at the prompt, so
    // the test below shows the reader's own protection.
    platform::RunOptions options;
    options.standardInputFile = m_path;
    options.timeoutMs = 1500;
    const platform::ToolResult plain = platform::runProgram(
        UnzipArchive::toolPath, {QStringLiteral("-p"), QStringLiteral("/dev/stdin"), QStringLiteral("xl/worksheets/sheet3.xml")},
        options);
    QVERIFY2(plain.timedOut, "the tool did not wait for a password on this terminal");
}

void TestSpreadsheetTerminal::encryptedWorkbookUnderATerminal()
{
    QElapsedTimer clock;
    clock.start();
    const SpreadsheetReadResult result = SpreadsheetReader().read(m_path);
    QVERIFY(result.tables.isEmpty());
    QVERIFY(result.error);
    QCOMPARE(result.error->description(), QStringLiteral("Could not read Locked.xlsx or its sheet is too large."));
    // Refused at once, not stopped by the 15-second limit.
    QVERIFY2(clock.elapsed() < SpreadsheetLimits::toolTimeoutMs / 2, qPrintable(QString::number(clock.elapsed())));
}

QTEST_GUILESS_MAIN(TestSpreadsheetTerminal)
#include "tst_spreadsheet_terminal.moc"
