/*
 * Qt Test suite for the application frame. It covers section names and symbols, the sidebar's
 * connection status, navigation between workspaces, the order in which the root view creates its
 * services, the terms gate and sheet, the feedback mail link, card and header layout, startup with
 * an unreadable settings value, and the scanner's use of injected services. Each case builds its
 * own fakes for network state, user defaults, command output, TCP connections and URL opening, so
 * the host's network and settings are left alone. Data-driven cases pair a _data function that
 * adds rows with a body that reads them through QFETCH.
 */
#include "MemoryUserDefaults.h"
#include "app/AppSection.h"
#include "app/AppTheme.h"
#include "app/CardSurface.h"
#include "app-root/ContentView.h"
#include "app-root/MainWindow.h"
#include "app/Feedback.h"
#include "app/LicenseTerms.h"
#include "live-state/NetworkMonitor.h"
#include "app/PageHeader.h"
#include "app/Sidebar.h"
#include "app/StatusCard.h"
#include "app/StatusDot.h"
#include "app/Symbols.h"
#include "app/TermsAgreementSheet.h"
#include "discovery/NetworkScanner.h"
#include "discovery/ManufacturerDatabaseManager.h"
#include "discovery/VendorDatabase.h"
#include "rescue/RescueDHCPService.h"
#include "rescue/RescueFiles.h"
#include "rescue/RescueLeaseWatcher.h"
#include "rescue/views/RescueDHCPView.h"

#include "FakeAppEnvironment.h"
#include "NestedVariantIni.h"

#include "platform/UserDefaults.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <QVBoxLayout>


namespace {

using MonitorRig = fakes::FakeNetworkState;

// Wraps the shared fake environment builder so that tests caring only about stored defaults can
// pass them alone, with a default-constructed network rig.
AppEnvironment environment(const std::shared_ptr<platform::UserDefaults> &defaults, const MonitorRig &rig = {})
{
    return fakes::appEnvironment(rig, defaults);
}

} // namespace

class FrameTest : public QObject {
    Q_OBJECT
private slots:
    void sectionsFromRawValue_data();
    void sectionsFromRawValue();
    void sidebarStatus_data();
    void sidebarStatus();
    void navigationMovesHighlightAndRebuildsWorkspace();
    void servicesInOrder();
    void everySectionShowsItsWorkspace_data();
    void everySectionShowsItsWorkspace();
    void rescueSessionIsRestoredAtStart();
    void termsGate_data();
    void termsGate();
    void agreeingStoresVersionAndCloses();
    void termsSheetToggles();
    void readOnlyTermsSheet();
    void termsTextShape();
    void windowMinimumSizeAndHelpMenu();
    void feedbackLink();
    void cardsAndHeader();
    void startsWithACrashingSettingsFile();
    void scannerUsesTheEnvironment();
};

void FrameTest::sectionsFromRawValue_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<int>("section"); // -1: none
    QTest::newRow("Ping & Trace") << "Ping & Trace" << int(AppSection::deviceMonitor);
    QTest::newRow("Sites") << "Sites" << int(AppSection::savedSites);
    // The lookup is exact: a change of case or missing spaces finds nothing, and so does an empty
    // string.
    QTest::newRow("lower case") << "ping & trace" << -1;
    QTest::newRow("no spaces") << "Ping&Trace" << -1;
    QTest::newRow("empty") << "" << -1;
}

void FrameTest::sectionsFromRawValue()
{
    QFETCH(QString, raw);
    QFETCH(int, section);
    const auto found = AppSections::fromRawValue(raw);
    // An absent result maps to -1, so it can be compared against the rows that expect no section.
    QCOMPARE(found ? int(*found) : -1, section);
    // Every symbol the frame shows has a glyph of its own.
    for (AppSection s : AppSections::allCases())
        QVERIFY2(Symbols::isKnown(AppSections::icon(s)), qPrintable(AppSections::icon(s)));
    // These four symbols are used by the frame beyond the section icons, so they are checked by
    // name.
    for (const char *name : {"cable.connector.horizontal", "checkmark.shield", "envelope", "doc.text"})
        QVERIFY2(Symbols::isKnown(QString::fromLatin1(name)), name);
}

