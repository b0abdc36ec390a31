// The Settings page in the root view over fakes: unlocking and locking
// network changes (one prompt for presses made while it is up, no rights
// left after a lock), and the manufacturer database against a registry
// served on 127.0.0.1.

#include "RegistryServer.h"
#include "WorkspaceRig.h"

#include "app/AppTheme.h"
#include "app/BusyIndicator.h"
#include "app/IconLabel.h"
#include "app/StatusCard.h"
#include "app/TermsAgreementSheet.h"
#include "discovery/ManufacturerDatabaseManager.h"
#include "network-config/NetworkConfigurator.h"
#include "workspaces/views/SettingsWorkspaceView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using workspacerig::Rig;

namespace {

// Exercises the Settings page in the root view through the workspace rig. One card unlocks and
// locks network changes against a fake authorization service. The other downloads, updates and
// deletes the manufacturer registry files against a RegistryServer on the loopback address. Tests
// set the fake's statuses, blocking flags and semaphores before start, click the page's buttons,
// then compare texts, icons and colours with the fake's count of live rights. The helpers below
// stage the three registry files in the rig's application-support folder and read them back byte
// for byte. init pins the locale so grouped counts such as "41,947" compare exactly.
const QStringList registryFiles{"oui.csv", "mam.csv", "oui36.csv"};

QString databaseFolder(const Rig &rig)
{
    // The folder is derived anew from the rig's application-support path on each call, so every
    // helper points at the same place as the manager does.
    return ManufacturerDatabaseManager::defaultFolder(rig.app.applicationSupport->path());
}

// Debian's registries put in place as a finished download would.
bool installDebianRegistries(const Rig &rig)
{
    // QFile::copy does not create folders, so the folder is made first. The copy fails if the
    // source is missing or the target already exists, and either case makes the calling test fail
    // through QVERIFY.
    QDir().mkpath(databaseFolder(rig));
    for (const QString &file : registryFiles) {
        if (!QFile::copy(QStringLiteral("/usr/share/ieee-data/") + file, databaseFolder(rig) + '/' + file))
            return false;
    }
    return true;
}

QList<QByteArray> installedBytes(const Rig &rig)
{
    QList<QByteArray> files;
    for (const QString &file : registryFiles) {
        QFile f(databaseFolder(rig) + '/' + file);
        // A file that is missing or cannot be read counts as an empty array, so comparing before
        // and after catches a deletion as well as a change in content.
        files.append(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    }
    return files;
}

bool shown(const QWidget *widget)
{
    // Visibility is judged against the top-level window rather than the page, so a widget hidden
    // by any ancestor up to the window counts as not shown.
    return widget->isVisibleTo(widget->window());
}

void unlock(const Rig &rig, SettingsWorkspaceView *page)
{
    page->lockButton()->click();
    // Authorization finishes asynchronously, so the helper polls until the configurator reports it
    // before the caller goes on.
    QTRY_VERIFY(rig.root->configurator()->isNetworkChangesAuthorized());
}

// A static address for the Ethernet service, through the privileged tool.
void applyStaticAddress(NetworkConfigurator *configurator)
{
    // The proposal is built for the first service with a /24 mask, a gateway and an empty DNS
    // list. It is dereferenced directly, and the change it starts is followed through
    // configurator->isWorking().
    configurator->apply(*NetworkConfigurator::proposal(configurator->services().first(), "192.0.2.40",
                                                       "255.255.255.0", "192.0.2.1", {}));
}

} // namespace

class SettingsViewTest : public QObject {
    Q_OBJECT
private slots:
    // With a US English default locale, grouped numbers compare as "41,947". cleanup puts the C
    // locale back so other tests see no change.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void freshStartIsLocked();
    void unlockThenLock();
    void refusedUnlock_data();
    void refusedUnlock();
    void twoPressesWhileThePromptIsUpAskOnce();
    void lockDuringAChangeFreesTheRightsWhenItEnds();
    void failedPrivilegedStartLocks();
    void notInstalledAndOffline_data();
    void notInstalledAndOffline();
    void downloadInstalls();
    void failedUpdateKeepsTheInstalledFiles();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void deleteConfirmed();
    void licenceTermsReadOnly();
};

void SettingsViewTest::freshStartIsLocked()
{
    Rig rig;
    rig.start(AppSection::settings);
    auto *page = rig.page<SettingsWorkspaceView>();
    QVERIFY(page);
    QCOMPARE(page->authorizationCard()->title(), QStringLiteral("Network change authorization"));
    QCOMPARE(page->authorizationCard()->icon(), QStringLiteral("lock.fill"));
    // Orange marks the locked state and green the unlocked one, as unlockThenLock shows.
    QCOMPARE(page->authorizationCard()->statusColor(), AppTheme::orange());
    QCOMPARE(page->authorizationStatus()->text(), QStringLiteral("Locked"));
    QCOMPARE(page->lockButton()->text(), QStringLiteral("Unlock Network Changes"));
    // The "prominent" property is set only while locked, so the Unlock action stands out and the
    // Lock action does not.
    QVERIFY(page->lockButton()->property("prominent").toBool());
    QVERIFY(!page->lockButton()->autoDefault());
    QVERIFY(!shown(page->authorizationMessage()));
    QVERIFY(!page->deleteConfirmation());
    QVERIFY(!page->termsSheet());
}

void SettingsViewTest::unlockThenLock()
{
    Rig rig;
    rig.start(AppSection::settings);
    auto *page = rig.page<SettingsWorkspaceView>();
    page->lockButton()->click();
    QTRY_VERIFY(rig.root->configurator()->isNetworkChangesAuthorized());
    QCOMPARE(page->authorizationStatus()->text(), QStringLiteral("Unlocked for this session"));
    QCOMPARE(page->authorizationCard()->icon(), QStringLiteral("lock.open.fill"));
    QCOMPARE(page->authorizationCard()->statusColor(), AppTheme::green());
    QCOMPARE(page->lockButton()->text(), QStringLiteral("Lock Network Changes"));
    QVERIFY(!page->lockButton()->property("prominent").toBool());
    QVERIFY(shown(page->authorizationMessage()));
    QCOMPARE(page->authorizationMessage()->text(),
             QStringLiteral("Network changes are unlocked until Sonvale quits or you lock them."));
    QCOMPARE(page->authorizationMessage()->symbol(), QStringLiteral("checkmark.circle.fill"));
    QCOMPARE(page->authorizationMessage()->tone(), QStringLiteral("green"));
    // liveCount counts the rights the fake still holds: one right after unlocking, none after
    // locking.
    QCOMPARE(rig.app.authorization->liveCount(), 1);

    page->lockButton()->click();
    QCOMPARE(page->authorizationStatus()->text(), QStringLiteral("Locked"));
    QCOMPARE(page->authorizationCard()->icon(), QStringLiteral("lock.fill"));
    QCOMPARE(page->lockButton()->text(), QStringLiteral("Unlock Network Changes"));
    QVERIFY(!shown(page->authorizationMessage()));
    QCOMPARE(rig.app.authorization->liveCount(), 0);
    // The rights are freed with the destroy-rights flag, so they are revoked as well as released.
    QCOMPARE(rig.app.authorization->freeFlags, authorization::kAuthorizationFlagDestroyRights);
}

void SettingsViewTest::refusedUnlock_data()
{
    // createStatus is returned when the session is created and copyStatus when the rights are
    // requested; 0 means success. Each failing step must lead to its own message.
    QTest::addColumn<int>("createStatus");
    QTest::addColumn<int>("copyStatus");
    QTest::addColumn<QString>("message");
    QTest::newRow("cancelled") << 0 << int(authorization::errAuthorizationCanceled) << "Authorization was cancelled.";
    QTest::newRow("denied") << 0 << int(authorization::errAuthorizationDenied)
                            << "macOS did not authorize network changes.";
    QTest::newRow("no session") << int(authorization::errAuthorizationInternal) << 0
                                << "macOS could not create an authorization session.";
}

void SettingsViewTest::refusedUnlock()
{
    QFETCH(int, createStatus);
    QFETCH(int, copyStatus);
    QFETCH(QString, message);
    Rig rig;
    rig.app.authorization->createStatus = createStatus;
    rig.app.authorization->copyStatus = copyStatus;
    rig.start(AppSection::settings);
    auto *page = rig.page<SettingsWorkspaceView>();
    page->lockButton()->click();
    QTRY_VERIFY(shown(page->authorizationMessage()));
    QCOMPARE(page->authorizationStatus()->text(), QStringLiteral("Locked"));
    QCOMPARE(page->authorizationMessage()->text(), message);
    QCOMPARE(page->authorizationMessage()->symbol(), QStringLiteral("exclamationmark.circle"));
    QCOMPARE(page->authorizationMessage()->tone(), QStringLiteral("orange"));
    QCOMPARE(page->lockButton()->text(), QStringLiteral("Unlock Network Changes"));
    // A refused unlock must leave no rights held.
    QCOMPARE(rig.app.authorization->liveCount(), 0);
}

void SettingsViewTest::twoPressesWhileThePromptIsUpAskOnce()
{
    Rig rig;
    // blockPrompt keeps the fake's prompt open until promptGate is released, so a second press can
    // land while the prompt is up.
    rig.app.authorization->blockPrompt = true;
    rig.start(AppSection::settings);
    auto *page = rig.page<SettingsWorkspaceView>();
    page->lockButton()->click();
    QTRY_COMPARE(rig.app.authorization->creates, 1); // the prompt is up
    page->lockButton()->click();
    QTest::qWait(100);
    // The second press neither unlocks nor cancels anything while the prompt is pending.
    QCOMPARE(page->authorizationStatus()->text(), QStringLiteral("Locked"));
    rig.app.authorization->promptGate.release();
    QTRY_VERIFY(rig.root->configurator()->isNetworkChangesAuthorized());
    QTest::qWait(100);
    // One create, one prompt and one live right show that the second press joined the pending
    // request rather than starting another.
    QCOMPARE(rig.app.authorization->creates, 1);
    QCOMPARE(rig.app.authorization->prompts, 1);
    QCOMPARE(rig.app.authorization->liveCount(), 1);
    QCOMPARE(page->authorizationStatus()->text(), QStringLiteral("Unlocked for this session"));

    // Locking takes effect at once, with no polling, unlike unlocking.
    page->lockButton()->click();
    QCOMPARE(rig.app.authorization->liveCount(), 0);
    QCOMPARE(page->authorizationStatus()->text(), QStringLiteral("Locked"));
}

void SettingsViewTest::lockDuringAChangeFreesTheRightsWhenItEnds()
{
    Rig rig;
    rig.connectBoth();
    rig.start(AppSection::settings);
    auto *page = rig.page<SettingsWorkspaceView>();
    NetworkConfigurator *configurator = rig.root->configurator();
    unlock(rig, page);

    // blockExecute holds the privileged run inside the fake. executeEntered is released when the
    // run is entered, so the test knows a change is in flight before it locks.
    rig.app.authorization->blockExecute = true;
    applyStaticAddress(configurator);
    QTRY_VERIFY_WITH_TIMEOUT(rig.app.authorization->executeEntered.available() > 0, 10000);
    rig.app.authorization->executeEntered.acquire();
    page->lockButton()->click();
    // The page turns at once; the rights stay with the running change.
    QCOMPARE(page->authorizationStatus()->text(), QStringLiteral("Locked"));
    QCOMPARE(page->lockButton()->text(), QStringLiteral("Unlock Network Changes"));
    // The page shows Locked at once, but the one right stays alive because the running change
    // still uses it.
    QCOMPARE(rig.app.authorization->liveCount(), 1);
    rig.app.authorization->blockExecute = false;
    rig.app.authorization->executeGate.release(8);
    QTRY_VERIFY_WITH_TIMEOUT(!configurator->isWorking(), 10000);
    // Once the change ends the right is freed. usedAfterFree confirms the change never touched it
    // after that.
    QCOMPARE(rig.app.authorization->liveCount(), 0);
    QVERIFY(!rig.app.authorization->usedAfterFree);
    QCOMPARE(page->authorizationStatus()->text(), QStringLiteral("Locked"));
}

void SettingsViewTest::failedPrivilegedStartLocks()
{
    Rig rig;
    rig.connectBoth();
    rig.start(AppSection::settings);
    auto *page = rig.page<SettingsWorkspaceView>();
    NetworkConfigurator *configurator = rig.root->configurator();
    unlock(rig, page);
    // The first privileged run returns a tool-execution failure. After a failed start the page
    // relocks and no right is left held.
    rig.app.authorization->executeStatuses = {authorization::errAuthorizationToolExecuteFailure};
    applyStaticAddress(configurator);
    QTRY_VERIFY_WITH_TIMEOUT(!configurator->isWorking(), 10000);
    QVERIFY(configurator->errorMessage());
    QCOMPARE(page->authorizationStatus()->text(), QStringLiteral("Locked"));
    QCOMPARE(page->lockButton()->text(), QStringLiteral("Unlock Network Changes"));
    QCOMPARE(rig.app.authorization->liveCount(), 0);
}

void SettingsViewTest::notInstalledAndOffline_data()
{
    // Either with no interface at all, or with a local interface but no primary service, there is
    // no internet, so downloading stays disabled.
    QTest::addColumn<bool>("localNetwork");
    QTest::newRow("offline") << false;
    QTest::newRow("local network is not connected") << true;
}

void SettingsViewTest::notInstalledAndOffline()
{
    QFETCH(bool, localNetwork);
    Rig rig;
    if (localNetwork)
        rig.app.machine.addInterface("en5", "192.0.2.24");
    rig.start(AppSection::settings);
    auto *page = rig.page<SettingsWorkspaceView>();
    QCOMPARE(page->databaseCard()->title(), QStringLiteral("Offline manufacturer database"));
    QCOMPARE(page->databaseCard()->icon(), QStringLiteral("building.2.crop.circle"));
    QCOMPARE(page->databaseCard()->statusColor(), AppTheme::orange());
    QCOMPARE(page->databaseTitle()->text(), QStringLiteral("Not installed"));
    QCOMPARE(page->downloadButton()->text(), QStringLiteral("Download"));
    QVERIFY(!page->downloadButton()->isEnabled());
    // Delete is hidden while nothing is installed.
    QVERIFY(!shown(page->deleteButton()));
    QVERIFY(shown(page->offlineHint()));
    QCOMPARE(page->offlineHint()->text(), QStringLiteral("Connect to the internet to download the database."));
    QCOMPARE(page->offlineHint()->symbol(), QStringLiteral("wifi.slash"));
    QVERIFY(!shown(page->downloadProgress()));
    QVERIFY(!shown(page->databaseError()));

    // Installed: the hint says update.
    QVERIFY(installDebianRegistries(rig));
    // The root view is rebuilt so a fresh page reads the installed state. The hint and the button
    // then say "update" instead of "download".
    rig.root.reset();
    rig.start(AppSection::settings);
    page = rig.page<SettingsWorkspaceView>();
    QCOMPARE(page->offlineHint()->text(), QStringLiteral("Connect to the internet to update the database."));
    QCOMPARE(page->downloadButton()->text(), QStringLiteral("Update"));
    QVERIFY(!page->downloadButton()->isEnabled());
}

void SettingsViewTest::downloadInstalls()
{
    fakes::RegistryServer server;
    QVERIFY(server.isListening());
    Rig rig;
    rig.connectBoth();
    rig.app.manufacturerRegistry = server.url();
    rig.start(AppSection::settings);
    auto *page = rig.page<SettingsWorkspaceView>();
    QVERIFY(page->downloadButton()->isEnabled());
    QVERIFY(!shown(page->offlineHint()));
    page->downloadButton()->click();
    // Progress shows on the click itself, with no polling, and the button stays disabled while the
    // download runs.
    QVERIFY(shown(page->downloadProgress()));
    QVERIFY(!page->downloadButton()->isEnabled());
    // While it runs the hint stays hidden, even offline.
    rig.app.machine.store->values.clear();
    rig.monitor()->refresh();
    QVERIFY(!shown(page->offlineHint()));
    // The primary service is restored before waiting, so once the download ends the page is online
    // and can enable Update.
    rig.app.machine.setPrimary("en5", "192.0.2.1");
    rig.monitor()->refresh();

    QTRY_VERIFY_WITH_TIMEOUT(!rig.root->manufacturerDatabase()->isDownloading(), 60000);
    QCOMPARE(page->databaseTitle()->text(), QStringLiteral("41,947 assignments installed"));
    QCOMPARE(page->databaseCard()->statusColor(), AppTheme::green());
    QCOMPARE(page->downloadButton()->text(), QStringLiteral("Update"));
    QVERIFY(page->downloadButton()->isEnabled());
    QVERIFY(shown(page->deleteButton()));
    QCOMPARE(page->deleteButton()->text(), QStringLiteral("Delete…"));
    QVERIFY(!shown(page->downloadProgress()));
    QVERIFY(!shown(page->databaseError()));
    // One request is made per registry file.
    QCOMPARE(server.requests.size(), 3);
}

void SettingsViewTest::failedUpdateKeepsTheInstalledFiles()
{
    fakes::RegistryServer server;
    Rig rig;
    rig.connectBoth();
    QVERIFY(installDebianRegistries(rig));
    // The registry has moved on since: the first two files differ.
    for (const QString &path : fakes::RegistryServer::paths.mid(0, 2))
        server.setFile(path, server.file(path).replace("Apple, Inc.", "Apple Inc."));
    server.answer(fakes::RegistryServer::paths[2], fakes::RegistryServer::Answer::notFound);
    rig.app.manufacturerRegistry = server.url();
    rig.start(AppSection::settings);
    auto *page = rig.page<SettingsWorkspaceView>();
    const QList<QByteArray> before = installedBytes(rig);
    QCOMPARE(page->databaseTitle()->text(), QStringLiteral("41,947 assignments installed"));

    page->downloadButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.root->manufacturerDatabase()->isDownloading(), 60000);
    QCOMPARE(server.requests.size(), 3);
    QVERIFY(shown(page->databaseError()));
    QCOMPARE(page->databaseError()->text(), ManufacturerDatabaseManager::invalidDownloadMessage);
    QCOMPARE(page->databaseError()->property("tone").toString(), QStringLiteral("red"));
    // The installed bytes are all unchanged, so even the two files that downloaded were not put in
    // place alone.
    QVERIFY(installedBytes(rig) == before);
    QCOMPARE(page->databaseTitle()->text(), QStringLiteral("41,947 assignments installed"));
    QVERIFY(page->downloadButton()->isEnabled());

