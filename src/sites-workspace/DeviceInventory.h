#pragma once

#include "sites/SiteProfile.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

// The two forms in which a network's saved devices leave the app: the
// clipboard text (tab-separated, nothing quoted) and the device CSV file for
// spreadsheets; plus the file names the Sites page suggests.
namespace inventory {

// The devices are listed, copied and exported in stored order.
bool hasDevices(const SiteProfile &site);
const QList<SiteDevice> &devices(const SiteProfile &site);

// The list's five cells: address, name or "Unknown", manufacturer or
// "Unknown", MAC or "—", ports joined by ", " or "—".
QStringList cellTexts(const SiteDevice &device);
QStringList columnTitles();

// "<site> · <network label>".
QString title(const SiteProfile &site);
// "Discovery from <date>", else "Imported <date>", else "No saved devices".
QString subtitle(const SiteProfile &site, const QLocale &locale = QLocale());
// A date and time as the sheet shows them: abbreviated date, short time,
// in local time.
QString shortDateTime(const QDateTime &date, const QLocale &locale);

// Heading line and one line per device, tab-separated, joined by LF with no
// final LF; values copied as they are.
QString clipboardText(const SiteProfile &site);

// The device CSV (UTF-8, LF, final LF). A field holding a comma, a quote or
// any line-break character is quoted with its quotes doubled; a field that
// begins with "=", "+", "-", "@", TAB or CR gets a leading apostrophe and
// quotes, so a spreadsheet shows it as text instead of running it.
QByteArray deviceCsv(const SiteProfile &site);
QString csvField(const QString &value);

// "<site>-<network label>" with every run of characters other than ASCII
// letters, digits, "_" and "-" replaced by one "-", then "-devices.csv";
// at most maxFileNameBytes long.
QString deviceFileName(const SiteProfile &site);
inline constexpr int maxFileNameBytes = 200;

// "Sonvale-Sites-<UTC date>.csv".
QString backupFileName(const QDateTime &now);

} // namespace inventory
