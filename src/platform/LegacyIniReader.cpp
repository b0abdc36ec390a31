#include "LegacyIniReader.h"

#include "PreferencesFormat.h"
#include "Text.h"

#include <QHash>

#include <optional>

namespace platform {

namespace {

// ---- lines ------------------------------------------------------------------
// Qt's ini grammar: a line ends at a line break outside double quotes; a
// backslash takes the next character (a line break too) into the line; a ";"
// at the start of a line begins a comment, elsewhere outside quotes it ends
// the line; the first "=" outside quotes separates key and value.

struct Line {
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype equals = -1; // within the line
};

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// The next line from `pos`, or false at the end of the data.
bool nextLine(QByteArrayView data, qsizetype &pos, Line &line)
{
    const qsizetype size = data.size();
    qsizetype start = pos;
    while (start < size && isSpace(data[start]))
        ++start;
    qsizetype equals = -1;
    bool quoting = false;
    qsizetype i = start;
    while (i < size) {
        const char c = data[i++];
        if (c == '=') {
            if (!quoting && equals < 0)
                equals = i - 1;
        } else if (isLineEnd(c)) {
            if (i == start + 1) {
                ++start;
            } else if (!quoting) {
                --i;
                break;
            }
        } else if (c == '\\') {
            if (i < size) {
                const char taken = data[i++];
                // A CR LF or LF CR after the backslash is one line break.
                if (i < size && ((taken == '\n' && data[i] == '\r') || (taken == '\r' && data[i] == '\n')))
                    ++i;
            }
        } else if (c == '"') {
            quoting = !quoting;
        } else if (c == ';') {
            if (i == start + 1) {
                while (i < size && !isLineEnd(data[i]))
                    ++i;
                while (i < size && isSpace(data[i]))
                    ++i;
                start = i;
            } else if (!quoting) {
                --i;
                break;
            }
        }
    }
    pos = i;
    line.start = start;
    line.length = i - start;
    line.equals = equals < 0 ? -1 : equals - start;
    return line.length > 0;
}

// ---- keys -------------------------------------------------------------------

bool hasLoneSurrogate(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

// "\" stands for "/", "%XX" and "%UXXXX" for one UTF-16 unit; a "%" that
// starts neither is itself. None when the key is not UTF-8 or not text.
std::optional<QString> unescapeKey(QByteArrayView escaped)
{
    const std::optional<QString> decoded = text::decodeUtf8Exact(escaped);
    if (!decoded)
        return std::nullopt;
    const QString &in = *decoded;
    QString key;
    key.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const QChar c = in.at(i);
        if (c == QLatin1Char('\\')) {
            key += QLatin1Char('/');
            continue;
        }
        if (c != QLatin1Char('%') || i + 1 >= in.size()) {
            key += c;
            continue;
        }
        const bool wide = in.at(i + 1) == QLatin1Char('U');
        const qsizetype first = i + (wide ? 2 : 1);
        const qsizetype count = wide ? 4 : 2;
        char16_t unit = 0;
        bool ok = first + count <= in.size();
        for (qsizetype d = first; ok && d < first + count; ++d) {
            const int digit = text::hexDigitValue(in.at(d).unicode());
            ok = digit >= 0;
            unit = char16_t(unit * 16 + digit);
        }
        if (!ok) {
            key += c;
            continue;
        }
        key += QChar(unit);
        i = first + count - 1;
    }
    if (hasLoneSurrogate(key))
        return std::nullopt;
    return key;
}

// ---- values -----------------------------------------------------------------

struct IniText {
    QString text;
    bool list = false;  // an unquoted "," made it a list
    bool clean = true;  // every raw run was UTF-8
};

int octalDigit(char c)
{
    return c >= '0' && c <= '7' ? c - '0' : -1;
}

// Qt's value grammar: quotes group, backslash escapes (\a \b \f \n \r \t \v
// \" \? \' \\, \x with any number of hex digits, octal digits, a line break
// to continue), blanks and tabs dropped at the start and after a closing
// quote, and at the end of an unquoted value up to the last escape.
IniText unescapeValue(QByteArrayView in)
{
    static const char escapes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'}, {'r', '\r'}, {'t', '\t'},
                                      {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    IniText value;
    QString &out = value.text;
    const qsizetype size = in.size();
    qsizetype i = 0;
    bool quoting = false;
    bool quoted = false;
    const auto skipBlanks = [&] {
        while (i < size && (in[i] == ' ' || in[i] == '\t'))
            ++i;
    };
    const auto hex = [&](qsizetype at) { return text::hexDigitValue(static_cast<unsigned char>(in[at])); };
    const auto chopBlanks = [&](qsizetype limit) {
        while (out.size() > limit && (out.back() == QLatin1Char(' ') || out.back() == QLatin1Char('\t')))
            out.chop(1);
    };
    skipBlanks();
    qsizetype keep = 0; // blanks before this point are never chopped
    while (i < size) {
        const char c = in[i];
        if (c == '\\') {
            if (++i >= size)
                return value; // a final backslash: nothing chopped
            const char e = in[i++];
            bool simple = false;
            for (const auto &escape : escapes) {
                if (e == escape[0]) {
                    out += QLatin1Char(escape[1]);
                    simple = true;
                    break;
                }
            }
            if (!simple) {
                if (e == 'x') {
                    if (i >= size)
                        return value;
                    if (hex(i) >= 0) {
                        char16_t unit = 0;
                        while (i < size && hex(i) >= 0)
                            unit = char16_t((unit << 4) + hex(i++));
                        out += QChar(unit);
                    }
                } else if (octalDigit(e) >= 0) {
                    char16_t unit = char16_t(octalDigit(e));
                    while (i < size && octalDigit(in[i]) >= 0)
                        unit = char16_t((unit << 3) + octalDigit(in[i++]));
                    out += QChar(unit);
                } else if (isLineEnd(e)) {
                    if (i < size && isLineEnd(in[i]) && in[i] != e)
                        ++i;
                }
                // Any other character after a backslash is dropped.
            }
            keep = out.size();
            continue;
        }
        if (c == '"') {
            ++i;
            quoted = true;
            quoting = !quoting;
            if (!quoting) {
                skipBlanks();
                keep = out.size();
            }
            continue;
        }
        if (c == ',' && !quoting) {
            if (!quoted)
                chopBlanks(keep);
            value.list = true;
            out.clear();
            quoted = false;
            ++i;
            skipBlanks();
            keep = 0;
            continue;
        }
        qsizetype j = i + 1;
        while (j < size && in[j] != '\\' && in[j] != '"' && in[j] != ',')
            ++j;
        if (const std::optional<QString> run = text::decodeUtf8Exact(in.sliced(i, j - i)))
            out += *run;
        else
            value.clean = false;
        i = j;
    }
    if (!quoted)
        chopBlanks(keep);
    return value;
}

// What QSettings would make of an ini value, kept only when that is text or
// bytes.
std::optional<QVariant> plainValue(QByteArrayView raw)
{
    const IniText value = unescapeValue(raw);
    if (value.list || !value.clean || hasLoneSurrogate(value.text))
        return std::nullopt;
    const QString &s = value.text;
    if (!s.startsWith(QLatin1Char('@')))
        return QVariant(s);
    if (s.endsWith(QLatin1Char(')'))) {
        if (s.startsWith(QLatin1String("@ByteArray("))) {
            const QStringView inner = QStringView(s).sliced(11).chopped(1);
            for (const QChar c : inner) {
                if (c.unicode() > 0xff)
                    return std::nullopt;
            }
            return QVariant(inner.toLatin1());
        }
        if (s.startsWith(QLatin1String("@String(")))
            return QVariant(QStringView(s).sliced(8).chopped(1).toString());
        if (s == QLatin1String("@Invalid()"))
            return QVariant(); // an empty list or nothing: no value to keep
        for (const char *typed : {"@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point("}) {
            if (s.startsWith(QLatin1String(typed)))
                return std::nullopt;
        }
    }
    if (s.startsWith(QLatin1String("@@")))
        return QVariant(s.sliced(1));
    return QVariant(s);
}

} // namespace

QSettings::SettingsMap readLegacyIni(QByteArrayView data, qint64 unixSeconds)
{
    QSettings::SettingsMap values;
    // The exact text each value was read from, so a later line of the same
    // key can set the earlier one aside.
    QHash<QString, QByteArray> rawOf;
    const auto setAside = [&](const QString &key, QByteArrayView raw) {
        PreferencesFormat::setAside(values, key, raw.toByteArray(), unixSeconds);
    };

    if (data.startsWith("\xef\xbb\xbf"))
        data = data.sliced(3);
    std::optional<QString> section = QString(); // "" or "name/"; none when the name does not read
    qsizetype pos = 0;
    Line line;
    while (nextLine(data, pos, line)) {
        const QByteArrayView text = data.sliced(line.start, line.length);
        if (text.startsWith('[')) {
            qsizetype close = text.indexOf(']');
            if (close < 0)
                close = text.size();
            const QByteArrayView name = text.first(close).sliced(1).trimmed();
            if (name.compare("general", Qt::CaseInsensitive) == 0) {
                section = QString();
            } else if (name.compare("%general", Qt::CaseInsensitive) == 0) {
                section = QString::fromLatin1(name.sliced(1)) + QLatin1Char('/');
            } else if (const std::optional<QString> group = unescapeKey(name); group && !group->isEmpty()) {
                section = *group + QLatin1Char('/');
            } else {
                section.reset();
            }
            continue;
        }
        if (line.equals < 0)
            continue; // not a value: Qt skips it too
        const QByteArrayView raw = text.sliced(line.equals + 1);
        const std::optional<QString> name = unescapeKey(text.first(line.equals).trimmed());
        if (!section || !name || name->isEmpty()) {
            setAside(PreferencesFormat::fileKey, text);
            continue;
        }
        const QString key = *section + *name;
        const std::optional<QVariant> value = plainValue(raw);
        if (value && !value->isValid())
            continue;
        if (!value || (values.contains(key) && !rawOf.contains(key))) {
            setAside(key, raw);
            continue;
        }
        if (rawOf.contains(key))
            setAside(key, rawOf.value(key)); // the later line wins, as it did in Qt
        values.insert(key, *value);
        rawOf.insert(key, raw.toByteArray());
    }
    return values;
}

} // namespace platform
