// The Reports page in the root view over fakes: the field summary, its copy
// with the "Copied" indication, and the saved site records.

#include "WorkspaceRig.h"

#include "app/AppTheme.h"
#include "app/IconLabel.h"
#include "app/StatusCard.h"
#include "workspaces/SavedNetworksModel.h"
#include "workspaces/views/ReportsWorkspaceView.h"
#include "workspaces/views/SavedNetworkRowDelegate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using workspacerig::Rig;
using workspacerig::site;

// Drives the Reports page inside the root view through the workspace rig. Each test builds a Rig,
// sometimes connects it, starts it on the reports section, then feeds it scans and site-store
// updates. It then reads back the page's eight-line summary, the label showing it, the copy button
// with its "Copied" indicator, and the saved-sites card. The summary is checked both whole and
// line by line after the monitor, the store or a scan changes. The copy tests count clipboard
// writes on the rig and wait in real time against copiedResetMs, so how long they run depends on
// that constant.
class ReportsViewTest : public QObject {
    Q_OBJECT
private slots:
    void summaryOfTheFieldState();
    void summaryWithNothingKnown();
    void summaryFollowsTheServices();
    void copyPutsTheSummaryOnTheClipboard();
    void secondCopyDoesNotPushTheResetBack();
    void resetAfterLeavingThePage();
    void savedSiteRecords();
};

void ReportsViewTest::summaryOfTheFieldState()
{
    Rig rig;
    rig.connectBoth();
    rig.start(AppSection::reports);
    // Three discovered devices give "Discovered devices: 3", and the scan's first and last
    // addresses become the "Last scan" range, joined by an en dash.
    rig.scan("192.0.2.1", "192.0.2.254", {{"192.0.2.20", ""}, {"192.0.2.3", ""}, {"192.0.2.40", ""}});
    // "Main Hall" and "main-hall" are saved as two records, yet the summary below reports one site
    // with two networks, so names that differ only in case and punctuation count as one site.
    QVERIFY(rig.store()->update(site("Main Hall", "Stage")) == SiteStore::Outcome::persisted);
    QVERIFY(rig.store()->update(site("main-hall", "Foyer")) == SiteStore::Outcome::persisted);
    auto *page = rig.page<ReportsWorkspaceView>();
    QVERIFY(page);
    const QString expected = QStringLiteral("Sonvale field summary\n"
                                            "Connection: Connected\n"
                                            "Active network: Ethernet 192.0.2.24\n"
                                            "Subnet: 192.0.2.0/24\n"
                                            "Gateway: 192.0.2.1\n"
                                            "Last scan: 192.0.2.1 \u2013 192.0.2.254\n"
                                            "Discovered devices: 3\n"
                                            "Sites: 1 \u00b7 Networks: 2");
    QCOMPARE(page->summary(), expected);
    QCOMPARE(page->summaryText()->text(), expected);
    // The label must keep the text plain and let the mouse select it, so a user can pick out part
    // of the summary as well as copy all of it.
    QCOMPARE(page->summaryText()->textFormat(), Qt::PlainText);
    QVERIFY(page->summaryText()->textInteractionFlags() & Qt::TextSelectableByMouse);
}

void ReportsViewTest::summaryWithNothingKnown()
{
    Rig rig;
    rig.start(AppSection::reports);
    auto *page = rig.page<ReportsWorkspaceView>();
    QCOMPARE(page->summary(), QStringLiteral("Sonvale field summary\nConnection: Offline\nActive network: None \n"
                                             "Subnet: Unavailable\nGateway: Unavailable\nLast scan: None\n"
                                             "Discovered devices: 0\nSites: 0 \u00b7 Networks: 0"));
}

void ReportsViewTest::summaryFollowsTheServices()
{
    Rig rig;
    rig.connectBoth();
    rig.start(AppSection::reports);
    auto *page = rig.page<ReportsWorkspaceView>();
    QLabel *text = page->summaryText();
    // The first seven characters are selected. Setting the label's text again would drop that
    // selection, so the unchanged refresh shows the page leaves the label alone when the summary
    // has not changed.
    text->setSelection(0, 7);
    rig.monitor()->refresh(); // nothing changed: the selection stays
    QCOMPARE(text->selectedText(), QStringLiteral("Sonvale"));

    rig.app.machine.store->values.clear();
    rig.monitor()->refresh();
    QCOMPARE(text->text().split('\n').value(1), QStringLiteral("Connection: Local network"));
    QCOMPARE(text->text().split('\n').value(4), QStringLiteral("Gateway: Unavailable"));
    QVERIFY(rig.store()->update(site("Annex", "Main")) == SiteStore::Outcome::persisted);
    QCOMPARE(text->text().split('\n').value(7), QStringLiteral("Sites: 1 \u00b7 Networks: 1"));
    rig.scan("192.0.2.1", "192.0.2.20", {{"192.0.2.9", ""}});
    QCOMPARE(text->text().split('\n').mid(5, 2),
             (QStringList{"Last scan: 192.0.2.1 \u2013 192.0.2.20", "Discovered devices: 1"}));
}

