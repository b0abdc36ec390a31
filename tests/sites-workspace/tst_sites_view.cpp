// The Sites workspace's widgets on the fake app: the page's texts, list,
// search and row controls, Review & Apply, the site editor's presentations,
// the inventory sheet, the backup transfer and the failures each shows.

#include "SiteFixtures.h"
#include "TestFiles.h"
#include "ViewRig.h"

#include "app/AppTheme.h"
#include "app/FormField.h"
#include "app/IconLabel.h"
#include "app/PageHeader.h"
#include "app/SegmentedControl.h"
#include "app/Symbols.h"
#include "network-config/views/NetworkChangePanel.h"
#include "sites-workspace/DeviceListModel.h"
#include "sites-workspace/SiteListModel.h"
#include "sites-workspace/views/SiteListView.h"
#include "sites-workspace/views/SiteRowDelegate.h"
#include "sites-workspace/views/SitesView.h"
#include "sites/SiteBackup.h"
#include "sites/views/SpreadsheetImportView.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using fixtures::at;
using fixtures::profile;
using Control = SiteRowDelegate::Control;
using testfiles::FileSizeLimit;

namespace {

// Answers "/sbin/ifconfig <link>" with an active or inactive status line
// from the rig's set of linked devices; every other tool goes on.
class IfconfigTool final : public platform::ToolRunner {
public:
    // Keeps a pointer to the rig's set rather than a copy, so links added or cleared later are
    // seen by the next run; the set must outlive the tool. Every program other than ifconfig is
    // handed to next unchanged.
    IfconfigTool(const QSet<QString> *linked, std::shared_ptr<platform::ToolRunner> next)
        : m_linked(linked), m_next(std::move(next))
    {
    }
    // Forwards any other program with its arguments and timeout untouched. For ifconfig it reports
    // a started run with exit code 0 and builds a status line from the first argument: active only
    // if that device is in the linked set, otherwise inactive.
    platform::ToolResult run(const QString &program, const QStringList &arguments, int timeoutMs) override
    {
        if (program != QLatin1String("/sbin/ifconfig"))
            return m_next->run(program, arguments, timeoutMs);
        // Counts only ifconfig calls, so tests read this as the number of link checks the page
        // made.
        ++queries;
        platform::ToolResult result;
        result.started = true;
        result.exitCode = 0;
        // value(0) yields an empty string when no argument is given, so the output then starts
        // with ": flags" and the status is inactive unless the set holds an empty name.
        const QString device = arguments.value(0);
        // Only the device name and the final status word vary; for example, "en5" in the set gives
        // an output ending in "status: active" plus a newline. The text is converted to UTF-8
        // bytes before being stored as standard output.
        result.standardOutput = (device + QStringLiteral(": flags=8863<UP,BROADCAST,RUNNING,MULTICAST> mtu 1500\n"
                                                         "\tmedia: autoselect (1000baseT <full-duplex>)\n\tstatus: ")
                                 + (m_linked->contains(device) ? QStringLiteral("active") : QStringLiteral("inactive"))
                                 + QLatin1Char('\n'))
                                    .toUtf8();
        return result;
    }
    // Public so that SitesRig can bind a reference to it and tests can compare counts before and
    // after an action.
    int queries = 0;

private:
    // Not owned; it points into the SitesRig that created the tool.
    const QSet<QString> *m_linked;
    // Receives every call that is not ifconfig, which keeps the rest of the fake machine's tools
    // working.
    std::shared_ptr<platform::ToolRunner> m_next;
};

// Adds a controllable link state, an ifconfig answerer wrapped around the app's tool runner, and a
// fixed clock to the shared view rig.
struct SitesRig : ViewRig {
    // Device names that ifconfig reports as active. Tests clear it or insert into it, then refresh
    // the monitor so the page sees the change.
    QSet<QString> linked;
    // The base ViewRig is built before any member, and linked is declared first, so both the set's
    // address and app.machine.tools are valid when this runs.
    std::shared_ptr<IfconfigTool> ifconfig = std::make_shared<IfconfigTool>(&linked, app.machine.tools);
    // Declared after ifconfig so the object exists when the reference binds. It stays valid for as
    // long as the rig holds the shared pointer.
    int &linkQueries = ifconfig->queries;
    // Read through the lambda in services(). The backup export's suggested file name carries this
    // clock's date.
    QDateTime clock = at("2026-12-05T18:45:00Z");

    // Ethernet on en5 (a DHCP lease) and Wi-Fi on en0.
    void twoServices()
    {
        // Ethernet gets a DHCP lease on en5, and Wi-Fi gets one on en0.
        addService("Ethernet", "en5", "DHCP Configuration", "192.0.2.61", "192.0.2.1");
        addService("Wi-Fi", "en0", "DHCP Configuration", "198.51.100.7", "198.51.100.1");
        setWiFi("en0");
        // Only en5 is linked, so the page shows "Ethernet · en5" until a test clears the set.
        linked.insert("en5");
    }
    // The clock lambda captures this, so the rig must outlive any view built from these services.
    // A later change to clock is seen on the next call.
    SitesView::Services services()
    {
        return {app.filePanel, app.clipboard, ifconfig, [this] { return clock; }};
    }
};

// The page in a window of its own.
struct Page {
    // Parent of the view, so destroying the window also destroys the view.
    QWidget window;
    SitesView *view = nullptr;

    // The default width of 1180 is above the 828-point wide-row threshold, so rows start in their
    // wide layout unless a test narrows the window.
    explicit Page(SitesRig &rig, int width = 1180)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The view is wired to the rig's own store, configurator and monitor, so store updates in
        // a test reach it directly.
        view = new SitesView(rig.store.get(), rig.configurator.get(), rig.monitor.get(), rig.services(), &window);
        layout->addWidget(view);
        window.resize(width, 800);
        window.show();
        // Visibility checks and the list's visual rects are only meaningful once the window is
        // exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Lets posted layout and model events run before the test inspects anything.
        QApplication::processEvents();
    }
    // Clicks the centre of a row's control in the list viewport. An empty rect means that control
    // is not drawn on that row, and the call stops there with "no such control".
    void click(int row, Control control)
    {
        const QRect rect = view->controlRect(row, int(control));
        QVERIFY2(!rect.isEmpty(), "no such control");
        QTest::mouseClick(view->siteList()->viewport(), Qt::LeftButton, {}, rect.center());
        // Processes the click's effects so the sheet, menu or field it opens already exists when
        // the caller checks for it.
        QApplication::processEvents();
    }
};

// Polls for up to ten seconds until the configurator stops working, then processes events so the
// page reacts to the finished change.
void waitIdle(NetworkConfigurator &configurator)
{
    QTRY_VERIFY_WITH_TIMEOUT(!configurator.isWorking(), 10000);
    QApplication::processEvents();
}

// Sets the whole text at once instead of typing it, then processes events so the editor's
// validation and button states catch up.
void type(FormField *field, const QString &text)
{
    field->edit()->setText(text);
    QApplication::processEvents();
}

// Without a name, hostname stays nullopt, matching a device found with no name.
SiteDevice device(const QString &address, std::optional<QString> name = std::nullopt)
{
    SiteDevice d;
    d.address = address;
    d.hostname = std::move(name);
    return d;
}

// A network saved from a scan: a range and devices, no address for the Mac.
SiteProfile scanned(const QString &name, const QString &network = QStringLiteral("Main network"))
{
    // Starts from the fixture profile, then adds a range from .1 to .254 and two named devices at
    // .254 and .253. Because hasSavedIPProfile is false, Review & Apply on such a site goes
    // through the editor.
    SiteProfile p = profile(name, network);
    p.scanStart = QStringLiteral("192.0.2.1");
    p.scanEnd = QStringLiteral("192.0.2.254");
    p.discoveredDevices = QList<SiteDevice>{device("192.0.2.254", QStringLiteral("Switch")),
                                            device("192.0.2.253", QStringLiteral("Projector"))};
    p.lastDiscoveredAt = at("2026-12-01T09:00:00Z");
    // Marks the site as having only scan data, which selects the editor's scan-only presentations
    // in later tests.
    p.hasSavedIPProfile = false;
    p.router = QStringLiteral("192.0.2.1");
    return p;
}

// Returns the first button with that role cast to QPushButton. It returns nullptr when no button
// has the role or when the matching one is not a push button.
QPushButton *buttonWithRole(QMessageBox *box, QMessageBox::ButtonRole role)
{
    for (QAbstractButton *button : box->buttons()) {
        if (box->buttonRole(button) == role)
            return qobject_cast<QPushButton *>(button);
    }
    return nullptr;
}

} // namespace

// Each test builds its own rig and page, so no store, link or notice state carries over from one
// test to the next.
class SitesViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void symbolsHaveGlyphs();
    void emptyPage();
    void headerAndConnections();
    void appearingReadsServicesOnce();
    void connectionStripFollowsAnnouncements();
    void listSearchAndSummary();
    void noMatchLineShowsTheTextAsTyped();
    void rowLayoutFollowsWidth();
    void rowControlsAndHelp();
    void rowAddressCanBeSelected();
    void deleteAsksWithCancelAsDefault();
    void reviewAndApplyAppliesThroughTheSheet();
    void reviewAndApplyFallsBackToTheOtherKind();
    void reviewAndApplyMessages();
    void reviewDisabledWhileAChangeRuns();
    void scanOnlySiteGoesThroughTheEditor();
    void cancelledEditorEndsQuietly();
    void newSite();
    void newSiteWithoutAnyService();
    void editorPresentations();
    void editorChecksTheLinkOnlyWhenAsked();
    void editorRefusedSaveShowsAlert();
    void editorStoresWhatTheStoreKeeps();
    void failedStoreWriteIsShown();
    void inventorySheet();
    void inventoryWithoutDevices();
    void inventoryExportAndClear();
    void inventoryExportFailureIsShown();
    void backupExportAndImport();
    void backupImportMessages();
    void backupExportUnderFileSizeLimit();
    void spreadsheetImportOpensFromTheMenu();
    void outsideTextStaysPlain();
};

