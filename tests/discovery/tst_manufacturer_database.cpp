// The manufacturer database manager against a registry host on 127.0.0.1
// that serves Debian's ieee-data files: loading what is installed, a full
// download, every way a download can fail (the installed files stay exactly
// as they were), deleting, and the requests it sends.

#include "discovery/ManufacturerDatabaseManager.h"
#include "discovery/VendorDatabase.h"

#include "RegistryServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Answer = fakes::RegistryServer::Answer;
using Manager = ManufacturerDatabaseManager;
using namespace std::chrono_literals;

// Runs ManufacturerDatabaseManager against a fakes::RegistryServer on the loopback address. Each
// test builds a fresh Rig: a temporary root whose database folder does not exist yet, a shared
// VendorDatabase the manager loads into, and the server whose url() the manager fetches from.
// Installed files come either from the small fixture registries or from the system's ieee-data
// copies. snapshot() captures a folder's bytes, so tests can show that a failed download, an
// unwritable file or a refused connection leaves the folder exactly as before. The metatype
// declaration lets Answer serve as a data column.
Q_DECLARE_METATYPE(fakes::RegistryServer::Answer)

namespace {

const QString fixtureFolder = QStringLiteral(SONVALE_FIXTURES "/discovery/registries");
const QString debianFolder = QStringLiteral("/usr/share/ieee-data");
// Index i pairs each name with RegistryServer::paths[i]. This is also the order in which requests
// arrive, as requestHeaders checks.
const QStringList fileNames{"oui.csv", "mam.csv", "oui36.csv"};

// A missing or unreadable file reads as an empty array instead of failing.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Succeeds only if every byte was written. Truncate drops any older, longer content first.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool touch(const QString &path, const QDateTime &time)
{
    QFile file(path);
    // ReadWrite is needed to set the file time, and it creates the file if it is missing.
    return file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime);
}

// The three files of a folder, by name.
QHash<QString, QByteArray> snapshot(const QString &folder)
{
    QHash<QString, QByteArray> files;
    // Hidden files are listed, so a leftover temporary file makes a comparison fail. Subfolders
    // are not listed, so a directory carrying a registry's name is absent from the snapshot.
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        files.insert(name, readBytes(QDir(folder).filePath(name)));
    return files;
}

int debianCount()
{
    // Loads the three system files straight into a separate table with the lengths 6, 7 and 9.
    // This gives the count a manager should reach from identical copies.
    VendorDatabase table;
    table.replace({{QString::fromUtf8(readBytes(debianFolder + "/oui.csv")), 6},
                   {QString::fromUtf8(readBytes(debianFolder + "/mam.csv")), 7},
                   {QString::fromUtf8(readBytes(debianFolder + "/oui36.csv")), 9}});
    return table.count();
}

// A folder under a temporary one, not created yet, as on first start.
struct Rig {
    // Members initialise in declaration order, so root exists before folder is derived from its
    // path.
    QTemporaryDir root;
    QString folder = Manager::defaultFolder(root.path());
    std::shared_ptr<VendorDatabase> vendors = std::make_shared<VendorDatabase>();
    fakes::RegistryServer server;

    // The small fixture registries, installed as by an earlier download.
    void install(const QString &from = fixtureFolder)
    {
        // The folder is created first because copying does not create parent folders. QFile::copy
        // will not overwrite an existing file, so a second install only adds files that are
        // missing.
        QDir().mkpath(folder);
        for (const QString &name : fileNames)
            QFile::copy(from + QLatin1Char('/') + name, QDir(folder).filePath(name));
    }

    std::unique_ptr<Manager> manager(Manager::Limits limits = {})
    {
        // Every call makes a new manager on the same folder, vendor table and server, so it sees
        // whatever an earlier manager left on disk. The tests read its state right after
        // construction, expecting the installed files to be loaded by then.
        return std::make_unique<Manager>(vendors, folder, server.url(), limits);
    }
};

bool waitForDownload(Manager &manager, int timeoutMs = 20000)
{
    // Spins the event loop until the download ends. It returns false if the download is still
    // running after timeoutMs.
    return QTest::qWaitFor([&] { return !manager.isDownloading(); }, timeoutMs);
}

} // namespace

