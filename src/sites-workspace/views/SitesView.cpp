/*
 * Builds the Sites page inside a scrolling page: a header with Import, Export Backup and New Site
 * buttons, a connections strip, notices, an empty state, a search row, and a list drawn by
 * SiteRowDelegate over a SiteListModel of the store. Row signals from the delegate lead to the
 * inventory sheet, the Review & Apply flow or a row menu; the header buttons lead to the editor
 * and CSV transfer. Each open sheet or dialog has an optional member holding what it works on, and
 * its close path resets that member. The render methods only copy member state into widgets, so
 * each setter changes state first and then re-renders.
 */
#include "sites-workspace/views/SitesView.h"

#include "app/AppTheme.h"
#include "app/IconLabel.h"
#include "app/Labels.h"
#include "app/PageHeader.h"
#include "app/ScrollingPage.h"
#include "app/SymbolLabel.h"
#include "app/Symbols.h"
#include "live-state/NetworkMonitor.h"
#include "network-config/NetworkConfigurator.h"
#include "network-config/views/NetworkChangePanel.h"
#include "platform/AtomicFiles.h"
#include "sites-workspace/DeviceInventory.h"
#include "sites-workspace/SiteListModel.h"
#include "sites-workspace/SiteRowText.h"
#include "app/ConfirmationDialog.h"
#include "sites-workspace/views/SiteListView.h"
#include "sites-workspace/views/SiteRowDelegate.h"
#include "sites/views/SpreadsheetImportView.h"

#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Label of the file filter in the export save panel; the import open panel passes its own wider
// label.
const QString csvFilterName = QStringLiteral("Comma-separated values");

