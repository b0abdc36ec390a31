// The user defaults file.
// Invariants: every value read is text or bytes under a non-empty key; what
// was read is written so that it reads back the same, with nothing more set
// aside, and the second writing is byte for byte the first.

#include "FuzzSupport.h"

#include "platform/PreferencesFormat.h"

using platform::PreferencesFormat;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    const QSettings::SettingsMap values = PreferencesFormat::decode(input, 1);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        FUZZ_CHECK(!it.key().isEmpty());
        FUZZ_CHECK(it.value().typeId() == QMetaType::QString || it.value().typeId() == QMetaType::QByteArray);
    }
    // Whatever was set aside holds bytes of the input (when no key of the
    // input itself looks like a set-aside name).
    if (!input.contains("unreadable")) {
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (it.key().contains(QLatin1String(".unreadable-")))
                FUZZ_CHECK(input.contains(it.value().toByteArray()));
        }
    }
    const QByteArray encoded = PreferencesFormat::encode(values);
    const QSettings::SettingsMap again = PreferencesFormat::decode(encoded, 2);
    FUZZ_CHECK(again == values);
    FUZZ_CHECK(PreferencesFormat::encode(again) == encoded);
    return 0;
}
