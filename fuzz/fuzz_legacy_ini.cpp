// The Qt ini file the user defaults were kept in before.
// Invariants: only text or bytes come out, under non-empty keys; a value set
// aside is bytes found in the file; everything read survives the new format.

#include "FuzzSupport.h"

#include "platform/LegacyIniReader.h"
#include "platform/PreferencesFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    const QSettings::SettingsMap values = platform::readLegacyIni(input, 1);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        FUZZ_CHECK(!it.key().isEmpty());
        FUZZ_CHECK(it.value().typeId() == QMetaType::QString || it.value().typeId() == QMetaType::QByteArray);
        if (!input.contains("unreadable") && it.key().contains(QLatin1String(".unreadable-")))
            FUZZ_CHECK(input.contains(it.value().toByteArray()));
    }
    const QByteArray encoded = platform::PreferencesFormat::encode(values);
    FUZZ_CHECK(platform::PreferencesFormat::decode(encoded, 2) == values);
    return 0;
}