void FrameTest::sidebarStatus_data()
{
    QTest::addColumn<QStringList>("interfaces");
    QTest::addColumn<QString>("primary");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    // With no interfaces the status is Offline even though a primary name is given. A primary on a
    // listed interface reads Connected in green. A route through another interface, or no primary
    // at all, reads Local network in orange.
    QTest::newRow("offline") << QStringList() << "en0" << "Offline" << AppTheme::muted();
    QTest::newRow("wifi primary") << QStringList{"en0"} << "en0" << "Connected" << AppTheme::green();
    QTest::newRow("route elsewhere") << QStringList{"en5"} << "utun2" << "Local network" << AppTheme::orange();
    QTest::newRow("no primary") << QStringList{"en5"} << "" << "Local network" << AppTheme::orange();
}

void FrameTest::sidebarStatus()
{
    QFETCH(QStringList, interfaces);
    QFETCH(QString, primary);
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    MonitorRig rig;
    for (const QString &name : interfaces)
        rig.addInterface(name, "192.0.2.10");
    if (!primary.isEmpty())
        rig.setPrimary(primary);
    NetworkMonitor monitor(rig.readers());
    Sidebar sidebar(AppSection::overview, &monitor);
    QCOMPARE(sidebar.statusText(), text);
    QCOMPARE(sidebar.connectionColour(), colour);
    // The dot is found by its object name, so renaming it breaks this check.
    QCOMPARE(sidebar.findChild<StatusDot *>("statusDot")->colour(), colour);
    // The review reminder is always there.
    bool reminder = false;
    // The reminder is matched by its full text among all of the sidebar's labels.
    for (QLabel *label : sidebar.findChildren<QLabel *>())
        reminder |= label->text() == QStringLiteral("Changes require review");
    QVERIFY(reminder);

    // The status follows the monitor.
    rig.addresses->list.clear();
    // refresh() makes the monitor read the emptied address list, and the sidebar text must follow
    // without being rebuilt.
    monitor.refresh();
    QCOMPARE(sidebar.statusText(), QStringLiteral("Offline"));
}

void FrameTest::navigationMovesHighlightAndRebuildsWorkspace()
{
    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    // Marking the terms accepted keeps the gate sheet from opening over the views under test.
    defaults->setValue(ContentView::acceptedTermsKey, QStringLiteral("1"));
    ContentView root(environment(defaults));
    QCOMPARE(root.selection(), AppSection::overview);
    // The Overview's title sits in its status header.
    QCOMPARE(root.workspace()->findChild<QLabel *>(QStringLiteral("pageTitle"))->text(), QStringLiteral("Overview"));

    // From the sidebar.
    QListWidget *list = root.sidebar()->sectionList();
    // Rows are addressed by the enum value, so the sidebar rows must follow AppSection order.
    list->setCurrentRow(int(AppSection::deviceMonitor));
    QCOMPARE(root.selection(), AppSection::deviceMonitor);
    QCOMPARE(root.workspace()->property("section").toString(), QStringLiteral("Ping & Trace"));
    // Each row carries its symbol name under Sidebar::symbolRole.
    QCOMPARE(list->item(int(AppSection::deviceMonitor))->data(Sidebar::symbolRole).toString(),
             QStringLiteral("waveform.path.ecg"));

    // There is always exactly one highlighted row, even after a control-click on it.
    root.show();
    // The click needs a shown, exposed window so that the item rect maps to real screen
    // coordinates.
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    // A control-click on the current row would deselect it in a list that allows toggling; the
    // list must still hold one selected row afterwards.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(list->item(int(AppSection::deviceMonitor))).center());
    QCOMPARE(list->selectedItems().size(), 1);
    QCOMPARE(list->selectedItems().first()->text(), QStringLiteral("Ping & Trace"));

    // From a workspace's navigation callback: the sidebar follows.
    QPointer<QWidget> old = root.workspace();
    // navigate() is the path workspaces use, and the sidebar's current row and selection must move
    // to match it.
    root.navigate(AppSection::savedSites);
    QVERIFY(!old->isVisible()); // never drawn under the new one
    // The new workspace may become visible only after the event loop runs, hence QTRY.
    QTRY_VERIFY(root.workspace()->isVisible());
    QCOMPARE(list->currentRow(), int(AppSection::savedSites));
    QCOMPARE(list->selectedItems().size(), 1);
    QCOMPARE(root.workspace()->findChild<PageHeader *>()->title(), QStringLiteral("Sites"));
    // The old workspace is destroyed later rather than reused; the QPointer turns null once that
    // happens.
    QTRY_VERIFY(old.isNull()); // a fresh workspace each time
}