// The slots run in order, but each one builds its own Rig, so no test depends on another test's
// files.
class ManufacturerDatabaseTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void startsEmpty();
    void loadsInstalledFiles();
    void allThreeOrNothing();
    void filesWithoutAssignments();
    void downloadInstallsWhatWasServed();
    void requestHeaders();
    void failedDownloadKeepsInstalledFiles_data();
    void failedDownloadKeepsInstalledFiles();
    void cutOffBodyWouldParse();
    void refusedConnection();
    void oversizedFile();
    void downloadTwiceStartsOnce();
    void folderCannotBeCreated();
    void fileCannotBeReplaced();
    void deleteDatabase();
    void deleteDuringDownload();
};

void ManufacturerDatabaseTest::initTestCase()
{
    for (const QString &name : fileNames)
        QVERIFY2(QFile::exists(debianFolder + QLatin1Char('/') + name), "ieee-data is installed by scripts/install-deps");
}

void ManufacturerDatabaseTest::startsEmpty()
{
    Rig rig;
    // The table is filled in advance, so the zero count below shows that a manager with nothing
    // installed empties it.
    rig.vendors->replace({{QStringLiteral("h\nMA-L,001A2B,Old\n"), 6}});
    auto manager = rig.manager();
    QVERIFY(!manager->isInstalled());
    QVERIFY(!manager->isDownloading());
    QCOMPARE(manager->assignmentCount(), 0);
    QVERIFY(!manager->updatedAt());
    QVERIFY(!manager->errorMessage());
    QCOMPARE(rig.vendors->count(), 0);
    // Nothing is created until a download writes.
    QVERIFY(!QFileInfo::exists(rig.folder));
}

void ManufacturerDatabaseTest::loadsInstalledFiles()
{
    Rig rig;
    rig.install(debianFolder);
    // updatedAt should be the newest modification time among the three files. mam.csv is set 60 s
    // ago and the others days earlier, so it must equal mam.csv's time, compared in whole seconds.
    const QDateTime newest = QDateTime::currentDateTime().addSecs(-60);
    QVERIFY(touch(QDir(rig.folder).filePath("mam.csv"), newest));
    QVERIFY(touch(QDir(rig.folder).filePath("oui.csv"), newest.addDays(-3)));
    QVERIFY(touch(QDir(rig.folder).filePath("oui36.csv"), newest.addDays(-2)));
    auto manager = rig.manager();
    QVERIFY(manager->isInstalled());
    QCOMPARE(manager->assignmentCount(), debianCount());
    // The fixed count pins the installed data as well as agreeing with debianCount.
    QCOMPARE(manager->assignmentCount(), 41947);
    QCOMPARE(manager->updatedAt()->toSecsSinceEpoch(), newest.toSecsSinceEpoch());
    QCOMPARE(rig.vendors->manufacturer(u"00:22:72:01:02:03"), std::optional<QString>("American Micro-Fuel Device Corp."));
}

void ManufacturerDatabaseTest::allThreeOrNothing()
{
    Rig rig;
    rig.install(debianFolder);
    // With one of the three files missing, nothing loads, not even the two that remain.
    QVERIFY(QFile::remove(QDir(rig.folder).filePath("mam.csv")));
    auto manager = rig.manager();
    QVERIFY(!manager->isInstalled());
    QCOMPARE(manager->assignmentCount(), 0);
    QVERIFY(!manager->updatedAt());
    QCOMPARE(rig.vendors->manufacturer(u"00:22:72:01:02:03"), std::nullopt);

    // A file that is not UTF-8 counts as missing.
    rig.install(debianFolder);
    QVERIFY(writeBytes(QDir(rig.folder).filePath("oui36.csv"), "Registry\nMA-S,8C1F64460,Soci\xE9t\xE9,x\n"));
    auto again = rig.manager();
    QVERIFY(!again->isInstalled());
    QCOMPARE(rig.vendors->count(), 0);
}

void ManufacturerDatabaseTest::filesWithoutAssignments()
{
    Rig rig;
    QDir().mkpath(rig.folder);
    // Each file holds only assignments of another registry's length.
    QVERIFY(writeBytes(QDir(rig.folder).filePath("oui.csv"), "h\nMA-M,208593B,IOG\n"));
    QVERIFY(writeBytes(QDir(rig.folder).filePath("mam.csv"), "h\nMA-L,002272,Acme\n"));
    QVERIFY(writeBytes(QDir(rig.folder).filePath("oui36.csv"), "h\nMA-L,002272,Acme\n"));
    auto manager = rig.manager();
    // The files exist, so updatedAt has a value. With zero usable assignments, though, the
    // database does not count as installed.
    QVERIFY(!manager->isInstalled());
    QCOMPARE(manager->assignmentCount(), 0);
    QVERIFY(manager->updatedAt().has_value());
}

