/*
 * Assembles the feedback mailto link from system facts. appVersion formats the short version and
 * build, and subject and body embed that string together with the OS version and hardware model.
 */
#include "Feedback.h"

namespace Feedback {

QString appVersion(const platform::SystemInfo &info)
{
    // Each missing fact falls back to "?": version 1.2 with build 45 gives "1.2 beta 1 (45)", and
    // with neither known it gives "? beta 1 (?)".
    return info.appShortVersion().value_or(QStringLiteral("?")) + QStringLiteral(" beta 1 (")
        + info.appBuild().value_or(QStringLiteral("?")) + QLatin1Char(')');
}

QString recipient()
{
    return QStringLiteral(SONVALE_FEEDBACK_ADDRESS);
}

QString subject(const platform::SystemInfo &info)
{
    return QStringLiteral("Sonvale ") + appVersion(info) + QStringLiteral(" feedback");
}

QString body(const platform::SystemInfo &info)
{
    return QStringLiteral("\n\n---\nWhat were you doing, and what happened?\n\nApp: Sonvale ") + appVersion(info)
        + QStringLiteral("\nmacOS: ") + info.osVersionString() + QStringLiteral("\nMac: ") + info.hardwareModel();
}

QUrl mailURL(const platform::SystemInfo &info)
{
    // Only "@" stays unencoded in the recipient, while subject and body are encoded in full.
    const QByteArray encoded = QByteArrayLiteral("mailto:") + QUrl::toPercentEncoding(recipient(), "@")
        + QByteArrayLiteral("?subject=") + QUrl::toPercentEncoding(subject(info))
        + QByteArrayLiteral("&body=") + QUrl::toPercentEncoding(body(info));
    // Strict parsing turns malformed input into an invalid URL, which send then skips.
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

void send(const platform::SystemInfo &info, platform::UrlOpener &opener)
{
    const QUrl url = mailURL(info);
    // An invalid link opens nothing and reports no error.
    if (url.isValid())
        opener.open(url);
}

} // namespace Feedback
