/*
 * Encodes site profiles and device lists to compact JSON bytes, and decodes them back with a
 * strict reader written by hand. Writing appends straight into a QByteArray through small helpers.
 * These helpers leave absent optionals out, and they escape strings while transcoding UTF-16 to
 * UTF-8. Reading goes through Reader, a cursor over the bytes that checks the grammar and the
 * UTF-8 and records the first failure reason. Reader hands each object member to a callback for
 * its type; the callback consumes the value or fails, and unknown members are checked and skipped.
 * Profile lists of 1 MiB or more are first cut into object spans and parsed on several threads,
 * with one sequential pass as the fallback that gives the result and its reason.
 */
#include "sites/SiteJson.h"

#include "platform/ReferenceDate.h"
#include "platform/Text.h"

#include <QThread>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// ---- writing ----------------------------------------------------------------

// One code point as UTF-8 at w; returns the end.
char *putUtf8(char *w, char32_t c)
{
    if (c < 0x80) {
        *w++ = char(c);
        return w;
    }
    // Two-, three- or four-byte forms are chosen by range. Each branch writes the lead byte and
    // all but the last continuation byte, and the shared step after the branches writes the low
    // six bits. Example: U+00E9 gives 0xC0|3 = C3, then 0x80|0x29 = A9. U+1F600 gives F0 9F 98 80.
    if (c < 0x800) {
        *w++ = char(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
        *w++ = char(0xE0 | (c >> 12));
        *w++ = char(0x80 | ((c >> 6) & 0x3F));
    } else {
        *w++ = char(0xF0 | (c >> 18));
        *w++ = char(0x80 | ((c >> 12) & 0x3F));
        *w++ = char(0x80 | ((c >> 6) & 0x3F));
    }
    *w++ = char(0x80 | (c & 0x3F));
    return w;
}

// UTF-8 straight from UTF-16 into the output (a lone surrogate becomes
// U+FFFD), with the JSON escapes.
void writeString(QByteArray &out, const QString &text)
{
    const qsizetype old = out.size();
    out.resize(old + text.size() * 6 + 2);
    char *w = out.data() + old;
    *w++ = '"';
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *end = p + text.size();
    static const char hex[] = "0123456789abcdef";
    for (; p < end; ++p) {
        char32_t c = *p;
        if (c < 0x80) {
            // Printable ASCII other than the quote and the backslash goes out unchanged, including
            // 0x7F.
            if (c >= 0x20 && c != '"' && c != '\\') {
                *w++ = char(c);
                continue;
            }
            *w++ = '\\';
            switch (c) {
            case '"': *w++ = '"'; break;
            case '\\': *w++ = '\\'; break;
            case '\n': *w++ = 'n'; break;
            case '\r': *w++ = 'r'; break;
            case '\t': *w++ = 't'; break;
            case '\b': *w++ = 'b'; break;
            case '\f': *w++ = 'f'; break;
            default:
                *w++ = 'u';
                *w++ = '0';
                *w++ = '0';
                *w++ = hex[c >> 4];
                *w++ = hex[c & 15];
            }
            continue;
        }
        // A high surrogate followed by a low one is joined into one code point, and both units are
        // consumed. For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Any
        // other surrogate unit is written as U+FFFD, so the output stays well-formed UTF-8, which
        // validUtf8 demands on reading.
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (c <= 0xDBFF && p + 1 < end && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
                ++p;
            } else {
                c = 0xFFFD;
            }
        }
        w = putUtf8(w, c);
    }
    *w++ = '"';
    // Drops the unused tail of the worst-case reservation.
    out.truncate(w - out.constData());
}

void writeNumber(QByteArray &out, double value)
{
    char buffer[32];
    // std::to_chars without a format gives the shortest text that reads back as the same double,
    // so 0.1 stays "0.1". 32 bytes exceeds the longest such form.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr - buffer);
}

// Puts a comma before every member except the first. The first flag is shared across one object's
// writers. Keys are fixed ASCII literals and are written without escaping.
void writeKey(QByteArray &out, bool &first, const char *key)
{
    if (!first)
        out += ',';
    first = false;
    out += '"';
    out += key;
    out += "\":";
}

void writeText(QByteArray &out, bool &first, const char *key, const QString &value)
{
    writeKey(out, first, key);
    writeString(out, value);
}

// An absent optional produces no member at all rather than null; the reader treats a missing
// member and null alike for these.
void writeText(QByteArray &out, bool &first, const char *key, const std::optional<QString> &value)
{
    if (value)
        writeText(out, first, key, *value);
}

// Dates are stored as a plain number of seconds counted from the platform reference date.
void writeDate(QByteArray &out, bool &first, const char *key, const std::optional<QDateTime> &value)
{
    if (!value)
        return;
    writeKey(out, first, key);
    writeNumber(out, SiteJson::referenceSeconds(*value));
}

