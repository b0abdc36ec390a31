// The stored JSON form of the site records.
// Invariant: decode -> encode -> decode gives the same records, and the
// second encoding is byte for byte the first; a list read in parts (as a
// large store is) is the list read whole.

#include "FuzzSupport.h"

#include "sites/SiteJson.h"

namespace {

template <typename T>
void roundTrip(const QByteArray &input)
{
    T decoded;
    if (!SiteJson::decode(input, decoded))
        return;
    const QByteArray encoded = SiteJson::encode(decoded);
    T again;
    FUZZ_CHECK(SiteJson::decode(encoded, again));
    FUZZ_CHECK(again == decoded);
    FUZZ_CHECK(SiteJson::encode(again) == encoded);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    roundTrip<QList<SiteProfile>>(input);
    if (const std::optional<QList<SiteProfile>> inParts = SiteJson::decodeInParts(input, 1 + size % 3)) {
        QList<SiteProfile> whole;
        FUZZ_CHECK(SiteJson::decode(input, whole));
        FUZZ_CHECK(*inParts == whole);
    }
    roundTrip<SiteProfile>(input);
    roundTrip<QList<SiteDevice>>(input);
    roundTrip<SiteDevice>(input);
    return 0;
}
