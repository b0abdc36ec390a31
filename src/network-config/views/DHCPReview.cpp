/*
 * Shows a review sheet comparing a service's current settings with what switching it to DHCP will
 * give, and passes the apply action to the base sheet. comparisonRows is static, so rows can be
 * built from any pair of service and snapshot. setContent rebuilds the rows and the button state
 * each time the presenter passes new readings.
 */
#include "network-config/views/DHCPReview.h"

#include <QPushButton>

DHCPReview::DHCPReview(const std::optional<NetworkService> &service, const std::optional<NetworkSnapshot> &current,
                       std::function<void()> apply, QWidget *parent)
    : ReviewSheet({tr("Review DHCP Change"),
                   tr("macOS asks for administrator approval unless network changes are already unlocked. The "
                      "selected service will obtain its IP address and DNS automatically."),
                   18, 10, 90, tr("Apply DHCP"), QString()},
                  std::move(apply), parent)
{
    setObjectName(QStringLiteral("dhcpReview"));
    setContent(service, current);
}

void DHCPReview::setContent(const std::optional<NetworkService> &service, const std::optional<NetworkSnapshot> &current)
{
    setRows(comparisonRows(service, current));
    applyButton()->setEnabled(service.has_value());
}

QList<ComparisonRow> DHCPReview::comparisonRows(const std::optional<NetworkService> &service,
                                                const std::optional<NetworkSnapshot> &current)
{
    // DHCP supplies both address and DNS, so their target column always reads "Automatic".
    const QString automatic = QStringLiteral("Automatic");
    return {
        {QStringLiteral("Service"), current ? current->service : missingValue, service ? service->name : missingValue},
        {QStringLiteral("Mode"), NetworkSnapshot::rawValue(current ? current->mode : NetworkSnapshot::Mode::unknown),
         NetworkSnapshot::rawValue(NetworkSnapshot::Mode::dhcp)},
        {QStringLiteral("IP address"), current ? current->address : missingValue, automatic},
        // An empty list reads as empty here: only a missing snapshot says "Automatic".
        {QStringLiteral("DNS"), current ? current->dnsServers.join(QStringLiteral(", ")) : automatic, automatic},
    };
}
