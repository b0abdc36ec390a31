#pragma once

#include "network-config/NetworkService.h"
#include "network-config/NetworkSnapshot.h"
#include "network-config/views/ReviewSheet.h"

#include <optional>

// The review before a service is switched to DHCP with automatic DNS.
// "Apply DHCP" is disabled while there is no service.
class DHCPReview : public ReviewSheet {
    Q_OBJECT
public:
    DHCPReview(const std::optional<NetworkService> &service, const std::optional<NetworkSnapshot> &current,
               std::function<void()> apply, QWidget *parent = nullptr);

    // The presenter passes each fresh reading of its service and settings.
    void setContent(const std::optional<NetworkService> &service, const std::optional<NetworkSnapshot> &current);

    static QList<ComparisonRow> comparisonRows(const std::optional<NetworkService> &service,
                                               const std::optional<NetworkSnapshot> &current);
};