void SitesViewTest::initTestCase()
{
    // Runs once before all tests, so every page below is built under the app's theme.
    AppTheme::apply();
}

// Each symbol name the page uses must be known to Symbols, and the first code point of its glyph
// must exist in the symbol font at size 16.
void SitesViewTest::symbolsHaveGlyphs()
{
    const QFontMetrics metrics(Symbols::font(16));
    for (const char *name : {"square.and.arrow.down", "square.and.arrow.up", "plus", "plus.circle", "network",
                             "building.2", "square.stack.3d.up", "cable.connector", "wifi", "ellipsis",
                             "square.and.pencil", "exclamationmark.circle", "info.circle", "doc.on.doc",
                             "desktopcomputer.slash", "exclamationmark.triangle.fill", "checkmark.circle.fill"}) {
        QVERIFY2(Symbols::isKnown(QString::fromLatin1(name)), name);
        QVERIFY2(metrics.inFontUcs4(Symbols::glyph(QString::fromLatin1(name)).toUcs4().value(0)), name);
    }
}

// With two services but an empty store, only the empty-state card and the enabled Import and New
// Site buttons show. Export stays disabled because there is nothing to back up.
void SitesViewTest::emptyPage()
{
    SitesRig rig;
    rig.twoServices();
    rig.start();
    Page page(rig);
    SitesView *view = page.view;
    QVERIFY(view->emptyState()->isVisible());
    QVERIFY(!view->searchRow()->isVisible());
    QVERIFY(!view->siteList()->isVisible());
    QVERIFY(!view->noMatchLabel()->isVisible());
    QVERIFY(!view->exportButton()->isEnabled());
    QVERIFY(view->importButton()->isEnabled());
    QVERIFY(view->newSiteButton()->isEnabled());
    // Collects the text of every label inside the card, so the checks below do not depend on the
    // order of the labels.
    const QStringList texts = [&] {
        QStringList all;
        for (QLabel *label : view->emptyState()->findChildren<QLabel *>())
            all.append(label->text());
        return all;
    }();
    QVERIFY(texts.contains(QStringLiteral("No sites yet")));
    QVERIFY(texts.contains(QStringLiteral(
        "Create one here, import a spreadsheet, or use Save to Site after a Discover scan.")));
    QCOMPARE(view->emptyStateNewSiteButton()->text(), QStringLiteral("New Site"));
    // Whatever the search holds, an empty store shows only the card.
    view->searchField()->setText(QStringLiteral("zzz"));
    QVERIFY(!view->noMatchLabel()->isVisible());

    // The first saved site enables the export without reopening the page.
    QCOMPARE(rig.store->update(profile(QStringLiteral("Harbour Hall"))), SiteStore::Outcome::persisted);
    // Delivers the store's change notification to the view before the checks below.
    QApplication::processEvents();
    QVERIFY(view->exportButton()->isEnabled());
    QVERIFY(!view->emptyState()->isVisible());
    QVERIFY(view->searchRow()->isVisible());
    // The search kept its text while the list was empty.
    QCOMPARE(view->searchField()->text(), QStringLiteral("zzz"));
    // "zzz" does not match "Harbour Hall", so once one site exists, the kept search text yields
    // the no-match line.
    QVERIFY(view->noMatchLabel()->isVisible());
}

void SitesViewTest::headerAndConnections()
{
    SitesRig rig;
    rig.twoServices();
    rig.start();
    Page page(rig);
    SitesView *view = page.view;
    // Assumes the page holds exactly one PageHeader and reads its texts.
    const PageHeader *header = view->findChild<PageHeader *>();
    QCOMPARE(header->title(), QStringLiteral("Sites"));
    QCOMPARE(header->subtitle(), QStringLiteral("Keep each venue's AV networks and device records together."));
    QCOMPARE(view->importButton()->text(), QStringLiteral("Import"));
    QCOMPARE(view->importButton()->property("symbol").toString(), QStringLiteral("square.and.arrow.down"));
    // Other tests trigger these actions by index: 0 opens the spreadsheet import and 1 opens the
    // backup import, so their order matters.
    QCOMPARE(view->importMenu()->actions().size(), 2);
    QCOMPARE(view->importMenu()->actions()[0]->text(), QStringLiteral("Excel or CSV Spreadsheet…"));
    QCOMPARE(view->importMenu()->actions()[1]->text(), QStringLiteral("Sonvale Backup…"));
    QCOMPARE(view->exportButton()->text(), QStringLiteral("Export Backup…"));
    QCOMPARE(view->exportButton()->toolTip(), QStringLiteral("Save every site and network to a CSV file you can import later"));
    QCOMPARE(view->newSiteButton()->text(), QStringLiteral("New Site"));
    QCOMPARE(view->newSiteButton()->property("symbol").toString(), QStringLiteral("plus"));

    // Each line joins the service kind and its device with a middle dot.
    QCOMPARE(view->wifiLine()->text(), QStringLiteral("Wi-Fi \u00b7 en0"));
    QCOMPARE(view->ethernetLine()->text(), QStringLiteral("Ethernet \u00b7 en5"));
    // Neither kind up: both lines say so, and the list still shows everything.
    QCOMPARE(rig.store->update(profile(QStringLiteral("Harbour Hall"))), SiteStore::Outcome::persisted);
    // Clearing linked makes en5 inactive, unplugging en0 takes Wi-Fi down, and the refresh makes
    // the view read both states again.
    rig.linked.clear();
    rig.unplug("en0");
    rig.monitor->refresh();
    QApplication::processEvents();
    QCOMPARE(view->wifiLine()->text(), QStringLiteral("Wi-Fi not connected"));
    QCOMPARE(view->ethernetLine()->text(), QStringLiteral("Ethernet not connected"));
    // The connection state never filters the list; the one stored site still shows.
    QCOMPARE(view->siteModel()->rowCount(), 1);
    // No change, message, transfer or failed write has happened yet, so none of the four notices
    // shows.
    QVERIFY(!view->changePanel()->isVisible());
    QVERIFY(!view->messageNotice()->isVisible());
    QVERIFY(!view->transferNotice()->isVisible());
    QVERIFY(!view->storeNotice()->isVisible());
}

void SitesViewTest::appearingReadsServicesOnce()
{
    SitesRig rig;
    rig.twoServices();
    rig.start();
    const auto listReads = [&] {
        // The fake setup's list of reads is guarded by its mutex, so each count is taken under
        // that lock.
        std::lock_guard lock(rig.app.setup->mutex);
        return rig.app.setup->reads.count(QStringList{QStringLiteral("-listnetworkserviceorder")});
    };
    const qsizetype before = listReads();
    Page page(rig);
    // Showing the page lists the network services exactly once.
    QCOMPARE(listReads(), before + 1);
    page.window.hide();
    // Hiding and showing the window again must not list the services a second time.
    page.window.show();
    QApplication::processEvents();
    QCOMPARE(listReads(), before + 1);
    // The configurator still holds both services from the single read.
    QCOMPARE(rig.configurator->services().size(), 2);
}

void SitesViewTest::connectionStripFollowsAnnouncements()
{
    SitesRig rig;
    rig.twoServices();
    rig.start();
    Page page(rig);
    QCOMPARE(page.view->ethernetLine()->text(), QStringLiteral("Ethernet \u00b7 en5"));
    // Repaints run no link test.
    const int queries = rig.linkQueries;
    // Repainting the page and the list viewport must not trigger an ifconfig query.
    page.view->repaint();
    page.view->siteList()->viewport()->repaint();
    QApplication::processEvents();
    QCOMPARE(rig.linkQueries, queries);
    // A monitor refresh does, and the strip follows the link.
    rig.linked.clear();
    rig.monitor->refresh();
    QApplication::processEvents();
    // The refresh ran at least one ifconfig query. With en5 now inactive, the strip says not
    // connected and shows no Ethernet service.
    QVERIFY(rig.linkQueries > queries);
    QCOMPARE(page.view->ethernetLine()->text(), QStringLiteral("Ethernet not connected"));
    QCOMPARE(page.view->shownService(SiteConnectionKind::ethernet), std::nullopt);
}

