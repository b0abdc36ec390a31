/*
 * The Settings page: an authorization card, an offline manufacturer-database card and a
 * licence-terms link. The authorization card mirrors NetworkConfigurator's authorized flag and
 * message. The database card mirrors ManufacturerDatabaseManager's installed, downloading and
 * error state, and it also follows the monitor because downloading depends on being connected.
 * Buttons only call into the services, and the cards change when those services' change signals
 * call the render methods back. The delete confirmation and the terms sheet are each held in a
 * member that is checked before a new one is made.
 */
#include "workspaces/views/SettingsWorkspaceView.h"

#include "app/AppTheme.h"
#include "app/BusyIndicator.h"
#include "app/ConfirmationDialog.h"
#include "app/IconLabel.h"
#include "app/Labels.h"
#include "app/PageHeader.h"
#include "app/ScrollingPage.h"
#include "app/StatusCard.h"
#include "app/TermsAgreementSheet.h"
#include "discovery/ManufacturerDatabaseManager.h"
#include "live-state/NetworkMonitor.h"
#include "network-config/NetworkConfigurator.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

SettingsWorkspaceView::SettingsWorkspaceView(NetworkMonitor *monitor, ManufacturerDatabaseManager *manufacturerDatabase,
                                             NetworkConfigurator *configurator, SiteStore *siteStore, QWidget *parent)
    : QWidget(parent),
      m_monitor(monitor),
      m_manufacturerDatabase(manufacturerDatabase),
      m_configurator(configurator),
      m_siteStore(siteStore)
{
    setObjectName(QStringLiteral("settingsView"));
    QVBoxLayout *column = scrollingPage(this, QStringLiteral("pageContent"), 16, 30);
    column->addWidget(
        new PageHeader(QStringLiteral("Settings"), QStringLiteral("Local data and network change safeguards.")));
    column->addWidget(buildAuthorizationCard());
    column->addWidget(buildDatabaseCard());

    // The terms link gets link styling through the flat and link properties and sits left-aligned
    // under the cards.
    m_termsButton = new QPushButton(tr("View Licence Terms"), this);
    m_termsButton->setObjectName(QStringLiteral("viewLicenceTerms"));
    m_termsButton->setProperty("flat", true);
    m_termsButton->setProperty("link", true);
    m_termsButton->setCursor(Qt::PointingHandCursor);
    m_termsButton->setAutoDefault(false);
    connect(m_termsButton, &QPushButton::clicked, this, &SettingsWorkspaceView::showTerms);
    column->addWidget(m_termsButton, 0, Qt::AlignLeft);
    column->addStretch(1);

    // Both configurator signals run the same render, which redraws the whole authorization card
    // from current state.
    connect(m_configurator, &NetworkConfigurator::isNetworkChangesAuthorizedChanged, this,
            &SettingsWorkspaceView::renderAuthorization);
    connect(m_configurator, &NetworkConfigurator::authorizationMessageChanged, this,
            &SettingsWorkspaceView::renderAuthorization);
    connect(m_manufacturerDatabase, &ManufacturerDatabaseManager::changed, this, &SettingsWorkspaceView::renderDatabase);
    // A monitor change also redraws the database card, because the download button's enabled state
    // and the offline hint depend on the connection state.
    connect(m_monitor, &NetworkMonitor::changed, this, &SettingsWorkspaceView::renderDatabase);
    // This first render fills the empty texts and sets the real state over the locked, orange look
    // the cards start with.
    renderAuthorization();
    renderDatabase();
}

// --- building -------------------------------------------------------------

