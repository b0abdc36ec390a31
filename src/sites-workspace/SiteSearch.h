#pragma once

#include "sites/SiteProfile.h"

#include <QList>
#include <QString>
#include <QStringList>

// The search of the site list. A network matches when its site name,
// location, branch, area, network label, scan start or end, address,
// router, service name or device contains the trimmed query, ignoring case
// (accents count). The mask, port, kind, dates and devices are not searched.
//
// The case-folded texts are made once per list, so a keystroke costs one
// fold of the query and plain substring tests.
class SiteSearch {
public:
    void setSites(const QList<SiteProfile> &sites);
    // Positions in the list, in order; every position for a blank query.
    QList<int> matches(const QString &searchText) const;

    static QStringList searchedTexts(const SiteProfile &site);

private:
    int m_count = 0;
    // searchedFields texts per network, folded, one after another.
    QStringList m_folded;
    static constexpr int searchedFields = 11;
};