// Members come out in a fixed order. openPorts is always written, as [] when empty, because
// readDevice requires it.
void writeDevice(QByteArray &out, const SiteDevice &d)
{
    bool first = true;
    out += '{';
    writeText(out, first, "address", d.address);
    writeText(out, first, "hostname", d.hostname);
    writeText(out, first, "macAddress", d.macAddress);
    writeText(out, first, "manufacturer", d.manufacturer);
    writeKey(out, first, "openPorts");
    out += '[';
    for (qsizetype i = 0; i < d.openPorts.size(); ++i) {
        if (i)
            out += ',';
        char digits[8];
        // A port is an unsigned value of at most five digits, so eight bytes are enough.
        const auto written = std::to_chars(digits, digits + sizeof digits, unsigned(d.openPorts[i]));
        out.append(digits, written.ptr - digits);
    }
    out += ']';
    writeText(out, first, "switchPort", d.switchPort);
    writeText(out, first, "poeStatus", d.poeStatus);
    out += '}';
}

void writeDevices(QByteArray &out, const QList<SiteDevice> &devices)
{
    out += '[';
    for (qsizetype i = 0; i < devices.size(); ++i) {
        if (i)
            out += ',';
        writeDevice(out, devices[i]);
    }
    out += ']';
}

// Required texts are always written. Optional texts, dates, the flag, the connection kind and the
// DNS list appear only when set. The id uses the upper-case dashed form that uuidFromText accepts
// back.
void writeProfile(QByteArray &out, const SiteProfile &p)
{
    bool first = true;
    out += '{';
    writeText(out, first, "id", SiteJson::uuidText(p.id));
    writeText(out, first, "name", p.name);
    writeText(out, first, "networkName", p.networkName);
    writeText(out, first, "serviceName", p.serviceName);
    writeText(out, first, "hardwarePort", p.hardwarePort);
    writeText(out, first, "device", p.device);
    writeText(out, first, "address", p.address);
    writeText(out, first, "subnetMask", p.subnetMask);
    writeText(out, first, "router", p.router);
    writeDate(out, first, "updatedAt", p.updatedAt);
    writeText(out, first, "scanStart", p.scanStart);
    writeText(out, first, "scanEnd", p.scanEnd);
    if (p.discoveredDevices) {
        writeKey(out, first, "discoveredDevices");
        writeDevices(out, *p.discoveredDevices);
    }
    writeDate(out, first, "lastDiscoveredAt", p.lastDiscoveredAt);
    if (p.hasSavedIPProfile) {
        writeKey(out, first, "hasSavedIPProfile");
        out += *p.hasSavedIPProfile ? "true" : "false";
    }
    writeDate(out, first, "importedAt", p.importedAt);
    if (p.connectionKind)
        writeText(out, first, "connectionKind", rawValue(*p.connectionKind));
    if (p.dnsServers) {
        writeKey(out, first, "dnsServers");
        out += '[';
        for (qsizetype i = 0; i < p.dnsServers->size(); ++i) {
            if (i)
                out += ',';
            writeString(out, p.dnsServers->at(i));
        }
        out += ']';
    }
    writeText(out, first, "location", p.location);
    writeText(out, first, "branch", p.branch);
    writeText(out, first, "area", p.area);
    out += '}';
}

// ---- reading ----------------------------------------------------------------

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool validUtf8(const unsigned char *p, const unsigned char *end)
{
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int length;
        // low and high bound the second byte only. Narrowing them for E0, ED, F0 and F4 excludes
        // overlong three-byte forms, the surrogates D800–DFFF, overlong four-byte forms and code
        // points above U+10FFFF. For example, ED A0 80 would encode D800, and it fails because A0
        // > 9F.
        unsigned char low = 0x80, high = 0xBF;
        // C0 and C1 could only start overlong two-byte forms. A stray continuation byte 80–BF, or
        // F5–FF, starts nothing valid. All of these reach the final else and fail.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        // Checks that enough bytes remain before it reads p[1] and beyond; the later continuation
        // bytes need only lie in 80–BF.
        if (end - p < length || p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i < length; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF)
                return false;
        }
        p += length;
    }
    return true;
}

// Methods return false on failure and callers stop at the first false, so the position after a
// failure means nothing. Every token read skips JSON whitespace first.
class Reader {
public:
    Reader(QByteArrayView json, QString *reason)
        : m_p(json.data()), m_end(json.data() + json.size()), m_reason(reason)
    {
    }

