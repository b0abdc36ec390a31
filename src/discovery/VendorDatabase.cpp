#include "discovery/VendorDatabase.h"

#include "discovery/HexOctet.h"

#include <QTextBoundaryFinder>

#include <utility>

namespace {

// Lengths and prefixes count user-perceived characters. Registry and MAC
// texts are ASCII, which takes the fast path; anything that may combine
// with its neighbours is counted by grapheme clusters.
bool simpleText(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x300)
            return false;
    }
    return true;
}

qsizetype characterCount(QStringView text)
{
    if (simpleText(text))
        return text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// The first n characters; the whole text when it is shorter.
QStringView characterPrefix(QStringView text, qsizetype n)
{
    if (simpleText(text))
        return text.first(std::min(n, text.size()));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype end = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
    }
    return text.first(end);
}

// Marks and joiners that attach to the character before them, so a quote or
// comma followed by one is not a quote or comma of its own.
bool extendsPrevious(char32_t c)
{
    return QChar::isMark(c) || c == 0x200C || c == 0x200D || (c >= 0x1F3FB && c <= 0x1F3FF);
}

bool standsAlone(QStringView line, qsizetype i)
{
    const qsizetype next = i + 1;
    if (next >= line.size())
        return true;
    char32_t c = line[next].unicode();
    if (QChar::isHighSurrogate(c) && next + 1 < line.size() && line[next + 1].isLowSurrogate())
        c = QChar::surrogateToUcs4(line[next], line[next + 1]);
    return !extendsPrevious(c);
}

bool isNewline(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

} // namespace

QStringList VendorDatabase::csvFields(QStringView line)
{
    QStringList fields;
    QString current;
    bool inQuotes = false;
    qsizetype run = 0; // start of the characters not yet copied into current
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('"') && standsAlone(line, i)) {
            current += line.sliced(run, i - run);
            if (inQuotes && i + 1 < line.size() && line[i + 1] == QLatin1Char('"') && standsAlone(line, i + 1)) {
                current += QLatin1Char('"');
                ++i;
            } else {
                inQuotes = !inQuotes;
            }
            run = i + 1;
        } else if (c == QLatin1Char(',') && !inQuotes && standsAlone(line, i)) {
            current += line.sliced(run, i - run);
            fields.append(current);
            current.clear();
            run = i + 1;
        }
    }
    current += line.sliced(run);
    fields.append(current);
    return fields;
}

namespace {

// An assignment of hex digits as a number: the table's own length tells
// "00A" from "000A", so the value alone is a unique key.
std::optional<quint64> hexValue(QStringView text)
{
    quint64 value = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            value = (value << 4) | quint64(u - '0');
        else if (u >= 'A' && u <= 'F')
            value = (value << 4) | quint64(u - 'A' + 10);
        else
            return std::nullopt;
    }
    return value;
}

// Hands every kept record of one registry text to keep(assignment, name),
// in file order.
template<typename Keep>
void readRecords(QStringView text, int prefixLength, Keep keep)
{
    qsizetype start = 0;
    bool header = true;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isNewline(text[i]))
            continue;
        const QStringView line = text.sliced(start, i - start);
        start = i + 1;
        if (std::exchange(header, false) || line.isEmpty())
            continue;
        QString assignment;
        QString name;
        if (!line.contains(QLatin1Char('"')) && simpleText(line)) {
            // Most records: no quotes, nothing that combines; the fields are
            // plain slices of the line.
            const qsizetype first = line.indexOf(QLatin1Char(','));
            const qsizetype second = first < 0 ? -1 : line.indexOf(QLatin1Char(','), first + 1);
            if (second < 0)
                continue;
            const qsizetype third = line.indexOf(QLatin1Char(','), second + 1);
            assignment = line.sliced(first + 1, second - first - 1).trimmed().toString().toUpper();
            name = (third < 0 ? line.sliced(second + 1) : line.sliced(second + 1, third - second - 1)).trimmed().toString();
        } else {
            const QStringList fields = VendorDatabase::csvFields(line);
            if (fields.size() < 3)
                continue;
            assignment = fields[1].trimmed().toUpper();
            name = fields[2].trimmed();
        }
        if (name.isEmpty() || characterCount(assignment) != prefixLength)
            continue;
        keep(std::move(assignment), std::move(name));
    }
}

} // namespace

