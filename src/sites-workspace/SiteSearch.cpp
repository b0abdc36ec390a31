/*
 * Indexes the searchable texts of a list of sites so that a query is matched in one pass. setSites
 * must run before matches. It lays every site's texts end to end, ends each with a line feed,
 * records where each text begins and case-folds the whole. matches folds the query and uses scan,
 * which searches the joined text and maps hits back to sites, or fieldByField when the query holds
 * a line feed.
 */
#include "sites-workspace/SiteSearch.h"

#include <QStringView>

#include <algorithm>

QStringList SiteSearch::searchedTexts(const SiteProfile &site)
{
    // The order and count here must equal searchedFields, because m_fieldStarts is indexed as site
    // times searchedFields plus field.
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
    m_joined.clear();
    m_fieldStarts.clear();
    // Reserves one start per text plus the final end entry.
    m_fieldStarts.reserve(qsizetype(m_count) * searchedFields + 1);
    for (const SiteProfile &site : sites) {
        for (const QString &text : searchedTexts(site)) {
            m_fieldStarts.append(m_joined.size());
            m_joined += text;
            m_joined += QLatin1Char('\n');
        }
    }
    m_fieldStarts.append(m_joined.size());
    // One fold of the whole text; should folding ever change a length, each
    // text is folded by itself instead.
    QString folded = m_joined.toCaseFolded();
    // Folding can change a string's length, which would shift every recorded start; in that case
    // each text is folded alone and the starts are rebuilt against the folded text.
    if (folded.size() != m_joined.size()) {
        folded.clear();
        for (qsizetype f = 0; f + 1 < m_fieldStarts.size(); ++f) {
            const qsizetype start = m_fieldStarts[f];
            // Entry f + 1 still holds its old value here, so each text's length is measured in the
            // unfolded text.
            m_fieldStarts[f] = folded.size();
            folded += QStringView(m_joined).mid(start, m_fieldStarts[f + 1] - start).toString().toCaseFolded();
        }
        m_fieldStarts.last() = folded.size();
    }
    m_joined = std::move(folded);
}

QList<int> SiteSearch::matches(const QString &searchText) const
{
    // Trimmed and folded the same way as the index, so "  HALL " finds a site whose name contains
    // "hall".
    const QString query = searchText.trimmed().toCaseFolded();
    if (query.isEmpty()) {
        QList<int> rows;
        rows.reserve(m_count);
        for (int i = 0; i < m_count; ++i)
            rows.append(i);
        return rows;
    }
    // A query without a line feed cannot match across two texts of the joined one.
    return query.contains(QLatin1Char('\n')) ? fieldByField(query) : scan(query);
}

QList<int> SiteSearch::scan(const QString &query) const
{
    QList<int> rows;
    qsizetype from = 0;
    while ((from = m_joined.indexOf(query, from, Qt::CaseSensitive)) >= 0) {
        // The last start not after the hit marks the text that holds it. With starts 0, 5, 9 and a
        // hit at 7, upper_bound points at 9, and one step back gives text 1 of site 0.
        const qsizetype field = std::upper_bound(m_fieldStarts.cbegin(), m_fieldStarts.cend(), from)
            - m_fieldStarts.cbegin() - 1;
        const int site = int(field / searchedFields);
        rows.append(site);
        // Resumes at the next site's first text, so each site is listed once and rows stay in
        // ascending order.
        from = m_fieldStarts[qsizetype(site + 1) * searchedFields];
    }
    return rows;
}

QList<int> SiteSearch::fieldByField(const QString &query) const
{
    QList<int> rows;
    for (int i = 0; i < m_count; ++i) {
        for (int f = 0; f < searchedFields; ++f) {
            const qsizetype index = qsizetype(i) * searchedFields + f;
            // The text without the line feed that follows it.
            const QStringView text = QStringView(m_joined).mid(m_fieldStarts[index],
                                                               m_fieldStarts[index + 1] - m_fieldStarts[index] - 1);
            // Each text is tested alone, so a match cannot span two fields; the first hit lists
            // the site and moves on to the next one.
            if (text.contains(query, Qt::CaseSensitive)) {
                rows.append(i);
                break;
            }
        }
    }
    return rows;
}