    // Only the first reason is kept. A nested read fails first, and its specific message stands
    // even when outer code fails again with a broader one. This relies on the caller's string
    // starting empty, which decodeWhole ensures. With a null reason, nothing is recorded.
    bool fail(const QString &why)
    {
        if (m_reason && m_reason->isEmpty())
            *m_reason = why;
        return false;
    }
    bool syntax() { return fail(QStringLiteral("invalid JSON")); }

    // Only the four JSON whitespace bytes are skipped, the same set as isJsonSpace.
    void ws()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }
    bool consume(char c)
    {
        ws();
        if (m_p < m_end && *m_p == c) {
            ++m_p;
            return true;
        }
        return false;
    }
    // Unlike consume, expect records "invalid JSON" when the character is absent.
    bool expect(char c) { return consume(c) || syntax(); }
    bool atEnd()
    {
        ws();
        return m_p == m_end;
    }
    char peek()
    {
        ws();
        return m_p < m_end ? *m_p : '\0';
    }

    bool literal(const char *word)
    {
        const size_t n = std::strlen(word);
        ws();
        if (size_t(m_end - m_p) < n || std::memcmp(m_p, word, n) != 0)
            return false;
        m_p += n;
        return true;
    }
    bool null() { return literal("null"); }

    // Scans to the closing quote first, noting whether escapes or non-ASCII bytes occur, then
    // picks the cheapest conversion. A backslash skips two bytes, so an escaped quote does not end
    // the scan. Raw control bytes below 0x20 are rejected. A missing opening quote returns false
    // without a reason, which leaves the message to the caller, as readText does.
    bool string(QString &out)
    {
        if (!consume('"'))
            return false;
        const char *start = m_p;
        bool plain = true;
        bool ascii = true;
        while (m_p < m_end && *m_p != '"') {
            const unsigned char c = static_cast<unsigned char>(*m_p);
            if (c < 0x20)
                return syntax();
            if (c == '\\') {
                if (m_end - m_p < 2)
                    return syntax();
                plain = false;
                m_p += 2;
                continue;
            }
            if (c >= 0x80)
                ascii = false;
            ++m_p;
        }
        if (m_p >= m_end)
            return syntax();
        // stop marks the closing quote, and the cursor moves past it.
        const char *stop = m_p++;
        // Raw bytes are checked as UTF-8 before any escape is processed, so bad raw bytes are
        // reported as "invalid UTF-8" whether or not escapes follow.
        if (!ascii
            && !validUtf8(reinterpret_cast<const unsigned char *>(start),
                          reinterpret_cast<const unsigned char *>(stop)))
            return fail(QStringLiteral("invalid UTF-8"));
        // Without escapes, pure ASCII goes straight through fromLatin1, since Latin-1 and ASCII
        // agree below 0x80. Other plain text is decoded by text(), and escaped text goes through
        // unescape.
        if (plain) {
            if (ascii) {
                out = QString::fromLatin1(start, stop - start);
                return true;
            }
            return text(QByteArrayView(start, stop - start), out);
        }
        return unescape(start, stop, out);
    }

    // The end of the JSON number at the current position, or null.
    const char *numberEnd()
    {
        // Follows the JSON number grammar: an optional minus, then a lone 0 or a digit run
        // starting with 1–9, an optional fraction with at least one digit, and an optional
        // exponent. "-0.5e+3" is taken whole. "01" ends after the 0, so the 1 fails as the next
        // token. "1.", ".5" and "+1" give null.
        ws();
        const auto digits = [&](const char *p) {
            while (p < m_end && *p >= '0' && *p <= '9')
                ++p;
            return p;
        };
        const char *p = m_p;
        if (p < m_end && *p == '-')
            ++p;
        if (p < m_end && *p == '0')
            ++p;
        else if (p < m_end && *p >= '1' && *p <= '9')
            p = digits(p);
        else
            return nullptr;
        if (p < m_end && *p == '.') {
            const char *q = digits(p + 1);
            if (q == p + 1)
                return nullptr;
            p = q;
        }
        if (p < m_end && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p < m_end && (*p == '+' || *p == '-'))
                ++p;
            const char *q = digits(p);
            if (q == p)
                return nullptr;
            p = q;
        }
        return p;
    }

    // A number that a double holds (1e400 does not).
    bool number(double &out)
    {
        // Only the span that numberEnd approved is passed to from_chars, so only JSON number text
        // is parsed. A value out of double range such as 1e400 gives a nonzero ec. On failure the
        // cursor stays at the number.
        const char *end = numberEnd();
        if (!end)
            return false;
        const auto result = std::from_chars(m_p, end, out);
        if (result.ec != std::errc() || result.ptr != end)
            return false;
        m_p = end;
        return true;
    }

    // Any value, checked but dropped.
    bool skip(int depth = 0)
    {
        // Bounds recursion, and with it stack use, for unknown values nested more than 512 levels
        // below the value being skipped.
        if (depth > 512)
            return fail(QStringLiteral("nesting too deep"));
        const char c = peek();
        if (c == '{' || c == '[') {
            // Objects and arrays share one loop, and in objects each value is preceded by a key
            // string and a colon. An empty container is accepted right after its opening bracket.
            const char close = c == '{' ? '}' : ']';
            ++m_p;
            if (consume(close))
                return true;
            do {
                if (c == '{') {
                    QString key;
                    if (!string(key) || !expect(':'))
                        return syntax();
                }
                if (!skip(depth + 1))
                    return false;
            } while (consume(','));
            return expect(close);
        }
        if (c == '"') {
            QString text;
            return string(text);
        }
        // Anything else must be a literal or a number. Only the grammar is checked here because
        // the value is dropped, so an out-of-range number such as 1e400 passes when skipped.
        if (literal("true") || literal("false") || null())
            return true;
        const char *end = numberEnd();
        if (!end)
            return syntax();
        m_p = end;
        return true;
    }

    // Calls field(key) for each member; field reads the value or fails.
    template <typename Field>
    bool object(Field field)
    {
        // The callback must consume the value for its key or return false. A repeated key calls it
        // again, so in the readers below the later value replaces the earlier one. A trailing
        // comma fails because a key string must follow every comma.
        if (!consume('{'))
            return fail(QStringLiteral("not an object"));
        if (consume('}'))
            return true;
        // One key string is reused for every member, and each field call sees the current key.
        QString key;
        do {
            if (!string(key) || !expect(':'))
                return syntax();
            if (!field(key))
                return false;
        } while (consume(','));
        return expect('}');
    }

    // Calls element() for each element.
    template <typename Element>
    bool array(Element element)
    {
        // element must consume exactly one value; as with objects, a trailing comma fails when the
        // next element cannot be read.
        if (!consume('['))
            return fail(QStringLiteral("not an array"));
        if (consume(']'))
            return true;
        do {
            if (!element())
                return false;
        } while (consume(','));
        return expect(']');
    }