void SitesViewTest::listSearchAndSummary()
{
    SitesRig rig;
    rig.twoServices();
    rig.start();
    // "Harbour Hall" and "harbour hall" with the Lighting network count as one site, because the
    // summary below reports 2 sites and 3 networks for these three records.
    QCOMPARE(rig.store->update(profile(QStringLiteral("Harbour Hall"))), SiteStore::Outcome::persisted);
    QCOMPARE(rig.store->update(profile(QStringLiteral("harbour hall"), QStringLiteral("Lighting"))),
             SiteStore::Outcome::persisted);
    SiteProfile arena = profile(QStringLiteral("Arena"));
    // Arena gets its own device and router, so a search on the router's digits can single it out.
    arena.device = QStringLiteral("en9");
    arena.router = QStringLiteral("203.0.113.1");
    QCOMPARE(rig.store->update(arena), SiteStore::Outcome::persisted);
    Page page(rig);
    SitesView *view = page.view;
    QCOMPARE(view->summaryLabel()->text(), QStringLiteral("2 sites \u00b7 3 networks"));
    QCOMPARE(view->searchField()->placeholderText(), QStringLiteral("Search sites or networks"));
    QCOMPARE(view->searchField()->maximumWidth(), 340);
    QCOMPARE(view->siteModel()->rowCount(), 3);
    QVERIFY(view->siteList()->isVisible());

    // Typed key by key. Only Arena's router contains "203.0", so one row remains.
    QTest::keyClicks(view->searchField(), QStringLiteral("203.0"));
    QCOMPARE(view->siteModel()->rowCount(), 1);
    QCOMPARE(view->filteredSites().first().id, arena.id);
    // The summary counts everything, whatever the search.
    QCOMPARE(view->summaryLabel()->text(), QStringLiteral("2 sites \u00b7 3 networks"));
    // Upper case still matches the "Lighting" network, so the search ignores case.
    view->searchField()->setText(QStringLiteral("LIGHTING"));
    QCOMPARE(view->siteModel()->rowCount(), 1);
    // A search of only spaces is treated as empty: all three rows return and the no-match line
    // stays hidden.
    view->searchField()->setText(QStringLiteral("   "));
    QCOMPARE(view->siteModel()->rowCount(), 3);
    QVERIFY(!view->noMatchLabel()->isVisible());
    // The list is exactly as tall as its rows.
    QCOMPARE(view->siteList()->height(), view->siteList()->contentHeight());
}

void SitesViewTest::noMatchLineShowsTheTextAsTyped()
{
    SitesRig rig;
    // No services are needed here; the test only looks at search and label output.
    rig.start();
    QCOMPARE(rig.store->update(profile(QStringLiteral("Harbour Hall"))), SiteStore::Outcome::persisted);
    Page page(rig);
    // The search is not trimmed for display: the quoted text keeps both leading spaces and the
    // trailing one.
    page.view->searchField()->setText(QStringLiteral("  pier "));
    QVERIFY(page.view->noMatchLabel()->isVisible());
    QVERIFY(!page.view->siteList()->isVisible());
    QCOMPARE(page.view->noMatchLabel()->text(), QStringLiteral("No sites match \u201c  pier \u201d."));
    // Plain text format, so markup typed into the search shows as typed.
    QCOMPARE(page.view->noMatchLabel()->textFormat(), Qt::PlainText);
}

void SitesViewTest::rowLayoutFollowsWidth()
{
    SitesRig rig;
    rig.start();
    QCOMPARE(rig.store->update(profile(QStringLiteral("A"))), SiteStore::Outcome::persisted);
    QCOMPARE(rig.store->update(profile(QStringLiteral("B"))), SiteStore::Outcome::persisted);
    Page page(rig, 1180);
    SiteListView *list = page.view->siteList();
    // Measures the height of a row's own area from the delegate's geometry for that row's visual
    // rect.
    const auto rowHeight = [&](int row) {
        const QModelIndex index = page.view->siteModel()->index(row);
        return SiteRowDelegate::geometry(list->visualRect(index), index).row.height();
    };
    QVERIFY(list->rowDelegate()->isWide());
    // Wide rows are 46 points tall.
    QCOMPARE(rowHeight(0), 46);
    QCOMPARE(rowHeight(1), 46);
    // Rows follow one another 1 pt apart, the separator's point.
    QCOMPARE(list->visualRect(page.view->siteModel()->index(1)).top()
                 - list->visualRect(page.view->siteModel()->index(0)).top(),
             47);
    // At 760 the usable width falls below the threshold, so the delegate switches to the compact
    // layout.
    page.window.resize(760, 800);
    QApplication::processEvents();
    // Polled, because the resize reaches the list's layout only after events run.
    QTRY_VERIFY(!list->rowDelegate()->isWide());
    // Compact rows are 84 points tall, and the list height still matches its content below.
    QTRY_COMPARE(rowHeight(0), 84);
    QCOMPARE(list->height(), list->contentHeight());
    // The threshold is 800 pt inside the 14 pt side insets.
    QVERIFY(SiteRowDelegate::isWide(828));
    QVERIFY(!SiteRowDelegate::isWide(827));
    // In the compact layout the address line starts at 54, the 14-point inset plus 40, and sits
    // below the tile.
    const SiteRowDelegate::Geometry compact = SiteRowDelegate::geometry(QRect(0, 0, 827, 85), true);
    QCOMPARE(compact.addressLine.left(), 14 + 40);
    QVERIFY(compact.addressLine.top() > compact.tile.bottom());
    // In the wide layout at width 1000, the address line is 310 wide and the menu is 28 by 24. The
    // menu's right edge is 985, because QRect::right is left plus width minus one, inside the
    // 14-point inset.
    const SiteRowDelegate::Geometry wide = SiteRowDelegate::geometry(QRect(0, 0, 1000, 47), true);
    QCOMPARE(wide.addressLine.width(), 310);
    QCOMPARE(wide.menu.right(), 1000 - 14 - 1);
    // The View Devices button lies within the last 250 points before the right inset.
    QVERIFY(wide.viewDevices.left() >= 1000 - 14 - 250);
    QCOMPARE(wide.menu.size(), QSize(28, 24));
}

void SitesViewTest::rowControlsAndHelp()
{
    SitesRig rig;
    rig.twoServices();
    rig.start();
    // The fixture site has no scan range, so its row shows no View Devices control.
    SiteProfile hall = profile(QStringLiteral("Harbour Hall"), QStringLiteral("AV"));
    // The location holds markup, and the help text below returns it as stored.
    hall.location = QStringLiteral("Dock <b>4</b>");
    QCOMPARE(rig.store->update(hall), SiteStore::Outcome::persisted);
    QCOMPARE(rig.store->update(scanned(QStringLiteral("Pier"))), SiteStore::Outcome::persisted);
    Page page(rig);
    SitesView *view = page.view;
    // Only a network with both scan ends offers its devices.
    QVERIFY(view->controlRect(0, int(Control::viewDevices)).isEmpty());
    QVERIFY(!view->controlRect(1, int(Control::viewDevices)).isEmpty());

    const QModelIndex row = view->siteModel()->index(0);
    const QRect rect = view->siteList()->visualRect(row);
    const SiteRowDelegate::Geometry g = SiteRowDelegate::geometry(rect, row);
    // Help text depends on the point: over the menu it names the network, over the subtitle it
    // gives the location, and over the title it is empty.
    QCOMPARE(SiteRowDelegate::helpText(row, rect, g.menu.center()), QStringLiteral("More actions for AV"));
    QCOMPARE(SiteRowDelegate::helpText(row, rect, g.subtitle.topLeft() + QPoint(2, 2)),
             QStringLiteral("Location: Dock <b>4</b>"));
    QCOMPARE(SiteRowDelegate::helpText(row, rect, g.title.topLeft() + QPoint(2, 2)), QString());

    // "View Devices" opens the inventory of that network.
    page.click(1, Control::viewDevices);
    QVERIFY(view->inventorySheet());
    QCOMPARE(view->inventorySheet()->site().name, QStringLiteral("Pier"));
    view->inventorySheet()->doneButton()->click();
    QApplication::processEvents();
    QVERIFY(!view->inventorySheet());

    // The menu offers Edit and Delete Network.
    page.click(0, Control::menu);
    QMenu *menu = view->rowMenu();
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 2);
    QCOMPARE(menu->actions()[0]->text(), QStringLiteral("Edit"));
    QCOMPARE(menu->actions()[1]->text(), QStringLiteral("Delete Network"));
    // Triggering Edit and then closing the menu opens the editor titled "Edit Site" with
    // continuesToReview false.
    menu->actions()[0]->trigger();
    menu->close();
    QApplication::processEvents();
    QVERIFY(view->editSheet());
    QCOMPARE(view->editSheet()->form().title(), QStringLiteral("Edit Site"));
    QCOMPARE(view->editRequest()->continuesToReview, false);
    // Closing an editor opened by Edit never starts a review.
    view->editSheet()->cancelButton()->click();
    QApplication::processEvents();
    QVERIFY(!view->editSheet());
    QVERIFY(!view->reviewSheet());
    QVERIFY(!view->editRequest());
}

void SitesViewTest::rowAddressCanBeSelected()
{
    SitesRig rig;
    rig.start();
    QCOMPARE(rig.store->update(profile(QStringLiteral("Harbour Hall"))), SiteStore::Outcome::persisted);
    Page page(rig);
    // Clicking the address area puts a read-only line edit named "addressSelection" over the list,
    // holding the row's address with all of it selected.
    page.click(0, Control::address);
    auto *field = page.view->siteList()->findChild<QLineEdit *>(QStringLiteral("addressSelection"));
    QVERIFY(field);
    QVERIFY(field->isReadOnly());
    QCOMPARE(field->text(), QStringLiteral("192.0.2.10"));
    QCOMPARE(field->selectedText(), QStringLiteral("192.0.2.10"));
}