void FrameTest::servicesInOrder()
{
    fakes::FakeApp app;
    // Registries installed by an earlier run: the manager loads them into
    // the shared table when the root view creates it.
    const QString folder = ManufacturerDatabaseManager::defaultFolder(app.applicationSupport->path());
    // Three registry files are copied from the test fixtures, and a failed copy stops the test
    // before the root view is built.
    QVERIFY(QDir().mkpath(folder));
    for (const char *name : {"oui.csv", "mam.csv", "oui36.csv"})
        QVERIFY(QFile::copy(QStringLiteral(SONVALE_FIXTURES "/discovery/registries/") + name,
                            folder + QLatin1Char('/') + name));
    ContentView root(app.environment());
    QVERIFY(root.manufacturerDatabase());
    QVERIFY(root.manufacturerDatabase()->isInstalled());
    // The shared vendor table holds every assignment the installed database reports, so the two
    // counts match.
    QCOMPARE(root.vendors()->count(), root.manufacturerDatabase()->assignmentCount());
    // A lookup on an address from the fixture data shows that the loaded table is the one lookups
    // use.
    QCOMPARE(root.vendors()->manufacturer(u"00:22:72:00:00:01"), std::optional<QString>("American Micro-Fuel Device Corp."));

    // The services, in the order the root view creates them.
    const QStringList order{"NetworkMonitor", "NetworkScanner", "NetworkConfigurator", "SiteStore",
                            "ManufacturerDatabaseManager", "RescueDHCPService", "PingService", "CableCheckService"};
    QStringList created;
    // QObject children are listed in the order they were parented. Filtering them by class name
    // against the expected list therefore checks creation order; all other children are ignored.
    for (const QObject *child : root.children()) {
        const QString type = QString::fromLatin1(child->metaObject()->className());
        if (order.contains(type))
            created << type;
    }
    QCOMPARE(created, order);
}

void FrameTest::everySectionShowsItsWorkspace_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<QString>("view");
    const QStringList views{"OverviewView",   "DiscoverView", "IPSetupView",          "CableCheckView",
                            "RescueDHCPView", "PingToolView", "SitesView",            "ReportsWorkspaceView",
                            "SettingsWorkspaceView"};
    // Row i uses AppSection(i), so the view names must be listed in section order, and each row is
    // named after its section title.
    for (int i = 0; i < views.size(); ++i)
        QTest::newRow(qPrintable(AppSections::title(AppSection(i)))) << i << views[i];
}

void FrameTest::everySectionShowsItsWorkspace()
{
    QFETCH(int, section);
    QFETCH(QString, view);
    fakes::FakeApp app;
    app.defaults->setValue(ContentView::acceptedTermsKey, QStringLiteral("1"));
    ContentView root(app.environment());
    root.navigate(AppSection(section));
    // The class name comes from the meta-object, so each view needs Q_OBJECT for this comparison
    // to work.
    QCOMPARE(QString::fromLatin1(root.workspace()->metaObject()->className()), view);
    // Each workspace also exposes its section title through a "section" property.
    QCOMPARE(root.workspace()->property("section").toString(), AppSections::title(AppSection(section)));
}