private:
    // Rebuilds the content as UTF-8 bytes and decodes it once at the end. Raw non-ASCII bytes,
    // already checked, pass through unchanged, and each escape adds its UTF-8 form.
    bool unescape(const char *p, const char *stop, QString &out)
    {
        QByteArray utf8;
        utf8.reserve(stop - p);
        while (p < stop) {
            if (*p != '\\') {
                utf8 += *p++;
                continue;
            }
            if (stop - p < 2)
                return syntax();
            const char e = p[1];
            p += 2;
            switch (e) {
            case '"': utf8 += '"'; break;
            case '\\': utf8 += '\\'; break;
            case '/': utf8 += '/'; break;
            case 'b': utf8 += '\b'; break;
            case 'f': utf8 += '\f'; break;
            case 'n': utf8 += '\n'; break;
            case 'r': utf8 += '\r'; break;
            case 't': utf8 += '\t'; break;
            case 'u': {
                char32_t unit = 0;
                if (!hex4(p, stop, unit))
                    return syntax();
                p += 4;
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    char32_t low = 0;
                    if (stop - p < 6 || p[0] != '\\' || p[1] != 'u' || !hex4(p + 2, stop, low) || low < 0xDC00
                        || low > 0xDFFF)
                        return fail(QStringLiteral("lone surrogate in a string"));
                    p += 6;
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                    return fail(QStringLiteral("lone surrogate in a string"));
                }
                appendUtf8(utf8, unit);
                break;
            }
            default:
                return syntax();
            }
        }
        return text(utf8, out);
    }

    // Checked UTF-8 to text, a leading U+FEFF included.
    bool text(QByteArrayView utf8, QString &out)
    {
        std::optional<QString> decoded = platform::text::decodeUtf8Exact(utf8);
        if (!decoded)
            return fail(QStringLiteral("invalid UTF-8"));
        out = std::move(*decoded);
        return true;
    }

    // (QString::fromUcs4 would take a leading U+FEFF for a byte-order mark.)
    static void appendUtf8(QByteArray &out, char32_t c)
    {
        char bytes[4];
        out.append(bytes, putUtf8(bytes, c) - bytes);
    }

    // Needs exactly four hex digits, in either case, before stop; for example "00e9" gives 0xE9,
    // and "00g9" or a three-byte tail fails.
    static bool hex4(const char *p, const char *stop, char32_t &value)
    {
        if (stop - p < 4)
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = p[i];
            const int digit = c >= '0' && c <= '9' ? c - '0'
                : c >= 'a' && c <= 'f'             ? c - 'a' + 10
                : c >= 'A' && c <= 'F'             ? c - 'A' + 10
                                                   : -1;
            if (digit < 0)
                return false;
            value = value * 16 + char32_t(digit);
        }
        return true;
    }

    const char *m_p;
    const char *m_end;
    QString *m_reason;
};

