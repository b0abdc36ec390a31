#include "sites-workspace/SiteSearch.h"

QStringList SiteSearch::searchedTexts(const SiteProfile &site)
{
    return {site.name,
            site.location.value_or(QString()),
            site.branch.value_or(QString()),
            site.area.value_or(QString()),
            site.networkLabel(),
            site.scanStart.value_or(QString()),
            site.scanEnd.value_or(QString()),
            site.address,
            site.router,
            site.serviceName,
            site.device};
}

void SiteSearch::setSites(const QList<SiteProfile> &sites)
{
    m_count = int(sites.size());
    m_folded.clear();
    m_folded.reserve(qsizetype(m_count) * searchedFields);
    for (const SiteProfile &site : sites) {
        for (const QString &text : searchedTexts(site))
            m_folded.append(text.toCaseFolded());
    }
}

QList<int> SiteSearch::matches(const QString &searchText) const
{
    const QString query = searchText.trimmed().toCaseFolded();
    QList<int> rows;
    if (query.isEmpty()) {
        rows.reserve(m_count);
        for (int i = 0; i < m_count; ++i)
            rows.append(i);
        return rows;
    }
    for (int i = 0; i < m_count; ++i) {
        const QString *texts = m_folded.constData() + qsizetype(i) * searchedFields;
        for (int f = 0; f < searchedFields; ++f) {
            if (texts[f].contains(query, Qt::CaseSensitive)) {
                rows.append(i);
                break;
            }
        }
    }
    return rows;
}