void SitesViewTest::deleteAsksWithCancelAsDefault()
{
    SitesRig rig;
    rig.start();
    const SiteProfile main = profile(QStringLiteral("Harbour Hall"));
    // Two networks of the same site, so deleting one must leave the other.
    const SiteProfile av = profile(QStringLiteral("Harbour Hall"), QStringLiteral("AV"));
    QCOMPARE(rig.store->update(main), SiteStore::Outcome::persisted);
    QCOMPARE(rig.store->update(av), SiteStore::Outcome::persisted);
    Page page(rig);
    SitesView *view = page.view;

    // Escape and Return both dismiss the box without deleting, because Cancel is both the default
    // button and the escape button.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        view->confirmDelete(av);
        QMessageBox *box = view->deleteConfirmation();
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Delete this network?"));
        QCOMPARE(box->informativeText(), QStringLiteral("Its saved devices, scan range and static IP settings will be "
                                                        "removed. Other networks in the site remain."));
        QPushButton *remove = buttonWithRole(box, QMessageBox::DestructiveRole);
        QCOMPARE(remove->text(), QStringLiteral("Delete Network"));
        QCOMPARE(box->defaultButton(), buttonWithRole(box, QMessageBox::RejectRole));
        QCOMPARE(box->escapeButton(), buttonWithRole(box, QMessageBox::RejectRole));
        QTest::keyClick(box, key);
        QApplication::processEvents();
        // Polled, since the box goes away only after its close is processed.
        QTRY_VERIFY(!view->deleteConfirmation());
        QCOMPARE(rig.store->sites().size(), 2);
    }

    // Only the destructive button deletes: av goes, and main is the one record left.
    view->confirmDelete(av);
    buttonWithRole(view->deleteConfirmation(), QMessageBox::DestructiveRole)->click();
    QApplication::processEvents();
    QCOMPARE(rig.store->sites().size(), 1);
    QCOMPARE(rig.store->sites().first().id, main.id);
}

void SitesViewTest::reviewAndApplyAppliesThroughTheSheet()
{
    SitesRig rig;
    rig.twoServices();
    rig.start();
    SiteProfile hall = profile(QStringLiteral("Harbour Hall"));
    // The site carries an address and DNS server, so Review & Apply can open its sheet directly.
    hall.address = QStringLiteral("192.0.2.40");
    hall.dnsServers = QStringList{"192.0.2.53"};
    QCOMPARE(rig.store->update(hall), SiteStore::Outcome::persisted);
    Page page(rig);
    SitesView *view = page.view;
    // en5 is the linked service, so the proposal targets Ethernet. The configurator selects
    // Ethernet, and its snapshot still holds the DHCP lease address.
    page.click(0, Control::review);
    StaticIPReview *sheet = view->reviewSheet();
    QVERIFY(sheet);
    QCOMPARE(sheet->proposal().service.device, QStringLiteral("en5"));
    QCOMPARE(sheet->proposal().address, QStringLiteral("192.0.2.40"));
    QCOMPARE(sheet->proposal().dnsServers, QStringList{"192.0.2.53"});
    QCOMPARE(rig.configurator->selectedServiceID(), QStringLiteral("Ethernet"));
    QCOMPARE(rig.configurator->currentSnapshot()->address, QStringLiteral("192.0.2.61"));
    // Opening the sheet leaves no page message.
    QVERIFY(!view->message());

    // Apply closes the sheet at once, and the change itself finishes in the background.
    sheet->applyButton()->click();
    QApplication::processEvents();
    QVERIFY(!view->reviewSheet());
    waitIdle(*rig.configurator);
    // After the change, the fake Ethernet service is in Manual Configuration with the site's
    // address, router and DNS.
    const FakeServiceState ethernet = rig.app.setup->state(QStringLiteral("Ethernet"));
    QCOMPARE(ethernet.modeLine, QStringLiteral("Manual Configuration"));
    QCOMPARE(ethernet.address, QStringLiteral("192.0.2.40"));
    QCOMPARE(ethernet.router, QStringLiteral("192.0.2.1"));
    QCOMPARE(ethernet.dns, QStringList{"192.0.2.53"});
    // The configurator keeps a rollback snapshot for Ethernet, and the change panel shows with
    // outcome "status".
    QVERIFY(rig.configurator->rollbackSnapshots().contains(QStringLiteral("Ethernet")));
    QVERIFY(view->changePanel()->isVisible());
    QCOMPARE(view->changePanel()->outcome(), QStringLiteral("status"));
}

void SitesViewTest::reviewAndApplyFallsBackToTheOtherKind()
{
    SitesRig rig;
    rig.twoServices();
    // With en5 inactive from the start, Ethernet has no wired link.
    rig.linked.clear(); // no wired link
    rig.start();
    SiteProfile hall = profile(QStringLiteral("Harbour Hall"));
    hall.connectionKind = SiteConnectionKind::ethernet;
    hall.address = QStringLiteral("198.51.100.40");
    hall.router = QStringLiteral("198.51.100.1");
    QCOMPARE(rig.store->update(hall), SiteStore::Outcome::persisted);
    SiteProfile cafe = profile(QStringLiteral("Cafe"));
    cafe.connectionKind = SiteConnectionKind::wiFi;
    cafe.address = QStringLiteral("192.0.2.41");
    QCOMPARE(rig.store->update(cafe), SiteStore::Outcome::persisted);
    Page page(rig);
    // An Ethernet site with no wired link goes to Wi-Fi.
    page.view->reviewAndApply(rig.store->sites()[1]);
    QVERIFY(page.view->reviewSheet());
    QCOMPARE(page.view->reviewSheet()->proposal().service.name, QStringLiteral("Wi-Fi"));
    page.view->reviewSheet()->cancelButton()->click();
    QApplication::processEvents();
    QVERIFY(!page.view->reviewSheet());
    // A Wi-Fi site with Wi-Fi down and a linked wired port goes to Ethernet.
    rig.unplug("en0");
    rig.linked.insert("en5");
    rig.monitor->refresh();
    page.view->reviewAndApply(rig.store->sites()[0]);
    QVERIFY(page.view->reviewSheet());
    QCOMPARE(page.view->reviewSheet()->proposal().service.name, QStringLiteral("Ethernet"));
}

void SitesViewTest::reviewAndApplyMessages()
{
    SitesRig rig;
    rig.twoServices();
    rig.start();
    SiteProfile empty = profile(QStringLiteral("Harbour Hall"));
    // With no address the site cannot be reviewed, so a message shows instead of the sheet.
    empty.address.clear();
    QCOMPARE(rig.store->update(empty), SiteStore::Outcome::persisted);
    Page page(rig);
    SitesView *view = page.view;
    // Selects Wi-Fi first, so the check below shows that a refused review leaves the selection as
    // it was.
    rig.configurator->setSelectedServiceID(QStringLiteral("Wi-Fi"));
    page.click(0, Control::review);
    QVERIFY(!view->reviewSheet());
    QCOMPARE(view->message(), QStringLiteral("This site's saved IP details are incomplete or invalid. Edit the site "
                                             "before reviewing and applying."));
    QVERIFY(view->messageNotice()->isVisible());
    // The notice label repeats the message and uses the warning symbol.
    QCOMPARE(view->messageLabel()->text(), *view->message());
    QCOMPARE(view->messageLabel()->symbol(), QStringLiteral("exclamationmark.triangle.fill"));
    QCOMPARE(rig.configurator->selectedServiceID(), QStringLiteral("Wi-Fi"));

    // With neither kind connected, the message asks for a connection instead.
    rig.linked.clear();
    rig.unplug("en0");
    rig.monitor->refresh();
    page.click(0, Control::review);
    QCOMPARE(view->message(), QStringLiteral("Connect Wi-Fi or Ethernet before applying this site's IP. Its saved "
                                             "details remain available."));
    QVERIFY(!view->reviewSheet());
}

void SitesViewTest::reviewDisabledWhileAChangeRuns()
{
    SitesRig rig;
    rig.twoServices();
    rig.start();
    QCOMPARE(rig.store->update(profile(QStringLiteral("Harbour Hall"))), SiteStore::Outcome::persisted);
    QCOMPARE(rig.store->update(scanned(QStringLiteral("Pier"))), SiteStore::Outcome::persisted);
    Page page(rig);
    // Makes the fake authorization hold its execute step, so the applied change stays running.
    rig.app.authorization->blockExecute = true;
    page.view->reviewAndApply(rig.store->sites()[0]);
    page.view->reviewSheet()->applyButton()->click();
    // Waits until execute has been entered, then takes that signal, so the configurator is known
    // to be mid-change.
    QTRY_VERIFY_WITH_TIMEOUT(rig.app.authorization->executeEntered.available() > 0, 10000);
    rig.app.authorization->executeEntered.acquire();
    QApplication::processEvents();
    QVERIFY(rig.configurator->isWorking());
    // Review & Apply does nothing on any row; the other controls still work.
    page.click(0, Control::review);
    page.click(1, Control::review);
    QVERIFY(!page.view->reviewSheet());
    QVERIFY(!page.view->editSheet());
    // View Devices still opens the inventory during the change.
    page.click(1, Control::viewDevices);
    QVERIFY(page.view->inventorySheet());
    // Stops blocking and releases the gate for any held execute calls, then waits so the test ends
    // with no change running.
    rig.app.authorization->blockExecute = false;
    rig.app.authorization->executeGate.release(8);
    waitIdle(*rig.configurator);
}

