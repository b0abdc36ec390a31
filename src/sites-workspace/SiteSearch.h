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
// The searched texts are case-folded once per list and kept end to end in
// one text, so a keystroke costs one fold of the query and one forward scan.
class SiteSearch {
public:
    void setSites(const QList<SiteProfile> &sites);
    // Positions in the list, in order; every position for a blank query.
    QList<int> matches(const QString &searchText) const;

    static QStringList searchedTexts(const SiteProfile &site);

private:
    QList<int> scan(const QString &query) const;
    QList<int> fieldByField(const QString &query) const;

    static constexpr int searchedFields = 11;
    int m_count = 0;
    // Every searched text of every network, each followed by a line feed.
    QString m_joined;
    // Where each text begins in it, plus the end: network i's texts are
    // entries i * searchedFields to (i + 1) * searchedFields - 1.
    QList<qsizetype> m_fieldStarts;
};
