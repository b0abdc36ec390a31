// The site backup CSV: reading, and the import into a store.
// Invariants: what an export writes, the import reads back to the same
// records (so a second export is byte for byte the first); an import that
// fails leaves the store as it was; what the store keeps is what it wrote.

#include "FuzzSupport.h"
#include "MemoryUserDefaults.h"
#include "FakePlatform.h"

#include "sites/SiteBackup.h"
#include "sites/SiteJson.h"
#include "sites/SiteStore.h"

namespace {

const QDateTime importTime = QDateTime::fromSecsSinceEpoch(1750000000, Qt::UTC);

SiteProfile savedRecord()
{
    SiteProfile p;
    p.id = QUuid::fromString(QLatin1String("3F2A1B0C-9D8E-4F70-A1B2-C3D4E5F60718"));
    p.name = QStringLiteral("Hall");
    p.networkName = QStringLiteral("Main network");
    p.address = QStringLiteral("10.0.0.5");
    p.updatedAt = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);

    const SiteBackup::Read first = SiteBackup::read(input, importTime);
    if (!first.error) {
        FUZZ_CHECK(!first.records.isEmpty());
        const SiteBackup::Written exported = SiteBackup::write(first.records);
        FUZZ_CHECK(!exported.error);
        const SiteBackup::Read again = SiteBackup::read(exported.data, importTime.addSecs(1));
        FUZZ_CHECK(!again.error);
        FUZZ_CHECK(again.records.size() == first.records.size());
        const SiteBackup::Written reexported = SiteBackup::write(again.records);
        FUZZ_CHECK(!reexported.error);
        FUZZ_CHECK(reexported.data == exported.data);
    }

    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    defaults->setValue(SiteStore::storageKey, SiteJson::encode(QList<SiteProfile>{savedRecord()}));
    SiteStore store(defaults, [] { return importTime; }, QLocale(QLocale::English),
                    std::make_shared<fakes::FakeFieldLinks>());
    const QList<SiteProfile> before = store.sites();
    const SiteStore::ImportResult result = store.importCSV(input);
    FUZZ_CHECK(result.error.has_value() == first.error.has_value());
    if (result.error) {
        FUZZ_CHECK(store.sites() == before);
    } else {
        FUZZ_CHECK(result.count == first.records.size());
        QList<SiteProfile> stored;
        FUZZ_CHECK(SiteJson::decode(defaults->value(SiteStore::storageKey).toByteArray(), stored));
        FUZZ_CHECK(stored == store.sites());
    }
    return 0;
}