    // A new attempt clears the old error at once.
    page->downloadButton()->click();
    QVERIFY(!shown(page->databaseError()));
    // The wait lets the second attempt finish, so the test ends with no download running.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.root->manufacturerDatabase()->isDownloading(), 60000);
}

void SettingsViewTest::deleteAsksFirst_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Escape") << int(Qt::Key_Escape);
    QTest::newRow("Return") << int(Qt::Key_Return);
    // A key of 0 means the Cancel button is clicked instead of a key being pressed.
    QTest::newRow("Cancel") << 0;
}

void SettingsViewTest::deleteAsksFirst()
{
    QFETCH(int, key);
    Rig rig;
    rig.connectBoth();
    QVERIFY(installDebianRegistries(rig));
    rig.start(AppSection::settings);
    auto *page = rig.page<SettingsWorkspaceView>();
    const QList<QByteArray> before = installedBytes(rig);
    page->deleteButton()->click();
    QMessageBox *box = page->deleteConfirmation();
    QVERIFY(box);
    QVERIFY(QTest::qWaitForWindowExposed(box));
    QCOMPARE(box->text(), QStringLiteral("Delete the manufacturer database?"));
    QCOMPARE(box->informativeText(), QStringLiteral("Devices will show as unknown manufacturer until you download it "
                                                    "again, which needs an internet connection."));
    // The destructive button is found by its object name and must carry the destructive role.
    QAbstractButton *destructive = box->findChild<QPushButton *>("destructiveButton");
    QCOMPARE(destructive->text(), QStringLiteral("Delete Database"));
    QCOMPARE(box->buttonRole(destructive), QMessageBox::DestructiveRole);
    // Cancel is both the default and the escape button, so Return and Escape both decline, as the
    // data rows check.
    QCOMPARE(box->defaultButton(), box->button(QMessageBox::Cancel));
    QCOMPARE(box->escapeButton(), box->button(QMessageBox::Cancel));
    if (key)
        QTest::keyClick(box, Qt::Key(key));
    else
        box->button(QMessageBox::Cancel)->click();
    // The box closes asynchronously, and afterwards the files, the installed state and the count
    // must all be as before.
    QTRY_VERIFY(!page->deleteConfirmation());
    QVERIFY(installedBytes(rig) == before);
    QVERIFY(rig.root->manufacturerDatabase()->isInstalled());
    QCOMPARE(page->databaseTitle()->text(), QStringLiteral("41,947 assignments installed"));
}

