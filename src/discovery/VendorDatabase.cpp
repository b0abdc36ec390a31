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
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('"') && standsAlone(line, i)) {
            if (inQuotes && i + 1 < line.size() && line[i + 1] == QLatin1Char('"') && standsAlone(line, i + 1)) {
                current += QLatin1Char('"');
                ++i;
            } else {
                inQuotes = !inQuotes;
            }
        } else if (c == QLatin1Char(',') && !inQuotes && standsAlone(line, i)) {
            fields.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    fields.append(current);
    return fields;
}

QHash<QString, QString> VendorDatabase::values(QStringView text, int prefixLength)
{
    QHash<QString, QString> table;
    qsizetype start = 0;
    bool header = true;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isNewline(text[i]))
            continue;
        const QStringView line = text.sliced(start, i - start);
        start = i + 1;
        if (std::exchange(header, false) || line.isEmpty())
            continue;
        const QStringList fields = csvFields(line);
        if (fields.size() < 3)
            continue;
        const QString assignment = fields[1].trimmed().toUpper();
        const QString name = fields[2].trimmed();
        if (name.isEmpty() || characterCount(assignment) != prefixLength)
            continue;
        table.insert(assignment, name);
    }
    return table;
}

void VendorDatabase::replace(const QList<Registry> &registries)
{
    QHash<int, QHash<QString, QString>> fresh;
    for (const Registry &registry : registries)
        fresh.insert(registry.prefixLength, values(registry.text, registry.prefixLength));
    {
        std::lock_guard lock(m_lock);
        m_manufacturers.swap(fresh);
    }
    // The old table is freed here, outside the lock.
}

int VendorDatabase::count() const
{
    std::lock_guard lock(m_lock);
    int total = 0;
    for (const QHash<QString, QString> &table : m_manufacturers)
        total += int(table.size());
    return total;
}

std::optional<QString> VendorDatabase::manufacturer(QStringView macAddress) const
{
    // The locally administered bit of the first octet needs no table.
    for (const QStringView piece : macAddress.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const std::optional<unsigned> first = hexOctet(piece);
        if (first && (*first & 0x02))
            return privateAddressName;
        break;
    }

    QString key;
    key.reserve(macAddress.size());
    for (const QChar c : macAddress) {
        if (c != QLatin1Char(':'))
            key += c;
    }
    key = key.toUpper();
    const qsizetype keyLength = characterCount(key);

    std::lock_guard lock(m_lock);
    for (const int length : {9, 7, 6}) {
        if (keyLength < length)
            continue;
        const auto table = m_manufacturers.constFind(length);
        if (table == m_manufacturers.constEnd() || table->isEmpty())
            continue;
        const auto hit = table->constFind(characterPrefix(key, length).toString());
        if (hit != table->constEnd())
            return *hit;
    }
    return std::nullopt;
}