QString quoted(const QString &key)
{
    // Produces the key in quotes for messages such as "name" is not a string.
    return QLatin1Char('"') + key + QLatin1Char('"');
}

// Typed members: a required one must be present and not null; an optional
// one may be missing or null; a present value must have its type.
bool readText(Reader &r, const QString &key, QString &out)
{
    // Any non-string value fails with the key named. Callers that forbid null have already refused
    // it, so the reason stays specific.
    return r.string(out) || r.fail(quoted(key) + QLatin1String(" is not a string"));
}

// Null clears the value. A missing key never reaches here, which leaves the field as it was
// initialised.
bool readOptionalText(Reader &r, const QString &key, std::optional<QString> &out)
{
    if (r.null()) {
        out.reset();
        return true;
    }
    QString text;
    if (!readText(r, key, text))
        return false;
    out = std::move(text);
    return true;
}

// Null clears the date. A number is converted through the reference date, and a number that
// converts to no date fails as out of range.
bool readDate(Reader &r, const QString &key, std::optional<QDateTime> &out)
{
    if (r.null()) {
        out.reset();
        return true;
    }
    double seconds = 0;
    if (!r.number(seconds))
        return r.fail(quoted(key) + QLatin1String(" is not a number"));
    out = SiteJson::dateFromReferenceSeconds(seconds);
    return out || r.fail(quoted(key) + QLatin1String(" is out of range"));
}

// Reads into a local device and assigns it only after the object ends with both required members
// seen, so the caller's device is untouched on failure. Null is refused for the two required
// members before any type check. Unknown members are checked and dropped.
bool readDevice(Reader &r, SiteDevice &device)
{
    SiteDevice d;
    bool hasAddress = false, hasPorts = false;
    const bool ok = r.object([&](const QString &key) {
        if (key == QLatin1String("address")) {
            if (r.null())
                return r.fail(QStringLiteral("\"address\" is null"));
            hasAddress = true;
            return readText(r, key, d.address);
        }
        if (key == QLatin1String("openPorts")) {
            if (r.null())
                return r.fail(QStringLiteral("\"openPorts\" is null"));
            hasPorts = true;
            // A repeated "openPorts" member replaces the list rather than extending it.
            d.openPorts.clear();
            return r.array([&] {
                double port = -1;
                // Ports arrive as JSON numbers. 443 and 443.0 both pass, 443.5 fails the floor
                // test, and -1 and 65536 fail the range test. The range is checked before the
                // cast, so the quint16 conversion never wraps.
                if (!r.number(port) || port < 0 || port > 65535 || std::floor(port) != port)
                    return r.fail(QStringLiteral("\"openPorts\" holds a value that is not a port number"));
                d.openPorts.append(quint16(port));
                return true;
            });
        }
        if (key == QLatin1String("hostname"))
            return readOptionalText(r, key, d.hostname);
        if (key == QLatin1String("macAddress"))
            return readOptionalText(r, key, d.macAddress);
        if (key == QLatin1String("manufacturer"))
            return readOptionalText(r, key, d.manufacturer);
        if (key == QLatin1String("switchPort"))
            return readOptionalText(r, key, d.switchPort);
        if (key == QLatin1String("poeStatus"))
            return readOptionalText(r, key, d.poeStatus);
        return r.skip();
    });
    if (!ok)
        return false;
    if (!hasAddress)
        return r.fail(QStringLiteral("device \"address\" is missing"));
    if (!hasPorts)
        return r.fail(QStringLiteral("device \"openPorts\" is missing"));
    device = std::move(d);
    return true;
}

bool readDevices(Reader &r, QList<SiteDevice> &devices)
{
    // Cleared first, so after a failure the list holds the devices read before the bad one. Every
    // caller reads into a fresh list and keeps it only on success.
    devices.clear();
    return r.array([&] {
        SiteDevice device;
        if (!readDevice(r, device))
            return false;
        devices.append(std::move(device));
        return true;
    });
}

