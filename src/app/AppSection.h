#pragma once

#include <QList>
#include <QString>

#include <optional>

// The nine workspaces, in sidebar order. The title is what the user sees.
enum class AppSection {
    overview,
    discover,
    ipConfiguration,
    cableAndLink,
    deviceRescue,
    deviceMonitor,
    savedSites,
    reports,
    settings,
};

namespace AppSections {
const QList<AppSection> &allCases();
QString title(AppSection section);   // the raw value, e.g. "Ping & Trace"
QString id(AppSection section);      // same as the title
QString icon(AppSection section);    // symbol name, e.g. "waveform.path.ecg"
// The section whose title is exactly the given text (case-sensitive).
std::optional<AppSection> fromRawValue(const QString &rawValue);
} // namespace AppSections
