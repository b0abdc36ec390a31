/*
 * Reads and writes preferences as a framed file: a fixed first line, then for each entry a header
 * line and a value. The header gives the kind "t" or "b", a decimal byte count and a
 * percent-escaped key; the value is exactly that many bytes followed by a line feed. encode writes
 * text and bytes in that form. decode walks the entries by their counts and never fails: a missing
 * first line, a broken header or an unreadable key is moved aside under the file's own key. A
 * second entry for a key, or text that is not UTF-8, is moved aside under that key. format() hands
 * read and write to QSettings.
 */
#include "PreferencesFormat.h"

#include "Text.h"
#include "UserDefaults.h"

#include <QDateTime>
#include <QFileDevice>

#include <charconv>

namespace platform {

namespace {

constexpr QByteArrayView magic = "Corvane preferences 1\n";
// A header line is short: kind, count and key. Anything longer is broken.
constexpr qsizetype maxHeaderLength = 64 * 1024;

// Bytes a key may carry raw: printable ASCII except space and "%", so an escaped key never holds a
// line feed and its header stays one line.
bool plainKeyByte(unsigned char c)
{
    return c > 0x20 && c < 0x7f && c != '%';
}

// Each UTF-8 byte outside that set becomes "%" and two uppercase hex digits: "a b" is written
// "a%20b", and "%" is written "%25".
void appendKey(QByteArray &out, const QString &key)
{
    static const char hex[] = "0123456789ABCDEF";
    for (const char byte : key.toUtf8()) {
        const auto c = static_cast<unsigned char>(byte);
        if (plainKeyByte(c)) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
}

// The key of a header, or none when it is empty, badly escaped or not UTF-8.
std::optional<QString> readKey(QByteArrayView escaped)
{
    QByteArray utf8;
    utf8.reserve(escaped.size());
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const auto c = static_cast<unsigned char>(escaped[i]);
        if (c == '%') {
            // A "%" needs two more bytes after it; a truncated escape refuses the whole key.
            if (i + 2 >= escaped.size())
                return std::nullopt;
            const int high = text::hexDigitValue(static_cast<unsigned char>(escaped[i + 1]));
            const int low = text::hexDigitValue(static_cast<unsigned char>(escaped[i + 2]));
            if (high < 0 || low < 0)
                return std::nullopt;
            utf8 += char(high * 16 + low);
            i += 2;
        } else if (plainKeyByte(c)) {
            utf8 += char(c);
        } else {
            // A raw byte outside the plain set, such as a space or a high byte, refuses the key.
            return std::nullopt;
        }
    }
    if (utf8.isEmpty())
        return std::nullopt;
    return text::decodeUtf8Exact(utf8);
}

// A byte count in plain decimal: no sign, no leading zero.
std::optional<qsizetype> readCount(QByteArrayView digits)
{
    // At most 18 digits keeps the value inside qint64. "0" is allowed; "05" is not.
    if (digits.isEmpty() || digits.size() > 18 || (digits.size() > 1 && digits[0] == '0'))
        return std::nullopt;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt; // from_chars would take a minus sign
    }
    qint64 value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size())
        return std::nullopt;
    return qsizetype(value);
}

} // namespace

QSettings::Format PreferencesFormat::format()
{
    // Registered once, on the first call; later calls return the same format.
    static const QSettings::Format registered
        = QSettings::registerFormat(QLatin1String(extension), &PreferencesFormat::read, &PreferencesFormat::write,
                                    Qt::CaseSensitive);
    return registered;
}

std::optional<QVariant> PreferencesFormat::storedForm(const QVariant &value)
{
    // Text and bytes are kept as they are. Bool and the number types become their text, so they
    // read back as strings. Any other type has no stored form and is left out of the file.
    switch (value.typeId()) {
    case QMetaType::QByteArray:
    case QMetaType::QString:
        return value;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return QVariant(value.toString());
    default:
        return std::nullopt;
    }
}

QByteArray PreferencesFormat::encode(const QSettings::SettingsMap &values)
{
    // An estimate for reserve only: 32 bytes of header per entry, and up to three bytes per key or
    // text character once escaped or encoded.
    qsizetype size = magic.size();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        size += 32 + it.key().size() * 3;
        if (it.value().typeId() == QMetaType::QByteArray)
            size += it.value().toByteArray().size();
        else
            size += it.value().toString().size() * 3;
    }
    QByteArray out;
    out.reserve(size);
    out += magic;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const std::optional<QVariant> stored = storedForm(it.value());
        if (!stored || it.key().isEmpty())
            continue; // never set through the defaults, which refuse such values
        const bool bytes = stored->typeId() == QMetaType::QByteArray;
        const QByteArray value = bytes ? stored->toByteArray() : stored->toString().toUtf8();
        // The count is the value's byte length, so a value may hold line feeds: key "x" with text
        // "hi" is written "t 2 x\nhi\n".
        out += bytes ? "b " : "t ";
        out += QByteArray::number(value.size());
        out += ' ';
        appendKey(out, it.key());
        out += '\n';
        out += value;
        out += '\n';
    }
    return out;
}