void FrameTest::rescueSessionIsRestoredAtStart()
{
    // A rescue that was still sharing when the app last quit.
    fakes::FakeApp app;
    // The sample session lives under the fake host state's rescue sessions folder and is stored
    // encoded under the service's session key.
    const RescueDHCPSession session = fakes::sampleRescueSession(
        platform::HostPaths(QString(), app.hostState->path()).rescueSessionsFolder(), QStringLiteral("Venue"));
    app.defaults->setValue(RescueDHCPService::sessionKey, encodeSession(session));
    app.defaults->setValue(QStringLiteral("Corvane.AcceptedTermsVersion"), QStringLiteral("1"));
    // The scripted ps reply describes the saved session's server process, so the service's check
    // on that process finds it running.
    app.machine.tools->scriptOutput(QStringLiteral("/bin/ps"), {"-p", "4321", "-o", "command="},
                                    fakes::sampleRescueServer(session));
    ContentView root(app.environment());
    RescueDHCPService *rescue = root.rescueDHCP();
    QVERIFY(rescue);
    QCOMPARE(rescue->session(), std::optional<RescueDHCPSession>(session));
    QCOMPARE(rescue->errorMessage(), std::nullopt);
    // Sharing keeps the machine awake through the environment's facility.
    QCOMPARE(app.keepAwake->heldCount(), 1);
    root.navigate(AppSection::deviceRescue);
    auto *page = qobject_cast<RescueDHCPView *>(root.workspace());
    QVERIFY(page);
    // The running state and the lease watcher must both be active in a page built after the
    // restore, not only in the service.
    QVERIFY(page->findChild<QWidget *>(QStringLiteral("runningState"))->isVisibleTo(page));
    QVERIFY(page->leaseWatcher()->isWatching());
}

void FrameTest::termsGate_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("gate");
    // Only the exact string "1" lifts the gate. An absent value, "0", the higher "2" and the
    // numerically equal "1.0" all open it.
    QTest::newRow("absent") << QVariant() << true;
    QTest::newRow("0") << QVariant("0") << true;
    QTest::newRow("2") << QVariant("2") << true;
    QTest::newRow("1.0") << QVariant("1.0") << true;
    QTest::newRow("1") << QVariant("1") << false;
}

void FrameTest::termsGate()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, gate);
    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    if (stored.isValid())
        defaults->setValue(ContentView::acceptedTermsKey, stored);
    // The gate is tested through MainWindow because the sheet is presented once the window is
    // shown.
    MainWindow window(environment(defaults));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.contentView()->isTermsGateOpen(), gate);
    if (!gate) {
        // A short wait gives any deferred presentation a chance to happen before checking that no
        // sheet exists.
        QTest::qWait(20);
        QVERIFY(!window.contentView()->termsSheet());
        return;
    }
    // The sheet appears after the window is exposed rather than during construction, so the check
    // retries.
    QTRY_VERIFY(window.contentView()->termsSheet() && window.contentView()->termsSheet()->isVisible());
    TermsAgreementSheet *sheet = window.contentView()->termsSheet();
    QVERIFY(!sheet->isReadOnly());
    // The gate sheet starts editable, with both agreement toggles cleared.
    QVERIFY(!sheet->termsToggle()->isChecked() && !sheet->authorisedUseToggle()->isChecked());
    // Neither Escape nor close() dismisses the gate sheet: it stays visible and the selection
    // stays on Overview.
    QTest::keyClick(sheet, Qt::Key_Escape);
    sheet->close();
    QVERIFY(sheet->isVisible());
    QCOMPARE(window.contentView()->selection(), AppSection::overview);
}

void FrameTest::agreeingStoresVersionAndCloses()
{
    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    {
        MainWindow window(environment(defaults));
        window.show();
        QTRY_VERIFY(window.contentView()->termsSheet());
        TermsAgreementSheet *sheet = window.contentView()->termsSheet();
        sheet->termsToggle()->setChecked(true);
        sheet->authorisedUseToggle()->setChecked(true);
        // With both toggles checked, Return agrees; the accepted version is written at once and
        // the sheet is removed afterwards.
        QTest::keyClick(sheet, Qt::Key_Return);
        QCOMPARE(defaults->value(ContentView::acceptedTermsKey).toString(), QStringLiteral("1"));
        // termsSheet() becomes null once the content view has closed the sheet, which may take an
        // event loop pass.
        QTRY_VERIFY(!window.contentView()->termsSheet());
    }
    // The next launch shows no sheet.
    MainWindow again(environment(defaults));
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QTest::qWait(20);
    QVERIFY(!again.contentView()->termsSheet());
}

