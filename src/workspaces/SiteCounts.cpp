/*
 * Caches the store's site count and its number of saved networks, the size of its sites list. Both
 * are read once at construction and again on every sitesChanged, and changed is emitted only when
 * either number differs.
 */
#include "workspaces/SiteCounts.h"

#include "sites/SiteStore.h"

SiteCounts::SiteCounts(SiteStore *store, QObject *parent) : QObject(parent), m_store(store)
{
    connect(m_store, &SiteStore::sitesChanged, this, &SiteCounts::recount);
    m_sites = m_store->siteCount();
    m_networks = int(m_store->sites().size());
}

void SiteCounts::recount()
{
    const int sites = m_store->siteCount();
    const int networks = int(m_store->sites().size());
    // Unchanged counts emit nothing, so listeners redraw only on a real difference.
    if (sites == m_sites && networks == m_networks)
        return;
    m_sites = sites;
    m_networks = networks;
    emit changed();
}