void PreferencesFormat::setAside(QSettings::SettingsMap &values, const QString &key, const QByteArray &bytes,
                                 qint64 unixSeconds)
{
    // The predicate tells setAsideKey which names values already holds.
    values.insert(setAsideKey(key, unixSeconds, [&](const QString &name) { return values.contains(name); }),
                  bytes);
}

QSettings::SettingsMap PreferencesFormat::decode(QByteArrayView data, qint64 unixSeconds)
{
    QSettings::SettingsMap values;
    // An empty file is simply no values.
    if (data.isEmpty())
        return values;
    if (!data.startsWith(magic)) {
        // Without the first line nothing is parsed; the whole file is kept aside under the file's
        // key.
        setAside(values, fileKey, data.toByteArray(), unixSeconds);
        return values;
    }
    qsizetype at = magic.size();
    while (at < data.size()) {
        const QByteArrayView rest = data.sliced(at);
        // The line feed is looked for only within maxHeaderLength bytes. If none is found, lineEnd
        // is -1 and the entry counts as broken.
        const qsizetype lineEnd = rest.first(std::min(rest.size(), maxHeaderLength)).indexOf('\n');
        std::optional<qsizetype> count;
        qsizetype keyStart = -1;
        // A header needs a kind letter, a space, a count, a space and the key. "t 5 key" gives
        // lineEnd 7, count 5 and keyStart 4.
        if (lineEnd > 2 && (rest[0] == 't' || rest[0] == 'b') && rest[1] == ' ') {
            const QByteArrayView header = rest.first(lineEnd).sliced(2);
            const qsizetype space = header.indexOf(' ');
            if (space > 0) {
                count = readCount(header.first(space));
                keyStart = 2 + space + 1;
            }
        }
        // The value and its closing line feed must be there.
        if (!count || *count > rest.size() - lineEnd - 2 || rest[lineEnd + 1 + *count] != '\n') {
            // For "t 5 key\n" the value takes bytes 8 to 12 and byte 13 must be the line feed.
            // After a broken frame nothing further can be located, so the rest is kept aside and
            // reading stops.
            setAside(values, fileKey, rest.toByteArray(), unixSeconds);
            break;
        }
        // Header line, its line feed, the value and its line feed: 7 + 1 + 5 + 1 = 14 in the
        // example.
        const qsizetype entrySize = lineEnd + 1 + *count + 1;
        const QByteArrayView value = rest.sliced(lineEnd + 1, *count);
        const std::optional<QString> key = readKey(rest.sliced(keyStart, lineEnd - keyStart));
        if (!key) {
            // An unreadable key still frames correctly, so the whole entry is kept aside and
            // reading goes on.
            setAside(values, fileKey, rest.first(entrySize).toByteArray(), unixSeconds);
        } else if (values.contains(*key)) {
            // A second entry of a key (or of a name already used to set one aside).
            setAside(values, *key, value.toByteArray(), unixSeconds);
        } else if (rest[0] == 'b') {
            values.insert(*key, value.toByteArray());
        } else if (std::optional<QString> text = text::decodeUtf8Exact(value)) {
            values.insert(*key, std::move(*text));
        } else {
            // Text that is not exact UTF-8 is kept aside, as its bytes, under its key.
            setAside(values, *key, value.toByteArray(), unixSeconds);
        }
        at += entrySize;
    }
    return values;
}

bool PreferencesFormat::read(QIODevice &device, QSettings::SettingsMap &values)
{
    // Always true: QSettings drops every value of a file whose read failed
    // and would then overwrite it with the next change.
    values = decode(device.readAll(), QDateTime::currentSecsSinceEpoch());
    return true;
}

bool PreferencesFormat::write(QIODevice &device, const QSettings::SettingsMap &values)
{
    const QByteArray bytes = encode(values);
    // A short write reports failure to QSettings.
    if (device.write(bytes) != bytes.size())
        return false;
    // For a file, flushing is where buffered bytes reach the system, so a failed flush also
    // reports failure.
    if (auto *file = qobject_cast<QFileDevice *>(&device))
        return file->flush();
    return true;
}

} // namespace platform
