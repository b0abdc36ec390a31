// Multicast DNS answers as the one-shot querier reads them, and the names
// the discovery takes from them.
// Invariants: every name taken from a packet is plain labels of at most 63
// bytes ending in a zero byte, at most 255 bytes in all, and reads back as
// itself; a name shown for a device has no control character.

#include "FuzzSupport.h"

#include "discovery/MDNSResolver.h"
#include "platform/DnsWire.h"

namespace {

void checkName(const QByteArray &name)
{
    FUZZ_CHECK(name.size() <= 255 && name.endsWith('\0'));
    qsizetype at = 0;
    while (name.at(at) != '\0') {
        const int length = static_cast<unsigned char>(name.at(at));
        FUZZ_CHECK(length <= 63);
        at += 1 + length;
        FUZZ_CHECK(at < name.size());
    }
    FUZZ_CHECK(at == name.size() - 1);
    qsizetype end = -1;
    FUZZ_CHECK(platform::dns::expandName(name, 0, &end) == name && end == name.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray packet = fuzz::bytes(data, size);
    static const QByteArray owner = *platform::dns::encodeName(QStringLiteral("20.2.0.192.in-addr.arpa"));
    for (const QByteArray &name : platform::dns::pointerAnswers(packet, 7, owner)) {
        checkName(name);
        if (const std::optional<QString> text = MDNSResolver::decodeName(name); text && MDNSResolver::isPlainName(*text)) {
            for (const QChar c : *text)
                FUZZ_CHECK(c.unicode() >= 0x20 && (c.unicode() < 0x7f || c.unicode() > 0x9f));
        }
    }
    MDNSResolver::decodeName(packet);
    for (qsizetype offset = 0; offset < std::min<qsizetype>(packet.size(), 16); ++offset) {
        qsizetype end = -1;
        if (const std::optional<QByteArray> name = platform::dns::expandName(packet, offset, &end)) {
            checkName(*name);
            FUZZ_CHECK(end > offset && end <= packet.size());
        }
    }
    return 0;
}
