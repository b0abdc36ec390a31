/*
 * Pulls the shell script out of an AppleScript source of exactly one form, do shell script "…"
 * with administrator privileges, and undoes the AppleScript string escaping. Any other shape, a
 * stray escape or quote, a NUL, or an all-blank script gives nullopt, and the reason is stored
 * when the caller passed a pointer.
 */
#include "AppleScriptSource.h"

namespace standin {

std::optional<QString> shellScriptFromSource(const QString &source, QString *reason)
{
    // Every failure goes through this lambda, so reason is written only when it is non-null.
    auto fail = [reason](const QString &why) -> std::optional<QString> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    const QString head = QStringLiteral("do shell script \"");
    const QString tail = QStringLiteral("\" with administrator privileges");
    // The size test catches a source where head and tail overlap, so the length given to mid below
    // is never negative.
    if (!source.startsWith(head) || !source.endsWith(tail) || source.size() < head.size() + tail.size())
        return fail(QStringLiteral("only 'do shell script \"…\" with administrator privileges' is supported"));
    const QString body = source.mid(head.size(), source.size() - head.size() - tail.size());
    QString script;
    script.reserve(body.size());
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (c == u'\\') {
            if (i + 1 >= body.size() || (body.at(i + 1) != u'\\' && body.at(i + 1) != u'"'))
                return fail(QStringLiteral("the script holds a backslash that escapes neither \\ nor \""));
            script += body.at(++i);
        } else if (c == u'"') {
            return fail(QStringLiteral("the script holds an unescaped double quote"));
        } else if (c == QChar(0)) {
            return fail(QStringLiteral("the script holds a NUL character"));
        } else {
            script += c;
        }
    }
    // A script of only whitespace counts as empty.
    if (script.trimmed().isEmpty())
        return fail(QStringLiteral("the script is empty"));
    return script;
}

} // namespace standin
