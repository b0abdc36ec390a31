#pragma once

// What the spreadsheet targets check of the networks a file's tables
// describe: each has a site and a start no later than its end, and what the
// store imports it stores and reads back.

#include "FakePlatform.h"
#include "FuzzSupport.h"
#include "MemoryUserDefaults.h"

#include "sites/ImportPreview.h"
#include "sites/SiteJson.h"
#include "sites/SiteStore.h"

#include <QCollator>

inline void checkPreview(const QList<ImportTable> &tables)
{
    QCollator collator{QLocale(QLocale::English)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const ImportPreview::Result preview = ImportPreview::networks(tables, collator);
    for (const SpreadsheetNetwork &network : preview.networks) {
        const auto start = ImportPreview::ipv4(network.start);
        const auto end = ImportPreview::ipv4(network.end);
        FUZZ_CHECK(start && end && *start <= *end);
        FUZZ_CHECK(!network.site.isEmpty());
    }
    auto defaults = std::make_shared<fakes::MemoryUserDefaults>();
    SiteStore store(defaults, [] { return QDateTime::fromSecsSinceEpoch(1750000000, Qt::UTC); },
                    QLocale(QLocale::English), std::make_shared<fakes::FakeFieldLinks>());
    const SiteStore::ImportResult imported = store.importSpreadsheetNetworks(preview.networks);
    FUZZ_CHECK(imported.count == store.sites().size());
    if (imported.count > 0) {
        QList<SiteProfile> stored;
        FUZZ_CHECK(SiteJson::decode(defaults->value(SiteStore::storageKey).toByteArray(), stored));
        FUZZ_CHECK(stored == store.sites());
    }
}
