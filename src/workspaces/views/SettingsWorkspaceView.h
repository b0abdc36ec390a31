#pragma once

#include "app/TermsAgreementSheet.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class BusyIndicator;
class IconLabel;
class ManufacturerDatabaseManager;
class NetworkConfigurator;
class NetworkMonitor;
class QLabel;
class QPushButton;
class SiteStore;
class StatusCard;

// The Settings workspace: unlocking and locking network changes for the
// rest of the run, the offline manufacturer database (download, update,
// delete after a confirmation) and the terms of use, read-only. The page
// shows what the services publish and adds no message of its own.
class SettingsWorkspaceView : public QWidget {
    Q_OBJECT
public:
    SettingsWorkspaceView(NetworkMonitor *monitor, ManufacturerDatabaseManager *manufacturerDatabase,
                          NetworkConfigurator *configurator, SiteStore *siteStore, QWidget *parent = nullptr);

    StatusCard *authorizationCard() const { return m_authorizationCard; }
    QLabel *authorizationStatus() const { return m_authorizationStatus; }
    // "Unlock Network Changes" or "Lock Network Changes".
    QPushButton *lockButton() const { return m_lockButton; }
    IconLabel *authorizationMessage() const { return m_authorizationMessage; }

    StatusCard *databaseCard() const { return m_databaseCard; }
    QLabel *databaseTitle() const { return m_databaseTitle; }
    // "Download" or "Update".
    QPushButton *downloadButton() const { return m_downloadButton; }
    QPushButton *deleteButton() const { return m_deleteButton; }
    IconLabel *offlineHint() const { return m_offlineHint; }
    BusyIndicator *downloadProgress() const { return m_progress; }
    QLabel *databaseError() const { return m_databaseError; }
    QPushButton *termsButton() const { return m_termsButton; }

    // The open delete confirmation or terms sheet; none while closed.
    QMessageBox *deleteConfirmation() const { return m_deleteConfirmation; }
    TermsAgreementSheet *termsSheet() const { return m_termsSheet; }

private:
    QWidget *buildAuthorizationCard();
    QWidget *buildDatabaseCard();
    void lockOrUnlock();
    void confirmDeleteDatabase();
    void showTerms();
    void renderAuthorization();
    void renderDatabase();

    NetworkMonitor *m_monitor;
    ManufacturerDatabaseManager *m_manufacturerDatabase;
    NetworkConfigurator *m_configurator;
    SiteStore *m_siteStore;

    StatusCard *m_authorizationCard = nullptr;
    QLabel *m_authorizationStatus = nullptr;
    QPushButton *m_lockButton = nullptr;
    IconLabel *m_authorizationMessage = nullptr;
    StatusCard *m_databaseCard = nullptr;
    QLabel *m_databaseTitle = nullptr;
    QPushButton *m_downloadButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    IconLabel *m_offlineHint = nullptr;
    BusyIndicator *m_progress = nullptr;
    QLabel *m_databaseError = nullptr;
    QPushButton *m_termsButton = nullptr;
    QPointer<QMessageBox> m_deleteConfirmation;
    QPointer<TermsAgreementSheet> m_termsSheet;
};
