// The one file writer: a whole file replaced at once, or not at all, and
// the reason said when the disk refuses it.

#include "TestFiles.h"

#include "platform/AtomicFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using testfiles::FileSizeLimit;
using testfiles::read;
using testfiles::write;

// writeFileAtomically returns nullopt on success and a readable reason on failure; these slots
// cover both outcomes.
class AtomicFileTest : public QObject {
    Q_OBJECT
private slots:
    void writesAndReplaces();
    void fileSizeLimitLeavesTheOldFile_data();
    void fileSizeLimitLeavesTheOldFile();
    void unwritableFolderIsReported();
};

void AtomicFileTest::writesAndReplaces()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    QCOMPARE(platform::writeFileAtomically(path, "first\n"), std::nullopt);
    QCOMPARE(read(path), QByteArray("first\n"));
    QCOMPARE(platform::writeFileAtomically(path, "second\n"), std::nullopt);
    QCOMPARE(read(path), QByteArray("second\n"));
    // An empty payload still replaces the file, leaving it empty rather than keeping "second\n".
    QCOMPARE(platform::writeFileAtomically(path, QByteArray()), std::nullopt);
    QCOMPARE(read(path), QByteArray());
    // Hidden entries are listed too, so a leftover dot-named temporary file would make this fail.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.csv"});
}

void AtomicFileTest::fileSizeLimitLeavesTheOldFile_data()
{
    QTest::addColumn<int>("size");
    // 1025 bytes is one byte over the 1024-byte limit; 3 MiB overshoots it in a single write.
    QTest::newRow("just past the limit") << 1025;
    QTest::newRow("in one large write") << 3 * 1024 * 1024;
}

void AtomicFileTest::fileSizeLimitLeavesTheOldFile()
{
    QFETCH(int, size);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Sonvale-Sites.csv"));
    // The old content is 29 bytes repeated ten times, 290 bytes, and is written before the limit
    // is set.
    const QByteArray old = QByteArray("name,address\nHall,192.0.2.10\n").repeated(10);
    QVERIFY(write(path, old));
    std::optional<QString> reason;
    {
        // The limit is scoped to this block, so it is lifted before the file is read back and the
        // folder is listed.
        FileSizeLimit limit(1024);
        QVERIFY(limit.ok());
        reason = platform::writeFileAtomically(path, QByteArray(size, 'x'));
    }
    QVERIFY(reason.has_value());
    // The reason names the file in curly quotes and appends the system's error text.
    QCOMPARE(*reason, QStringLiteral("\u201cSonvale-Sites.csv\u201d couldn\u2019t be saved: File too large."));
    QCOMPARE(read(path), old);
    // No temporary file is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Sonvale-Sites.csv"});
}

void AtomicFileTest::unwritableFolderIsReported()
{
    QTemporaryDir dir;
    // None of the parent folders exist; the writer must report this and not create the file.
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/out.csv"));
    const std::optional<QString> reason = platform::writeFileAtomically(missing, "x");
    QVERIFY(reason.has_value());
    QVERIFY(!reason->isEmpty());
    QVERIFY(!QFile::exists(missing));
}

QTEST_GUILESS_MAIN(AtomicFileTest)
#include "tst_atomic_file.moc"
