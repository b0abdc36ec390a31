#pragma once

#include "discovery/ScannedDevice.h"

#include <QLocale>
#include <QString>
#include <QStringList>

// The texts the device table shows and copies, and its search rule.
namespace DeviceDetails {

// Five lines for the clipboard: address, name, vendor, MAC address and open
// ports, with "Unknown", "Unknown", "Unavailable" and "None detected" for
// what is absent. No line break at the end.
QString copyText(const ScannedDevice &device);
// The addresses one per line, no line break at the end.
QString addressListText(const QStringList &addresses);

// "Responded", or "Ports 80, 443".
QString statusText(const ScannedDevice &device);

// Outside text on one line: line breaks and other control characters
// become spaces.
QString singleLine(const QString &text);

// A text prepared for searching: composed (NFC), then lower case by the
// locale's rules. Accents stay.
QString searchForm(const QString &text, const QLocale &locale);
// Whether a search-form text contains a search-form query. A match must end
// on a whole character, so "cafe" is not found in a "café" whose accent is
// a separate combining mark.
bool containsQuery(const QString &text, const QString &query);

} // namespace DeviceDetails