bool readProfile(Reader &r, SiteProfile &profile)
{
    SiteProfile p;
    // One bit per required member. seen collects the bits as members arrive, and all is the union
    // of the nine bits, 511.
    enum Required { id = 1, name = 2, service = 4, port = 8, device = 16, address = 32, mask = 64, router = 128,
                    updated = 256, all = 511 };
    int seen = 0;
    // Refuses null, marks the bit, then reads the text. The bit is set before the type check, but
    // a type failure ends the whole read anyway.
    const auto required = [&](const QString &key, int bit, QString &out) {
        if (r.null())
            return r.fail(quoted(key) + QLatin1String(" is null"));
        seen |= bit;
        return readText(r, key, out);
    };
    const bool ok = r.object([&](const QString &key) {
        if (key == QLatin1String("id")) {
            QString text;
            if (!required(key, Required::id, text))
                return false;
            // The text must pass uuidFromText's strict 36-character check before it becomes the
            // id.
            const auto uuid = SiteJson::uuidFromText(text);
            if (!uuid)
                return r.fail(QStringLiteral("\"id\" is not a UUID"));
            p.id = *uuid;
            return true;
        }
        if (key == QLatin1String("name"))
            return required(key, Required::name, p.name);
        if (key == QLatin1String("serviceName"))
            return required(key, Required::service, p.serviceName);
        if (key == QLatin1String("hardwarePort"))
            return required(key, Required::port, p.hardwarePort);
        if (key == QLatin1String("device"))
            return required(key, Required::device, p.device);
        if (key == QLatin1String("address"))
            return required(key, Required::address, p.address);
        if (key == QLatin1String("subnetMask"))
            return required(key, Required::mask, p.subnetMask);
        if (key == QLatin1String("router"))
            return required(key, Required::router, p.router);
        if (key == QLatin1String("updatedAt")) {
            std::optional<QDateTime> date;
            // readDate would accept null as an absent date, so null is refused here first. The bit
            // is set only after a successful read, which guarantees the date is present when it is
            // dereferenced.
            if (r.null())
                return r.fail(QStringLiteral("\"updatedAt\" is null"));
            if (!readDate(r, key, date))
                return false;
            seen |= Required::updated;
            p.updatedAt = *date;
            return true;
        }
        if (key == QLatin1String("networkName"))
            return readOptionalText(r, key, p.networkName);
        if (key == QLatin1String("scanStart"))
            return readOptionalText(r, key, p.scanStart);
        if (key == QLatin1String("scanEnd"))
            return readOptionalText(r, key, p.scanEnd);
        if (key == QLatin1String("discoveredDevices")) {
            if (r.null()) {
                p.discoveredDevices.reset();
                return true;
            }
            QList<SiteDevice> devices;
            if (!readDevices(r, devices))
                return r.fail(QStringLiteral("\"discoveredDevices\" is not a list of devices"));
            p.discoveredDevices = std::move(devices);
            return true;
        }
        if (key == QLatin1String("lastDiscoveredAt"))
            return readDate(r, key, p.lastDiscoveredAt);
        if (key == QLatin1String("importedAt"))
            return readDate(r, key, p.importedAt);
        if (key == QLatin1String("hasSavedIPProfile")) {
            // Only the literals true, false and null are accepted; quoted text such as "true"
            // fails.
            if (r.null())
                p.hasSavedIPProfile.reset();
            else if (r.literal("true"))
                p.hasSavedIPProfile = true;
            else if (r.literal("false"))
                p.hasSavedIPProfile = false;
            else
                return r.fail(QStringLiteral("\"hasSavedIPProfile\" is not a boolean"));
            return true;
        }
        if (key == QLatin1String("connectionKind")) {
            std::optional<QString> text;
            if (!readOptionalText(r, key, text))
                return false;
            p.connectionKind.reset();
            if (text) {
                // Null or absence leaves no kind, while a string that
                // siteConnectionKindFromRawValue does not recognise fails.
                p.connectionKind = siteConnectionKindFromRawValue(*text);
                if (!p.connectionKind)
                    return r.fail(QStringLiteral("\"connectionKind\" is neither \"Wi-Fi\" nor \"Ethernet\""));
            }
            return true;
        }
        if (key == QLatin1String("dnsServers")) {
            if (r.null()) {
                p.dnsServers.reset();
                return true;
            }
            QStringList servers;
            const bool read = r.array([&] {
                QString server;
                if (!r.string(server))
                    return r.fail(QStringLiteral("\"dnsServers\" holds a value that is not a string"));
                servers.append(std::move(server));
                return true;
            });
            if (!read)
                return r.fail(QStringLiteral("\"dnsServers\" is not a list of strings"));
            p.dnsServers = std::move(servers);
            return true;
        }
        if (key == QLatin1String("location"))
            return readOptionalText(r, key, p.location);
        if (key == QLatin1String("branch"))
            return readOptionalText(r, key, p.branch);
        if (key == QLatin1String("area"))
            return readOptionalText(r, key, p.area);
        return r.skip();
    });
    if (!ok)
        return false;
    // Reports the first missing required member in bit order. For example, a profile without
    // "router" and "updatedAt" has seen = 511 - 128 - 256 = 127. Bit 7 is the first clear bit, so
    // the reason is "router" is missing.
    if (seen != Required::all) {
        // Listed in bit order; this table must stay aligned with Required.
        static const char *const names[] = {"id", "name", "serviceName", "hardwarePort", "device",
                                            "address", "subnetMask", "router", "updatedAt"};
        for (int bit = 0; bit < 9; ++bit) {
            if (!(seen & (1 << bit)))
                return r.fail(QLatin1Char('"') + QLatin1String(names[bit]) + QLatin1String("\" is missing"));
        }
    }
    profile = std::move(p);
    return true;
}

