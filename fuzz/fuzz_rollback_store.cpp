// The rollback store "Corvane.Rollbacks.v1".
// Invariants: every entry kept is filed under its own service; saving what
// was loaded loads back the same.

#include "FuzzSupport.h"
#include "MemoryUserDefaults.h"

#include "network-config/RollbackStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fakes::MemoryUserDefaults defaults;
    defaults.setValue(QLatin1String(RollbackStore::key), fuzz::bytes(data, size));
    const QMap<QString, NetworkSnapshot> loaded = RollbackStore::load(defaults);
    for (auto it = loaded.cbegin(); it != loaded.cend(); ++it)
        FUZZ_CHECK(it.value().service == it.key());
    FUZZ_CHECK(RollbackStore::save(defaults, loaded));
    FUZZ_CHECK(RollbackStore::load(defaults) == loaded);
    FUZZ_CHECK(loaded.isEmpty() == !defaults.contains(QLatin1String(RollbackStore::key)));
    return 0;
}
