// The Wi-Fi internet check's reading of the probe server's reply, fed as it
// arrives: the first input byte sets the size of each read, the rest is the
// reply.
// Invariant: a read finds a marker exactly when the reply so far holds one
// it did not hold before (a marker split across reads included).

#include "FuzzSupport.h"

#include "rescue/WiFiInternetCheck.h"

namespace {

bool holdsAnyMarker(const QByteArray &reply)
{
    return reply.contains("<BODY>Success</BODY>") || reply.contains("Success</TITLE>");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype chunk = 1 + data[0];
    const QByteArray reply = fuzz::bytes(data + 1, size - 1);
    QByteArray received;
    for (qsizetype at = 0; at < reply.size(); at += chunk) {
        const qsizetype before = received.size();
        received.append(reply.mid(at, chunk));
        const bool found = WiFiInternetCheck::holdsMarker(received, before);
        FUZZ_CHECK(found == holdsAnyMarker(received));
        if (found || received.size() > WiFiInternetCheck::maxReplyBytes)
            break;
    }
    return 0;
}
