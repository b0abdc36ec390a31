#pragma once

#include "discovery/ScanPlan.h"
#include "live-state/NetworkInterface.h"
#include "live-state/NetworkMonitor.h"

#include <QString>

#include <optional>

namespace platform {
class FieldLinks;
}

// The eight-line field summary that Reports shows and copies for a handover
// note. Every line is always there; missing values read "None",
// "Unavailable" or "Offline". Lines are joined by a line feed, with none
// after the last; numbers are plain decimal.
struct FieldSummary {
    ConnectionState connectionState = ConnectionState::offline;
    std::optional<NetworkInterface> activeInterface;
    std::optional<QString> gateway; // the system's router
    std::optional<ScanPlan> lastPlan;
    qsizetype deviceCount = 0;
    int siteCount = 0;
    int networkCount = 0;

    QString text(const platform::FieldLinks &links) const;
};
