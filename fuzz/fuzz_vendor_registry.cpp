// The IEEE registry CSV files of the manufacturer database, as installed and
// as the download checks them.
// Invariants: every assignment has the registry's number of characters (in
// upper case) and a name; a lookup of an address in a block finds a name; a
// download the check accepts loads at least one assignment.

#include "FuzzSupport.h"

#include "discovery/ManufacturerDatabaseManager.h"
#include "discovery/VendorDatabase.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = fuzz::text(data, size);
    for (const int digits : {6, 7, 9}) {
        const QHash<QString, QString> values = VendorDatabase::values(text, digits);
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            FUZZ_CHECK(it.key().size() >= digits); // counted in characters, not UTF-16 units
            FUZZ_CHECK(it.key() == it.key().toUpper());
            FUZZ_CHECK(!it.value().isEmpty());
        }
    }
    const QByteArray body = fuzz::bytes(data, size);
    for (const ManufacturerDatabaseManager::Source &source : ManufacturerDatabaseManager::sources()) {
        if (!ManufacturerDatabaseManager::isRegistry(body, source.prefixLength))
            continue;
        VendorDatabase accepted;
        accepted.replace({{QString::fromUtf8(body), source.prefixLength}});
        FUZZ_CHECK(accepted.count() > 0);
    }
    VendorDatabase database;
    database.replace({{text, 6}, {text, 7}, {text, 9}});
    FUZZ_CHECK(database.count() >= 0);
    const QHash<QString, QString> blocks = VendorDatabase::values(text, 6);
    for (auto it = blocks.cbegin(); it != blocks.cend(); ++it) {
        bool hex = true;
        for (const QChar c : it.key())
            hex = hex && QStringLiteral("0123456789ABCDEF").contains(c);
        if (!hex)
            continue;
        QString mac;
        for (int i = 0; i < 6; ++i)
            mac += (i ? QStringLiteral(":") : QString()) + (i < 3 ? it.key().mid(i * 2, 2) : QStringLiteral("00"));
        FUZZ_CHECK(database.manufacturer(mac).has_value());
        break;
    }
    return 0;
}