void ManufacturerDatabaseTest::downloadInstallsWhatWasServed()
{
    Rig rig;
    auto manager = rig.manager();
    // The spy is attached before download(). At least two signals are expected, since the state
    // changes once when downloading begins and again when it ends.
    QSignalSpy changes(manager.get(), &Manager::changed);
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    manager->download();
    // download() returns at once with the transfer under way. The rest runs on the event loop that
    // waitForDownload spins.
    QVERIFY(manager->isDownloading());
    QVERIFY(!manager->errorMessage());
    QVERIFY(waitForDownload(*manager));
    QVERIFY2(!manager->errorMessage(), qPrintable(manager->errorMessage().value_or(QString())));
    QVERIFY(manager->isInstalled());
    QCOMPARE(manager->assignmentCount(), 41947);
    QCOMPARE(rig.vendors->count(), 41947);
    QVERIFY(*manager->updatedAt() >= before);
    QVERIFY(changes.count() >= 2);
    // Byte for byte what was served, and nothing else in the folder.
    const QHash<QString, QByteArray> installed = snapshot(rig.folder);
    QCOMPARE(installed.size(), 3);
    for (qsizetype i = 0; i < fileNames.size(); ++i)
        QVERIFY(installed.value(fileNames[i]) == rig.server.file(fakes::RegistryServer::paths[i]));
    QCOMPARE(rig.vendors->manufacturer(u"74:1A:E0:90:00:01"), std::optional<QString>("Private"));
}

void ManufacturerDatabaseTest::requestHeaders()
{
    Rig rig;
    auto manager = rig.manager();
    manager->download();
    QVERIFY(waitForDownload(*manager));
    // One request per file, in fileNames order.
    QCOMPARE(rig.server.requests.size(), 3);
    for (qsizetype i = 0; i < 3; ++i) {
        const fakes::RegistryServer::Request &request = rig.server.requests[i];
        QCOMPARE(request.line, "GET " + fakes::RegistryServer::paths[i].toLatin1() + " HTTP/1.1");
        QCOMPARE(request.header("Host"), rig.server.url().authority().toLatin1());
        QCOMPARE(request.header("User-Agent"), "Sonvale/1.0 manufacturer database updater");
        // Cached copies are never used.
        QCOMPARE(request.header("Cache-Control"), "no-cache");
        QCOMPARE(request.header("Pragma"), "no-cache");
        // Names are lower-cased and sorted, so header order and case do not matter but the exact
        // set does. Any extra header makes the comparison fail.
        QByteArrayList names;
        for (const auto &header : request.headers)
            names << header.first.toLower();
        std::sort(names.begin(), names.end());
        QCOMPARE(names, (QByteArrayList{"accept-encoding", "accept-language", "cache-control", "connection", "host",
                                        "pragma", "user-agent"}));
        QVERIFY(!request.header("Cookie").size());
    }
}

void ManufacturerDatabaseTest::failedDownloadKeepsInstalledFiles_data()
{
    QTest::addColumn<int>("failing");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("message");
    const QString invalid = Manager::invalidDownloadMessage;
    const QString timedOut = Manager::timedOutMessage;
    // Failures go on the first file (0) and the last (2). The installed files must survive both
    // when nothing has been fetched yet and when two files have already arrived.
    for (int failing : {0, 2}) {
        const QByteArray file = fileNames[failing].toLatin1();
        QTest::addRow("%s 404", file.constData()) << failing << Answer::notFound << invalid;
        QTest::addRow("%s HTML page", file.constData()) << failing << Answer::htmlPage << invalid;
        QTest::addRow("%s Latin-1", file.constData()) << failing << Answer::latin1 << invalid;
        // An empty expected message marks a transport failure, whose wording comes from the
        // platform.
        QTest::addRow("%s cut off", file.constData()) << failing << Answer::cutOff << QString();
        // Both stall and trickle must end as timed out under the short limits the test sets.
        QTest::addRow("%s stall", file.constData()) << failing << Answer::stall << timedOut;
        QTest::addRow("%s trickle", file.constData()) << failing << Answer::trickle << timedOut;
    }
}