void SitesViewTest::scanOnlySiteGoesThroughTheEditor()
{
    SitesRig rig;
    rig.twoServices();
    rig.start();
    const SiteProfile pier = scanned(QStringLiteral("Pier"));
    QCOMPARE(rig.store->update(pier), SiteStore::Outcome::persisted);
    Page page(rig);
    SitesView *view = page.view;
    // The scan-only site opens the editor in its choose-address presentation and records the
    // site's id for a review after saving.
    page.click(0, Control::review);
    SiteEditor *editor = view->editSheet();
    QVERIFY(editor);
    QCOMPARE(view->reviewAfterSavingSiteID(), pier.id);
    QCOMPARE(editor->form().presentation(), SiteEditorForm::Presentation::chooseAddress);
    QCOMPARE(editor->titleLabel()->text(), QStringLiteral("Choose This Mac\u2019s IP for Pier"));
    // The doubled ampersand shows as one "&" and is not taken as a mnemonic.
    QCOMPARE(editor->primaryButton()->text(), QStringLiteral("Save && Review")); // "&" shown as itself
    // The highest free address of the scan: .254 and .253 hold devices.
    QCOMPARE(editor->addressField()->text(), QStringLiteral("192.0.2.252"));
    QCOMPARE(editor->routerField()->text(), QStringLiteral("192.0.2.1"));
    // Saving closes the editor, clears the pending id and opens the review with the stored
    // record's address.
    editor->primaryButton()->click();
    QApplication::processEvents();
    // Saved, closed, and straight on to the review of the stored record.
    QVERIFY(!view->editSheet());
    QVERIFY(!view->reviewAfterSavingSiteID());
    QVERIFY(view->reviewSheet());
    QCOMPARE(view->reviewSheet()->proposal().address, QStringLiteral("192.0.2.252"));
    // The stored record now has a saved IP profile and the active Ethernet device, en5.
    QCOMPARE(rig.store->sites().first().hasSavedIPProfile, true);
    QCOMPARE(rig.store->sites().first().device, QStringLiteral("en5"));
}

void SitesViewTest::cancelledEditorEndsQuietly()
{
    SitesRig rig;
    rig.twoServices();
    rig.start();
    QCOMPARE(rig.store->update(scanned(QStringLiteral("Pier"))), SiteStore::Outcome::persisted);
    Page page(rig);
    page.click(0, Control::review);
    QVERIFY(page.view->editSheet());
    // Escape closes the editor and clears the pending review id without opening a review or
    // showing a message.
    QTest::keyClick(page.view->editSheet(), Qt::Key_Escape);
    QApplication::processEvents();
    QVERIFY(!page.view->editSheet());
    QVERIFY(!page.view->reviewAfterSavingSiteID());
    QVERIFY(!page.view->reviewSheet());
    QVERIFY(!page.view->message());
}

void SitesViewTest::newSite()
{
    SitesRig rig;
    rig.twoServices();
    rig.start();
    Page page(rig);
    SitesView *view = page.view;
    // A new site starts on the active Ethernet service, en5, with network name "Main network".
    view->newSiteButton()->click();
    SiteEditor *editor = view->addSheet();
    QVERIFY(editor);
    QCOMPARE(editor->form().site().connectionKind, SiteConnectionKind::ethernet);
    QCOMPARE(editor->form().site().serviceName, QStringLiteral("Ethernet"));
    QCOMPARE(editor->form().site().device, QStringLiteral("en5"));
    QCOMPARE(editor->form().site().networkName, QStringLiteral("Main network"));
    QCOMPARE(editor->titleLabel()->text(), QStringLiteral("New Site"));
    QCOMPARE(editor->titleLabel()->symbol(), QStringLiteral("plus.circle"));
    QCOMPARE(editor->primaryButton()->text(), QStringLiteral("Create Site"));
    // A new site shows the IP section but hides the network-name field and the branch and area
    // row.
    QVERIFY(editor->ipSection()->isVisible());
    QVERIFY(!editor->networkNameField()->isVisible());
    QVERIFY(!editor->branchAreaRow()->isVisible());
    // Save stays disabled until a name is typed.
    QVERIFY(!editor->primaryButton()->isEnabled()); // no name yet
    // The name has surrounding spaces, and they are trimmed on save.
    type(editor->nameField(), QStringLiteral("  Harbour Hall "));
    type(editor->addressField(), QStringLiteral("192.0.2.40"));
    QVERIFY(editor->primaryButton()->isEnabled());
    editor->primaryButton()->click();
    QApplication::processEvents();
    QVERIFY(!view->addSheet());
    QCOMPARE(rig.store->sites().size(), 1);
    // The store keeps the name trimmed.
    QCOMPARE(rig.store->sites().first().name, QStringLiteral("Harbour Hall"));
    QCOMPARE(rig.store->sites().first().address, QStringLiteral("192.0.2.40"));
    // The first created site replaces the empty-state card.
    QVERIFY(!view->emptyState()->isVisible());
}

void SitesViewTest::newSiteWithoutAnyService()
{
    SitesRig rig;
    rig.start();
    Page page(rig);
    page.view->addSite();
    SiteEditor *editor = page.view->addSheet();
    QVERIFY(editor);
    const SiteProfile &site = editor->form().site();
    QCOMPARE(site.serviceName, QStringLiteral("Wi-Fi"));
    QCOMPARE(site.hardwarePort, QStringLiteral("Wi-Fi"));
    QCOMPARE(site.device, QString());
    QCOMPARE(site.connectionKind, SiteConnectionKind::wiFi);
    QCOMPARE(site.subnetMask, QStringLiteral("255.255.255.0"));
    QCOMPARE(site.router, QStringLiteral("0.0.0.0"));
    QCOMPARE(site.name, QString());
    // The orange service line says no Wi-Fi is active but details can still be saved.
    QCOMPARE(editor->serviceLine()->text(),
             QStringLiteral("No active Wi-Fi connection. Save details now and connect later to apply."));
    QCOMPARE(editor->serviceLine()->tone(), QStringLiteral("orange"));
    // Opening the editor stores nothing; only saving does.
    QVERIFY(rig.store->sites().isEmpty()); // nothing stored until saved
}

void SitesViewTest::editorPresentations()
{
    SitesRig rig;
    rig.twoServices();
    rig.start();
    SiteProfile pier = scanned(QStringLiteral("Pier"), QStringLiteral("AV"));
    pier.branch = QStringLiteral("North");
    QCOMPARE(rig.store->update(pier), SiteStore::Outcome::persisted);
    Page page(rig);
    // Editing a scan-only site hides the IP section and offers Add Static IP, while the network
    // name and the branch and area row are shown.
    page.view->editSite(rig.store->sites().first());
    SiteEditor *editor = page.view->editSheet();
    QCOMPARE(editor->titleLabel()->text(), QStringLiteral("Edit Site"));
    QCOMPARE(editor->titleLabel()->symbol(), QStringLiteral("square.and.pencil"));
    QCOMPARE(editor->helpLabel()->text(),
             QStringLiteral("This site only has devices from a Discover scan. Add static IP settings if you also want to "
                            "apply an address to this Mac with Review & Apply."));
    QVERIFY(editor->addStaticIPButton()->isVisible());
    QVERIFY(!editor->ipSection()->isVisible());
    QVERIFY(editor->networkNameField()->isVisible());
    QVERIFY(editor->branchAreaRow()->isVisible());
    QCOMPARE(editor->addressField()->text(), QString());
    QCOMPARE(editor->routerField()->text(), QStringLiteral("0.0.0.0"));
    // The editor is 620 wide, and neither button becomes the default just by taking focus.
    QCOMPARE(editor->width(), 620);
    QVERIFY(!editor->primaryButton()->autoDefault());
    QVERIFY(!editor->cancelButton()->autoDefault());

    // Add Static IP reveals the section, hides its own button and changes the help text. The green
    // service line names the active Ethernet with the cable symbol.
    editor->addStaticIPButton()->click();
    QApplication::processEvents();
    QVERIFY(editor->ipSection()->isVisible());
    QVERIFY(!editor->addStaticIPButton()->isVisible());
    QCOMPARE(editor->helpLabel()->text(), QStringLiteral("Save the static IP details now. Sonvale chooses the active "
                                                         "matching adapter only when you review and apply."));
    QCOMPARE(editor->serviceLine()->text(), QStringLiteral("Will use active Ethernet: en5 \u00b7 192.0.2.61"));
    QCOMPARE(editor->serviceLine()->symbol(), QStringLiteral("cable.connector"));
    QCOMPARE(editor->serviceLine()->tone(), QStringLiteral("green"));
    // In the 24-bit subnet, .0 is the network address, so a problem line shows and save is
    // disabled.
    type(editor->addressField(), QStringLiteral("192.0.2.0"));
    QVERIFY(editor->problemLine()->isVisible());
    QCOMPARE(editor->problemLine()->text(),
             QStringLiteral("192.0.2.0 is the network or broadcast address of this subnet. Choose another address."));
    QVERIFY(!editor->primaryButton()->isEnabled());
    type(editor->addressField(), QStringLiteral("192.0.2.40"));
    QVERIFY(!editor->problemLine()->isVisible());
    // An incomplete DNS entry disables save without showing a problem line; clearing the field
    // enables save again.
    type(editor->dnsField(), QStringLiteral("1.1.1"));
    QVERIFY(!editor->primaryButton()->isEnabled());
    QVERIFY(!editor->problemLine()->isVisible());
    type(editor->dnsField(), QString());
    QVERIFY(editor->primaryButton()->isEnabled());
    editor->cancelButton()->click();
    QApplication::processEvents();

    // Opened to add a static address: its own presentation.
    auto *adding = new SiteEditor(rig.store->sites().first(), page.view->serviceLookup(), false, true, std::nullopt,
                                  false, [](const SiteProfile &) { return SiteStore::Outcome::persisted; }, {},
                                  &page.window);
    QCOMPARE(adding->titleLabel()->text(), QStringLiteral("Add Static IP"));
    QCOMPARE(adding->primaryButton()->text(), QStringLiteral("Save Static IP"));
    QVERIFY(adding->form().configureIPProfile);
    delete adding;
}