void ReportsViewTest::copyPutsTheSummaryOnTheClipboard()
{
    Rig rig;
    rig.connectBoth();
    rig.start(AppSection::reports);
    auto *page = rig.page<ReportsWorkspaceView>();
    QVERIFY(!page->isCopied());
    QVERIFY(!page->copiedLabel()->isVisibleTo(page));
    QCOMPARE(page->copyButton()->text(), QStringLiteral("Copy Summary"));
    QVERIFY(!page->copyButton()->autoDefault());
    page->copyButton()->click();
    QCOMPARE(rig.app.clipboard->copies, 1);
    QCOMPARE(rig.app.clipboard->text, page->summary());
    QVERIFY(page->isCopied());
    QVERIFY(page->copiedLabel()->isVisibleTo(page));
    QCOMPARE(page->copiedLabel()->text(), QStringLiteral("Copied"));
    QCOMPARE(page->copiedLabel()->symbol(), QStringLiteral("checkmark"));
    // The indicator clears on its own timer, and the check allows two seconds beyond
    // copiedResetMs.
    QTRY_VERIFY_WITH_TIMEOUT(!page->isCopied(), ReportsWorkspaceView::copiedResetMs + 2000);
    QVERIFY(!page->copiedLabel()->isVisibleTo(page));
}

void ReportsViewTest::secondCopyDoesNotPushTheResetBack()
{
    Rig rig;
    rig.connectBoth();
    rig.start(AppSection::reports);
    auto *page = rig.page<ReportsWorkspaceView>();
    // The timer starts at the first press. The second press comes about 1800 ms later, with a
    // changed store, so the second copy must carry the new summary.
    QElapsedTimer sinceFirst;
    page->copyButton()->click();
    sinceFirst.start();
    QTest::qWait(1800);
    QVERIFY(page->isCopied());
    QVERIFY(rig.store()->update(site("Annex", "Main")) == SiteStore::Outcome::persisted);
    page->copyButton()->click();
    QCOMPARE(rig.app.clipboard->copies, 2);
    QVERIFY(rig.app.clipboard->text.endsWith(QStringLiteral("Sites: 1 \u00b7 Networks: 1")));
    // The first press's reset ends "Copied", well before the second's is due.
    QTRY_VERIFY_WITH_TIMEOUT(!page->isCopied(), 5000);
    // If the second press restarted the reset, "Copied" would last until about 1800 +
    // copiedResetMs. Ending more than 300 ms before that shows the first press's timer still runs.
    QVERIFY2(sinceFirst.elapsed() < 1800 + ReportsWorkspaceView::copiedResetMs - 300,
             qPrintable(QString::number(sinceFirst.elapsed())));
    // The second reset comes later and leaves it off.
    QTest::qWait(2000);
    QVERIFY(!page->isCopied());
}

void ReportsViewTest::resetAfterLeavingThePage()
{
    Rig rig;
    rig.start(AppSection::reports);
    // QPointer turns null once the page is deleted. Leaving the section deletes it later, which is
    // why QTRY waits for it.
    QPointer<ReportsWorkspaceView> page = rig.page<ReportsWorkspaceView>();
    page->copyButton()->click();
    rig.root->navigate(AppSection::overview);
    QTRY_VERIFY(!page);
    // The wait goes past the reset time, so any reset left over from the first page comes due
    // after that page is gone. The page made on returning must start with no "Copied" state.
    QTest::qWait(ReportsWorkspaceView::copiedResetMs + 200);
    rig.root->navigate(AppSection::reports);
    QVERIFY(!rig.page<ReportsWorkspaceView>()->isCopied());
}

void ReportsViewTest::savedSiteRecords()
{
    Rig rig;
    rig.start(AppSection::reports);
    auto *page = rig.page<ReportsWorkspaceView>();
    QCOMPARE(page->sitesCard()->title(), QStringLiteral("Saved site records"));
    QCOMPARE(page->sitesCard()->icon(), QStringLiteral("building.2"));
    // The card's colour is muted with no sites and turns green once any site exists.
    QCOMPARE(page->sitesCard()->statusColor(), AppTheme::muted());
    QVERIFY(page->noSitesText()->isVisibleTo(page));
    QCOMPARE(page->noSitesText()->text(), QStringLiteral("No sites yet. Use Save to Site in Discover or IP "
                                                         "Configuration, or New Site on the Sites page."));
    QVERIFY(!page->siteList()->isVisibleTo(page));

    // The "%1" in the name stays literal in the list title.
    QVERIFY(rig.store()->update(site("Hall %1", "Stage", 1)) == SiteStore::Outcome::persisted);
    QVERIFY(rig.store()->update(site("Annex", "Main")) == SiteStore::Outcome::persisted);
    QCOMPARE(page->sitesCard()->statusColor(), AppTheme::green());
    QVERIFY(!page->noSitesText()->isVisibleTo(page));
    QVERIFY(page->siteList()->isVisibleTo(page));
    // The list is sized to exactly two rows of the delegate's height, so it grows with its content
    // instead of scrolling.
    QCOMPARE(page->siteList()->height(), 2 * SavedNetworkRowDelegate::rowHeight);
    const QAbstractItemModel *model = page->siteList()->model();
    QCOMPARE(model->rowCount(), 2);
    // "Annex" is the first row though it was saved second, so rows are not kept in insertion
    // order.
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("Annex \u00b7 Main"));
    QCOMPARE(model->index(0, 0).data(SavedNetworksModel::DeviceCountRole).toString(), QStringLiteral("0 devices"));
    QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("Hall %1 \u00b7 Stage"));
    QCOMPARE(model->index(1, 0).data(SavedNetworksModel::DeviceCountRole).toString(), QStringLiteral("1 devices"));
}

QTEST_MAIN(ReportsViewTest)
#include "tst_reports_view.moc"