void ManufacturerDatabaseTest::failedDownloadKeepsInstalledFiles()
{
    QFETCH(int, failing);
    QFETCH(Answer, answer);
    QFETCH(QString, message);

    Rig rig;
    rig.install();
    const QHash<QString, QByteArray> before = snapshot(rig.folder);
    Manager::Limits limits;
    // Short limits keep every timeout row well inside waitForDownload's 20 s.
    limits.idleTimeout = 400ms;
    limits.deadline = 2500ms;
    auto manager = rig.manager(limits);
    const int installedCount = manager->assignmentCount();
    const std::optional<QDateTime> installedAt = manager->updatedAt();
    QVERIFY(manager->isInstalled());
    rig.server.answer(fakes::RegistryServer::paths[failing], answer);

    manager->download();
    QVERIFY(waitForDownload(*manager));
    QVERIFY(manager->errorMessage().has_value());
    if (message.isEmpty()) {
        // A transport failure in the platform's words, not the invalid-download sentence.
        QVERIFY(!manager->errorMessage()->isEmpty());
        QVERIFY2(*manager->errorMessage() != Manager::invalidDownloadMessage, qPrintable(*manager->errorMessage()));
    } else {
        QCOMPARE(*manager->errorMessage(), message);
    }
    // Nothing after the failing file is fetched.
    QCOMPARE(rig.server.requests.size(), failing + 1);
    // The installed database is exactly as it was, on disk and loaded.
    QCOMPARE(snapshot(rig.folder), before);
    QVERIFY(manager->isInstalled());
    QCOMPARE(manager->assignmentCount(), installedCount);
    QCOMPARE(manager->updatedAt(), installedAt);
    QCOMPARE(rig.vendors->count(), installedCount);
    QCOMPARE(rig.vendors->manufacturer(u"00:22:72:00:00:01"), std::optional<QString>("American Micro-Fuel Device Corp."));

    // The next download starts afresh and succeeds.
    rig.server.answerAll(Answer::registry);
    manager->download();
    // The earlier error is cleared as soon as a new download starts, before it finishes.
    QVERIFY(!manager->errorMessage());
    QVERIFY(waitForDownload(*manager));
    QVERIFY(!manager->errorMessage());
    QCOMPARE(manager->assignmentCount(), 41947);
}

void ManufacturerDatabaseTest::cutOffBodyWouldParse()
{
    // What a cut-off answer delivers still reads as a registry with many
    // assignments; only the transfer's failure keeps it out.
    Rig rig;
    const QByteArray whole = rig.server.file(fakes::RegistryServer::paths[0]);
    const QByteArray cut = whole.left(whole.size() / 3);
    QVERIFY(VendorDatabase::values(QString::fromUtf8(cut), 6).size() > 900);

    auto manager = rig.manager();
    rig.server.answer(fakes::RegistryServer::paths[0], Answer::cutOff);
    manager->download();
    QVERIFY(waitForDownload(*manager));
    QVERIFY(manager->errorMessage().has_value());
    QVERIFY(!manager->isInstalled());
    // Nothing was installed beforehand, and the truncated oui.csv is never written to the folder.
    QVERIFY(!QFileInfo::exists(QDir(rig.folder).filePath("oui.csv")));
}

