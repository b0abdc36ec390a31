/*
 * Builds the texts through which a site's saved devices are shown and exported: the sheet's cells
 * and headings, the title and subtitle, tab-separated clipboard text, a CSV file, and the
 * suggested file names. Every list goes through devices(), so a site without saved devices
 * produces just the heading. Only the sheet's texts go through translation; the clipboard and CSV
 * headings and placeholders are fixed English.
 */
#include "sites-workspace/DeviceInventory.h"

#include "platform/Text.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace inventory {

namespace {

const QString emDash = QStringLiteral("\u2014");

// Translations are looked up under the sheet's context, shared by every text in this file that
// goes through it.
QString tr(const char *text)
{
    return QCoreApplication::translate("SiteInventorySheet", text);
}

QString unknown()
{
    return tr("Unknown");
}

QString joinedPorts(const QList<quint16> &ports, const QString &separator)
{
    QStringList parts;
    parts.reserve(ports.size());
    for (const quint16 port : ports)
        parts.append(QString::number(port));
    return parts.join(separator);
}

// An empty value is never treated as a formula.
bool startsLikeFormula(const QString &value)
{
    if (value.isEmpty())
        return false;
    const QChar first = value.front();
    return first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r';
}

} // namespace

bool hasDevices(const SiteProfile &site)
{
    return site.discoveredDevices && !site.discoveredDevices->isEmpty();
}

// The static empty list lets callers hold the returned reference even when the site has no device
// list.
const QList<SiteDevice> &devices(const SiteProfile &site)
{
    static const QList<SiteDevice> none;
    return site.discoveredDevices ? *site.discoveredDevices : none;
}

QStringList columnTitles()
{
    return {tr("IP address"), tr("Device name"), tr("Manufacturer"), tr("MAC address"), tr("Ports")};
}

QStringList cellTexts(const SiteDevice &device)
{
    // Missing names show the translated "Unknown", and missing MACs or an empty port list show an
    // em dash.
    return {device.address, device.hostname.value_or(unknown()), device.manufacturer.value_or(unknown()),
            device.macAddress.value_or(emDash),
            device.openPorts.isEmpty() ? emDash : joinedPorts(device.openPorts, QStringLiteral(", "))};
}

QString title(const SiteProfile &site)
{
    return site.name + QStringLiteral(" \u00b7 ") + site.networkLabel();
}

QString shortDateTime(const QDateTime &date, const QLocale &locale)
{
    const QDateTime local = date.toLocalTime();
    return locale.toString(local.date(), QStringLiteral("d MMM yyyy")) + QStringLiteral(", ")
        + platform::text::hoursAndMinutes(local.time(), locale);
}

QString subtitle(const SiteProfile &site, const QLocale &locale)
{
    if (site.lastDiscoveredAt)
        return tr("Discovery from ") + shortDateTime(*site.lastDiscoveredAt, locale);
    if (site.importedAt)
        return tr("Imported ") + shortDateTime(*site.importedAt, locale);
    return tr("No saved devices");
}

QString clipboardText(const SiteProfile &site)
{
    const QChar tab = u'\t';
    QStringList lines{QStringList{QStringLiteral("IP address"), QStringLiteral("Device name"),
                                  QStringLiteral("Manufacturer"), QStringLiteral("MAC address"), QStringLiteral("Ports")}
                          .join(tab)};
    for (const SiteDevice &device : devices(site)) {
        // Here an empty port list gives an empty cell rather than a dash.
        lines.append(QStringList{device.address, device.hostname.value_or(QStringLiteral("Unknown")),
                                 device.manufacturer.value_or(QStringLiteral("Unknown")),
                                 device.macAddress.value_or(emDash), joinedPorts(device.openPorts, QStringLiteral(", "))}
                         .join(tab));
    }
    return lines.join(u'\n');
}

// Example: "-5" becomes "'-5" wrapped in quotes; a"b becomes "a""b" wrapped in quotes; a plain
// value is returned untouched. The apostrophe goes inside the quotes, after any doubling.
QString csvField(const QString &value)
{
    const bool formula = startsLikeFormula(value);
    bool needsQuotes = formula;
    for (const QChar c : value) {
        if (c == u',' || c == u'"' || platform::text::isLineBreak(c)) {
            needsQuotes = true;
            break;
        }
    }
    if (!needsQuotes)
        return value;
    QString escaped = value;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + (formula ? QStringLiteral("'") : QString()) + escaped + QLatin1Char('"');
}

QByteArray deviceCsv(const SiteProfile &site)
{
    QString text = QStringLiteral("ip_address,device_name,manufacturer,mac_address,ports\n");
    for (const SiteDevice &device : devices(site)) {
        // An absent MAC is an empty field, and ports are joined by spaces, so the ports field
        // needs no quoting.
        const QStringList fields{device.address, device.hostname.value_or(QStringLiteral("Unknown")),
                                 device.manufacturer.value_or(QStringLiteral("Unknown")),
                                 device.macAddress.value_or(QString()), joinedPorts(device.openPorts, QStringLiteral(" "))};
        QStringList escaped;
        escaped.reserve(fields.size());
        for (const QString &field : fields)
            escaped.append(csvField(field));
        text += escaped.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return text.toUtf8();
}

QString deviceFileName(const SiteProfile &site)
{
    // Each run of other characters becomes a single "-", so "Main Office" becomes "Main-Office".
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]+"));
    QString stem = site.name + QLatin1Char('-') + site.networkLabel();
    stem.replace(unsafe, QStringLiteral("-"));
    const QString suffix = QStringLiteral("-devices.csv");
    // Only ASCII is left, so characters are bytes.
    stem.truncate(maxFileNameBytes - suffix.size());
    return stem + suffix;
}

QString backupFileName(const QDateTime &now)
{
    // The date is the UTC calendar date in ISO form, yyyy-MM-dd.
    return QStringLiteral("Sonvale-Sites-") + now.toUTC().date().toString(Qt::ISODate) + QStringLiteral(".csv");
}

} // namespace inventory