void SettingsViewTest::deleteConfirmed()
{
    Rig rig;
    rig.connectBoth();
    QVERIFY(installDebianRegistries(rig));
    rig.start(AppSection::settings);
    auto *page = rig.page<SettingsWorkspaceView>();
    page->deleteButton()->click();
    QMessageBox *box = page->deleteConfirmation();
    QVERIFY(QTest::qWaitForWindowExposed(box));
    box->findChild<QPushButton *>("destructiveButton")->click();
    QTRY_VERIFY(!page->deleteConfirmation());
    // Confirming removes every registry file, and the card goes back to "Not installed" with
    // Download and no Delete.
    for (const QString &file : registryFiles)
        QVERIFY(!QFile::exists(databaseFolder(rig) + '/' + file));
    QCOMPARE(page->databaseTitle()->text(), QStringLiteral("Not installed"));
    QCOMPARE(page->databaseCard()->statusColor(), AppTheme::orange());
    QVERIFY(!shown(page->deleteButton()));
    QCOMPARE(page->downloadButton()->text(), QStringLiteral("Download"));
}

void SettingsViewTest::licenceTermsReadOnly()
{
    Rig rig;
    rig.start(AppSection::settings);
    auto *page = rig.page<SettingsWorkspaceView>();
    QCOMPARE(page->termsButton()->text(), QStringLiteral("View Licence Terms"));
    page->termsButton()->click();
    TermsAgreementSheet *sheet = page->termsSheet();
    QVERIFY(sheet);
    QVERIFY(sheet->isReadOnly());
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    sheet->doneButton()->click();
    QTRY_VERIFY(!page->termsSheet());
    // Viewing the terms read-only and pressing Done leaves the stored accepted-terms version at
    // "1" and the authorization state untouched.
    QCOMPARE(rig.app.defaults->value(QStringLiteral("Corvane.AcceptedTermsVersion")).toString(), QStringLiteral("1"));
    QCOMPARE(page->authorizationStatus()->text(), QStringLiteral("Locked"));
}

QTEST_MAIN(SettingsViewTest)
#include "tst_settings_view.moc"
