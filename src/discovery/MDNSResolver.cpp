/*
 * Asks the link by multicast DNS for the PTR record of an address's reverse name and turns the
 * first usable answer into a name. reverseQueryName builds the question, the querier passes each
 * answer's data to a callback, and the callback decodes it with decodeName and screens it with
 * isPlainName.
 */
#include "discovery/MDNSResolver.h"

#include <QStringDecoder>
#include <QStringList>

MDNSResolver::MDNSResolver(std::shared_ptr<platform::MulticastDnsQuerier> querier)
    : m_querier(std::move(querier))
{
}

std::optional<QString> MDNSResolver::reverseQueryName(const QString &address)
{
    const QStringList pieces = address.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (pieces.size() != 4)
        return std::nullopt;
    return pieces[3] + QLatin1Char('.') + pieces[2] + QLatin1Char('.') + pieces[1] + QLatin1Char('.') + pieces[0]
        + QLatin1String(".in-addr.arpa");
}

std::optional<QString> MDNSResolver::decodeName(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes[0] == '\0')
        return QString();
    QStringList labels;
    qsizetype at = 0;
    for (;;) {
        const quint8 length = quint8(bytes[at]);
        // Lengths above 63 include every compression pointer byte (0xC0 and up), so compressed
        // names are refused rather than followed.
        if (length > 63 || at + 1 + length > bytes.size())
            return std::nullopt;
        // A fresh decoder per label keeps the error flag to this label alone.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        const QString label = utf8(bytes.sliced(at + 1, length));
        if (utf8.hasError())
            return std::nullopt;
        labels.append(label);
        at += 1 + length;
        // The end of the data ends the name as well, so a final zero length is not required;
        // "\x03cam\x05local\x00" gives "cam.local".
        if (at >= bytes.size() || bytes[at] == '\0')
            break;
    }
    return labels.join(QLatin1Char('.'));
}

bool MDNSResolver::isPlainName(const QString &name)
{
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            return false;
    }
    return true;
}

std::optional<QString> MDNSResolver::reverseName(const QString &address,
                                                 const std::optional<QString> &interfaceName) const
{
    const std::optional<QString> query = reverseQueryName(address);
    if (!query)
        return std::nullopt;
    std::optional<QString> name;
    // Returning false leaves the query waiting for a later answer; name is read only after
    // queryPointer returns.
    m_querier->queryPointer(*query, interfaceName, waitMs, [&name](const QByteArray &data) {
        const std::optional<QString> decoded = decodeName(data);
        if (!decoded || decoded->isEmpty() || !isPlainName(*decoded))
            return false; // keep waiting for a usable answer
        name = *decoded;
        return true;
    });
    if (name && name->endsWith(QLatin1Char('.')))
        name->chop(1);
    return name;
}
