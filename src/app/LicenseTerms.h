#pragma once

#include <QString>

// The terms of use and their version.
namespace LicenseTerms {
inline const QString currentVersion = QStringLiteral("1");
const QString &text();
} // namespace LicenseTerms