void FrameTest::termsSheetToggles()
{
    int agreed = 0;
    // Passing false builds the agreement form; the lambda counts how often agreement is reported.
    TermsAgreementSheet sheet(false, [&] { ++agreed; });
    sheet.show();
    // Agree stays disabled until both toggles are checked, and turns off again when either is
    // cleared.
    QVERIFY(!sheet.agreeButton()->isEnabled());
    sheet.termsToggle()->setChecked(true);
    QVERIFY(!sheet.agreeButton()->isEnabled());
    // Return while Agree is disabled reports nothing.
    QTest::keyClick(&sheet, Qt::Key_Return);
    QCOMPARE(agreed, 0);
    sheet.authorisedUseToggle()->setChecked(true);
    QVERIFY(sheet.agreeButton()->isEnabled());
    sheet.termsToggle()->setChecked(false);
    QVERIFY(!sheet.agreeButton()->isEnabled());
    sheet.termsToggle()->setChecked(true);
    sheet.agreeButton()->click();
    QCOMPARE(agreed, 1);
    QVERIFY(sheet.isVisible()); // the presenter closes it, not the sheet
    QCOMPARE(sheet.findChildren<QWidget *>().size() > 0, true);
    int points = 0;
    for (QWidget *w : sheet.findChildren<QWidget *>())
        points += w->property("pointRow").toBool();
    // The agreement form holds four widgets marked pointRow.
    QCOMPARE(points, 4);
    // The agreement form keeps the terms box 220 pixels tall in a 600-pixel-wide sheet.
    QCOMPARE(sheet.termsBox()->height(), 220);
    QCOMPARE(sheet.width(), 600);
}

void FrameTest::readOnlyTermsSheet()
{
    int agreed = 0;
    // Passing true builds the read-only sheet: no toggles, no Agree button, no point rows and a
    // 420-pixel terms box.
    TermsAgreementSheet sheet(true, [&] { ++agreed; });
    sheet.show();
    QVERIFY(!sheet.termsToggle() && !sheet.agreeButton());
    for (QWidget *w : sheet.findChildren<QWidget *>())
        QVERIFY(!w->property("pointRow").toBool());
    QCOMPARE(sheet.termsBox()->height(), 420);
    bool heading = false;
    for (QLabel *label : sheet.findChildren<QLabel *>())
        heading |= label->text() == QStringLiteral("Licence Terms");
    QVERIFY(heading);
    // In read-only mode Return closes the sheet itself and never calls the agree callback.
    QTest::keyClick(&sheet, Qt::Key_Return);
    QVERIFY(!sheet.isVisible());
    QCOMPARE(agreed, 0);
}

void FrameTest::termsTextShape()
{
    const QString text = LicenseTerms::text();
    // The text starts with its title line, a blank line and the first heading.
    QVERIFY(text.startsWith(QStringLiteral("Sonvale Licence Terms, version 1\n\n1. Who this is for\n")));
    const QStringList headings = {"1. Who this is for", "2. Licence", "3. Authorised use only",
                                  "4. Network changes are your responsibility", "5. No warranty",
                                  "6. Limitation of liability", "7. Your data", "8. Updates and termination",
                                  "9. Law"};
    for (const QString &heading : headings)
        QVERIFY2(text.contains(QStringLiteral("\n\n") + heading + QLatin1Char('\n')), qPrintable(heading));
    QVERIFY(text.contains(QStringLiteral("Computer Misuse Act 1990")));
    // The text ends without a trailing newline.
    QVERIFY(!text.endsWith(QLatin1Char('\n')));
}

