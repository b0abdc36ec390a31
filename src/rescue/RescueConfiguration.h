#pragma once

#include "rescue/RescueDHCPProposal.h"

#include <QByteArray>
#include <QStringList>

// The DHCP server's configuration for a proposal: an XML property list with
// "bootp_enabled" (empty), "dhcp_enabled" and "detect_other_dhcp_server" (the
// Ethernet link), "use_server_config_for_dhcp_options" (false) and one subnet
// "Sonvale Device Rescue" with its network, mask, range, equal lease limits
// and, only when sharing, the server as router and the name servers. Every
// address is written as a canonical dotted quad; only IPv4 name servers are
// kept, at most three.
QByteArray rescueConfiguration(const RescueDHCPProposal &proposal, const QStringList &dnsServers);