void SitesViewTest::editorChecksTheLinkOnlyWhenAsked()
{
    SitesRig rig;
    rig.twoServices();
    rig.start();
    QCOMPARE(rig.store->update(profile(QStringLiteral("Hall"))), SiteStore::Outcome::persisted);
    Page page(rig);
    page.view->editSite(rig.store->sites().first());
    SiteEditor *editor = page.view->editSheet();
    // Opening the editor may have queried the link; later counts are taken relative to this one.
    const int opened = rig.linkQueries;
    editor->addressField()->edit()->clear();
    // Typed key by key to show that edits never trigger a link check.
    for (const QChar c : QStringLiteral("192.0.2.45"))
        QTest::keyClick(editor->addressField()->edit(), c.toLatin1());
    QCOMPARE(editor->addressField()->text(), QStringLiteral("192.0.2.45"));
    QCOMPARE(rig.linkQueries, opened); // not per keystroke
    // Wi-Fi asks no link; back to Ethernet asks again.
    QTest::mouseClick(editor->kindControl()->findChildren<QPushButton *>()[0], Qt::LeftButton);
    QCOMPARE(editor->form().connectionKind, SiteConnectionKind::wiFi);
    QCOMPARE(editor->serviceLine()->text(), QStringLiteral("Will use active Wi-Fi: en0 \u00b7 198.51.100.7"));
    QCOMPARE(editor->serviceLine()->symbol(), QStringLiteral("wifi"));
    QTest::mouseClick(editor->kindControl()->findChildren<QPushButton *>()[1], Qt::LeftButton);
    QCOMPARE(rig.linkQueries, opened + 1);
    // The link went down before saving: the save looks again and stores no wired device.
    rig.linked.clear();
    editor->primaryButton()->click();
    QApplication::processEvents();
    QCOMPARE(rig.linkQueries, opened + 2);
    QCOMPARE(rig.store->sites().first().serviceName, QStringLiteral("Ethernet"));
    QCOMPARE(rig.store->sites().first().device, QString());
    QCOMPARE(rig.store->sites().first().address, QStringLiteral("192.0.2.45"));
}

void SitesViewTest::editorRefusedSaveShowsAlert()
{
    SitesRig rig;
    rig.start();
    QCOMPARE(rig.store->update(profile(QStringLiteral("Harbour Hall"))), SiteStore::Outcome::persisted);
    Page page(rig);
    page.view->addSite();
    SiteEditor *editor = page.view->addSheet();
    // "harbour-hall" is refused next to the stored "Harbour Hall", so the duplicate check ignores
    // case and treats the hyphen like the space.
    type(editor->nameField(), QStringLiteral("harbour-hall"));
    type(editor->addressField(), QStringLiteral("192.0.2.41"));
    editor->primaryButton()->click();
    QApplication::processEvents();
    QVERIFY(editor->alert());
    QCOMPARE(editor->alert()->text(), QStringLiteral("This site already exists"));
    QCOMPARE(editor->alert()->informativeText(), QStringLiteral("Another site already uses this name. Choose a different "
                                                                "site name, or edit the existing site instead."));
    // The alert has a single button, and pressing it closes the alert.
    QCOMPARE(editor->alert()->buttons().size(), 1);
    editor->alert()->buttons().first()->click();
    QApplication::processEvents();
    QTRY_VERIFY(!editor->alert());
    // The sheet stays with every typed value; another name saves.
    QCOMPARE(page.view->addSheet(), editor);
    QCOMPARE(editor->nameField()->text(), QStringLiteral("harbour-hall"));
    type(editor->nameField(), QStringLiteral("Harbour Annex"));
    editor->primaryButton()->click();
    QApplication::processEvents();
    QVERIFY(!page.view->addSheet());
    QCOMPARE(rig.store->sites().size(), 2);
}

void SitesViewTest::editorStoresWhatTheStoreKeeps()
{
    SitesRig rig;
    rig.start();
    SiteProfile pier = scanned(QStringLiteral("Pier"), QStringLiteral("AV"));
    pier.branch = QStringLiteral("North");
    // An area of only a space comes back as nullopt after the save.
    pier.area = QStringLiteral(" ");
    QCOMPARE(rig.store->update(pier), SiteStore::Outcome::persisted);
    Page page(rig);
    page.view->editSite(rig.store->sites().first());
    SiteEditor *editor = page.view->editSheet();
    type(editor->nameField(), QStringLiteral(" Pier One "));
    // A blank network name disables save.
    type(editor->networkNameField(), QStringLiteral("   "));
    QVERIFY(!editor->primaryButton()->isEnabled()); // a blank network name
    type(editor->networkNameField(), QStringLiteral(" Stage "));
    // Clearing the branch stores nullopt instead of an empty string. The name, network and
    // location are stored trimmed.
    type(editor->branchField(), QString());
    type(editor->locationField(), QStringLiteral("  Docks "));
    editor->primaryButton()->click();
    QApplication::processEvents();
    QVERIFY(!page.view->editSheet());
    const SiteProfile stored = rig.store->sites().first();
    QCOMPARE(stored.name, QStringLiteral("Pier One"));
    QCOMPARE(stored.networkName, QStringLiteral("Stage"));
    QCOMPARE(stored.location, QStringLiteral("Docks"));
    QCOMPARE(stored.branch, std::nullopt);
    QCOMPARE(stored.area, std::nullopt);
    // With the section closed, every connection field is as it was.
    QCOMPARE(stored.address, pier.address);
    QCOMPARE(stored.hasSavedIPProfile, false);
    QCOMPARE(stored.discoveredDevices, pier.discoveredDevices);
}

void SitesViewTest::failedStoreWriteIsShown()
{
    SitesRig rig;
    rig.start();
    QCOMPARE(rig.store->update(profile(QStringLiteral("Harbour Hall"))), SiteStore::Outcome::persisted);
    QCOMPARE(rig.store->update(profile(QStringLiteral("Pier"))), SiteStore::Outcome::persisted);
    Page page(rig);
    // Makes every store write fail, so the delete below cannot be persisted and the orange store
    // notice shows the store's failure text.
    rig.defaults->failWrites = true;
    page.view->confirmDelete(rig.store->sites()[1]);
    buttonWithRole(page.view->deleteConfirmation(), QMessageBox::DestructiveRole)->click();
    QApplication::processEvents();
    QVERIFY(page.view->storeNotice()->isVisible());
    QCOMPARE(page.view->storeNotice()->text(), SiteStore::persistFailureText());
    QCOMPARE(page.view->storeNotice()->tone(), QStringLiteral("orange"));
    // The next write that reaches storage clears it.
    rig.defaults->failWrites = false;
    page.view->editSite(rig.store->sites().first());
    page.view->editSheet()->primaryButton()->click();
    QApplication::processEvents();
    QVERIFY(!page.view->storeNotice()->isVisible());
}

void SitesViewTest::inventorySheet()
{
    SitesRig rig;
    rig.start();
    SiteProfile pier = scanned(QStringLiteral("Pier"), QStringLiteral("AV / Lighting"));
    // A third device with every field filled: manufacturer, MAC and three open ports.
    SiteDevice full = device("192.0.2.20", QStringLiteral("Stage box"));
    full.manufacturer = QStringLiteral("Shure");
    full.macAddress = QStringLiteral("00:0E:DD:01:02:03");
    full.openPorts = {80, 443, 554};
    pier.discoveredDevices->append(full);
    QCOMPARE(rig.store->update(pier), SiteStore::Outcome::persisted);
    Page page(rig);
    page.view->viewDevices(rig.store->sites().first());
    SiteInventorySheet *sheet = page.view->inventorySheet();
    QVERIFY(sheet);
    // The sheet is 900 by 520. Its title joins the site and network names with a middle dot, and
    // the subtitle starts with "Discovery from" because the site has a discovery time.
    QCOMPARE(sheet->size(), QSize(900, 520));
    QCOMPARE(sheet->titleLabel()->text(), QStringLiteral("Pier \u00b7 AV / Lighting"));
    QVERIFY(sheet->subtitleLabel()->text().startsWith(QStringLiteral("Discovery from ")));
    for (QPushButton *button : {sheet->copyButton(), sheet->exportButton(), sheet->clearButton(), sheet->doneButton()})
        QVERIFY(button->isVisible());
    QCOMPARE(sheet->copyButton()->text(), QStringLiteral("Copy All"));
    QCOMPARE(sheet->exportButton()->text(), QStringLiteral("Export CSV"));
    QCOMPARE(sheet->clearButton()->text(), QStringLiteral("Clear Devices"));
    QCOMPARE(sheet->deviceModel()->rowCount(), 3);
    // Column 4 of row 2 joins the ports with commas: "80, 443, 554".
    QCOMPARE(sheet->deviceModel()->cellText(2, 4), QStringLiteral("80, 443, 554"));
    QVERIFY(!sheet->emptyState());

    // Copy All puts the sheet's tab-separated text on the clipboard once, ending with the full
    // device's row, and the sheet stays open.
    sheet->copyButton()->click();
    QCOMPARE(rig.app.clipboard->copies, 1);
    QCOMPARE(rig.app.clipboard->text, sheet->inventoryText());
    QVERIFY(rig.app.clipboard->text.endsWith(QStringLiteral("192.0.2.20\tStage box\tShure\t00:0E:DD:01:02:03\t80, 443, 554")));
    QVERIFY(page.view->inventorySheet()); // stays open

    // A store change while open is not shown in the open sheet.
    QCOMPARE(rig.store->clearDevices(pier), SiteStore::Outcome::persisted);
    QCOMPARE(sheet->deviceModel()->rowCount(), 3);
}

