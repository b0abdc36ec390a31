/*
 * Holds an editable copy of a site's fields and works out from them, and from the record as
 * opened, everything the site editor sheet shows. The constructor fills the strings from the
 * SiteProfile, choosing between the saved and the suggested address and applying defaults. The
 * sheet then writes typed text into the public fields and calls presentation, title, helpText,
 * ipProblem and isValid again. presentation drives every title and help text, while
 * configureIPProfile switches between the short form and the IP section. record merges the fields
 * back into a copy of the opened profile for the store.
 */
#include "sites-workspace/SiteEditorForm.h"

#include "network-config/IPv4Validation.h"
#include "network-config/NetworkConfigurator.h"
#include "sites-workspace/ActiveService.h"

#include <QCoreApplication>

namespace {

// Serves as the default network name for a record that has none, and as the label for which
// showsNetworkName hides the row.
const QString mainNetwork = QStringLiteral("Main network");

QString tr(const char *text)
{
    // Looks texts up under the SiteEditor context, so these strings share translations with the
    // editor sheet's own.
    return QCoreApplication::translate("SiteEditor", text);
}

bool isNilOrEmpty(const std::optional<QString> &text)
{
    // Treats an absent value and one made only of whitespace alike, so a branch saved as " "
    // counts as empty.
    return !text || text->trimmed().isEmpty();
}

std::optional<QString> trimmedOrNone(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Turns blank input into an absent value, so a cleared optional field is stored as unset and
    // not as an empty string.
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

SiteEditorForm::SiteEditorForm(const SiteProfile &site, bool isNew, bool isAddingIPProfile,
                               const std::optional<QString> &suggestedAddress, bool continuesToReview)
    : m_site(site), m_isNew(isNew), m_isAddingIPProfile(isAddingIPProfile), m_continuesToReview(continuesToReview)
{
    name = site.name;
    location = site.location.value_or(QString());
    branch = site.branch.value_or(QString());
    area = site.area.value_or(QString());
    networkName = site.networkName.value_or(mainNetwork);
    connectionKind = site.isEthernet() ? SiteConnectionKind::ethernet : SiteConnectionKind::wiFi;
    const bool canApply = site.canApplyIPProfile();
    // A saved address that can be applied comes first, then the scan suggestion if there is one;
    // otherwise the address field stays empty.
    if (canApply)
        address = site.address;
    else if (suggestedAddress)
        address = *suggestedAddress;
    // Falls back to a default mask when the record has none saved.
    subnetMask = site.subnetMask.isEmpty() ? QStringLiteral("255.255.255.0") : site.subnetMask;
    // With no usable address and no suggestion, the router starts at the all-zero value even if
    // the record holds one; otherwise a saved router is kept.
    if (!canApply && !suggestedAddress)
        router = QStringLiteral("0.0.0.0");
    else
        router = site.router.isEmpty() ? QStringLiteral("0.0.0.0") : site.router;
    // Shown as one comma-separated line, which parsedDNS splits back into entries on save.
    dnsServers = site.dnsServers ? site.dnsServers->join(QStringLiteral(", ")) : QString();
    // The IP section starts open for a new site, when adding a static IP, or when the record
    // already has an address to apply; otherwise the sheet shows the Add Static IP button first.
    configureIPProfile = isNew || isAddingIPProfile || canApply;
}

SiteEditorForm::Presentation SiteEditorForm::presentation() const
{
    // The checks run in this order, so a new site that also continues to review still shows
    // newSite, and continuesToReview wins over isAddingIPProfile.
    if (m_isNew)
        return Presentation::newSite;
    if (m_continuesToReview)
        return Presentation::chooseAddress;
    if (m_isAddingIPProfile)
        return Presentation::addStaticIP;
    return Presentation::editSite;
}

QString SiteEditorForm::title() const
{
    switch (presentation()) {
    case Presentation::newSite:
        return tr("New Site");
    case Presentation::chooseAddress:
        return tr("Choose This Mac\u2019s IP for ") + m_site.name;
    case Presentation::addStaticIP:
        return tr("Add Static IP");
    case Presentation::editSite:
        break;
    }
    return tr("Edit Site");
}

QString SiteEditorForm::titleSymbol() const
{
    return presentation() == Presentation::newSite ? QStringLiteral("plus.circle") : QStringLiteral("square.and.pencil");
}

QString SiteEditorForm::helpText() const
{
    switch (presentation()) {
    case Presentation::newSite:
        return tr("Enter the IP address your Mac should use at this site. You can apply it any time with Review & "
                  "Apply.");
    case Presentation::chooseAddress:
        return tr("This site was saved from a scan, so it has no address for your Mac yet. A free address from the "
                  "scan is suggested below \u2014 check it, then continue to review. Nothing changes until you apply.");
    case Presentation::addStaticIP:
    case Presentation::editSite:
        break;
    }
    // Editing and adding share one text, chosen by whether the IP section is open, so it changes
    // as soon as Add Static IP is pressed.
    return configureIPProfile
        ? tr("Save the static IP details now. Sonvale chooses the active matching adapter only when you review and "
             "apply.")
        : tr("This site only has devices from a Discover scan. Add static IP settings if you also want to apply an "
             "address to this Mac with Review & Apply.");
}

QString SiteEditorForm::primaryTitle() const
{
    switch (presentation()) {
    case Presentation::newSite:
        return tr("Create Site");
    case Presentation::chooseAddress:
        return tr("Save & Review");
    case Presentation::addStaticIP:
        return tr("Save Static IP");
    case Presentation::editSite:
        break;
    }
    return tr("Save Changes");
}

bool SiteEditorForm::showsBranchAndArea() const
{
    // Reads the record as opened and not the fields, so clearing both boxes while editing does not
    // hide the row the user is typing in.
    return !isNilOrEmpty(m_site.branch) || !isNilOrEmpty(m_site.area);
}

bool SiteEditorForm::showsNetworkName() const
{
    // Hidden for a new site and for a record whose label is still the default name.
    return !m_isNew && m_site.networkLabel() != mainNetwork;
}

std::optional<QString> SiteEditorForm::ipProblem() const
{
    // A closed IP section or a blank address reports nothing, so the problem label appears only
    // once an address has been typed.
    if (!configureIPProfile || address.isEmpty())
        return std::nullopt;
    return NetworkConfigurator::staticIPProblem(address, subnetMask, router);
}

QStringList SiteEditorForm::parsedDNS() const
{
    QStringList entries;
    for (const QString &piece : dnsServers.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            entries.append(trimmed);
    }
    return entries;
}

bool SiteEditorForm::isValid() const
{
    // Name and network name are required whatever the state of the IP section, and both are
    // checked after trimming.
    if (name.trimmed().isEmpty() || networkName.trimmed().isEmpty())
        return false;
    if (!configureIPProfile)
        return true;
    if (ipProblem())
        return false;
    // The configurator's reading, so a saved DNS entry is one Review & Apply accepts.
    for (const QString &entry : parsedDNS()) {
        if (!IPv4Validation::ipv4Value(entry))
            return false;
    }
    return true;
}

SiteEditorForm::ServiceLine SiteEditorForm::serviceLine(const std::optional<NetworkService> &service,
                                                       const QList<NetworkInterface> &interfaces) const
{
    const QString kind = ServiceLookup::kindText(connectionKind);
    // With no active service of the chosen kind, the line says so and found stays false.
    if (!service) {
        return {tr("No active ") + kind + tr(" connection. Save details now and connect later to apply."),
                QStringLiteral("info.circle"), false};
    }
    QString shownAddress = tr("no IP yet");
    // The interface whose name equals the service's device supplies the shown address; if none
    // matches, "no IP yet" stays.
    for (const NetworkInterface &interface : interfaces) {
        if (interface.name == service->device) {
            shownAddress = interface.address;
            break;
        }
    }
    return {tr("Will use active ") + kind + QStringLiteral(": ") + service->device + QStringLiteral(" \u00b7 ")
                + shownAddress,
            connectionKind == SiteConnectionKind::ethernet ? QStringLiteral("cable.connector") : QStringLiteral("wifi"),
            true};
}

SiteProfile SiteEditorForm::record(const std::optional<NetworkService> &service, const QDateTime &now) const
{
    // Starts from the record as opened, so fields the form does not edit, such as the id and the
    // saved devices, carry through unchanged.
    SiteProfile p = m_site;
    // Name and network name are stored as typed; only the three optional place fields are trimmed.
    p.name = name;
    p.networkName = networkName;
    p.updatedAt = now;
    p.location = trimmedOrNone(location);
    p.branch = trimmedOrNone(branch);
    p.area = trimmedOrNone(area);
    // With the IP section closed, the stored address, mask, router, service and DNS keep their old
    // values.
    if (!configureIPProfile)
        return p;
    const QString kind = ServiceLookup::kindText(connectionKind);
    // Without an active service, the kind's text fills the service name and hardware port, and the
    // device is left empty.
    p.serviceName = service ? service->name : kind;
    p.hardwarePort = service ? service->hardwarePort : kind;
    p.device = service ? service->device : QString();
    p.address = address;
    p.subnetMask = subnetMask;
    p.router = router;
    // Marks the profile as having a saved IP profile whether or not a service was found.
    p.hasSavedIPProfile = true;
    p.connectionKind = connectionKind;
    p.dnsServers = parsedDNS();
    return p;
}