template <typename T, typename Read>
bool decodeWhole(QByteArrayView json, T &out, QString *reason, Read read)
{
    // Clears the reason so that fail can record the first one. The value is read fresh, only
    // whitespace may follow it, and out is assigned only on full success.
    if (reason)
        reason->clear();
    Reader r(json, reason);
    T value;
    if (!read(r, value))
        return false;
    if (!r.atEnd())
        return r.syntax();
    out = std::move(value);
    return true;
}

} // namespace

QByteArray SiteJson::encode(const QList<SiteProfile> &profiles)
{
    QByteArray out;
    // An estimate of 512 bytes per profile plus the two brackets; it affects capacity only, not
    // the output.
    out.reserve(profiles.size() * 512 + 2);
    out += '[';
    for (qsizetype i = 0; i < profiles.size(); ++i) {
        if (i)
            out += ',';
        writeProfile(out, profiles[i]);
    }
    out += ']';
    return out;
}

QByteArray SiteJson::encode(const SiteProfile &profile)
{
    QByteArray out;
    writeProfile(out, profile);
    return out;
}

QByteArray SiteJson::encode(const QList<SiteDevice> &devices)
{
    QByteArray out;
    writeDevices(out, devices);
    return out;
}

QByteArray SiteJson::encode(const SiteDevice &device)
{
    QByteArray out;
    writeDevice(out, device);
    return out;
}