QHash<QString, QString> VendorDatabase::values(QStringView text, int prefixLength)
{
    QHash<QString, QString> table;
    readRecords(text, prefixLength, [&](QString assignment, QString name) { table.insert(assignment, name); });
    return table;
}

VendorDatabase::Table VendorDatabase::Table::read(QStringView text, int prefixLength)
{
    Table table;
    readRecords(text, prefixLength, [&](QString assignment, QString name) {
        // Later records win, and a key lives in one of the two tables only.
        if (const std::optional<quint64> value = assignment.size() <= 15 ? hexValue(assignment) : std::nullopt)
            table.hex.insert(*value, name);
        else
            table.other.insert(assignment, name);
    });
    return table;
}

void VendorDatabase::replace(const QList<Registry> &registries)
{
    QHash<int, Table> fresh;
    for (const Registry &registry : registries)
        fresh.insert(registry.prefixLength, Table::read(registry.text, registry.prefixLength));
    {
        std::lock_guard lock(m_lock);
        m_manufacturers.swap(fresh);
    }
    // The old table is freed here, outside the lock.
}

int VendorDatabase::count() const
{
    std::lock_guard lock(m_lock);
    qsizetype total = 0;
    for (const Table &table : m_manufacturers)
        total += table.hex.size() + table.other.size();
    return int(total);
}

std::optional<QString> VendorDatabase::manufacturer(QStringView macAddress) const
{
    // The locally administered bit of the first octet needs no table.
    qsizetype start = 0;
    while (start < macAddress.size() && macAddress[start] == QLatin1Char(':'))
        ++start;
    if (start < macAddress.size()) {
        qsizetype end = macAddress.indexOf(QLatin1Char(':'), start);
        if (end < 0)
            end = macAddress.size();
        const std::optional<unsigned> first = hexOctet(macAddress.sliced(start, end - start));
        if (first && (*first & 0x02))
            return privateAddressName;
    }

    // The key: the text without its ":", upper case. MAC addresses are
    // short ASCII, so their key is built on the stack; anything else takes
    // the general road.
    constexpr qsizetype shortKey = 32;
    if (macAddress.size() <= shortKey && simpleText(macAddress)) {
        char16_t key[shortKey];
        qsizetype length = 0;
        bool ascii = true;
        for (const QChar c : macAddress) {
            char16_t u = c.unicode();
            if (u == ':')
                continue;
            if (u >= 'a' && u <= 'z')
                u = char16_t(u - 'a' + 'A');
            else if (u >= 0x80)
                ascii = false;
            key[length++] = u;
        }
        if (ascii)
            return lookup(QStringView(key, length));
    }
    QString key;
    key.reserve(macAddress.size());
    for (const QChar c : macAddress) {
        if (c != QLatin1Char(':'))
            key += c;
    }
    return lookup(key.toUpper());
}

std::optional<QString> VendorDatabase::lookup(QStringView key) const
{
    const qsizetype keyLength = characterCount(key);
    std::lock_guard lock(m_lock);
    for (const int length : {9, 7, 6}) {
        if (keyLength < length)
            continue;
        const auto table = m_manufacturers.constFind(length);
        if (table == m_manufacturers.constEnd())
            continue;
        const QStringView prefix = characterPrefix(key, length);
        if (const std::optional<quint64> value = hexValue(prefix)) {
            const auto hit = table->hex.constFind(*value);
            if (hit != table->hex.constEnd())
                return *hit;
        } else if (!table->other.isEmpty()) {
            const auto hit = table->other.constFind(prefix.toString());
            if (hit != table->other.constEnd())
                return *hit;
        }
    }
    return std::nullopt;
}
