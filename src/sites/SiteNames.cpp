#include "sites/SiteNames.h"

#include <QList>
#include <QTextBoundaryFinder>

namespace {

bool isAsciiOnly(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Symbols that Unicode counts as alphabetic all the same: circled and
// squared Latin letters.
bool isAlphabeticSymbol(char32_t c)
{
    return (c >= 0x24B6 && c <= 0x24E9) || (c >= 0x1F130 && c <= 0x1F149) || (c >= 0x1F150 && c <= 0x1F169)
        || (c >= 0x1F170 && c <= 0x1F189);
}

} // namespace

namespace sites {

QString normalizedName(const QString &text)
{
    const QString lower = text.toLower();
    QString result;
    result.reserve(lower.size());
    if (isAsciiOnly(lower)) {
        for (const QChar c : lower) {
            if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
                result += c;
        }
        return result;
    }
    // Keep whole characters (a base with its combining marks) whose first
    // code point is a letter or a number.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, lower);
    qsizetype start = 0;
    while (start < lower.size()) {
        qsizetype end = finder.toNextBoundary();
        if (end <= start)
            end = lower.size();
        const char32_t first = QStringView(lower).sliced(start).toUcs4().value(0, 0);
        if (QChar::isLetter(first) || QChar::isNumber(first) || isAlphabeticSymbol(first))
            result += QStringView(lower).sliced(start, end - start);
        start = end;
    }
    return result;
}

QString networkKey(const QString &siteName, const QString &networkLabel)
{
    return normalizedName(siteName) + QLatin1Char(':') + normalizedName(networkLabel);
}

} // namespace sites