QWidget *SettingsWorkspaceView::buildAuthorizationCard()
{
    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);

    auto *row = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(5);
    // Left empty here; renderAuthorization sets it to Locked or Unlocked.
    m_authorizationStatus = plainLabel(QString(), AppTheme::calloutFont(QFont::DemiBold), QString(), content);
    m_authorizationStatus->setObjectName(QStringLiteral("authorizationStatus"));
    texts->addWidget(m_authorizationStatus);
    QLabel *explanation = plainLabel(tr("Authenticate once to apply reviewed DHCP, Static IP and DNS changes until "
                                        "Sonvale quits or you lock access."),
                                     AppTheme::calloutFont(), QStringLiteral("muted"), content);
    explanation->setWordWrap(true);
    texts->addWidget(explanation);
    row->addLayout(texts, 1);
    // Created without text; renderAuthorization sets its label and its prominence.
    m_lockButton = new QPushButton(content);
    m_lockButton->setObjectName(QStringLiteral("lockButton"));
    m_lockButton->setAutoDefault(false);
    connect(m_lockButton, &QPushButton::clicked, this, &SettingsWorkspaceView::lockOrUnlock);
    row->addWidget(m_lockButton, 0, Qt::AlignVCenter);
    stack->addLayout(row);

    // Symbol and text start empty; renderAuthorization sets both and shows the label only while a
    // message exists.
    m_authorizationMessage = new IconLabel(QString(), QString(), AppTheme::captionFont(), content);
    m_authorizationMessage->setObjectName(QStringLiteral("authorizationMessage"));
    m_authorizationMessage->setWordWrap(true);
    stack->addWidget(m_authorizationMessage);

    auto *divider = new QFrame(content);
    divider->setProperty("divider", true);
    stack->addWidget(divider);
    auto *note = new IconLabel(QStringLiteral("checkmark.shield"),
                               tr("Every change still requires review. Previous settings remain available for "
                                  "rollback."),
                               AppTheme::calloutFont(), content);
    note->setTone(QStringLiteral("muted"));
    note->setWordWrap(true);
    stack->addWidget(note);

    // The card starts with lock.fill and orange, the locked look, until renderAuthorization sets
    // the current state.
    m_authorizationCard = new StatusCard(QStringLiteral("Network change authorization"), QStringLiteral("lock.fill"),
                                         AppTheme::orange(), content, this);
    m_authorizationCard->setObjectName(QStringLiteral("authorizationCard"));
    return m_authorizationCard;
}

QWidget *SettingsWorkspaceView::buildDatabaseCard()
{
    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);

    m_databaseTitle = plainLabel(QString(), AppTheme::calloutFont(QFont::DemiBold), QString(), content);
    m_databaseTitle->setObjectName(QStringLiteral("databaseTitle"));
    stack->addWidget(m_databaseTitle);

    auto *row = new QHBoxLayout;
    QLabel *explanation = plainLabel(tr("Used to identify device manufacturers without internet access."),
                                     AppTheme::calloutFont(), QStringLiteral("muted"), content);
    explanation->setWordWrap(true);
    row->addWidget(explanation, 1);
    // renderDatabase sets the button's text and enabled state; a click goes straight to the
    // manager's download.
    m_downloadButton = new QPushButton(content);
    m_downloadButton->setObjectName(QStringLiteral("downloadButton"));
    m_downloadButton->setAutoDefault(false);
    connect(m_downloadButton, &QPushButton::clicked, m_manufacturerDatabase, &ManufacturerDatabaseManager::download);
    row->addWidget(m_downloadButton);
    // Unlike download, delete goes through confirmDeleteDatabase first.
    m_deleteButton = new QPushButton(tr("Delete…"), content);
    m_deleteButton->setObjectName(QStringLiteral("deleteButton"));
    m_deleteButton->setAutoDefault(false);
    connect(m_deleteButton, &QPushButton::clicked, this, &SettingsWorkspaceView::confirmDeleteDatabase);
    row->addWidget(m_deleteButton);
    stack->addLayout(row);

    // The hint's text is filled by renderDatabase, which words it for update or download.
    m_offlineHint = new IconLabel(QStringLiteral("wifi.slash"), QString(), AppTheme::captionFont(), content);
    m_offlineHint->setObjectName(QStringLiteral("offlineHint"));
    m_offlineHint->setTone(QStringLiteral("orange"));
    stack->addWidget(m_offlineHint);
    // Shown only while the manager reports a download in progress.
    m_progress = new BusyIndicator(16, content);
    m_progress->setObjectName(QStringLiteral("downloadProgress"));
    stack->addWidget(m_progress);
    m_databaseError = plainLabel(QString(), AppTheme::captionFont(), QStringLiteral("red"), content);
    m_databaseError->setObjectName(QStringLiteral("databaseError"));
    m_databaseError->setWordWrap(true);
    stack->addWidget(m_databaseError);

    m_databaseCard = new StatusCard(QStringLiteral("Offline manufacturer database"),
                                    QStringLiteral("building.2.crop.circle"), AppTheme::orange(), content, this);
    m_databaseCard->setObjectName(QStringLiteral("databaseCard"));
    return m_databaseCard;
}

// --- actions ----------------------------------------------------------------

void SettingsWorkspaceView::lockOrUnlock()
{
    // Each unlock press asks; the configurator joins presses made while a
    // request is in flight into that one request.
    if (m_configurator->isNetworkChangesAuthorized())
        m_configurator->lockNetworkChanges();
    else
        m_configurator->authorizeNetworkChanges();
}