void ManufacturerDatabaseTest::refusedConnection()
{
    Rig rig;
    rig.install();
    const QHash<QString, QByteArray> before = snapshot(rig.folder);
    // A port nobody listens on.
    QTcpServer closed;
    // Port 0 lets the system pick a free port. Closing the server frees it again, so connecting is
    // refused.
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    Manager manager(rig.vendors, rig.folder, QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    manager.download();
    QVERIFY(waitForDownload(manager));
    // The message is the platform's own text for a refused connection.
    QCOMPARE(manager.errorMessage(), std::optional<QString>("Connection refused"));
    QCOMPARE(snapshot(rig.folder), before);
    QVERIFY(manager.isInstalled());
}

void ManufacturerDatabaseTest::oversizedFile()
{
    Rig rig;
    rig.install();
    const QHash<QString, QByteArray> before = snapshot(rig.folder);
    Manager::Limits limits;
    limits.maximumFileBytes = 1024 * 1024; // oui.csv is about 3 MB
    auto manager = rig.manager(limits);
    manager->download();
    QVERIFY(waitForDownload(*manager));
    QCOMPARE(manager->errorMessage(), std::optional<QString>(Manager::tooLargeMessage));
    // The size check fails on the first file, so only one request goes out.
    QCOMPARE(rig.server.requests.size(), 1);
    QCOMPARE(snapshot(rig.folder), before);
}

void ManufacturerDatabaseTest::downloadTwiceStartsOnce()
{
    Rig rig;
    auto manager = rig.manager();
    manager->download();
    // The second call, made while the first download is running, is ignored: three requests, not
    // six.
    manager->download();
    QVERIFY(waitForDownload(*manager));
    QCOMPARE(rig.server.requests.size(), 3);
    QVERIFY(manager->isInstalled());
}

void ManufacturerDatabaseTest::folderCannotBeCreated()
{
    Rig rig;
    // A file where the "Corvane" folder should be.
    QVERIFY(writeBytes(QDir(rig.root.path()).filePath("Corvane"), "not a folder"));
    // The database folder lies beneath that name inside root, so the plain file there blocks
    // creating it.
    auto manager = rig.manager();
    manager->download();
    QVERIFY(waitForDownload(*manager));
    QCOMPARE(manager->errorMessage(), std::optional<QString>("The folder “Manufacturer Database” couldn’t be created."));
    QVERIFY(!manager->isInstalled());
    QCOMPARE(rig.vendors->count(), 0);
}

void ManufacturerDatabaseTest::fileCannotBeReplaced()
{
    Rig rig;
    rig.install();
    QVERIFY(QFile::remove(QDir(rig.folder).filePath("oui36.csv")));
    // A directory named oui36.csv makes the registry count as missing at startup and blocks
    // writing the third downloaded file.
    QVERIFY(QDir(rig.folder).mkdir("oui36.csv"));
    const QHash<QString, QByteArray> before = snapshot(rig.folder);
    auto manager = rig.manager();
    QVERIFY(!manager->isInstalled());
    manager->download();
    QVERIFY(waitForDownload(*manager));
    QCOMPARE(manager->errorMessage(), std::optional<QString>("“oui36.csv” couldn’t be saved: Is a directory."));
    // The two files that could have been written are untouched, and no
    // temporary is left behind.
    QCOMPARE(snapshot(rig.folder), before);
    // Three entries: oui.csv, mam.csv and the oui36.csv directory.
    QCOMPARE(QDir(rig.folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3);
}

void ManufacturerDatabaseTest::deleteDatabase()
{
    Rig rig;
    // Without installed files: silent, and it clears an earlier error.
    {
        rig.server.answerAll(Answer::notFound);
        Manager failing(rig.vendors, rig.folder, rig.server.url());
        failing.download();
        QVERIFY(waitForDownload(failing));
        QVERIFY(failing.errorMessage().has_value());
        failing.deleteDatabase();
        QVERIFY(!failing.errorMessage());
        QVERIFY(!failing.isInstalled());
    }
    rig.server.answerAll(Answer::registry);
    auto manager = rig.manager();
    manager->download();
    QVERIFY(waitForDownload(*manager));
    QVERIFY(manager->isInstalled());
    QSignalSpy changes(manager.get(), &Manager::changed);
    manager->deleteDatabase();
    // A delete of an installed database sends exactly one change signal.
    QCOMPARE(changes.count(), 1);
    QVERIFY(!manager->isInstalled());
    QCOMPARE(manager->assignmentCount(), 0);
    QVERIFY(!manager->updatedAt());
    QCOMPARE(rig.vendors->count(), 0);
    // The folder stays, empty.
    QVERIFY(QFileInfo(rig.folder).isDir());
    QVERIFY(QDir(rig.folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    // A new manager finds nothing installed.
    QVERIFY(!rig.manager()->isInstalled());
}

void ManufacturerDatabaseTest::deleteDuringDownload()
{
    Rig rig;
    rig.install();
    auto manager = rig.manager();
    manager->download();
    // Deleting while a download runs removes what was installed at once but does not cancel the
    // transfer.
    manager->deleteDatabase();
    QVERIFY(manager->isDownloading());
    QVERIFY(!manager->isInstalled());
    QVERIFY(waitForDownload(*manager));
    // The download goes on and installs the registries again.
    QVERIFY(manager->isInstalled());
    QCOMPARE(manager->assignmentCount(), 41947);
}

QTEST_GUILESS_MAIN(ManufacturerDatabaseTest)
#include "tst_manufacturer_database.moc"
