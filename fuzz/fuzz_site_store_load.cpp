// The site store's load of "Corvane.Sites.v1".
// Invariants: a value that does not read is copied aside byte for byte and
// left in place; one that reads leaves one record per network, and what the
// store then holds stored is what it shows.

#include "FakePlatform.h"
#include "FuzzSupport.h"
#include "MemoryUserDefaults.h"

#include "sites/SiteJson.h"
#include "sites/SiteStore.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1750000000, Qt::UTC);
    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    defaults->setValue(SiteStore::storageKey, input);
    SiteStore store(defaults, [&] { return now; }, QLocale(QLocale::English),
                    std::make_shared<fakes::FakeFieldLinks>());

    QList<SiteProfile> decoded;
    if (!SiteJson::decode(input, decoded)) {
        FUZZ_CHECK(store.sites().isEmpty());
        FUZZ_CHECK(defaults->value(SiteStore::storageKey).toByteArray() == input);
        FUZZ_CHECK(defaults->value(SiteStore::storageKey + QLatin1String(".unreadable-1750000000")).toByteArray()
                   == input);
        return 0;
    }
    QSet<QString> keys;
    for (const SiteProfile &profile : store.sites())
        keys.insert(profile.networkKey());
    FUZZ_CHECK(keys.size() == store.sites().size());
    FUZZ_CHECK(store.sites().size() <= decoded.size());
    QList<SiteProfile> stored;
    FUZZ_CHECK(SiteJson::decode(defaults->value(SiteStore::storageKey).toByteArray(), stored));
    if (store.sites().size() < decoded.size()) {
        FUZZ_CHECK(stored == store.sites()); // written back reduced
    } else {
        FUZZ_CHECK(defaults->value(SiteStore::storageKey).toByteArray() == input); // left alone
        FUZZ_CHECK(stored.size() == store.sites().size());
    }
    return 0;
}
