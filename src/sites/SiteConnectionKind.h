#pragma once

#include <QList>
#include <QString>

#include <optional>

// Whether a saved network is reached over Wi-Fi or Ethernet. Stored as its
// raw text, matched exactly when read back.
enum class SiteConnectionKind { wiFi, ethernet };

QString rawValue(SiteConnectionKind kind);
std::optional<SiteConnectionKind> siteConnectionKindFromRawValue(const QString &text);
// Every case, in declaration order.
QList<SiteConnectionKind> allSiteConnectionKinds();
