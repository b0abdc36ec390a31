/*
 * Writes and reads the saved-network backup as comma-separated text. write() fills one field per
 * Column for each profile, quotes fields through appendField and encodes the result as UTF-8.
 * read() decodes the bytes, splits them with parseCSV, finds each column by its header name and
 * builds profiles, giving an unreadable value a fallback instead of dropping the row. Dates use
 * isoDate and dateFromIso, discovered devices travel as base64 of their JSON, and DNS servers
 * share one semicolon-joined field. The Column enum and columns() must list names in the same
 * order, since write() indexes fields by enum and read() maps each enum to a header position.
 */
#include "sites/SiteBackup.h"

#include "sites/SiteJson.h"
#include "platform/Text.h"

#include <QHash>
#include <QSet>

#include <array>

namespace {

using platform::text::isLineBreak;

// Indexes the per-row field list and the header position array; columnCount follows the 21 real
// columns and sizes both.
enum Column {
    siteId, name, networkName, serviceName, hardwarePort, device, address, subnetMask, router, updatedAt,
    scanStart, scanEnd, lastDiscoveredAt, devicesBase64Json, hasSavedIPProfile, importedAt, connectionKind,
    dnsServers, location, branch, area, columnCount
};

// Appends one field, quoted when it holds a separator, a quote or any line
// break the reader knows (a bare CR or U+2028 would otherwise split the row).
// False when the text holds a lone surrogate, which UTF-8 cannot carry.
bool appendField(QString &line, const QString &field)
{
    bool needsQuotes = false;
    const qsizetype size = field.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = field.at(i);
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || isLineBreak(c)) {
            needsQuotes = true;
        } else if (c.isHighSurrogate()) {
            if (i + 1 >= size || !field.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    if (!needsQuotes) {
        line += field;
        return true;
    }
    line += QLatin1Char('"');
    // Doubles each embedded quote, e.g. a"b becomes "a""b".
    for (const QChar c : field) {
        if (c == QLatin1Char('"'))
            line += QLatin1Char('"');
        line += c;
    }
    line += QLatin1Char('"');
    return true;
}

QString optionalText(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

QString optionalDate(const std::optional<QDateTime> &value)
{
    return value ? SiteBackup::isoDate(*value) : QString();
}

// Reads count decimal digits starting at from; the caller must keep that span inside text. Returns
// -1 when any unit is not an ASCII digit, e.g. "2a" gives -1 and "07" gives 7.
int digits(const QString &text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// Base64 in the standard alphabet with "=" padding and nothing else.
std::optional<QByteArray> strictBase64(const QString &text)
{
    // An empty cell is refused, so a blank devices column gives no devices; a length that is not a
    // multiple of four means the padding is missing.
    if (text.isEmpty() || text.size() % 4 != 0)
        return std::nullopt;
    // Only ASCII is let through, so the conversion to Latin-1 below alters no character.
    for (const QChar c : text) {
        if (c.unicode() > 0x7f)
            return std::nullopt;
    }
    const auto decoded
        = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

} // namespace

// Header names in Column order; write() emits them as the first line, and read() looks each one up
// to find its position.
const QStringList &SiteBackup::columns()
{
    static const QStringList names = {
        QStringLiteral("site_id"), QStringLiteral("name"), QStringLiteral("network_name"),
        QStringLiteral("service_name"), QStringLiteral("hardware_port"), QStringLiteral("device"),
        QStringLiteral("address"), QStringLiteral("subnet_mask"), QStringLiteral("router"),
        QStringLiteral("updated_at"), QStringLiteral("scan_start"), QStringLiteral("scan_end"),
        QStringLiteral("last_discovered_at"), QStringLiteral("devices_base64_json"),
        QStringLiteral("has_saved_ip_profile"), QStringLiteral("imported_at"), QStringLiteral("connection_kind"),
        QStringLiteral("dns_servers"), QStringLiteral("location"), QStringLiteral("branch"),
        QStringLiteral("area"),
    };
    return names;
}

QString SiteBackup::isoDate(const QDateTime &date)
{
    // Converts to UTC first, so the text always ends in Z and drops milliseconds, e.g.
    // 16:05:51.900 at +01:00 is written as 15:05:51Z.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'"));
}

std::optional<QDateTime> SiteBackup::dateFromIso(const QString &text)
{
    // yyyy-MM-ddTHH:mm:ss then "Z" or "+hh:mm" / "-hh:mm".
    if (text.size() != 20 && text.size() != 25)
        return std::nullopt;
    // Compares one UTF-16 unit with an ASCII character; every index used is in range once the
    // length is 20 or 25.
    const auto at = [&](qsizetype i, char c) { return text.at(i) == QLatin1Char(c); };
    if (!at(4, '-') || !at(7, '-') || !at(10, 'T') || !at(13, ':') || !at(16, ':'))
        return std::nullopt;
    // digits() is -1 for a run with anything but digits in it, and QDate
    // takes year -1 for 1 BC, so every run is checked before use.
    const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    if (year < 0 || month < 0 || day < 0)
        return std::nullopt;
    // QDate refuses impossible days such as February 30, which then fail isValid().
    const QDate date(year, month, day);
    if (!date.isValid() || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    int offsetSeconds = 0;
    if (text.size() == 20) {
        if (!at(19, 'Z'))
            return std::nullopt;
    } else {
        // sign stays 0 for anything other than + or -, and that rejects the text below.
        const int sign = at(19, '+') ? 1 : at(19, '-') ? -1 : 0;
        const int offsetHours = digits(text, 20, 2), offsetMinutes = digits(text, 23, 2);
        if (sign == 0 || !at(22, ':') || offsetHours < 0 || offsetHours > 23 || offsetMinutes < 0
            || offsetMinutes > 59)
            return std::nullopt;
        // Example: +05:30 gives 19800 seconds, and subtracting it turns 12:00:00+05:30 into
        // 06:30:00Z.
        offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
    }
    const QDateTime utc = QDateTime(date, QTime(hour, minute, second), Qt::UTC).addSecs(-offsetSeconds);
    // An offset can carry a date out of the years the export writes and reads.
    if (utc.date().year() < 1 || utc.date().year() > 9999)
        return std::nullopt;
    return utc;
}

SiteBackup::Written SiteBackup::write(const QList<SiteProfile> &profiles)
{
    // The header line comes first and ends with a newline; an empty profile list gives only this
    // line.
    QString text = columns().join(QLatin1Char(','));
    text += QLatin1Char('\n');
    QStringList fields;
    // One slot per column, reused for every profile; each slot is reassigned per profile, so no
    // value carries over from the previous row.
    fields.resize(columnCount);
    for (const SiteProfile &p : profiles) {
        fields[siteId] = SiteJson::uuidText(p.id);
        fields[name] = p.name;
        // The network label is written here, and read() turns an empty cell into "Main network".
        fields[networkName] = p.networkLabel();
        fields[serviceName] = p.serviceName;
        fields[hardwarePort] = p.hardwarePort;
        fields[device] = p.device;
        fields[address] = p.address;
        fields[subnetMask] = p.subnetMask;
        fields[router] = p.router;
        fields[updatedAt] = isoDate(p.updatedAt);
        fields[scanStart] = optionalText(p.scanStart);
        fields[scanEnd] = optionalText(p.scanEnd);
        fields[lastDiscoveredAt] = optionalDate(p.lastDiscoveredAt);
        // A profile without devices is written as the encoding of an empty list rather than as an
        // empty cell.
        fields[devicesBase64Json] = QString::fromLatin1(
            SiteJson::encode(p.discoveredDevices.value_or(QList<SiteDevice>())).toBase64());
        // Writes the result of canApplyIPProfile(), and read() stores that cell back into
        // hasSavedIPProfile.
        fields[hasSavedIPProfile] = p.canApplyIPProfile() ? QStringLiteral("true") : QStringLiteral("false");
        fields[importedAt] = optionalDate(p.importedAt);
        fields[connectionKind] = p.connectionKind ? rawValue(*p.connectionKind) : QString();
        // Servers are joined with ';'; read() splits on it and drops empty pieces, so an empty
        // entry does not come back.
        fields[dnsServers] = p.dnsServers ? p.dnsServers->join(QLatin1Char(';')) : QString();
        fields[location] = optionalText(p.location);
        fields[branch] = optionalText(p.branch);
        fields[area] = optionalText(p.area);
        for (int i = 0; i < columnCount; ++i) {
            if (i > 0)
                text += QLatin1Char(',');
            // A lone surrogate in any field abandons the whole export with invalidCSV and no data.
            if (!appendField(text, fields[i]))
                return {{}, SiteStoreError::invalidCSV};
        }
        text += QLatin1Char('\n');
    }
    return {text.toUtf8(), std::nullopt};
}

QList<QStringList> SiteBackup::parseCSV(const QString &text)
{
    // Walks UTF-16 units: every character that matters here is one unit, and
    // CR LF counts as one line end. A quote or comma followed by a combining
    // mark still counts as itself, so a field that begins with a combining
    // mark survives the trip through write(). Plain runs are copied whole.
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoting = false;
    const qsizetype size = text.size();
    const QChar *chars = text.constData();
    qsizetype run = 0; // start of the plain text not yet in `field`
    // Copies the pending plain span from run up to upTo into field; run is moved past every
    // special character, so none of them is copied.
    const auto flush = [&](qsizetype upTo) {
        if (upTo > run)
            field += QStringView(chars + run, upTo - run);
    };
    const auto endField = [&] {
        row.append(field);
        field.clear();
    };
    // A row whose fields are all empty is dropped, so blank lines and lines of bare commas vanish.
    const auto endRow = [&] {
        endField();
        bool anyText = false;
        for (const QString &f : std::as_const(row))
            anyText = anyText || !f.isEmpty();
        if (anyText)
            rows.append(row);
        row.clear();
    };
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = chars[i];
        if (c == QLatin1Char('"')) {
            flush(i);
            // Inside quotes, a doubled quote is one literal quote and both units are consumed. Any
            // other quote toggles quoting, even mid-field, e.g. a"b,c"d reads as the single field
            // ab,cd.
            if (quoting && i + 1 < size && chars[i + 1] == QLatin1Char('"')) {
                field += QLatin1Char('"');
                ++i;
            } else {
                quoting = !quoting;
            }
            run = i + 1;
        } else if (!quoting && c == QLatin1Char(',')) {
            flush(i);
            endField();
            run = i + 1;
        } else if (!quoting && isLineBreak(c)) {
            flush(i);
            // CR LF is consumed as one line end, so the LF does not start another row.
            if (c == QLatin1Char('\r') && i + 1 < size && chars[i + 1] == QLatin1Char('\n'))
                ++i;
            endRow();
            run = i + 1;
        }
    }
    // Text after the last line break ends the final row; nothing is added when the text ends with
    // a line break.
    flush(size);
    if (!field.isEmpty() || !row.isEmpty()) {
        row.append(field);
        rows.append(row);
    }
    return rows;
}

SiteBackup::Read SiteBackup::read(const QByteArray &data, const QDateTime &now)
{
    // One leading byte-order mark is dropped: spreadsheet programs add it
    // when they save a CSV file as UTF-8.
    QByteArrayView bytes(data);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    // A failed decode rejects the whole file as invalidCSV.
    const std::optional<QString> decoded = platform::text::decodeUtf8Exact(bytes);
    if (!decoded)
        return {{}, SiteStoreError::invalidCSV};
    const QString &text = *decoded;

    const QList<QStringList> rows = parseCSV(text);
    // Text with no rows, not even a header, is invalidCSV; a header without data rows ends as
    // noSites below.
    if (rows.isEmpty())
        return {{}, SiteStoreError::invalidCSV};

    QHash<QString, qsizetype> headerPosition;
    const QStringList &header = rows.first();
    // When a header name repeats, its first column wins.
    for (qsizetype i = 0; i < header.size(); ++i) {
        if (!headerPosition.contains(header[i]))
            headerPosition.insert(header[i], i);
    }
    // Only name and address are required headers; every other column may be absent and then reads
    // as empty.
    if (!headerPosition.contains(QStringLiteral("name")) || !headerPosition.contains(QStringLiteral("address")))
        return {{}, SiteStoreError::invalidCSV};
    std::array<qsizetype, columnCount> position;
    for (int c = 0; c < columnCount; ++c)
        position[c] = headerPosition.value(columns().at(c), -1);

    // Ids already taken by an earlier row of this file, with that row's network.
    QHash<QUuid, QString> keyOfId;
    QList<SiteProfile> records;
    // Starts at 1 to skip the header row.
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QStringList &row = rows[r];
        const auto value = [&](int column) -> QString {
            const qsizetype at = position[column];
            return at >= 0 && at < row.size() ? row[at] : QString();
        };
        const auto optionalValue = [&](int column) -> std::optional<QString> {
            QString v = value(column);
            return v.isEmpty() ? std::nullopt : std::optional<QString>(std::move(v));
        };
        const auto date = [&](int column) { return dateFromIso(value(column)); };

        bool blank = true;
        for (const QString &field : row)
            blank = blank && field.isEmpty();
        if (blank)
            continue;
        SiteProfile p;
        p.name = value(name).trimmed();
        // Rows without a name are skipped silently rather than reported.
        if (p.name.isEmpty())
            continue;
        // An empty or malformed id is replaced by a fresh random one.
        p.id = SiteJson::uuidFromText(value(siteId)).value_or(QUuid::createUuid());
        p.networkName = value(networkName);
        if (p.networkName->isEmpty())
            p.networkName = QStringLiteral("Main network");
        p.serviceName = value(serviceName);
        p.hardwarePort = value(hardwarePort);
        p.device = value(device);
        p.address = value(address);
        p.subnetMask = value(subnetMask);
        p.router = value(router);
        // Only updated_at has a fallback date; the other dates become absent when they cannot be
        // read.
        p.updatedAt = date(updatedAt).value_or(now);
        p.scanStart = optionalValue(scanStart);
        p.scanEnd = optionalValue(scanEnd);
        p.lastDiscoveredAt = date(lastDiscoveredAt);
        // Devices are kept only when the cell is strict base64 and its JSON decodes; otherwise the
        // field stays unset and the row is still kept.
        if (const auto json = strictBase64(value(devicesBase64Json)); json && !json->isEmpty()) {
            QList<SiteDevice> devices;
            if (SiteJson::decode(*json, devices))
                p.discoveredDevices = std::move(devices);
        }
        if (const auto flag = optionalValue(hasSavedIPProfile))
            p.hasSavedIPProfile = *flag == QLatin1String("true");
        p.importedAt = date(importedAt);
        // Matched exactly, so an empty or unknown cell leaves the kind unset.
        p.connectionKind = siteConnectionKindFromRawValue(value(connectionKind));
        if (const auto servers = optionalValue(dnsServers))
            p.dnsServers = servers->split(QLatin1Char(';'), Qt::SkipEmptyParts);
        p.location = optionalValue(location);
        p.branch = optionalValue(branch);
        p.area = optionalValue(area);

        // Two rows that share an id but name different networks are two
        // networks: the later one gets a fresh id instead of erasing the other.
        const QString key = p.networkKey();
        const auto taken = keyOfId.constFind(p.id);
        // Rows with the same id and the same network key keep that id and both stay in the result.
        if (taken != keyOfId.cend() && *taken != key)
            p.id = QUuid::createUuid();
        // A fresh id is recorded as well, so later rows are compared against it.
        keyOfId.insert(p.id, key);
        records.append(std::move(p));
    }
    // A file in which no row has a name gives noSites, not an empty success.
    if (records.isEmpty())
        return {{}, SiteStoreError::noSites};
    return {records, std::nullopt};
}