void FrameTest::windowMinimumSizeAndHelpMenu()
{
    fakes::FakeApp app;
    app.defaults->setValue(ContentView::acceptedTermsKey, QStringLiteral("1"));
    MainWindow window(app.environment());
    // The window cannot shrink below 920 by 620 pixels.
    QCOMPARE(window.minimumSize(), QSize(920, 620));
    // The help menu is found by object name and holds exactly one action.
    QMenu *help = window.menuBar()->findChild<QMenu *>("helpMenu");
    QVERIFY(help);
    QCOMPARE(help->actions().size(), 1);
    QCOMPARE(help->actions().first()->text(), QStringLiteral("Send Feedback…"));

    // Triggering the menu action and clicking the sidebar's feedback button each open one URL
    // through the fake opener, two in all.
    help->actions().first()->trigger();
    window.contentView()->sidebar()->findChild<QPushButton *>("feedbackButton")->click();
    QCOMPARE(app.urlOpener->opened.size(), 2);
    QCOMPARE(app.urlOpener->opened[0].scheme(), QStringLiteral("mailto"));
    // The mail carries the injected machine's facts, not this host's.
    QVERIFY(QUrlQuery(app.urlOpener->opened[0]).queryItemValue("body", QUrl::FullyDecoded)
                .contains(app.systemInfo->model));
}

void FrameTest::feedbackLink()
{
    fakes::FakeSystemInfo info;
    // The version reads as the short version, the beta label, then the build in parentheses.
    QCOMPARE(Feedback::appVersion(info), QStringLiteral("1.2 beta 1 (45)"));
    QCOMPARE(Feedback::subject(info), QStringLiteral("Sonvale 1.2 beta 1 (45) feedback"));
    info.shortVersion.reset();
    info.build.reset();
    // With the short version and build missing, each is replaced by "?" while the beta part
    // remains.
    QCOMPARE(Feedback::appVersion(info), QStringLiteral("? beta 1 (?)"));

    // Characters that would cut a query short stay inside the body.
    info.osVersion = QStringLiteral("Debian 12 & more=yes + #1");
    info.model = QStringLiteral("Box & Co #2");
    const QUrl url = Feedback::mailURL(info);
    QVERIFY(url.isValid());
    QCOMPARE(url.path(), Feedback::recipient());
    const QByteArray encoded = url.toEncoded();
    // In the encoded URL, &, #, + and = appear percent-encoded as %26, %23, %2B and %3D, and the
    // body's newlines appear as %0A.
    QVERIFY(encoded.contains("%26") && encoded.contains("%23") && encoded.contains("%2B") && encoded.contains("%3D"));
    QVERIFY(encoded.contains("%0A"));
    const QUrlQuery query(url);
    // Exactly two query items, subject and body, show that no & or = inside the values split the
    // query.
    QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 2);
    const QString body = query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    // Decoding the body gives back Feedback::body unchanged.
    QCOMPARE(body, Feedback::body(info));
    QVERIFY(body.startsWith(QStringLiteral("\n\n---\nWhat were you doing, and what happened?\n\n")));
    // The facts come from the fake system info, with the missing version still shown as "?".
    QVERIFY(body.endsWith(QStringLiteral("\nApp: Sonvale ? beta 1 (?)\nmacOS: Debian 12 & more=yes + #1\nMac: Box & Co #2")));
    QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
             QStringLiteral("Sonvale ? beta 1 (?) feedback"));
}

void FrameTest::cardsAndHeader()
{
    // The card is built selected, so its stroke is the theme blue at 70% opacity; deselecting it
    // switches the stroke to the border colour.
    CardSurface *selected = cardSurface(new QLabel("x"), true);
    QColor expected = AppTheme::blue();
    expected.setAlphaF(0.7f);
    QCOMPARE(selected->strokeColour(), expected);
    selected->setSelected(false);
    QCOMPARE(selected->strokeColour(), AppTheme::border());
    // The surface has no parent, so the test deletes it.
    delete selected;

    // A narrow card still spans its container; only the dot changes colour.
    QWidget container;
    container.resize(600, 200);
    auto *layout = new QVBoxLayout(&container);
    auto *card = new StatusCard("Wi-Fi", "wifi", AppTheme::green(), new QLabel("ok"));
    layout->addWidget(card);
    layout->addWidget(new PageHeader("Title", "Subtitle"));
    container.show();
    QVERIFY(QTest::qWaitForWindowExposed(&container));
    // The card's width must equal the container's contents width minus the layout's left and right
    // margins.
    QCOMPARE(card->width(), container.contentsRect().width() - layout->contentsMargins().left() - layout->contentsMargins().right());
    QCOMPARE(card->icon(), QStringLiteral("wifi"));
    // The new status colour is read back through statusColor().
    card->setStatusColor(AppTheme::orange());
    QCOMPARE(card->statusColor(), AppTheme::orange());
    auto *header = container.findChild<PageHeader *>();
    // The page title starts at the header's left edge, x 0.
    QCOMPARE(header->findChild<QLabel *>("pageTitle")->x(), 0);
}