void SitesViewTest::inventoryWithoutDevices()
{
    SitesRig rig;
    rig.start();
    SiteProfile pier = scanned(QStringLiteral("Pier"));
    // No devices, no discovery time and an import time: the subtitle starts with "Imported".
    pier.discoveredDevices = QList<SiteDevice>{};
    pier.lastDiscoveredAt.reset();
    pier.importedAt = at("2026-11-30T12:00:00Z");
    QCOMPARE(rig.store->update(pier), SiteStore::Outcome::persisted);
    Page page(rig);
    page.view->viewDevices(rig.store->sites().first());
    SiteInventorySheet *sheet = page.view->inventorySheet();
    // The empty state replaces the device list, and only Done remains visible.
    QVERIFY(sheet->emptyState() && sheet->emptyState()->isVisible());
    QVERIFY(!sheet->deviceList());
    QVERIFY(sheet->subtitleLabel()->text().startsWith(QStringLiteral("Imported ")));
    for (QPushButton *button : {sheet->copyButton(), sheet->exportButton(), sheet->clearButton()})
        QVERIFY(!button->isVisible());
    QVERIFY(sheet->doneButton()->isVisible());
    QStringList texts;
    for (QLabel *label : sheet->emptyState()->findChildren<QLabel *>())
        texts.append(label->text());
    QVERIFY(texts.contains(QStringLiteral("No saved devices")));
    QVERIFY(texts.contains(QStringLiteral("This site has no saved device inventory.")));
}

void SitesViewTest::inventoryExportAndClear()
{
    SitesRig rig;
    rig.start();
    SiteProfile pier = scanned(QStringLiteral("Harbour Hall"));
    // A formula-like name and a name with a lone carriage return test how the CSV export writes
    // cells.
    pier.discoveredDevices->append(device("192.0.2.30", QStringLiteral("=HYPERLINK(\"http://198.51.100.9\",\"x\")")));
    pier.discoveredDevices->append(device("192.0.2.31", QStringLiteral("lone\rreturn")));
    QCOMPARE(rig.store->update(pier), SiteStore::Outcome::persisted);
    // A second network of the same site must survive the clear below.
    const SiteProfile other = profile(QStringLiteral("Harbour Hall"), QStringLiteral("AV"));
    QCOMPARE(rig.store->update(other), SiteStore::Outcome::persisted);
    Page page(rig);
    page.view->viewDevices(rig.store->sites().first());
    SiteInventorySheet *sheet = page.view->inventorySheet();

    // Cancelled: nothing written, nothing shown.
    rig.app.filePanel->cancelSave();
    sheet->exportButton()->click();
    QCOMPARE(rig.app.filePanel->saveRequests.size(), 1);
    // The suggested name joins the site and network names with hyphens in place of spaces, then
    // adds "-devices.csv".
    QCOMPARE(rig.app.filePanel->saveRequests[0].suggestedName, QStringLiteral("Harbour-Hall-Main-network-devices.csv"));
    QCOMPARE(rig.app.filePanel->saveRequests[0].extensions, QStringList{"csv"});
    QVERIFY(!sheet->exportProblem()->isVisible());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("devices.csv"));
    rig.app.filePanel->saveAs(path);
    sheet->exportButton()->click();
    QVERIFY(!sheet->exportProblem()->isVisible());
    // The file starts with the header line and ends with a newline.
    const QByteArray written = testfiles::read(path);
    QVERIFY(written.startsWith("ip_address,device_name,manufacturer,mac_address,ports\n"));
    QVERIFY(written.endsWith('\n'));
    // One row per device, read back by the project's backup reader.
    const QList<QStringList> rows = SiteBackup::parseCSV(QString::fromUtf8(written));
    QCOMPARE(rows.size(), 5);
    QCOMPARE(rows[3][1], QStringLiteral("'=HYPERLINK(\"http://198.51.100.9\",\"x\")"));
    QCOMPARE(rows[4][1], QStringLiteral("lone\rreturn"));

    // Clearing asks first; Escape and Return keep the devices.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        sheet->clearButton()->click();
        QMessageBox *box = sheet->clearConfirmation();
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Clear saved devices for Main network?"));
        QCOMPARE(box->informativeText(),
                 QStringLiteral("Device IPs, names, vendors, MAC addresses and ports will be removed from this network. "
                                "Its name and scan range remain. Other networks, current Discover results and exported "
                                "backups are unchanged."));
        QCOMPARE(box->defaultButton(), buttonWithRole(box, QMessageBox::RejectRole));
        QTest::keyClick(box, key);
        QApplication::processEvents();
        QTRY_VERIFY(!sheet->clearConfirmation());
        QVERIFY(rig.store->sites().first().discoveredDevices.has_value());
    }
    // Confirming removes the devices and the discovery time but keeps the scan range. The sheet
    // closes, and the other network stays as it was.
    sheet->clearButton()->click();
    buttonWithRole(sheet->clearConfirmation(), QMessageBox::DestructiveRole)->click();
    QApplication::processEvents();
    QVERIFY(!page.view->inventorySheet());
    QCOMPARE(rig.store->sites().first().discoveredDevices, std::nullopt);
    QCOMPARE(rig.store->sites().first().lastDiscoveredAt, std::nullopt);
    QCOMPARE(rig.store->sites().first().scanStart, pier.scanStart);
    QCOMPARE(rig.store->sites()[1].id, other.id);
}

void SitesViewTest::inventoryExportFailureIsShown()
{
    SitesRig rig;
    rig.start();
    // A 300-character name, with 99 extra devices to make the export large.
    SiteProfile pier = scanned(QString(300, QLatin1Char('P')));
    for (int i = 1; i < 100; ++i)
        pier.discoveredDevices->append(device(QStringLiteral("192.0.2.%1").arg(i), QStringLiteral("Device %1").arg(i)));
    QCOMPARE(rig.store->update(pier), SiteStore::Outcome::persisted);
    Page page(rig);
    page.view->viewDevices(rig.store->sites().first());
    SiteInventorySheet *sheet = page.view->inventorySheet();
    // A long name is cut so the suggested file name stays writable.
    rig.app.filePanel->cancelSave();
    sheet->exportInventory();
    // The suggested name is cut to 200 UTF-8 bytes and still ends in "-devices.csv".
    QCOMPARE(rig.app.filePanel->saveRequests[0].suggestedName.toUtf8().size(), 200);
    QVERIFY(rig.app.filePanel->saveRequests[0].suggestedName.endsWith(QStringLiteral("-devices.csv")));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pier.csv"));
    // An existing file at the target path; its bytes must survive the failed export.
    const QByteArray old("ip_address\n192.0.2.9\n");
    QVERIFY(testfiles::write(path, old));
    rig.app.filePanel->saveAs(path);
    {
        // Caps the file size at 1024 bytes only inside this block, so the export fails and the
        // limit is lifted before the checks.
        FileSizeLimit limit(1024);
        QVERIFY(limit.ok());
        sheet->exportInventory();
    }
    QVERIFY(sheet->exportProblem()->isVisible());
    // The orange problem line quotes the file name with the system's reason, and the old file is
    // unchanged.
    QCOMPARE(sheet->exportProblem()->text(), QStringLiteral("\u201cpier.csv\u201d couldn\u2019t be saved: File too large."));
    QCOMPARE(sheet->exportProblem()->tone(), QStringLiteral("orange"));
    QCOMPARE(testfiles::read(path), old);
}

