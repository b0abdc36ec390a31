#pragma once

#include "network-config/NetworkSnapshot.h"
#include "network-config/StaticIPProposal.h"
#include "network-config/views/ReviewSheet.h"

#include <optional>

// The review before a static IPv4 change: the service's current settings
// beside the proposal, then "Apply Static IP" (never disabled here).
class StaticIPReview : public ReviewSheet {
    Q_OBJECT
public:
    StaticIPReview(const StaticIPProposal &proposal, const std::optional<NetworkSnapshot> &current,
                   std::function<void()> apply, QWidget *parent = nullptr);

    const StaticIPProposal &proposal() const { return m_proposal; }
    // The presenter passes each fresh reading of the current settings.
    void setCurrent(const std::optional<NetworkSnapshot> &current);

    static QList<ComparisonRow> comparisonRows(const StaticIPProposal &proposal,
                                               const std::optional<NetworkSnapshot> &current);

private:
    StaticIPProposal m_proposal;
};
