/*
 * Builds and reads raw DNS messages for PTR lookups. encodeName turns a dotted name into wire
 * labels, and query wraps those labels in a one-question packet. pointerAnswers walks a response's
 * header, questions and answers, using expandName to follow compression pointers and sameName to
 * match owners without regard to case. Every read is checked against the packet's size, so
 * arbitrary bytes yield none or an empty list instead of reading past the end.
 */
#include "DnsWire.h"

namespace platform::dns {

namespace {

// The header is six 16-bit words: ID, flags and the four section counts.
constexpr qsizetype headerSize = 12;
constexpr qsizetype maximumNameLength = 255;

// Big-endian read; the caller must already know that at + 1 lies inside bytes.
quint16 word(const QByteArray &bytes, qsizetype at)
{
    return quint16((quint8(bytes[at]) << 8) | quint8(bytes[at + 1]));
}

void appendWord(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value >> 8));
    bytes.append(char(value & 0xff));
}

// Folds ASCII letters only, so the bytes of non-ASCII labels compare exactly.
char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

} // namespace

std::optional<QByteArray> encodeName(QStringView dottedName)
{
    QByteArray wire;
    for (const QStringView label : dottedName.split(QLatin1Char('.'))) {
        const QByteArray bytes = label.toUtf8();
        // An empty name, or a leading, trailing or doubled dot, gives an empty label and so none.
        if (bytes.isEmpty() || bytes.size() > 63)
            return std::nullopt;
        wire.append(char(bytes.size()));
        wire.append(bytes);
    }
    // The zero root byte counts toward the 255 limit; e.g. "a.bc" becomes 1 'a' 2 'b' 'c' 0, six
    // bytes.
    wire.append('\0');
    if (wire.size() > maximumNameLength)
        return std::nullopt;
    return wire;
}

QByteArray query(quint16 id, const QByteArray &wireName, quint16 type)
{
    QByteArray packet;
    appendWord(packet, id);
    appendWord(packet, 0); // standard query, no recursion
    appendWord(packet, 1); // one question
    appendWord(packet, 0);
    appendWord(packet, 0);
    appendWord(packet, 0);
    packet.append(wireName);
    appendWord(packet, type);
    appendWord(packet, classIN);
    return packet;
}

std::optional<QByteArray> expandName(const QByteArray &packet, qsizetype offset, qsizetype *end)
{
    QByteArray name;
    qsizetype at = offset;
    qsizetype resumeAt = -1; // just past the first pointer
    // Starting at offset means even the first pointer must lead before the name itself.
    qsizetype lowestJump = offset;
    for (;;) {
        if (at < 0 || at >= packet.size())
            return std::nullopt;
        const quint8 length = quint8(packet[at]);
        if ((length & 0xC0) == 0xC0) {
            if (at + 1 >= packet.size())
                return std::nullopt;
            // Fourteen-bit offset from the low six bits and the next byte; e.g. C0 0C points to
            // offset 12, the first question's name.
            const qsizetype target = ((length & 0x3F) << 8) | quint8(packet[at + 1]);
            // Only strictly backwards, below every earlier jump: no loops.
            if (target >= lowestJump)
                return std::nullopt;
            if (resumeAt < 0)
                resumeAt = at + 2;
            lowestJump = target;
            at = target;
            continue;
        }
        if (length & 0xC0) // the reserved label types
            return std::nullopt;
        if (at + 1 + length > packet.size())
            return std::nullopt;
        // The length byte is copied too, so the result stays in wire form and the 255 check counts
        // length bytes.
        name.append(packet.constData() + at, length + 1);
        if (name.size() > maximumNameLength)
            return std::nullopt;
        at += 1 + length;
        if (length == 0)
            break;
    }
    // With a pointer, the name as written ends after the pointer's two bytes, not where the
    // followed labels end.
    if (end)
        *end = resumeAt >= 0 ? resumeAt : at;
    return name;
}

bool sameName(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    }
    return true;
}

QList<QByteArray> pointerAnswers(const QByteArray &packet, quint16 id, const QByteArray &ownerWireName)
{
    if (packet.size() < headerSize || word(packet, 0) != id)
        return {};
    const quint16 flags = word(packet, 2);
    // Requires QR set (a response) and RCODE 0.
    if (!(flags & 0x8000) || (flags & 0x000F) != 0)
        return {};
    const int questions = word(packet, 4);
    const int answers = word(packet, 6);

    qsizetype at = headerSize;
    // Each question is a name followed by four bytes of type and class, skipped without
    // inspection.
    for (int i = 0; i < questions; ++i) {
        if (!expandName(packet, at, &at) || at + 4 > packet.size())
            return {};
        at += 4;
    }
    QList<QByteArray> found;
    for (int i = 0; i < answers; ++i) {
        const std::optional<QByteArray> owner = expandName(packet, at, &at);
        // Ten fixed bytes follow an answer's owner: type, class, a four-byte TTL and the data
        // length.
        if (!owner || at + 10 > packet.size())
            return {};
        const quint16 type = word(packet, at);
        // The top bit is masked off so a set cache-flush bit still reads as class IN.
        const quint16 recordClass = word(packet, at + 2) & 0x7FFF;
        const qsizetype dataLength = word(packet, at + 8);
        const qsizetype data = at + 10;
        if (data + dataLength > packet.size())
            return {};
        // The cursor moves past the record before filtering, so records of other types or owners
        // are skipped whole.
        at = data + dataLength;
        if (type != typePTR || recordClass != classIN || !sameName(*owner, ownerWireName))
            continue;
        qsizetype nameEnd = 0;
        const std::optional<QByteArray> target = expandName(packet, data, &nameEnd);
        // A target that runs beyond its record's data rejects the whole packet, not just this
        // answer.
        if (!target || nameEnd > at)
            return {};
        found.append(*target);
    }
    return found;
}

} // namespace platform::dns