void SitesViewTest::backupExportAndImport()
{
    SitesRig rig;
    rig.start();
    SiteProfile hall = profile(QStringLiteral("Harbour Hall"));
    // A comma and quotes in the location test CSV quoting in the backup.
    hall.location = QStringLiteral("Dock, \"4\"");
    hall.dnsServers = QStringList{"192.0.2.53"};
    hall.hasSavedIPProfile = true;
    QCOMPARE(rig.store->update(hall), SiteStore::Outcome::persisted);
    SiteProfile pier = scanned(QStringLiteral("Pier"), QStringLiteral("AV"));
    pier.connectionKind = SiteConnectionKind::wiFi;
    QCOMPARE(rig.store->update(pier), SiteStore::Outcome::persisted);
    const QList<SiteProfile> before = rig.store->sites();
    Page page(rig);
    SitesView *view = page.view;

    // A cancelled panel changes nothing.
    rig.app.filePanel->cancelSave();
    view->exportButton()->click();
    QCOMPARE(rig.app.filePanel->saveRequests.last().suggestedName, QStringLiteral("Sonvale-Sites-2026-12-05.csv"));
    QCOMPARE(rig.app.filePanel->saveRequests.last().extensions, QStringList{"csv"});
    QVERIFY(!view->transferMessage());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Venue backup.csv"));
    rig.app.filePanel->saveAs(path);
    view->exportButton()->click();
    // A successful save names the file in a green notice, and the file holds exactly the store's
    // CSV backup.
    QCOMPARE(view->transferMessage(), QStringLiteral("Saved site backup to Venue backup.csv."));
    QVERIFY(!view->transferFailed());
    QCOMPARE(view->transferNotice()->symbol(), QStringLiteral("checkmark.circle.fill"));
    QCOMPARE(view->transferNotice()->tone(), QStringLiteral("green"));
    QCOMPARE(testfiles::read(path), rig.store->csvBackup().data);

    // Into an empty store: the same records come back.
    SitesRig other;
    other.start();
    Page second(other);
    other.app.filePanel->choose({path});
    second.view->importMenu()->actions()[1]->trigger();
    QCOMPARE(other.app.filePanel->requests.last().extensions, (QStringList{"csv", "txt"}));
    // Two records give the plural "sites".
    QCOMPARE(second.view->transferMessage(), QStringLiteral("Imported 2 saved sites."));
    QCOMPARE(other.store->sites().size(), 2);
    for (int i = 0; i < 2; ++i) {
        const SiteProfile &a = before[i];
        const SiteProfile &b = other.store->sites()[i];
        QCOMPARE(b.id, a.id);
        QCOMPARE(b.name, a.name);
        QCOMPARE(b.networkLabel(), a.networkLabel());
        QCOMPARE(b.address, a.address);
        QCOMPARE(b.location, a.location);
        // value_or treats a missing device list and an empty one as equal.
        QCOMPARE(b.discoveredDevices.value_or(QList<SiteDevice>{}), a.discoveredDevices.value_or(QList<SiteDevice>{}));
        QCOMPARE(b.dnsServers, a.dnsServers);
        QCOMPARE(b.connectionKind, a.connectionKind);
        QCOMPARE(b.canApplyIPProfile(), a.canApplyIPProfile());
    }
    // And a new backup of it is byte for byte the first one.
    QCOMPARE(other.store->csvBackup().data, testfiles::read(path));
}

void SitesViewTest::backupImportMessages()
{
    SitesRig rig;
    rig.start();
    Page page(rig);
    SitesView *view = page.view;
    QTemporaryDir dir;
    const QString one = dir.filePath(QStringLiteral("one.csv"));
    // A name and an address are enough for one site. The header-only file and the plain text file
    // cover the failure cases.
    QVERIFY(testfiles::write(one, "name,address\nHarbour Hall,192.0.2.10\n"));
    const QString notBackup = dir.filePath(QStringLiteral("notes.txt"));
    QVERIFY(testfiles::write(notBackup, "hello\n"));
    const QString headerOnly = dir.filePath(QStringLiteral("empty.csv"));
    QVERIFY(testfiles::write(headerOnly, "name,address\n"));

    rig.app.filePanel->choose({one});
    view->importBackup();
    // One record gives the singular "site", and the list appears in place of the empty card.
    QCOMPARE(view->transferMessage(), QStringLiteral("Imported 1 saved site."));
    QVERIFY(!view->transferFailed());
    QVERIFY(view->siteList()->isVisible());

    rig.app.filePanel->choose({notBackup});
    view->importBackup();
    // A file that is not a backup fails with the warning symbol in orange.
    QCOMPARE(view->transferMessage(), QStringLiteral("The selected file is not a valid Sonvale site backup."));
    QVERIFY(view->transferFailed());
    QCOMPARE(view->transferNotice()->symbol(), QStringLiteral("exclamationmark.triangle.fill"));
    QCOMPARE(view->transferNotice()->tone(), QStringLiteral("orange"));

    // A cancelled panel keeps the earlier notice.
    rig.app.filePanel->cancel();
    view->importBackup();
    QCOMPARE(view->transferMessage(), QStringLiteral("The selected file is not a valid Sonvale site backup."));

    rig.app.filePanel->choose({headerOnly});
    view->importBackup();
    // A header with no rows gives its own message, which differs from the invalid-file message.
    QCOMPARE(view->transferMessage(), QStringLiteral("No sites were found in the selected backup."));

    // A path that does not exist fails with some message, and the store still holds one site.
    rig.app.filePanel->choose({dir.filePath(QStringLiteral("gone.csv"))});
    view->importBackup();
    QVERIFY(view->transferFailed());
    QVERIFY(!view->transferMessage()->isEmpty());
    QCOMPARE(rig.store->sites().size(), 1);

    // Both notices together: the message first.
    rig.store->update(rig.store->sites().first()); // still one
    // Prepare on this site sets a page message, so both notices show, with the message above the
    // transfer notice.
    view->prepare(rig.store->sites().first());
    QVERIFY(view->messageNotice()->isVisible());
    QVERIFY(view->transferNotice()->isVisible());
    QVERIFY(view->messageNotice()->y() < view->transferNotice()->y());

    // A stored import that could not be written is not shown as success.
    rig.defaults->failWrites = true;
    rig.app.filePanel->choose({one});
    view->importBackup();
    QVERIFY(view->transferFailed());
    QCOMPARE(view->transferMessage(), QStringLiteral("Imported 1 saved site. ") + SiteStore::persistFailureText());
}

void SitesViewTest::backupExportUnderFileSizeLimit()
{
    SitesRig rig;
    rig.start();
    // Twenty scanned venues make the backup larger than 1024 bytes.
    for (int i = 0; i < 20; ++i)
        QCOMPARE(rig.store->update(scanned(QStringLiteral("Venue %1").arg(i))), SiteStore::Outcome::persisted);
    QVERIFY(rig.store->csvBackup().data.size() > 1024);
    Page page(rig);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Sonvale-Sites-2026-12-05.csv"));
    // The target already holds a one-site backup, which must be left as it was.
    const QByteArray old = SiteBackup::write({profile(QStringLiteral("Old"))}).data;
    QVERIFY(testfiles::write(path, old));
    rig.app.filePanel->saveAs(path);
    {
        // Under the 1024-byte limit the export fails; the message quotes the file name and the old
        // file is unchanged.
        FileSizeLimit limit(1024);
        QVERIFY(limit.ok());
        page.view->exportBackup();
    }
    QVERIFY(page.view->transferFailed());
    QCOMPARE(page.view->transferMessage(),
             QStringLiteral("\u201cSonvale-Sites-2026-12-05.csv\u201d couldn\u2019t be saved: File too large."));
    QCOMPARE(testfiles::read(path), old);
    // Hidden files are listed too, so any file left beside the target would show up; only the
    // target may remain.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Sonvale-Sites-2026-12-05.csv"});
    // A later success turns the notice green again.
    rig.app.filePanel->saveAs(path);
    page.view->exportBackup();
    QVERIFY(!page.view->transferFailed());
    QCOMPARE(testfiles::read(path), rig.store->csvBackup().data);
}

void SitesViewTest::spreadsheetImportOpensFromTheMenu()
{
    SitesRig rig;
    rig.start();
    Page page(rig);
    // Action 0 opens the spreadsheet import dialog.
    page.view->importMenu()->actions()[0]->trigger();
    QApplication::processEvents();
    QVERIFY(page.view->spreadsheetImport());
    QVERIFY(page.view->spreadsheetImport()->isVisible());
    page.view->spreadsheetImport()->reject();
    QApplication::processEvents();
    // Polled until the view no longer holds the rejected dialog.
    QTRY_VERIFY(!page.view->spreadsheetImport());
}

void SitesViewTest::outsideTextStaysPlain()
{
    SitesRig rig;
    rig.start();
    // Markup in the site, network and device names must show as literal text.
    SiteProfile odd = scanned(QStringLiteral("<b>Hall</b>"), QStringLiteral("<i>AV</i>"));
    odd.discoveredDevices->first().hostname = QStringLiteral("<img src=x>");
    QCOMPARE(rig.store->update(odd), SiteStore::Outcome::persisted);
    Page page(rig);
    page.view->viewDevices(rig.store->sites().first());
    SiteInventorySheet *sheet = page.view->inventorySheet();
    // The title and the clear confirmation use plain text, and the editor's name field holds the
    // raw markup string.
    QCOMPARE(sheet->titleLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(sheet->titleLabel()->text(), QStringLiteral("<b>Hall</b> \u00b7 <i>AV</i>"));
    sheet->clearButton()->click();
    QCOMPARE(sheet->clearConfirmation()->textFormat(), Qt::PlainText);
    QCOMPARE(sheet->clearConfirmation()->text(), QStringLiteral("Clear saved devices for <i>AV</i>?"));
    sheet->clearConfirmation()->reject();
    QApplication::processEvents();
    page.view->editSite(rig.store->sites().first());
    QCOMPARE(page.view->editSheet()->nameField()->text(), QStringLiteral("<b>Hall</b>"));
}

// Creates the application object and runs the private slots above.
QTEST_MAIN(SitesViewTest)
#include "tst_sites_view.moc"
