// Multicast DNS answers as the one-shot querier reads them.
// Invariants: every name taken from a packet is plain labels of at most 63
// bytes ending in a zero byte, at most 255 bytes in all, and reads back as
// itself.

#include "FuzzSupport.h"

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
    for (const QByteArray &name : platform::dns::pointerAnswers(packet, 7, owner))
        checkName(name);
    for (qsizetype offset = 0; offset < std::min<qsizetype>(packet.size(), 16); ++offset) {
        qsizetype end = -1;
        if (const std::optional<QByteArray> name = platform::dns::expandName(packet, offset, &end)) {
            checkName(*name);
            FUZZ_CHECK(end > offset && end <= packet.size());
        }
    }
    return 0;
}