namespace {

bool isJsonSpace(char c)
{
    // The same four whitespace bytes that Reader::ws skips.
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Where each element of a JSON array of objects starts and ends, found by
// brackets and strings alone (nothing is checked that the reader checks
// again); none when the text is not shaped like one.
std::optional<std::vector<QByteArrayView>> objectSpans(QByteArrayView json)
{
    // For [ {"a":[1]} , {} ] the spans are {"a":[1]} and {}. Depth counts any opening bracket
    // against any closing one without pairing their kinds. Inside strings a backslash skips the
    // next byte, so \" stays inside the string. All of this is checked properly later by
    // readProfile on each span.
    const char *p = json.data();
    const char *const end = p + json.size();
    const auto skipSpace = [&] {
        while (p < end && isJsonSpace(*p))
            ++p;
    };
    std::vector<QByteArrayView> spans;
    skipSpace();
    if (p == end || *p++ != '[')
        return std::nullopt;
    skipSpace();
    if (p < end && *p == ']') {
        ++p;
    } else {
        for (;;) {
            // Every element must start with {, so an array of anything else yields none and is
            // left to the sequential pass.
            if (p == end || *p != '{')
                return std::nullopt;
            const char *const start = p;
            qsizetype depth = 0;
            // The first byte read is the { itself, which takes depth to 1. The loop ends when
            // depth returns to 0 or the bytes run out.
            do {
                const char c = *p++;
                if (c == '"') {
                    while (p < end && *p != '"')
                        p += *p == '\\' && end - p > 1 ? 2 : 1;
                    if (p >= end)
                        return std::nullopt;
                    ++p;
                } else if (c == '{' || c == '[') {
                    ++depth;
                } else if (c == '}' || c == ']') {
                    --depth;
                }
            } while (depth > 0 && p < end);
            // Brackets still open when the input ends give none.
            if (depth != 0)
                return std::nullopt;
            spans.push_back(QByteArrayView(start, p - start));
            skipSpace();
            if (p < end && *p == ',') {
                ++p;
                skipSpace();
                continue;
            }
            if (p < end && *p == ']') {
                ++p;
                break;
            }
            return std::nullopt;
        }
    }
    skipSpace();
    // Anything but whitespace after the closing bracket gives none.
    if (p != end)
        return std::nullopt;
    return spans;
}

} // namespace

std::optional<QList<SiteProfile>> SiteJson::decodeInParts(QByteArrayView json, int parts)
{
    const std::optional<std::vector<QByteArrayView>> spans = objectSpans(json);
    if (!spans)
        return std::nullopt;
    const qsizetype count = qsizetype(spans->size());
    // parts is clamped between 1 and the record count, so no part gets an empty range while
    // records remain. With no records, one part reads nothing and yields an empty list.
    parts = int(std::clamp<qsizetype>(parts, 1, std::max<qsizetype>(count, 1)));
    std::vector<QList<SiteProfile>> decoded(static_cast<size_t>(parts));
    // One char per part rather than vector<bool>, whose packed bits are not separate objects and
    // could not be written safely from different threads. Each thread touches only its own list
    // and its own flag.
    std::vector<char> readable(static_cast<size_t>(parts), 0);
    const auto readPart = [&](int part) {
        // Each part takes a contiguous run found by integer division. With 10 records and 4 parts
        // the runs are 0–2, 2–5, 5–7 and 7–10, which covers every index once and keeps the order.
        const qsizetype first = count * part / parts, last = count * (part + 1) / parts;
        QList<SiteProfile> &list = decoded[size_t(part)];
        list.reserve(last - first);
        for (qsizetype i = first; i < last; ++i) {
            // Each record gets its own Reader with no reason string, so the threads share no
            // writable state. The span must hold exactly one profile and nothing after it.
            Reader r((*spans)[size_t(i)], nullptr);
            SiteProfile profile;
            if (!readProfile(r, profile) || !r.atEnd())
                return;
            list.append(std::move(profile));
        }
        readable[size_t(part)] = 1;
    };
    std::vector<std::thread> threads;
    // Parts 1 onward run on new threads while this thread reads part 0. Joining every thread
    // before merging makes their lists and flags visible here.
    for (int part = 1; part < parts; ++part)
        threads.emplace_back(readPart, part);
    readPart(0);
    for (std::thread &thread : threads)
        thread.join();
    QList<SiteProfile> profiles;
    profiles.reserve(count);
    // Merging in part order restores the record order. One unreadable part makes the whole result
    // none.
    for (int part = 0; part < parts; ++part) {
        if (!readable[size_t(part)])
            return std::nullopt;
        for (SiteProfile &profile : decoded[size_t(part)])
            profiles.append(std::move(profile));
    }
    return profiles;
}

bool SiteJson::decode(QByteArrayView json, QList<SiteProfile> &profiles, QString *reason)
{
    // A large store (thousands of networks with their devices) is read in
    // parts on several threads. Whatever the parts do not read cleanly is
    // read again in one pass, which gives the outcome and its reason.
    if (json.size() >= 1024 * 1024) {
        // Between one and eight parts, taken from Qt's thread count.
        const int parts = std::clamp(QThread::idealThreadCount(), 1, 8);
        if (std::optional<QList<SiteProfile>> read = decodeInParts(json, parts)) {
            if (reason)
                reason->clear();
            profiles = std::move(*read);
            return true;
        }
    }
    return decodeWhole(json, profiles, reason, [](Reader &r, QList<SiteProfile> &list) {
        // index is the position, counting from 0, of the record being read. The record message
        // stands only where no earlier reason was recorded, because fail keeps the first one.
        qsizetype index = 0;
        return r.array([&] {
            SiteProfile profile;
            if (!readProfile(r, profile))
                return r.fail(QStringLiteral("record %1 is unreadable").arg(index));
            list.append(std::move(profile));
            ++index;
            return true;
        });
    });
}

bool SiteJson::decode(QByteArrayView json, SiteProfile &profile, QString *reason)
{
    // A single profile uses the same rule: one object plus whitespace, with the profile untouched
    // on failure.
    return decodeWhole(json, profile, reason, readProfile);
}

bool SiteJson::decode(QByteArrayView json, QList<SiteDevice> &devices, QString *reason)
{
    return decodeWhole(json, devices, reason, readDevices);
}

bool SiteJson::decode(QByteArrayView json, SiteDevice &device, QString *reason)
{
    return decodeWhole(json, device, reason, readDevice);
}

double SiteJson::referenceSeconds(const QDateTime &date)
{
    // Seconds counted from the platform reference date, as a double, so fractions of a second are
    // kept.
    return platform::referenceDate::seconds(date);
}

std::optional<QDateTime> SiteJson::dateFromReferenceSeconds(double seconds)
{
    return platform::referenceDate::fromSeconds(seconds);
}

QString SiteJson::uuidText(const QUuid &uuid)
{
    // The dashed form without braces, in upper-case hex.
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> SiteJson::uuidFromText(QStringView text)
{
    // Accepts only the 8-4-4-4-12 form: exactly 36 characters, dashes at 8, 13, 18 and 23, and hex
    // digits of either case elsewhere. Braced forms that QUuid::fromString would also accept are
    // rejected here.
    if (text.size() != 36)
        return std::nullopt;
    for (int i = 0; i < 36; ++i) {
        const char16_t c = text.at(i).unicode();
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != u'-'
                 : !((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return std::nullopt;
    }
    return QUuid::fromString(text);
}