void SettingsWorkspaceView::confirmDeleteDatabase()
{
    // While a confirmation is held, another press does nothing, so only one dialog exists at a
    // time.
    if (m_deleteConfirmation)
        return;
    // Cancel is the default and the Escape button: only the destructive
    // button itself deletes.
    m_deleteConfirmation = confirmationDialog(
        tr("Delete the manufacturer database?"),
        tr("Devices will show as unknown manufacturer until you download it again, which needs an internet "
           "connection."),
        tr("Delete Database"), this);
    m_deleteConfirmation->setObjectName(QStringLiteral("deleteDatabaseConfirmation"));
    // Only a click on a button with the destructive role deletes the database. The handler also
    // checks the member for null before it reads the button's role.
    connect(m_deleteConfirmation, &QMessageBox::buttonClicked, this, [this](QAbstractButton *button) {
        if (m_deleteConfirmation && m_deleteConfirmation->buttonRole(button) == QMessageBox::DestructiveRole)
            m_manufacturerDatabase->deleteDatabase();
    });
    // open() shows the dialog and returns at once; any deletion happens later, in the
    // buttonClicked handler.
    m_deleteConfirmation->open();
}

void SettingsWorkspaceView::showTerms()
{
    if (m_termsSheet)
        return;
    // The sheet is given a callback that does nothing.
    m_termsSheet = new TermsAgreementSheet(true, [] {}, this);
    // WA_DeleteOnClose frees the sheet when it closes.
    m_termsSheet->setAttribute(Qt::WA_DeleteOnClose);
    m_termsSheet->open();
}

// --- rendering --------------------------------------------------------------

void SettingsWorkspaceView::renderAuthorization()
{
    const bool authorized = m_configurator->isNetworkChangesAuthorized();
    m_authorizationCard->setIcon(authorized ? QStringLiteral("lock.open.fill") : QStringLiteral("lock.fill"));
    m_authorizationCard->setStatusColor(authorized ? AppTheme::green() : AppTheme::orange());
    m_authorizationStatus->setText(authorized ? tr("Unlocked for this session") : tr("Locked"));
    m_lockButton->setText(authorized ? tr("Lock Network Changes") : tr("Unlock Network Changes"));
    // Style sheets do not re-read dynamic properties on their own, so a change needs repolish. The
    // check limits the property write and repolish to real changes and keeps the button prominent
    // exactly while changes are locked.
    if (m_lockButton->property("prominent").toBool() != !authorized) {
        m_lockButton->setProperty("prominent", !authorized);
        AppTheme::repolish(m_lockButton);
    }

    // The message shows only when the configurator has one. Its symbol and tone follow the
    // authorized flag: a green check when unlocked, an orange exclamation mark when locked.
    const std::optional<QString> &message = m_configurator->authorizationMessage();
    m_authorizationMessage->setVisible(message.has_value());
    m_authorizationMessage->setText(message.value_or(QString()));
    m_authorizationMessage->setSymbol(authorized ? QStringLiteral("checkmark.circle.fill")
                                                 : QStringLiteral("exclamationmark.circle"));
    m_authorizationMessage->setTone(authorized ? QStringLiteral("green") : QStringLiteral("orange"));
}

void SettingsWorkspaceView::renderDatabase()
{
    const bool installed = m_manufacturerDatabase->isInstalled();
    const bool downloading = m_manufacturerDatabase->isDownloading();
    // Only the connected state counts; localNetwork is treated like offline here.
    const bool connected = m_monitor->connectionState() == ConnectionState::connected;

    m_databaseCard->setStatusColor(installed ? AppTheme::green() : AppTheme::orange());
    // QLocale() formats the count with the default locale's digit grouping. For example, 12345
    // reads "12,345 assignments installed" in an English locale.
    m_databaseTitle->setText(installed ? QLocale().toString(m_manufacturerDatabase->assignmentCount())
                                             + tr(" assignments installed")
                                       : tr("Not installed"));
    m_downloadButton->setText(installed ? tr("Update") : tr("Download"));
    // Enabled only when no download is running and the monitor reports connected.
    m_downloadButton->setEnabled(!downloading && connected);
    m_deleteButton->setVisible(installed);
    // The hint is hidden during a download even when offline, so the progress indicator shows
    // instead.
    m_offlineHint->setVisible(!connected && !downloading);
    // Built from three translated pieces, for example "Connect to the internet to update the
    // database." It is set even while the hint is hidden.
    m_offlineHint->setText(tr("Connect to the internet to ") + (installed ? tr("update") : tr("download"))
                           + tr(" the database."));
    m_progress->setVisible(downloading);
    // The error line shows only while the manager holds an error message; otherwise it is hidden
    // and cleared.
    const std::optional<QString> &error = m_manufacturerDatabase->errorMessage();
    m_databaseError->setVisible(error.has_value());
    m_databaseError->setText(error.value_or(QString()));
}