// The symbol name is stored on the button as a property next to the 14 pt icon tinted in the
// foreground colour. Auto-default is off so the button never becomes the default button that
// Return would press.
QPushButton *symbolButton(const QString &symbol, const QString &title, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(Symbols::icon(symbol, AppTheme::foreground(), 14), title, parent);
    button->setObjectName(QLatin1String(name));
    button->setProperty(Symbols::propertyName, symbol);
    button->setAutoDefault(false);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace

// Widgets are built before any connect or render call, because the connections use m_search,
// m_list and m_model, and the render methods write into every notice and label.
SitesView::SitesView(SiteStore *store, NetworkConfigurator *configurator, NetworkMonitor *monitor, Services services,
                     QWidget *parent)
    : QWidget(parent), m_store(store), m_configurator(configurator), m_monitor(monitor),
      m_services(std::move(services))
{
    setObjectName(QStringLiteral("sitesView"));
    // The helper returns the page's layout, so the page widget is taken from it and used as the
    // parent of every section.
    QVBoxLayout *layout = scrollingPage(this, QStringLiteral("page"), 24, 30);
    QWidget *page = layout->parentWidget();

    layout->addWidget(buildHeader(page));
    layout->addWidget(buildConnectionPanel(page));
    m_changePanel = new NetworkChangePanel(m_configurator, true, page);
    layout->addWidget(m_changePanel);
    layout->addWidget(buildNotices(page));
    // The symbol and text start empty; renderNotices sets them, and the tone, from
    // m_transferMessage and m_transferFailed.
    m_transferNotice = new IconLabel(QString(), QString(), AppTheme::calloutFont(), page);
    m_transferNotice->setObjectName(QStringLiteral("transferNotice"));
    m_transferNotice->setWordWrap(true);
    layout->addWidget(m_transferNotice);
    // The text is fixed; renderNotices only shows or hides this notice according to m_storeFailed.
    m_storeNotice = new IconLabel(QStringLiteral("exclamationmark.triangle.fill"), SiteStore::persistFailureText(),
                                  AppTheme::calloutFont(), page);
    m_storeNotice->setObjectName(QStringLiteral("storeNotice"));
    m_storeNotice->setTone(QStringLiteral("orange"));
    m_storeNotice->setWordWrap(true);
    layout->addWidget(m_storeNotice);

    layout->addWidget(buildEmptyState(page));
    layout->addWidget(buildSearchRow(page));
    m_noMatch = plainLabel(QString(), AppTheme::calloutFont(), QStringLiteral("muted"), page);
    m_noMatch->setObjectName(QStringLiteral("noMatch"));
    m_noMatch->setWordWrap(true);
    layout->addWidget(m_noMatch);

    // The list owns nothing here: the model and delegate are children of this view, and the list
    // only draws them.
    m_model = new SiteListModel(m_store, this);
    m_delegate = new SiteRowDelegate(m_configurator, this);
    m_list = new SiteListView(m_delegate, page);
    m_list->setModel(m_model);
    layout->addWidget(m_list);
    layout->addStretch(1);

    // The counts need every name normalised: worked out once per store change, not per keystroke.
    connect(m_store, &SiteStore::sitesChanged, this, &SitesView::renderSummary);
    // renderContent depends on the model's row count and search text, so it runs again on every
    // model reset.
    connect(m_model, &QAbstractItemModel::modelReset, this, &SitesView::renderContent);
    // The search text lives only in the model; renderContent reads it back through searchText().
    connect(m_search, &QLineEdit::textChanged, m_model, &SiteListModel::setSearchText);
    // The delegate hands back a model index, and its row is turned into the model's site at that
    // row before any action runs.
    connect(m_delegate, &SiteRowDelegate::viewDevicesRequested, this,
            [this](const QModelIndex &index) { viewDevices(m_model->site(index.row())); });
    connect(m_delegate, &SiteRowDelegate::reviewRequested, this,
            [this](const QModelIndex &index) { reviewAndApply(m_model->site(index.row())); });
    connect(m_delegate, &SiteRowDelegate::menuRequested, this, [this](const QModelIndex &index, const QPoint &at) {
        openRowMenu(m_model->site(index.row()), at);
    });

    // The strip's services are worked out when the machine's state is
    // announced, not on every repaint: the wired test runs a tool.
    connect(m_monitor, &NetworkMonitor::changed, this, &SitesView::refreshShownServices);
    // A refreshed service list from the configurator updates the cached Wi-Fi and Ethernet
    // services too, not only monitor changes.
    connect(m_configurator, &NetworkConfigurator::servicesChanged, this, &SitesView::refreshShownServices);
    // Rows are repainted when the configurator starts or stops work; reviewAndApply ignores
    // requests while it is working.
    connect(m_configurator, &NetworkConfigurator::isWorkingChanged, this, [this] { m_list->viewport()->update(); });
    // While a review sheet is open, it gets each new snapshot, so the current settings it compares
    // against stay live.
    connect(m_configurator, &NetworkConfigurator::currentSnapshotChanged, this, [this] {
        if (m_reviewSheet)
            m_reviewSheet->setCurrent(m_configurator->currentSnapshot());
    });

    // The first render runs here because none of the signals above fire for the state that already
    // exists. The connection lines read "not connected" until showEvent fills the cached services.
    renderConnections();
    renderNotices();
    renderSummary();
    renderContent();
}

SitesView::~SitesView() = default;

QWidget *SitesView::buildHeader(QWidget *page)
{
    auto *header = new QWidget(page);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // The stretch factor of 1 lets the page header take the spare width, which keeps the three
    // buttons at the right edge.
    row->addWidget(new PageHeader(tr("Sites"), tr("Keep each venue's AV networks and device records together."), header), 1);

    m_import = symbolButton(QStringLiteral("square.and.arrow.down"), tr("Import"), "importButton", header);
    // The menu is a child of the button, and setMenu makes a click on Import pop this menu up.
    m_importMenu = new QMenu(m_import);
    m_importMenu->setObjectName(QStringLiteral("importMenu"));
    m_importMenu->addAction(tr("Excel or CSV Spreadsheet…"), this, &SitesView::openSpreadsheetImport);
    m_importMenu->addAction(tr("Sonvale Backup…"), this, &SitesView::importBackup);
    m_import->setMenu(m_importMenu);
    row->addWidget(m_import);

    m_export = symbolButton(QStringLiteral("square.and.arrow.up"), tr("Export Backup…"), "exportBackupButton", header);
    m_export->setToolTip(tr("Save every site and network to a CSV file you can import later"));
    connect(m_export, &QPushButton::clicked, this, &SitesView::exportBackup);
    row->addWidget(m_export);

    m_newSite = symbolButton(QStringLiteral("plus"), tr("New Site"), "newSiteButton", header);
    // The prominent button gets a white icon in place of the foreground-tinted one that
    // symbolButton gave it.
    m_newSite->setIcon(Symbols::icon(QStringLiteral("plus"), Qt::white, 14));
    m_newSite->setProperty("prominent", true);
    connect(m_newSite, &QPushButton::clicked, this, &SitesView::addSite);
    row->addWidget(m_newSite);
    return header;
}

QWidget *SitesView::buildConnectionPanel(QWidget *page)
{
    auto *panel = new QFrame(page);
    panel->setObjectName(QStringLiteral("connectionPanel"));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    row->addWidget(new IconLabel(QStringLiteral("network"), tr("Connections"), AppTheme::calloutFont(QFont::DemiBold), panel));
    row->addStretch(1);
    // Both lines start empty; renderConnections writes the device or "not connected" text into
    // them.
    m_wifiLine = plainLabel(QString(), AppTheme::captionFont(), QStringLiteral("muted"), panel);
    m_wifiLine->setObjectName(QStringLiteral("wifiLine"));
    m_ethernetLine = plainLabel(QString(), AppTheme::captionFont(), QStringLiteral("muted"), panel);
    m_ethernetLine->setObjectName(QStringLiteral("ethernetLine"));
    row->addWidget(m_wifiLine);
    row->addWidget(m_ethernetLine);
    return panel;
}

QWidget *SitesView::buildNotices(QWidget *page)
{
    // The frame, not just the label, is shown or hidden by renderNotices, so no empty padded box
    // stays on the page when there is no message.
    m_messageNotice = new QFrame(page);
    m_messageNotice->setObjectName(QStringLiteral("messageNotice"));
    auto *row = new QHBoxLayout(m_messageNotice);
    row->setContentsMargins(14, 14, 14, 14);
    m_messageLabel = new IconLabel(QStringLiteral("exclamationmark.triangle.fill"), QString(), AppTheme::calloutFont(),
                                   m_messageNotice);
    m_messageLabel->setObjectName(QStringLiteral("messageLabel"));
    m_messageLabel->setTone(QStringLiteral("orange"));
    m_messageLabel->setWordWrap(true);
    row->addWidget(m_messageLabel, 1);
    return m_messageNotice;
}

QWidget *SitesView::buildEmptyState(QWidget *page)
{
    // The minimum height of 260 keeps the centred placeholder from collapsing when the page has
    // little else in it.
    m_emptyState = new QFrame(page);
    m_emptyState->setObjectName(QStringLiteral("sitesEmptyState"));
    m_emptyState->setMinimumHeight(260);
    auto *column = new QVBoxLayout(m_emptyState);
    column->setSpacing(14);
    column->addStretch(1);
    column->addWidget(new SymbolLabel(QStringLiteral("building.2"), 34, AppTheme::muted(), m_emptyState), 0,
                      Qt::AlignHCenter);
    QLabel *headline = plainLabel(tr("No sites yet"), AppTheme::font(13, QFont::DemiBold), QString(), m_emptyState);
    column->addWidget(headline, 0, Qt::AlignHCenter);
    QLabel *text = plainLabel(tr("Create one here, import a spreadsheet, or use Save to Site after a Discover scan."),
                              AppTheme::bodyFont(), QStringLiteral("muted"), m_emptyState);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    // This second New Site button runs the same addSite slot as the header button, for when the
    // list is empty.
    m_emptyNewSite = new QPushButton(tr("New Site"), m_emptyState);
    m_emptyNewSite->setObjectName(QStringLiteral("emptyNewSiteButton"));
    m_emptyNewSite->setProperty("prominent", true);
    m_emptyNewSite->setAutoDefault(false);
    connect(m_emptyNewSite, &QPushButton::clicked, this, &SitesView::addSite);
    column->addWidget(m_emptyNewSite, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return m_emptyState;
}

QWidget *SitesView::buildSearchRow(QWidget *page)
{
    // The whole row, summary included, is hidden by renderContent while the store has no sites.
    m_searchRow = new QWidget(page);
    m_searchRow->setObjectName(QStringLiteral("searchRow"));
    auto *row = new QHBoxLayout(m_searchRow);
    row->setContentsMargins(0, 0, 0, 0);
    m_search = new QLineEdit(m_searchRow);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(tr("Search sites or networks"));
    m_search->setMaximumWidth(340);
    m_search->setClearButtonEnabled(false);
    row->addWidget(m_search, 1);
    row->addStretch(1);
    m_summary = plainLabel(QString(), AppTheme::captionFont(), QStringLiteral("muted"), m_searchRow);
    m_summary->setObjectName(QStringLiteral("summary"));
    row->addWidget(m_summary);
    return m_searchRow;
}

void SitesView::showEvent(QShowEvent *event)
{
    // The base handler runs first. m_appeared is set before the refresh, so only the first show of
    // this widget refreshes the services.
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    // Each visit re-reads the service list once.
    m_configurator->refreshServices();
    // The cache is refreshed directly as well, so the strip updates whether or not refreshServices
    // announces a change.
    refreshShownServices();
}

QDateTime SitesView::now() const
{
    // A clock in the services replaces the system time; without one, the current UTC time is used.
    return m_services.clock ? m_services.clock() : QDateTime::currentDateTimeUtc();
}

ServiceLookup SitesView::serviceLookup() const
{
    // A new lookup is assembled on each call from the configurator's services and field links and
    // the monitor's interfaces. It keeps a pointer to the configurator's field links, so it must
    // not outlive the configurator.
    return ServiceLookup{m_configurator->services(), m_monitor->interfaces(), m_monitor->primaryInterface(),
                         &m_configurator->fieldLinks(),
                         ServiceLookup::cableCheck(m_services.tools, &m_configurator->fieldLinks())};
}

std::optional<NetworkService> SitesView::activeService(SiteConnectionKind kind) const
{
    // Works the answer out live, unlike shownService, which returns the values cached by
    // refreshShownServices.
    return serviceLookup().activeService(kind);
}

const std::optional<NetworkService> &SitesView::shownService(SiteConnectionKind kind) const
{
    // Returns a reference to a member, which stays valid as long as this view exists and changes
    // when the cache is refreshed.
    return kind == SiteConnectionKind::wiFi ? m_shownWiFi : m_shownEthernet;
}

void SitesView::refreshShownServices()
{
    const ServiceLookup lookup = serviceLookup();
    m_shownWiFi = lookup.activeService(SiteConnectionKind::wiFi);
    m_shownEthernet = lookup.activeService(SiteConnectionKind::ethernet);
    renderConnections();
}

void SitesView::renderConnections()
{
    // A connected service shows its kind, a middle dot and the service's device name; no service
    // shows the "not connected" text.
    m_wifiLine->setText(m_shownWiFi ? tr("Wi-Fi \u00b7 ") + m_shownWiFi->device : tr("Wi-Fi not connected"));
    m_ethernetLine->setText(m_shownEthernet ? tr("Ethernet \u00b7 ") + m_shownEthernet->device
                                            : tr("Ethernet not connected"));
}

void SitesView::renderNotices()
{
    // Visibility and text are set together from the same optional, so a hidden notice is also left
    // with empty text.
    m_messageNotice->setVisible(m_message.has_value());
    m_messageLabel->setText(m_message.value_or(QString()));
    m_transferNotice->setVisible(m_transferMessage.has_value());
    m_transferNotice->setText(m_transferMessage.value_or(QString()));
    // A failed transfer gets the warning symbol in orange and a successful one the check mark in
    // green.
    m_transferNotice->setSymbol(m_transferFailed ? QStringLiteral("exclamationmark.triangle.fill")
                                                 : QStringLiteral("checkmark.circle.fill"));
    m_transferNotice->setTone(m_transferFailed ? QStringLiteral("orange") : QStringLiteral("green"));
    m_storeNotice->setVisible(m_storeFailed);
}

void SitesView::renderContent()
{
    // Three cases. With an empty store, only the empty state shows and Export is disabled. With
    // sites but a search matching none, the search row and no-match text show and the list is
    // hidden. Otherwise the list shows the matching rows.
    const bool empty = m_store->sites().isEmpty();
    const int shown = m_model->rowCount();
    m_export->setEnabled(!empty);
    m_emptyState->setVisible(empty);
    m_searchRow->setVisible(!empty);
    m_noMatch->setVisible(!empty && shown == 0);
    m_noMatch->setText(siterow::noMatch(m_model->searchText()));
    m_list->setVisible(!empty && shown > 0);
    // The list's height is fitted after its visibility is set, so it follows the current row
    // count.
    m_list->fitHeight();
}

void SitesView::renderSummary()
{
    // The text is built from two counts: the store's siteCount and the number of entries in
    // sites().
    m_summary->setText(siterow::summary(m_store->siteCount(), int(m_store->sites().size())));
}

void SitesView::setMessage(const std::optional<QString> &message)
{
    // Passing nullopt hides the message notice.
    m_message = message;
    renderNotices();
}

void SitesView::setTransfer(const QString &text, bool failed)
{
    // Both fields are set before the single re-render, so the symbol and tone always match the new
    // text.
    m_transferFailed = failed;
    m_transferMessage = text;
    renderNotices();
}

void SitesView::noteStoreOutcome(SiteStore::Outcome outcome)
{
    // An unchanged outcome keeps whatever store notice is showing. Any other outcome sets the flag
    // to whether persisting failed, so a later successful save hides the notice.
    if (outcome == SiteStore::Outcome::unchanged)
        return;
    m_storeFailed = outcome == SiteStore::Outcome::persistFailed;
    renderNotices();
}

QList<SiteProfile> SitesView::filteredSites() const
{
    return m_model->filteredSites();
}

std::optional<QString> SitesView::suggestedAddress(const SiteProfile &site) const
{
    return siterow::suggestedAddress(site);
}

// The int is read as a Control. none, and any value that matches no case, falls through to an
// empty rect. The geometry is worked out from the row's visual rect, just as the delegate lays the
// row out.
QRect SitesView::controlRect(int row, int control) const
{
    const QModelIndex index = m_model->index(row);
    const SiteRowDelegate::Geometry g = SiteRowDelegate::geometry(m_list->visualRect(index), index);
    switch (SiteRowDelegate::Control(control)) {
    case SiteRowDelegate::Control::viewDevices:
        return g.viewDevices;
    case SiteRowDelegate::Control::review:
        return g.review;
    case SiteRowDelegate::Control::menu:
        return g.menu;
    case SiteRowDelegate::Control::address:
        return g.addressLine;
    case SiteRowDelegate::Control::none:
        break;
    }
    return QRect();
}

// Backup transfer.

void SitesView::exportBackup()
{
    // Without a file panel, exporting does nothing.
    if (!m_services.filePanel)
        return;
    // The suggested file name comes from the current time, taken through now(), so an injected
    // clock decides it.
    const std::optional<QString> path = m_services.filePanel->chooseFileToSave(
        this, platform::SavePanelRequest{csvFilterName, {QStringLiteral("csv")}, inventory::backupFileName(now())});
    // Cancelling the panel and an empty path both end the export silently.
    if (!path || path->isEmpty())
        return;
    // The backup is built only after a path is chosen. Its errors, like write errors, go to the
    // transfer notice as failures.
    const SiteStore::BackupResult backup = m_store->csvBackup();
    if (backup.error) {
        setTransfer(description(*backup.error), true);
        return;
    }
    const QString fileName = QFileInfo(*path).fileName();
    // The writer returns a reason on failure and nothing on success; only the bare file name is
    // used in the success text.
    if (const std::optional<QString> reason = platform::writeFileAtomically(*path, backup.data)) {
        setTransfer(*reason, true);
        return;
    }
    setTransfer(tr("Saved site backup to ") + fileName + tr("."), false);
}

void SitesView::importBackup()
{
    // Without a file panel, importing does nothing.
    if (!m_services.filePanel)
        return;
    const std::optional<QStringList> paths = m_services.filePanel->chooseFilesToOpen(
        this, platform::OpenPanelRequest{tr("Comma-separated values or plain text"),
                                         {QStringLiteral("csv"), QStringLiteral("txt")}, false});
    if (!paths || paths->isEmpty())
        return;
    // Only the first chosen path is read.
    QFile file(paths->first());
    if (!file.open(QIODevice::ReadOnly)) {
        setTransfer(file.errorString(), true);
        return;
    }
    const QByteArray bytes = file.readAll();
    // A read error is checked apart from the open error, because readAll alone cannot tell a
    // failed read from an empty file.
    if (file.error() != QFileDevice::NoError) {
        setTransfer(file.errorString(), true);
        return;
    }
    const SiteStore::ImportResult result = m_store->importCSV(bytes);
    if (result.error) {
        setTransfer(description(*result.error), true);
        return;
    }
    // Example: a count of 1 gives "Imported 1 saved site." and a count of 3 gives "Imported 3
    // saved sites.".
    QString text = tr("Imported ") + QString::number(result.count) + tr(" saved site")
        + (result.count == 1 ? QString() : QStringLiteral("s")) + tr(".");
    // The import counts as a failed transfer when the result could not be persisted; the persist
    // text is appended to the count and m_storeFailed is left unchanged.
    if (result.outcome == SiteStore::Outcome::persistFailed) {
        setTransfer(text + QLatin1Char(' ') + SiteStore::persistFailureText(), true);
        return;
    }
    // A successful import clears the store failure flag; setTransfer then re-renders, which hides
    // the store notice.
    m_storeFailed = false;
    setTransfer(text, false);
}

void SitesView::openSpreadsheetImport()
{
    // A second import window is not opened while m_spreadsheetImport is set.
    if (m_spreadsheetImport)
        return;
    m_spreadsheetImport = SpreadsheetImportView::present(this, m_store, {m_services.filePanel});
}

// Adding and editing.

void SitesView::addSite()
{
    // Services are refreshed first, so the new site's defaults match what is connected now.
    m_configurator->refreshServices();
    const ServiceLookup lookup = serviceLookup();
    std::optional<NetworkService> service = lookup.activeService(SiteConnectionKind::ethernet);
    // Ethernet is preferred. If no Ethernet service is active, the kind becomes Wi-Fi and a Wi-Fi
    // service is looked up. With neither connected, the kind is Wi-Fi, the service and port names
    // fall back to the kind's text, and the device is left empty.
    const SiteConnectionKind kind = service ? SiteConnectionKind::ethernet : SiteConnectionKind::wiFi;
    if (!service)
        service = lookup.activeService(kind);

    SiteProfile site;
    site.id = QUuid::createUuid();
    site.networkName = QStringLiteral("Main network");
    site.serviceName = service ? service->name : ServiceLookup::kindText(kind);
    site.hardwarePort = service ? service->hardwarePort : ServiceLookup::kindText(kind);
    site.device = service ? service->device : QString();
    site.subnetMask = QStringLiteral("255.255.255.0");
    site.router = QStringLiteral("0.0.0.0");
    site.updatedAt = now();
    site.connectionKind = kind;

    // The draft is kept until the editor is saved or dismissed; both paths reset it and close the
    // add sheet.
    m_addingSite = site;
    m_addSheet.open(new SiteEditor(site, lookup, true, false, std::nullopt, false,
                                   [this](const SiteProfile &profile) { return saveEdited(profile, true); },
                                   m_services.clock, this),
                    this, [this] {
                        m_addingSite.reset();
                        m_addSheet.close();
                    });
}

void SitesView::editSite(const SiteProfile &site)
{
    openEditSheet(site, false);
}

// m_editRequest records the site and whether review follows. Only a review-bound edit is given a
// suggested address.
void SitesView::openEditSheet(const SiteProfile &site, bool continuesToReview)
{
    m_editRequest = SiteEditRequest{site, continuesToReview};
    m_editSheet.open(new SiteEditor(site, serviceLookup(), false, continuesToReview,
                                    continuesToReview ? suggestedAddress(site) : std::nullopt, continuesToReview,
                                    [this](const SiteProfile &profile) { return saveEdited(profile, false); },
                                    m_services.clock, this),
                     this, [this] {
                         // Dismissing also runs continueToReviewIfReady. It reads the stored site,
                         // so a dismissed edit goes on to review only if the stored profile can
                         // already apply.
                         m_editRequest.reset();
                         m_editSheet.close();
                         continueToReviewIfReady();
                     });
}

SiteStore::Outcome SitesView::saveEdited(const SiteProfile &profile, bool adding)
{
    // An unchanged result returns at once and leaves the sheet open, with no notice changes.
    const SiteStore::Outcome outcome = m_store->update(profile);
    if (outcome == SiteStore::Outcome::unchanged)
        return outcome;
    setMessage(std::nullopt);
    // A persist failure still closes the sheet; it is reported through the store notice instead.
    noteStoreOutcome(outcome);
    if (adding) {
        m_addingSite.reset();
        m_addSheet.close();
    } else {
        // The request is reset and the sheet closed before continuing, so the review sheet opens
        // only after the editor is gone.
        m_editRequest.reset();
        m_editSheet.close();
        continueToReviewIfReady();
    }
    return outcome;
}

// Review & Apply.

void SitesView::reviewAndApply(const SiteProfile &site)
{
    if (m_configurator->isWorking())
        return;
    // A site that can already apply its IP profile goes straight to review; otherwise the editor
    // opens first, and review follows after saving.
    if (site.canApplyIPProfile()) {
        prepare(site);
        return;
    }
    // No address for this Mac yet: choose one in the editor, then review.
    m_reviewAfterSavingSiteID = site.id;
    openEditSheet(site, true);
}

void SitesView::continueToReviewIfReady()
{
    if (!m_reviewAfterSavingSiteID)
        return;
    // The pending id is cleared before the search, so each request leads to review at most once. A
    // site that was deleted, or that still cannot apply, ends the flow silently.
    const QUuid id = *m_reviewAfterSavingSiteID;
    m_reviewAfterSavingSiteID.reset();
    for (const SiteProfile &site : m_store->sites()) {
        if (site.id == id) {
            if (site.canApplyIPProfile())
                prepare(site);
            return;
        }
    }
}

void SitesView::prepare(const SiteProfile &site)
{
    // The preferred kind follows the site, and the other kind is the fallback. Example: an
    // Ethernet site with only Wi-Fi up is reviewed against the Wi-Fi service.
    m_configurator->refreshServices();
    const SiteConnectionKind preferred = site.isEthernet() ? SiteConnectionKind::ethernet : SiteConnectionKind::wiFi;
    const ServiceLookup lookup = serviceLookup();
    std::optional<NetworkService> service = lookup.activeService(preferred);
    if (!service)
        service = lookup.activeService(ServiceLookup::otherKind(preferred));
    if (!service) {
        setMessage(tr("Connect Wi-Fi or Ethernet before applying this site's IP. Its saved details remain available."));
        return;
    }
    // A missing DNS list is passed as an empty list. A proposal that cannot be built shows a
    // message instead of a sheet.
    const std::optional<StaticIPProposal> proposal = NetworkConfigurator::proposal(
        *service, site.address, site.subnetMask, site.router, site.dnsServers.value_or(QStringList()));
    if (!proposal) {
        setMessage(tr("This site's saved IP details are incomplete or invalid. Edit the site before reviewing and "
                      "applying."));
        return;
    }
    // The service is selected and the snapshot refreshed before the sheet opens, so the review
    // compares against that service's current settings.
    m_configurator->setSelectedServiceID(service->name);
    m_configurator->refreshCurrentSnapshot();
    setMessage(std::nullopt);
    m_reviewProposal = proposal;
    m_reviewSheet.open(new StaticIPReview(*proposal, m_configurator->currentSnapshot(),
                                          [this] {
                                              if (!m_reviewProposal)
                                                  return;
                                              // The proposal is copied and reset before the sheet
                                              // closes, so a second apply request finds it unset
                                              // and returns. The monitor is refreshed after
                                              // applying so the page sees the change.
                                              const StaticIPProposal reviewed = *m_reviewProposal;
                                              m_reviewProposal.reset();
                                              m_reviewSheet.close();
                                              m_configurator->apply(reviewed);
                                              m_monitor->refresh();
                                          },
                                          this),
                       this, [this] {
                           m_reviewProposal.reset();
                           m_reviewSheet.close();
                       });
}

// Saved devices and deletion.

void SitesView::viewDevices(const SiteProfile &site)
{
    // The clear callback captures the site by value, so it clears the profile shown in the sheet
    // even if the store changes meanwhile.
    m_inventorySite = site;
    m_inventorySheet.open(new SiteInventorySheet(site, [this, site] { clearDevices(site); },
                                                 {m_services.filePanel, m_services.clipboard}, this),
                          this, [this] {
                              m_inventorySite.reset();
                              m_inventorySheet.close();
                          });
}

void SitesView::clearDevices(const SiteProfile &site)
{
    // The sheet closes after clearing whatever the outcome; a persist failure shows in the store
    // notice.
    noteStoreOutcome(m_store->clearDevices(site));
    m_inventorySite.reset();
    m_inventorySheet.close();
}

void SitesView::openRowMenu(const SiteProfile &site, const QPoint &globalPosition)
{
    // Any menu still open is closed first, so only one row menu is on screen.
    if (m_rowMenu)
        m_rowMenu->close();
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("rowMenu"));
    // Each menu deletes itself when closed, so a new menu is built for every click.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The actions capture the site by value, so they act on the profile as it was when the menu
    // opened.
    menu->addAction(tr("Edit"), this, [this, site] { editSite(site); });
    QAction *remove = menu->addAction(tr("Delete Network"), this, [this, site] { confirmDelete(site); });
    remove->setProperty("destructive", true);
    m_rowMenu = menu;
    menu->popup(globalPosition);
}

void SitesView::confirmDelete(const SiteProfile &site)
{
    // Only one confirmation dialog is open at a time; further requests are ignored while it
    // exists.
    if (m_deleteConfirmation)
        return;
    m_pendingDeleteNetwork = site;
    m_deleteConfirmation = confirmationDialog(
        tr("Delete this network?"),
        tr("Its saved devices, scan range and static IP settings will be removed. Other networks in the site remain."),
        tr("Delete Network"), this);
    m_deleteConfirmation->setObjectName(QStringLiteral("deleteConfirmation"));
    // Only the destructive button deletes. deleteNetwork needs m_pendingDeleteNetwork still set
    // when this runs; the finished handler clears it when the dialog closes, whichever button was
    // used.
    connect(m_deleteConfirmation, &QMessageBox::buttonClicked, this, [this](QAbstractButton *button) {
        if (m_deleteConfirmation && m_deleteConfirmation->buttonRole(button) == QMessageBox::DestructiveRole)
            deleteNetwork();
    });
    connect(m_deleteConfirmation, &QMessageBox::finished, this, [this] { m_pendingDeleteNetwork.reset(); });
    m_deleteConfirmation->open();
}

void SitesView::deleteNetwork()
{
    // Without a pending network nothing is deleted; the pending profile is cleared afterwards in
    // every case.
    if (m_pendingDeleteNetwork)
        noteStoreOutcome(m_store->deleteProfile(*m_pendingDeleteNetwork));
    m_pendingDeleteNetwork.reset();
}
