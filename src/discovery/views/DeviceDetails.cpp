/*
 * Turns a scanned device into the texts the table shows and copies, and implements the table's
 * search. searchForm brings text and query to the same composed, lower-case form. containsQuery
 * then accepts only matches that end on a whole character. Every function here is plain string
 * work with no shared state.
 */
#include "DeviceDetails.h"

#include "platform/Text.h"

namespace DeviceDetails {

namespace {

// The ports in their given order as decimal numbers joined by ", ": 80 and 443 give "80, 443", and
// an empty list gives an empty string.
QString portList(const QList<quint16> &ports)
{
    QStringList texts;
    texts.reserve(ports.size());
    for (const quint16 port : ports)
        texts << QString::number(port);
    return texts.join(QStringLiteral(", "));
}

// Marks and joiners that belong to the character before them.
bool continuesCharacter(QChar c)
{
    // Combining marks, the zero-width joiner, the combining grapheme joiner, variation selectors,
    // and the second half of a surrogate pair all attach to what precedes them. A match ending
    // just before one would cut a character in two.
    return c.isMark() || c.unicode() == 0x200D || c.unicode() == 0x034F
        || (c.unicode() >= 0xFE00 && c.unicode() <= 0xFE0F) || c.isLowSurrogate();
}

} // namespace

QString copyText(const ScannedDevice &device)
{
    const QString ports = device.openPorts.isEmpty() ? QStringLiteral("None detected") : portList(device.openPorts);
    return QStringList{QStringLiteral("IP address: ") + device.address,
                       QStringLiteral("Device name: ") + device.hostname.value_or(QStringLiteral("Unknown")),
                       QStringLiteral("Vendor: ") + device.manufacturer.value_or(QStringLiteral("Unknown")),
                       QStringLiteral("MAC address: ") + device.macAddress.value_or(QStringLiteral("Unavailable")),
                       QStringLiteral("Open ports: ") + ports}
        .join(QLatin1Char('\n'));
}

QString addressListText(const QStringList &addresses)
{
    return addresses.join(QLatin1Char('\n'));
}

QString statusText(const ScannedDevice &device)
{
    if (device.openPorts.isEmpty())
        return QStringLiteral("Responded");
    return QStringLiteral("Ports ") + portList(device.openPorts);
}

QString singleLine(const QString &text)
{
    QString line = text;
    for (QChar &c : line) {
        // Characters are replaced one for one, so the length and the positions of the text stay
        // the same.
        if (platform::text::isLineBreak(c) || c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    return line;
}

QString searchForm(const QString &text, const QLocale &locale)
{
    // Composing first makes a precomposed "é" and an "e" followed by a combining accent the same
    // string before lower-casing.
    return locale.toLower(text.normalized(QString::NormalizationForm_C));
}

bool containsQuery(const QString &text, const QString &query)
{
    if (query.isEmpty())
        return true;
    // Each occurrence is tried, each search starting one past the previous start, so overlapping
    // matches are found too. Example: "cafe" in "café cafe" with a separate accent. The first
    // match is followed by the combining accent and is rejected; the second reaches the end of the
    // text and is accepted.
    for (qsizetype from = text.indexOf(query); from >= 0; from = text.indexOf(query, from + 1)) {
        const qsizetype end = from + query.size();
        if (end >= text.size() || !continuesCharacter(text.at(end)))
            return true;
    }
    return false;
}

} // namespace DeviceDetails
