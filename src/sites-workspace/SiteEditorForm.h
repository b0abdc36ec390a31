#pragma once

#include "live-state/NetworkInterface.h"
#include "network-config/NetworkService.h"
#include "sites/SiteConnectionKind.h"
#include "sites/SiteProfile.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The site editor's values and rules, apart from the widgets: which of its
// four presentations it shows, which rows, what is wrong with the address,
// whether it may be saved, and the record a save hands to the store.
class SiteEditorForm {
public:
    enum class Presentation { newSite, chooseAddress, addStaticIP, editSite };

    // What the active-service line says.
    struct ServiceLine {
        QString text;
        QString symbol;
        bool found = false; // green when found, orange otherwise
    };

    SiteEditorForm(const SiteProfile &site, bool isNew, bool isAddingIPProfile,
                   const std::optional<QString> &suggestedAddress, bool continuesToReview);

    // The record as it was opened; never re-read.
    const SiteProfile &site() const { return m_site; }
    bool isNew() const { return m_isNew; }
    bool isAddingIPProfile() const { return m_isAddingIPProfile; }
    bool continuesToReview() const { return m_continuesToReview; }

    QString name;
    QString location;
    QString branch;
    QString area;
    QString networkName;
    SiteConnectionKind connectionKind = SiteConnectionKind::wiFi;
    QString address;
    QString subnetMask;
    QString router;
    QString dnsServers;
    bool configureIPProfile = false;

    Presentation presentation() const;
    QString title() const;
    QString titleSymbol() const;
    QString helpText() const;
    QString primaryTitle() const;

    // Rows that depend on the record as opened.
    bool showsBranchAndArea() const;
    bool showsNetworkName() const;

    std::optional<QString> ipProblem() const;
    QStringList parsedDNS() const;
    bool isValid() const;

    ServiceLine serviceLine(const std::optional<NetworkService> &service,
                            const QList<NetworkInterface> &interfaces) const;

    // What saving hands to the store; the service is the active one of the
    // chosen kind, read once, when the IP section is open.
    SiteProfile record(const std::optional<NetworkService> &service, const QDateTime &now) const;

private:
    SiteProfile m_site;
    bool m_isNew;
    bool m_isAddingIPProfile;
    bool m_continuesToReview;
};
