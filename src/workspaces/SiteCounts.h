#pragma once

#include <QObject>

class SiteStore;

// The number of sites (distinct normalised names) and saved networks in the
// store, counted again only when the store changes: a recount over a large
// store is too slow to repeat at every scan update that redraws a page.
class SiteCounts : public QObject {
    Q_OBJECT
public:
    explicit SiteCounts(SiteStore *store, QObject *parent = nullptr);

    int sites() const { return m_sites; }
    int networks() const { return m_networks; }

signals:
    void changed();

private:
    void recount();

    SiteStore *m_store;
    int m_sites = 0;
    int m_networks = 0;
};
