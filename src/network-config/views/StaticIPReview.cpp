/*
 * Builds the static IP review from a proposal and an optional reading of the service's settings:
 * six rows, each current value beside the proposed one. The proposal is kept so setCurrent can
 * rebuild the rows from each new reading, and setRows leaves the widgets alone when nothing
 * changed.
 */
#include "network-config/views/StaticIPReview.h"

namespace {
QString dnsText(const QStringList &servers)
{
    // An empty server list reads "Automatic", on either side of the row.
    return servers.isEmpty() ? QStringLiteral("Automatic") : servers.join(QStringLiteral(", "));
}
} // namespace

StaticIPReview::StaticIPReview(const StaticIPProposal &proposal, const std::optional<NetworkSnapshot> &current,
                               std::function<void()> apply, QWidget *parent)
    : ReviewSheet({tr("Review Static IP Change"),
                   tr("macOS asks for administrator approval unless network changes are already unlocked. Only "
                      "the selected network service will be changed."),
                   20, 12, 100, tr("Apply Static IP"), QStringLiteral("orange")},
                  std::move(apply), parent),
      m_proposal(proposal)
{
    setObjectName(QStringLiteral("staticIPReview"));
    // The first reading fills the grid before the sheet opens.
    setCurrent(current);
}

void StaticIPReview::setCurrent(const std::optional<NetworkSnapshot> &current)
{
    setRows(comparisonRows(m_proposal, current));
}

QList<ComparisonRow> StaticIPReview::comparisonRows(const StaticIPProposal &proposal,
                                                    const std::optional<NetworkSnapshot> &current)
{
    // Without a reading every field falls back to the missing value.
    const auto now = [&](const QString NetworkSnapshot::*field) {
        return current ? (*current).*field : missingValue;
    };
    // The router also shows the missing value when it is empty, unlike the address and subnet
    // mask, which show an empty text.
    const QString router = current && !current->router.isEmpty() ? current->router : missingValue;
    return {
        {QStringLiteral("Service"), now(&NetworkSnapshot::service), proposal.service.name},
        {QStringLiteral("Mode"), NetworkSnapshot::rawValue(current ? current->mode : NetworkSnapshot::Mode::unknown),
         NetworkSnapshot::rawValue(NetworkSnapshot::Mode::manual)},
        {QStringLiteral("IP address"), now(&NetworkSnapshot::address), proposal.address},
        {QStringLiteral("Subnet mask"), now(&NetworkSnapshot::subnetMask), proposal.subnetMask},
        {QStringLiteral("Router"), router, proposal.router},
        {QStringLiteral("DNS"), dnsText(current ? current->dnsServers : QStringList()), dnsText(proposal.dnsServers)},
    };
}