void FrameTest::startsWithACrashingSettingsFile()
{
    // An ini file of the old defaults whose value Qt's reader cannot survive
    // (it crashed the rollback load before any window appeared): the window
    // opens, the other values are there and the dangerous one is set aside.
    QTemporaryDir dir;
    const QString ini = dir.filePath("Sonvale.ini");
    // The fixture helper builds the nested value that the settings reader cannot survive.
    const QByteArray deep = fakes::nestedVariantIniValue(30000);
    {
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The accepted-terms entry sits next to the dangerous key, so an open gate would show that
        // the readable values were lost too.
        file.write("[General]\nCorvane.AcceptedTermsVersion=1\nAny.Key=" + deep + "\n");
    }
    // The time is taken before loading, to bound the seconds the set-aside key's suffix can carry.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    auto defaults = std::make_shared<platform::SettingsUserDefaults>(dir.filePath("Sonvale.prefs"), ini);
    MainWindow window(environment(defaults));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The gate is closed, so the accepted-terms value was read from the file.
    QVERIFY(!window.contentView()->isTermsGateOpen());
    // The original key is gone.
    QVERIFY(!defaults->contains("Any.Key"));
    QString aside;
    // The set-aside copy is named after the key plus ".unreadable-" and an epoch second. Each
    // second from before the load up to now is tried; for example, if the load started at 1000 and
    // now is 1001, the suffixes 1000 and 1001 are checked.
    for (qint64 second = before; second <= QDateTime::currentSecsSinceEpoch() && aside.isEmpty(); ++second) {
        const QString name = "Any.Key.unreadable-" + QString::number(second);
        if (defaults->contains(name))
            aside = name;
    }
    // The copy keeps the raw text unchanged.
    QCOMPARE(defaults->value(aside), QVariant(deep));
}

void FrameTest::scannerUsesTheEnvironment()
{
    fakes::FakeApp app;
    // There is one interface, en5, and only .20 is given an open port, 80.
    app.machine.addInterface(QStringLiteral("en5"), QStringLiteral("192.0.2.10"));
    app.tcpConnector->addHost(QStringLiteral("192.0.2.20"), {80});
    // The scripted arp table reports the MAC of .20 with unpadded octets.
    app.machine.tools->scriptOutput(QStringLiteral("/usr/sbin/arp"), {"-an", "-i", "en5"},
                                    "? (192.0.2.20) at 0:11:22:0:0:20 on en5 ifscope [ethernet]\n");
    ContentView root(app.environment());
    NetworkScanner *scanner = root.scanner();
    QVERIFY(scanner);
    QVERIFY(!scanner->isScanning());
    QCOMPARE(root.vendors()->count(), 0); // nothing is loaded until a database is installed
    // The plan covers .20 through .21 on en5 with the common port list.
    scanner->start(*ScanPlan::make("192.0.2.20", "192.0.2.21", NetworkScanner::commonPorts, QStringLiteral("en5")));
    QTRY_VERIFY(!scanner->isScanning());
    // Only the host with an open port is reported.
    QCOMPARE(scanner->devices().size(), 1);
    QCOMPARE(scanner->devices()[0].openPorts, QList<quint16>({80}));
    // The MAC address from arp is normalised to two-digit octets.
    QCOMPARE(scanner->devices()[0].macAddress, std::optional<QString>("00:11:22:00:00:20"));
    // The fake connector records each attempt across both addresses and the common port list; the
    // total is pinned at 22, so changing either the list or the range changes it.
    QCOMPARE(app.tcpConnector->attempts().size(), 22);
}

int main(int argc, char **argv)
{
    // A QApplication is needed because the cases build widgets.
    QApplication app(argc, argv);
    // The theme is applied before any case runs, since several cases compare theme colours.
    AppTheme::apply();
    FrameTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_frame.moc"
